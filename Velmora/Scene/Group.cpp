/*
 * Edits a group's child list. ClearChildren and the destructor detach each child through
 * SetParent, so its parent pointer is reset along with the list.
 */
#include "Velmora/Scene/Group.h"

#include <algorithm>

namespace Velmora
{
Group::~Group()
{
    ClearChildren();
}

void Group::ClearChildren()
{
    // The loop ends only because SetParent(nullptr) takes the child out of this list; the local
    // Ptr keeps the child alive while it is detached.
    while (!m_Children.empty())
    {
        Ptr<Node> child = m_Children.front();
        child->SetParent(nullptr);
    }
}

void Group::AddChild(Node* node)
{
    // Adding a child that is already present changes nothing.
    for (Ptr<Node> const& child : m_Children)
    {
        if (child.Get() == node)
            return;
    }
    m_Children.push_back(Ptr<Node>(node));
}

void Group::RemoveChild(Node* node)
{
    for (auto it = m_Children.begin(); it != m_Children.end(); ++it)
    {
        if (it->Get() == node)
        {
            m_Children.erase(it);
            return;
        }
    }
}
} // namespace Velmora
