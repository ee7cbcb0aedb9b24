#pragma once
// Keeps arbitrary engine objects (materials, textures, images, nodes) alive
// under a node and findable by name. The draw traversal does not look inside.
#include "Velmora/Scene/Node.h"

namespace Velmora
{
class Container : public Node
{
    VELMORA_CLASS_ID(Node, "CON0")

public:
    static Container* Create() { return NewObject<Container>(); }

    Container() = default;
    ~Container() override;

    void AddObject(Object* object) { m_Objects.push_back(Ptr<Object>(object)); }
    // An index outside 0 … GetNumObjects() - 1 is reported and changes nothing
    // (GetObject then answers null).
    void RemoveObject(int index);
    Object* GetObject(int index) const;
    int GetNumObjects() const { return static_cast<int>(m_Objects.size()); }

private:
    Array<Ptr<Object>> m_Objects;
};
} // namespace Velmora
