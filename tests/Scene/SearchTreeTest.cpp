/*
 * Builds a small tree that holds a Container and two nodes sharing a name, then checks SearchTree
 * and SearchTreeType. Both walk in pre-order, a node before its children. They enter the objects
 * added to a container but not the children of those objects. SearchTree returns the first node
 * whose name matches, or null. SearchTreeType appends every object of the type, subclasses
 * included, in walk order.
 */
#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "Velmora/Scene/Camera.h"
#include "Velmora/Scene/Container.h"
#include "Velmora/Scene/Light.h"
#include "Velmora/Scene/SearchTree.h"
#include "Velmora/Scene/Transform.h"

using namespace Velmora;

namespace
{
// Sets the name and returns the object, so creating, naming and attaching fit on one line.
template<class T>
T* Named(T* object, const char* name)
{
    object->SetName(name);
    return object;
}
} // namespace

// root
// ├── a (group)
// │   └── lightA ("twin")
// ├── box (container): light "held", group "box-group" → child "below"
// └── b (transform "twin")
//     └── camera
class SearchTreeFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // root is the only Ptr; every other object is reached by raw pointer and stays alive
        // through the tree.
        root = Named(Group::Create(), "root");
        a = Named(Group::Create(), "a");
        a->SetParent(root);
        lightA = Named(Light::Create(), "twin");
        lightA->SetParent(a);
        box = Named(Container::Create(), "box");
        box->SetParent(root);
        held = Named(Light::Create(), "held");
        box->AddObject(held);
        boxGroup = Named(Group::Create(), "box-group");
        box->AddObject(boxGroup);
        Named(Camera::Create(), "below")->SetParent(boxGroup);
        b = Named(Transform::Create(), "twin");
        b->SetParent(root);
        camera = Named(Camera::Create(), "camera");
        camera->SetParent(b);
    }

    Ptr<Group> root;
    Group* a = nullptr;
    Light* lightA = nullptr;
    Container* box = nullptr;
    Light* held = nullptr;
    Group* boxGroup = nullptr;
    Transform* b = nullptr;
    Camera* camera = nullptr;
};

TEST_F(SearchTreeFixture, FindsTheFirstNameInPreOrder)
{
    EXPECT_EQ(SearchTree(root, "root"), root.Get());
    // Two nodes are named twin; lightA is found first because a comes before b among root's
    // children.
    EXPECT_EQ(SearchTree(root, "twin"), lightA);
    EXPECT_EQ(SearchTree(b, "twin"), b); // the node itself before its children
    EXPECT_EQ(SearchTree(root, "camera"), camera);
    EXPECT_EQ(SearchTree(root, "held"), held);
    EXPECT_EQ(SearchTree(root, "box-group"), boxGroup);
    EXPECT_EQ(SearchTree(root, "below"), nullptr);  // below a container's object
    EXPECT_EQ(SearchTree(root, "Camera"), nullptr); // case-sensitive
    EXPECT_EQ(SearchTree(nullptr, "root"), nullptr);
}

TEST_F(SearchTreeFixture, CollectsEveryObjectOfAType)
{
    Array<Ptr<Light>> lights;
    SearchTreeType<Light>(root, lights);
    ASSERT_EQ(lights.size(), 2u);
    // The order follows the walk: a's light comes before the light added to box.
    EXPECT_EQ(lights[0].Get(), lightA);
    EXPECT_EQ(lights[1].Get(), held);

    Array<Ptr<Group>> groups;
    SearchTreeType<Group>(root, groups);
    ASSERT_EQ(groups.size(), 4u); // root, a, box-group (held), b (a transform is a group)
    EXPECT_EQ(groups[0].Get(), root.Get());
    EXPECT_EQ(groups[1].Get(), a);
    EXPECT_EQ(groups[2].Get(), boxGroup);
    EXPECT_EQ(groups[3].Get(), b);

    Array<Ptr<Camera>> cameras;
    // A null root adds nothing, so the array stays empty.
    SearchTreeType<Camera>(nullptr, cameras);
    EXPECT_TRUE(cameras.empty());
}
