/*
 * Checks the scene graph's parent links and reference counting. SetParent appends a node to the
 * new parent's children, and the parent holds one reference per child; detaching drops that
 * reference. Destroying or clearing a group unlinks children that are still held elsewhere. Moves
 * that would create a cycle are refused with a logged error, GetParentTransform walks up past
 * plain groups, and class identifiers answer for each class and its ancestors. A raw pointer from
 * Create adds no reference, so a node attached that way lives only through its parent.
 */
#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "Velmora/Scene/Camera.h"
#include "Velmora/Scene/Container.h"
#include "Velmora/Scene/Fog.h"
#include "Velmora/Scene/Group.h"
#include "Velmora/Scene/InterfaceGroup.h"
#include "Velmora/Scene/Light.h"
#include "Velmora/Scene/LookTransform.h"
#include "Velmora/Scene/TextureTransform.h"

using namespace Velmora;

namespace
{
// A leaf that reports its own destruction.
class ProbeNode : public Node
{
public:
    // The destruction flag belongs to the test; the constructor sets it false, so it reads false
    // while the node lives.
    static ProbeNode* Create(bool* destroyed) { return NewObject<ProbeNode>(destroyed); }
    explicit ProbeNode(bool* destroyed) : m_Destroyed(destroyed) { *m_Destroyed = false; }
    ~ProbeNode() override { *m_Destroyed = true; }

private:
    bool* m_Destroyed;
};

// Copies the child pointers in order, so a whole child order can be compared as one vector.
std::vector<Node*> ChildrenOf(Group* g)
{
    std::vector<Node*> out;
    for (Ptr<Node> const& c : g->GetChildren())
        out.push_back(c);
    return out;
}
} // namespace

TEST(Node, SetParentToCurrentParentKeepsChildOrder)
{
    Ptr<Group> g = Group::Create();
    Node* a = Group::Create();
    Node* b = Group::Create();
    a->SetParent(g);
    b->SetParent(g);
    // Setting the same parent again must not move a to the end or add a second reference: the
    // order stays a, b and the count stays 1.
    a->SetParent(g);
    EXPECT_EQ(ChildrenOf(g), (std::vector<Node*>{a, b}));
    EXPECT_EQ(GetRefCount(a), 1);
    EXPECT_EQ(g->GetChild(1), b);
    // An index past the last child yields null rather than failing.
    EXPECT_EQ(g->GetChild(2), nullptr);
}

TEST(Node, MovingBetweenGroupsAppendsAndKeepsTheCount)
{
    Ptr<Group> first = Group::Create();
    Ptr<Group> second = Group::Create();
    Node* other = Group::Create();
    other->SetParent(second);
    Node* moved = Group::Create();
    moved->SetParent(first);
    // Only first holds moved, because the raw pointer from Create adds no reference.
    EXPECT_EQ(GetRefCount(moved), 1);

    moved->SetParent(second);
    EXPECT_EQ(first->GetNumChildren(), 0);
    EXPECT_EQ(ChildrenOf(second), (std::vector<Node*>{other, moved}));
    EXPECT_EQ(moved->GetParent(), second.Get());
    // The move hands the reference from first to second, so the count stays 1 and moved is never
    // destroyed in between.
    EXPECT_EQ(GetRefCount(moved), 1);
}

TEST(Node, DetachingANodeOnlyItsParentHeldDestroysIt)
{
    Ptr<Group> g = Group::Create();
    bool destroyed = false;
    ProbeNode* probe = ProbeNode::Create(&destroyed);
    probe->SetParent(g);
    EXPECT_FALSE(destroyed);
    // The parent held the only reference, so detaching destroys the probe at once; the probe
    // pointer must not be used after this.
    probe->SetParent(nullptr);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(g->GetNumChildren(), 0);
}

TEST(Node, DetachingAHeldNodeKeepsItAlive)
{
    Ptr<Group> g = Group::Create();
    bool destroyed = false;
    Ptr<ProbeNode> probe = ProbeNode::Create(&destroyed);
    probe->SetParent(g);
    // One reference comes from the Ptr and one from the parent.
    EXPECT_EQ(GetRefCount(probe), 2);
    probe->SetParent(nullptr);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(probe->GetParent(), nullptr);
    EXPECT_EQ(GetRefCount(probe), 1);
}

TEST(Node, AFreshNodeWithoutParentSurvivesSetParentNull)
{
    bool destroyed = false;
    Ptr<ProbeNode> probe = ProbeNode::Create(&destroyed);
    // Without a parent there is no reference to drop, so the Ptr alone keeps the node alive.
    probe->SetParent(nullptr);
    EXPECT_FALSE(destroyed);
}

