#pragma once
// Look-ups over a scene subtree, depth first in pre-order: the node itself,
// then each child's subtree in order; a container's objects are searched one
// level deep (a node held by a container is not searched below).
#include <string>

#include "Velmora/Scene/Container.h"
#include "Velmora/Scene/Group.h"

namespace Velmora
{
// The first object whose name equals name exactly, or null.
Object* SearchTree(Node* node, std::string name);

// Appends every node that is a T, and every container-held object that is a T.
template<class T>
void SearchTreeType(Node* node, Array<Ptr<T>>& out)
{
    if (!node)
        return;
    if (T* t = node->template Cast<T>())
        out.push_back(Ptr<T>(t));
    if (Group* group = node->Cast<Group>())
    {
        for (Ptr<Node> const& child : group->GetChildren())
            SearchTreeType<T>(child, out);
    }
    else if (Container* container = node->Cast<Container>())
    {
        for (int i = 0; i < container->GetNumObjects(); ++i)
        {
            Object* object = container->GetObject(i);
            if (T* t = object ? object->template Cast<T>() : nullptr)
                out.push_back(Ptr<T>(t));
        }
    }
}
} // namespace Velmora
