#pragma once
// A node with children. The group holds one reference to each child, in
// insertion order; children point back to it without holding it.
#include "Velmora/Memory/Memory.h"
#include "Velmora/Scene/Node.h"

namespace Velmora
{
class Group : public Node
{
    VELMORA_CLASS_ID(Node, "GRP0")

public:
    static Group* Create() { return NewObject<Group>(); }

    Group() = default;
    ~Group() override;

    // Detaches every child; a child held by nobody else is destroyed.
    void ClearChildren();

    Array<Ptr<Node>> const& GetChildren() const { return m_Children; }
    int GetNumChildren() const { return static_cast<int>(m_Children.size()); }
    // Null for an index outside 0 … GetNumChildren() - 1.
    Node* GetChild(int index) const
    {
        return index >= 0 && index < GetNumChildren() ? m_Children[static_cast<std::size_t>(index)].Get()
                                                      : nullptr;
    }

private:
    // Only Node::SetParent keeps the child list and the parent pointer in step,
    // so nothing else may edit the list.
    friend class Node;
    void AddChild(Node* node);
    void RemoveChild(Node* node);

    Array<Ptr<Node>> m_Children;
};
} // namespace Velmora
