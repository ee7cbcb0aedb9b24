/*
 * Tests UniqueVertex::IsEqual and UniqueVertexList. The equality cases probe position, texcoord
 * and normal each just below and exactly at their limit, and they check joints and weights. The
 * list tests check that lookups return the index of the first equal vertex, that new vertices get
 * the next index, and that NaN never matches. They also check that adding fails once MaxVertices
 * is reached, while existing vertices are still found.
 */
#include "Velmora/Import/UniqueVertex.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Velmora;

namespace
{
UniqueVertex Make(Vector3T<float> p = {1, 2, 3}, Vector2T<float> t = {0.5f, 0.5f},
                  Vector3T<float> n = {0, 1, 0})
{
    UniqueVertex v;
    v.m_Position = p;
    v.m_TexCoord = t;
    v.m_Normal = n;
    return v;
}

TEST(UniqueVertexTest, EqualityTolerances)
{
    // Each "at limit" case expects false, so the limits are exclusive: p squared equals 2^-36
    // exactly, and 0.99 p falls under it.
    float const p = std::ldexp(1.0f, -18); // squared: 2^-36, the position limit
    float const t = std::ldexp(1.0f, -16);
    float const n = std::ldexp(1.0f, -12);
    struct Case
    {
        char const* what;
        UniqueVertex other;
        bool equal;
    };
    UniqueVertex const base = Make({0, 0, 0}, {0, 0}, {0, 0, 0});
    std::vector<Case> cases = {
        {"same", Make({0, 0, 0}, {0, 0}, {0, 0, 0}), true},
        {"position within", Make({p * 0.99f, 0, 0}, {0, 0}, {0, 0, 0}), true},
        {"position at limit", Make({p, 0, 0}, {0, 0}, {0, 0, 0}), false},
        {"texcoord within", Make({0, 0, 0}, {0, t * 0.99f}, {0, 0, 0}), true},
        {"texcoord at limit", Make({0, 0, 0}, {0, t}, {0, 0, 0}), false},
        {"normal within", Make({0, 0, 0}, {0, 0}, {0, 0, n * 0.99f}), true},
        {"normal at limit", Make({0, 0, 0}, {0, 0}, {0, 0, n}), false},
        {"NaN", Make({NAN, 0, 0}, {0, 0}, {0, 0, 0}), false},
    };
    for (Case const& c : cases)
    {
        EXPECT_EQ(base.IsEqual(c.other), c.equal) << c.what;
        // Both directions are checked, so IsEqual must be symmetric.
        EXPECT_EQ(c.other.IsEqual(base), c.equal) << c.what;
    }
}

TEST(UniqueVertexTest, JointsMustMatchAndWeightsWithinTolerance)
{
    UniqueVertex a = Make();
    a.m_Joints = {0, 1, -1, -1};
    a.m_Weights = {50, 30, 0, 20};
    UniqueVertex b = a;
    EXPECT_TRUE(a.IsEqual(b));
    // Half of 2^-12 keeps the weights equal, while the 0.01 below exceeds the tolerance.
    b.m_Weights[1] += std::ldexp(1.0f, -12) * 0.5f;
    EXPECT_TRUE(a.IsEqual(b));
    b.m_Weights[1] = 30 + 0.01f;
    EXPECT_FALSE(a.IsEqual(b));
    b = a;
    b.m_Joints[2] = 2;
    EXPECT_FALSE(a.IsEqual(b));
    b = a;
    // Joint or weight lists of different lengths never compare equal.
    b.m_Weights.pop_back();
    EXPECT_FALSE(a.IsEqual(b));
    b = a;
    b.m_Joints.clear();
    EXPECT_FALSE(a.IsEqual(b));
}

TEST(UniqueVertexListTest, FindsTheFirstEqualVertexInOrderOfUse)
{
    float const step = 7e-6f; // further apart than the tolerance (2^-18, about 3.8e-6)
    UniqueVertexList list;
    EXPECT_EQ(list.FindOrAdd(Make({step, 0, 0})), 0);
    EXPECT_EQ(list.FindOrAdd(Make({0, 0, 0})), 1);
    EXPECT_EQ(list.FindOrAdd(Make({5, 5, 5})), 2);
    // Equal to both 0 and 1 (which lie in different grid cells): the first one wins.
    EXPECT_EQ(list.FindOrAdd(Make({step * 0.5f, 0, 0})), 0);
    // -1e-6 is within tolerance of vertex 1 at 0, but about 8e-6 from vertex 0.
    EXPECT_EQ(list.FindOrAdd(Make({-1e-6f, 0, 0})), 1);
    // The position and texcoord match vertex 2, but the flipped normal makes this a new vertex.
    EXPECT_EQ(list.FindOrAdd(Make({5, 5, 5}, {0.5f, 0.5f}, {0, -1, 0})), 3); // another normal
    EXPECT_EQ(list.GetSize(), 4u);
    EXPECT_EQ(list.Find(Make({9, 9, 9})), -1);
    // Huge and infinite coordinates still find themselves (or nothing, for NaN).
    EXPECT_EQ(list.FindOrAdd(Make({3e38f, -3e38f, 0})), 4);
    EXPECT_EQ(list.FindOrAdd(Make({3e38f, -3e38f, 0})), 4);
    // NaN never equals anything, so each NaN vertex is added again.
    EXPECT_EQ(list.FindOrAdd(Make({NAN, 0, 0})), 5);
    EXPECT_EQ(list.FindOrAdd(Make({NAN, 0, 0})), 6);
}

TEST(UniqueVertexListTest, HoldsAtMostWhatSixteenBitIndicesAddress)
{
    UniqueVertexList list;
    for (std::size_t i = 0; i < UniqueVertexList::MaxVertices; ++i)
        ASSERT_EQ(list.FindOrAdd(Make({static_cast<float>(i), 0, 0})), static_cast<int>(i));
    // The list is full, so a new vertex is refused with -1.
    EXPECT_EQ(list.FindOrAdd(Make({-1, 0, 0})), -1);
    EXPECT_EQ(list.FindOrAdd(Make({17, 0, 0})), 17); // existing vertices are still found
}
} // namespace
