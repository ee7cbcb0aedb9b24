#include "Velmora/Scene/Node.h"

#include "Velmora/Scene/Group.h"
#include "Velmora/Scene/Transform.h"
#include "Velmora/System/Logger.h"

namespace Velmora
{
Node::~Node() {}

void Node::SetParent(Group* parent)
{
    if (parent == m_Parent)
        return;

    // Hanging a node below itself would make a cycle of owning pointers: the
    // subtree would never be freed and the traversal would never end.
    for (Node const* n = parent; n; n = n->m_Parent)
    {
        if (n == this)
        {
            Logger::Instance()->p("[E] ").p("Node::SetParent: a node cannot be moved below itself.").pLF();
            return;
        }
    }

    // Holding ourselves keeps us alive between leaving the old list and
    // entering the new one.
    Ptr<Node> self(this);
    if (m_Parent)
        m_Parent->RemoveChild(this);
    m_Parent = parent;
    if (m_Parent)
        m_Parent->AddChild(this);
}

Transform* Node::GetParentTransform() const
{
    for (Group* g = m_Parent; g; g = g->GetParent())
    {
        if (Transform* t = g->Cast<Transform>())
            return t;
    }
    return nullptr;
}
} // namespace Velmora
