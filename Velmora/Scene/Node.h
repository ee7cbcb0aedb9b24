#pragma once
// Base of every scene node. A node knows its parent group by a plain pointer;
// the parent owns the node through its child list.
#include "Velmora/Memory/Object.h"
#include "Velmora/Types.h"

namespace Velmora
{
class Group;
class Transform;

class Node : public Object
{
    VELMORA_CLASS_ID(Object, "NOD0")

public:
    ~Node() override = 0;

    Group* GetParent() const { return m_Parent; }

    // The only way a node enters or leaves a group. A node that ends up
    // detached and is held by nobody else is destroyed by this call.
    void SetParent(Group* parent);

    // Nearest Transform above this node (the node itself excluded), or null.
    Transform* GetParentTransform() const;

    // 0: the draw traversal skips this node and its whole subtree.
    I32 m_Enabled = 1;

protected:
    Node() = default;

private:
    Node(Node const&) = delete;
    Node& operator=(Node const&) = delete;

    Group* m_Parent = nullptr;
};
} // namespace Velmora
