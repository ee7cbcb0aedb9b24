/*
 * Checks the class-ID scheme and the reference counting that the Object hierarchy and Ptr share. A
 * four-level test tree, each class naming its parent through VELMORA_CLASS_ID, drives Is and Cast.
 * The reference-count tests watch GetRefCount and g_Destroyed, which every TNode destructor bumps
 * and SetUp resets to zero. Together they show that an object is destroyed exactly when its last
 * Ptr lets go.
 */
#include "Velmora/Memory/Object.h"

#include <gtest/gtest.h>

#include "Velmora/Memory/Ptr.h"

using namespace Velmora;

namespace
{
// Every test class derives from TNode, so the destruction of any object made here adds one.
int g_Destroyed = 0;

// A small tree shaped like the scene classes: a leaf class without its own
// identifier answers with its base's.
class TNode : public Object
{
    VELMORA_CLASS_ID(Object, "TND0")
public:
    static TNode* Create() { return NewObject<TNode>(); }
    ~TNode() override { ++g_Destroyed; }
    Ptr<TNode> m_Child;
};

class TGroup : public TNode
{
    VELMORA_CLASS_ID(TNode, "TGR0")
public:
    static TGroup* Create() { return NewObject<TGroup>(); }
};

class TTransform : public TGroup
{
    VELMORA_CLASS_ID(TGroup, "TTR0")
public:
    static TTransform* Create() { return NewObject<TTransform>(); }
};

class TLookTransform : public TTransform
{
    VELMORA_CLASS_ID(TTransform, "TLT0")
public:
    static TLookTransform* Create() { return NewObject<TLookTransform>(); }
    int m_Extra[9] = {};
};

// It declares no identifier of its own, so it carries TGroup's ID. Cast therefore accepts it as a
// TGroup but never as a TTransform.
class TLaneGroup : public TGroup
{
public:
    static TLaneGroup* Create() { return NewObject<TLaneGroup>(); }
};

class ObjectTest : public ::testing::Test
{
protected:
    void SetUp() override { g_Destroyed = 0; }
};

TEST_F(ObjectTest, ClassIdPacksFirstCharacterLowest)
{
    EXPECT_EQ(Object::ID, 0x304A424Fu);
    // In this example 'N' (0x4E) lands in the low byte and '0' (0x30) in the high byte.
    EXPECT_EQ(MakeClassID("NOD0"), 0x30444F4Eu);
    EXPECT_EQ(TLaneGroup::ID, TGroup::ID);
}

TEST_F(ObjectTest, IsAndCastFollowTheClassTree)
{
    Ptr<Object> look = TLookTransform::Create();
    Ptr<Object> group = TGroup::Create();
    Ptr<Object> lane = TLaneGroup::Create();
    Ptr<Object> node = TNode::Create();

    EXPECT_EQ(look->Cast<TTransform>(), look.Get());
    EXPECT_EQ(look->Cast<TLookTransform>(), look.Get());
    EXPECT_EQ(look->Cast<TNode>(), look.Get());
    EXPECT_EQ(group->Cast<TTransform>(), nullptr);
    EXPECT_EQ(group->Cast<TLookTransform>(), nullptr);
    EXPECT_EQ(lane->Cast<TGroup>(), lane.Get());
    EXPECT_EQ(lane->Cast<TTransform>(), nullptr);
    EXPECT_EQ(node->Cast<TGroup>(), nullptr);
    Object const* constNode = node.Get();
    EXPECT_EQ(constNode->Cast<TNode>(), node.Get());

    for (Object* o : {look.Get(), group.Get(), lane.Get(), node.Get()})
    {
        EXPECT_TRUE(o->Is(Object::ID));
        EXPECT_TRUE(o->Is(TNode::ID));
        // A zero ID and an identifier no class declares match nothing, even Object.
        EXPECT_FALSE(o->Is(0u));
        EXPECT_FALSE(o->Is(MakeClassID("XXX0")));
    }
    EXPECT_TRUE(look->Is(TLookTransform::ID));
    EXPECT_FALSE(group->Is(TLookTransform::ID));
}

TEST_F(ObjectTest, CountsFollowThePtrs)
{
    TGroup* raw = TGroup::Create();
    // A fresh object starts at zero and has no holder yet; the first Ptr takes it to one.
    EXPECT_EQ(GetRefCount(raw), 0);
    {
        Ptr<TGroup> a(raw);
        EXPECT_EQ(GetRefCount(raw), 1);
        {
            Ptr<TGroup> b(a);
            Ptr<TNode> c(a); // converting copy
            Ptr<TGroup> d;
            d = b;
            // The four holders are a, b, c and d; the converting copy into Ptr<TNode> shares the
            // same count.
            EXPECT_EQ(GetRefCount(raw), 4);
        }
        EXPECT_EQ(GetRefCount(raw), 1);
        EXPECT_EQ(g_Destroyed, 0);
    }
    EXPECT_EQ(g_Destroyed, 1);
}

TEST_F(ObjectTest, FreshObjectDiesWithItsFirstTemporaryPtr)
{
    TNode* raw = TNode::Create();
    {
        // The count goes 0 to 1 and back to 0 here, and that is enough to destroy the object.
        Ptr<TNode> temporary(raw);
    }
    EXPECT_EQ(g_Destroyed, 1);
}

TEST_F(ObjectTest, SelfAssignmentKeepsTheObject)
{
    Ptr<TNode> p = TNode::Create();
    Ptr<TNode>& alias = p;
    // If the old pointee were released before the new one was counted, the count would reach zero
    // and destroy the object while p still points at it.
    p = alias;
    EXPECT_EQ(GetRefCount(p.Get()), 1);
    p = p.Get();
    EXPECT_EQ(GetRefCount(p.Get()), 1);
    EXPECT_EQ(g_Destroyed, 0);
    p->SetName("still here");
    EXPECT_EQ(p->GetName(), "still here");
}

TEST_F(ObjectTest, AssignmentReleasesTheOldPointee)
{
    Ptr<TNode> p = TNode::Create();
    TNode* second = TNode::Create();
    Ptr<TNode> other(second);
    // The first TNode's only holder was p, so reassigning p destroys it.
    p = other;
    EXPECT_EQ(g_Destroyed, 1);
    EXPECT_EQ(GetRefCount(second), 2);
    p = nullptr;
    EXPECT_EQ(p, nullptr);
    EXPECT_TRUE(!p);
    EXPECT_EQ(GetRefCount(second), 1);
    other = nullptr;
    EXPECT_EQ(g_Destroyed, 2);
    p = nullptr; // releasing nothing is harmless
    EXPECT_EQ(g_Destroyed, 2);
}

TEST_F(ObjectTest, AssigningTheOnlyHolderToAChildOfItsPointee)
{
    // The child is counted before the parent lets go of it.
    Ptr<TNode> p = TNode::Create();
    TNode* child = TNode::Create();
    p->m_Child = child;
    p = p->m_Child;
    EXPECT_EQ(g_Destroyed, 1);
    EXPECT_EQ(p.Get(), child);
    EXPECT_EQ(GetRefCount(child), 1);
}

TEST_F(ObjectTest, DestructorRunsOnceAndReleasesMembers)
{
    {
        Ptr<Object> root = TLookTransform::Create();
        TNode* node = root->Cast<TNode>();
        node->m_Child = TGroup::Create();
        node->m_Child->m_Child = TNode::Create();
        Ptr<TNode> keep = node->m_Child->m_Child;
        // Releasing root destroys the TLookTransform and its TGroup child, which makes 2. The
        // grandchild survives because keep also holds it, and it dies when keep leaves scope,
        // which makes 3.
        root = nullptr;
        EXPECT_EQ(g_Destroyed, 2);
        EXPECT_EQ(GetRefCount(keep.Get()), 1);
    }
    EXPECT_EQ(g_Destroyed, 3);
}

TEST_F(ObjectTest, Names)
{
    Ptr<TNode> n = TNode::Create();
    EXPECT_EQ(n->GetName(), "");
    n->SetName("SceneRoot");
    EXPECT_EQ(n->GetName(), "SceneRoot");
}
} // namespace