TEST(Node, DestroyingAGroupLeavesNoDanglingParent)
{
    bool heldDestroyed = false;
    bool looseDestroyed = false;
    Ptr<ProbeNode> held = ProbeNode::Create(&heldDestroyed);
    {
        Ptr<Group> g = Group::Create();
        held->SetParent(g);
        ProbeNode::Create(&looseDestroyed)->SetParent(g);
    }
    EXPECT_TRUE(looseDestroyed);
    EXPECT_FALSE(heldDestroyed);
    EXPECT_EQ(held->GetParent(), nullptr);
}

TEST(Node, ClearChildrenDetachesEveryChild)
{
    Ptr<Group> g = Group::Create();
    bool heldDestroyed = false;
    bool looseDestroyed = false;
    Ptr<ProbeNode> held = ProbeNode::Create(&heldDestroyed);
    held->SetParent(g);
    ProbeNode::Create(&looseDestroyed)->SetParent(g);
    g->ClearChildren();
    EXPECT_EQ(g->GetNumChildren(), 0);
    EXPECT_TRUE(looseDestroyed);
    EXPECT_FALSE(heldDestroyed);
    EXPECT_EQ(held->GetParent(), nullptr);
}

TEST(Node, MovingANodeBelowItselfIsRefused)
{
    Ptr<Group> root = Group::Create();
    Group* a = Group::Create();
    Group* b = Group::Create();
    a->SetParent(root);
    b->SetParent(a);

    std::string const log = TestSupport::CaptureLog(
        [&]
        {
            // Both moves would form a cycle (b is a's child, and a is itself), so each is refused
            // and logged, and the tree stays as built.
            a->SetParent(b);
            a->SetParent(a);
        });
    EXPECT_NE(log.find("[E] Node::SetParent: a node cannot be moved below itself."), std::string::npos);
    EXPECT_EQ(a->GetParent(), root.Get());
    EXPECT_EQ(b->GetParent(), a);
    EXPECT_EQ(ChildrenOf(a), (std::vector<Node*>{b}));
    EXPECT_EQ(ChildrenOf(root), (std::vector<Node*>{a}));
}

TEST(Node, ParentTransformSkipsPlainGroupsAndExcludesTheNode)
{
    Ptr<Transform> outer = Transform::Create();
    Transform* inner = Transform::Create();
    Group* plain = Group::Create();
    Camera* camera = Camera::Create();
    inner->SetParent(outer);
    plain->SetParent(inner);
    camera->SetParent(plain);

    // The camera's nearest Transform ancestor is inner, past the plain group; a Transform never
    // counts as its own parent transform.
    EXPECT_EQ(camera->GetParentTransform(), inner);
    EXPECT_EQ(inner->GetParentTransform(), outer.Get());
    EXPECT_EQ(outer->GetParentTransform(), nullptr);
}

TEST(Node, ClassIdentifiersAnswerForTheClassAndItsAncestors)
{
    EXPECT_EQ(Node::ID, 0x30444F4Eu); // "NOD0", first character in the lowest byte

    struct Case
    {
        const char* name;
        Ptr<Object> object;
        std::vector<unsigned int> accepts;
        std::vector<unsigned int> rejects;
    };
    // Every node class must also answer to Node and Object, checked for each case in the loop.
    unsigned int const nodeChain[] = {Node::ID, Object::ID};
    std::vector<Case> cases = {
        {"Group", Group::Create(), {Group::ID}, {Transform::ID, InterfaceGroup::ID}},
        {"Transform", Transform::Create(), {Transform::ID, Group::ID}, {LookTransform::ID}},
        {"LookTransform",
         LookTransform::Create(),
         {MakeClassID("LTF0"), Transform::ID, Group::ID},
         {TextureTransform::ID}},
        {"TextureTransform",
         TextureTransform::Create(),
         {MakeClassID("TTF0"), Transform::ID, Group::ID},
         {LookTransform::ID}},
        {"InterfaceGroup", InterfaceGroup::Create(), {MakeClassID("IFG0"), Group::ID}, {Transform::ID}},
        {"Container", Container::Create(), {MakeClassID("CON0")}, {Group::ID}},
        {"Camera", Camera::Create(), {MakeClassID("CAM0")}, {Light::ID, Group::ID}},
        {"Light", Light::Create(), {MakeClassID("LGT0")}, {Camera::ID}},
        {"Fog", Fog::Create(), {MakeClassID("FOG0")}, {Light::ID}},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (unsigned int id : c.accepts)
            EXPECT_TRUE(c.object->Is(id));
        for (unsigned int id : nodeChain)
            EXPECT_TRUE(c.object->Is(id));
        for (unsigned int id : c.rejects)
            EXPECT_FALSE(c.object->Is(id));
    }
    Ptr<Object> look = LookTransform::Create();
    // Cast follows the same chain: a LookTransform casts to Transform, while a plain Group does
    // not.
    EXPECT_NE(look->Cast<Transform>(), nullptr);
    Ptr<Object> group = Group::Create();
    EXPECT_EQ(group->Cast<Transform>(), nullptr);
}
