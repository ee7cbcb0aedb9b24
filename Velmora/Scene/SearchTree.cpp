/*
 * Finds the first object with a given name in a scene subtree, depth first. Each node is checked
 * before its children, and a container's objects are checked without descending into them.
 */
#include "Velmora/Scene/SearchTree.h"

namespace Velmora
{
namespace
{
Object* Search(Node* node, std::string const& name)
{
    if (node->GetName() == name)
        return node;
    if (Group* group = node->Cast<Group>())
    {
        for (Ptr<Node> const& child : group->GetChildren())
        {
            // The first hit in any child's subtree ends the whole search, and later siblings are
            // not visited.
            if (Object* found = Search(child, name))
                return found;
        }
    }
    else if (Container* container = node->Cast<Container>())
    {
        for (int i = 0; i < container->GetNumObjects(); ++i)
        {
            Object* object = container->GetObject(i);
            if (object && object->GetName() == name)
                return object;
        }
    }
    return nullptr;
}
} // namespace

Object* SearchTree(Node* node, std::string name)
{
    if (!node)
        return nullptr;
    return Search(node, name);
}
} // namespace Velmora
