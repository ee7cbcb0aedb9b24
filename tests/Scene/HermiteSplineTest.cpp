#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "Velmora/Scene/Animation/HermiteSpline.h"

using namespace Velmora;
using SceneTest::F;

namespace
{
typedef HermiteSplineT<Fixed> Spline;
typedef HermiteSplineKeyT<Fixed> Key;

Key K(float time, float value, float in = 0, float out = 0)
{
    return Key{F(value), F(in), F(out), F(time)};
}

Ptr<Spline> Make(Array<Key> const& keys)
{
    Ptr<Spline> s = Spline::Create();
    s->SetKeys(keys);
    return s;
}
} // namespace

TEST(HermiteSpline, ClassIdentifiers)
{
    EXPECT_EQ(Spline::ID, MakeClassID("HSS0"));
    EXPECT_EQ(HermiteSplineT<Vector3T<Fixed>>::ID, MakeClassID("HS30"));
    Ptr<Object> s = Spline::Create();
    EXPECT_TRUE(s->Is(Object::ID));
    EXPECT_NE(s->Cast<Spline>(), nullptr);
}

TEST(HermiteSpline, EvaluatesTheCubicBetweenKeys)
{
    Ptr<Spline> s = Make({K(0, 0), K(1, 1)});
    struct Case
    {
        float time;
        I32 raw;
    };
    Case const cases[] = {
        {0.5f, 32768},                             // h01(0.5) = 0.5
        {0.25f, 10240},                            // h01(0.25) = 3/16 - 2/64 = 0.15625
        {0.0f, 0},      {1.0f, 65536}, {-3.0f, 0}, // before the first key: its value
        {7.0f, 65536},                             // after the last key: its value
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.time);
        Fixed v(99);
        ASSERT_TRUE(s->GetValueAtTime(F(c.time), v));
        EXPECT_EQ(v.GetRaw(), c.raw);
    }
}

TEST(HermiteSpline, TangentsArePerSegmentNotPerSecond)
{
    // Over a 4-second segment with an outgoing tangent of 1 and no other
    // change, the midpoint gets h10(0.5) = 0.125 whatever the segment length.
    Ptr<Spline> s = Make({K(0, 0, 0, 1), K(4, 0)});
    Fixed v;
    ASSERT_TRUE(s->GetValueAtTime(F(2), v));
    EXPECT_EQ(v, F(0.125f));
}

TEST(HermiteSpline, NoKeysGivesNoValue)
{
    Ptr<Spline> s = Spline::Create();
    Fixed v(5);
    EXPECT_FALSE(s->GetValueAtTime(F(1), v));
    EXPECT_EQ(v, F(5));
    EXPECT_EQ(s->GetNumKeys(), 0);
    EXPECT_EQ(s->GetEndTime(), F(0));
}

TEST(HermiteSpline, OneKeyHoldsItsValue)
{
    Ptr<Spline> s = Make({K(2, 3.5f, 1, 1)});
    for (float t : {-1.0f, 2.0f, 100.0f})
    {
        Fixed v;
        ASSERT_TRUE(s->GetValueAtTime(F(t), v));
        EXPECT_EQ(v, F(3.5f));
    }
}

TEST(HermiteSpline, KeysAreSortedByTime)
{
    Ptr<Spline> s = Make({K(2, 20), K(0, 0), K(1, 10)});
    ASSERT_EQ(s->GetNumKeys(), 3);
    EXPECT_EQ(s->GetKeys()[0].m_Time, F(0));
    EXPECT_EQ(s->GetKeys()[1].m_Time, F(1));
    EXPECT_EQ(s->GetKeys()[2].m_Time, F(2));
    EXPECT_EQ(s->GetEndTime(), F(2));
    Fixed v;
    ASSERT_TRUE(s->GetValueAtTime(F(1.5f), v));
    EXPECT_EQ(v, F(15)); // h00 + h01 = 1: halfway between the second and third key
}

TEST(HermiteSpline, KeysAtTheSameTimeDoNotDivideByZero)
{
    Ptr<Spline> s = Make({K(0, 0), K(1, 4), K(1, 8), K(2, 8)});
    Fixed v;
    ASSERT_TRUE(s->GetValueAtTime(F(1), v));
    // Time 1 lies on the first segment's end: s = 1 gives that segment's end value.
    EXPECT_EQ(v, F(4));
    ASSERT_TRUE(s->GetValueAtTime(F(1.5f), v));
    EXPECT_EQ(v, F(8));
}
