/*
 * Tests animated attributes that drive a Transform's translation, rotation or scaling from up to
 * three Fixed-valued Hermite splines, one per vector component. Each test builds splines with
 * Ramp, attaches them by component index through SetSpline, and then checks the spline count and
 * duration, the value that SetValue writes into a target Transform, and the errors logged for bad
 * indices and for targets that are not Transforms.
 */
#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "Velmora/Scene/Animation/AttributeSpline.h"
#include "Velmora/Scene/Light.h"

using namespace Velmora;
using SceneTest::F;

namespace
{
typedef HermiteSplineT<Fixed> Spline;
typedef HermiteSplineKeyT<Fixed> Key;
typedef Vector3T<Fixed> V3;

// A straight ramp from (t0, v0) to (t1, v1) has tangents v1 - v0 at both ends.
HermiteSplineT<Fixed>* Ramp(float t0, float v0, float t1, float v1)
{
    Spline* s = Spline::Create();
    // Each key is given as value, incoming tangent, outgoing tangent, time. For example, Ramp(0,
    // 0, 2, 4) gives keys at times 0 and 2 with both tangents 4, so time 1 evaluates to 2.
    s->SetKeys({Key{F(v0), F(v1 - v0), F(v1 - v0), F(t0)}, Key{F(v1), F(v1 - v0), F(v1 - v0), F(t1)}});
    return s;
}
} // namespace

TEST(AttributeSpline, DrivesEachTransformSetter)
{
    struct Case
    {
        const char* name;
        AttributeSpline* attribute;
        V3 (*get)(Transform const&);
    };
    // Each case pairs a fresh attribute with a getter for the Transform component it should drive,
    // so one loop body checks all three setters.
    Case const cases[] = {
        {"translation", AttributeSplineTranslation::Create(),
         [](Transform const& t) { return t.GetTranslation(); }},
        {"rotation", AttributeSplineRotation::Create(), [](Transform const& t) { return t.GetRotation(); }},
        {"scaling", AttributeSplineScaling::Create(), [](Transform const& t) { return t.GetScaling(); }},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The Ptr takes hold of the newly created attribute so it is released at the end of each
        // iteration, while the case's raw pointer is used for the calls.
        Ptr<AnimatedAttribute> hold(c.attribute);
        c.attribute->SetSpline(0, Ramp(0, 0, 2, 4));
        // Setting index 2 while index 1 is empty makes GetNumSplines report 3 (highest index plus
        // one) and leaves slot 1 null.
        c.attribute->SetSpline(2, Ramp(0, 10, 1, 20));
        EXPECT_EQ(c.attribute->GetNumSplines(), 3);
        EXPECT_EQ(c.attribute->GetSpline(1), nullptr);
        // The duration is the latest end time among the splines: 2 from the first ramp against 1
        // from the second.
        EXPECT_EQ(c.attribute->GetDuration(), F(2));

        Ptr<Transform> t = Transform::Create();
        // All three components start at 9, so the final check shows that SetValue overwrites x, y
        // and z, not just the components that have splines.
        t->SetTranslation(V3(F(9), F(9), F(9)));
        t->SetRotation(V3(F(9), F(9), F(9)));
        t->SetScaling(V3(F(9), F(9), F(9)));
        // At time 1, x is halfway along the 0→4 ramp over 2 seconds, giving 2, and z is at the end
        // of the 10→20 ramp, giving 20.
        c.attribute->SetValue(F(1), t);
        // The missing y spline leaves its component at 0.
        EXPECT_EQ(c.get(*t), V3(F(2), F(0), F(20)));
    }
}

TEST(AttributeSpline, DurationIgnoresSplinesWithoutKeys)
{
    Ptr<AttributeSplineTranslation> a = AttributeSplineTranslation::Create();
    EXPECT_EQ(a->GetDuration(), F(0));
    // A spline with no keys adds no end time, so the duration stays 0 until a keyed ramp ending at
    // 3 is set.
    a->SetSpline(1, Spline::Create());
    EXPECT_EQ(a->GetDuration(), F(0));
    a->SetSpline(0, Ramp(0, 0, 3, 1));
    EXPECT_EQ(a->GetDuration(), F(3));
}

TEST(AttributeSpline, RefusesIndicesOutsideTheThreeComponents)
{
    Ptr<AttributeSplineTranslation> a = AttributeSplineTranslation::Create();
    Ptr<Spline> s = Ramp(0, 0, 1, 1);
    std::string const log = TestSupport::CaptureLog(
        [&]
        {
            // Indices 3 and -1 both fall outside 0..2. Each is rejected with its own logged error,
            // and the attribute keeps no splines.
            a->SetSpline(3, s);
            a->SetSpline(-1, s);
        });
    EXPECT_NE(log.find("[E] AttributeSpline::SetSpline: index 3 out of range."), std::string::npos);
    EXPECT_NE(log.find("[E] AttributeSpline::SetSpline: index -1 out of range."), std::string::npos);
    EXPECT_EQ(a->GetNumSplines(), 0);
    EXPECT_EQ(a->GetSpline(3), nullptr);
}

TEST(AttributeSpline, TargetThatIsNotATransformIsLeftAlone)
{
    Ptr<AttributeSplineTranslation> a = AttributeSplineTranslation::Create();
    a->SetSpline(0, Ramp(0, 0, 1, 1));
    Ptr<Light> light = Light::Create();
    // The distinct colour values let an unchanged colour afterwards show that SetValue wrote
    // nothing into a non-Transform target.
    light->SetColor(Vector3T<float>(0.5f, 0.25f, 1.0f));
    std::string const log = TestSupport::CaptureLog(
        [&]
        {
            a->SetValue(F(0.5f), light);
            // A null target is passed as well; only the presence of the non-Transform message is
            // checked, so what null logs is not pinned down.
            a->SetValue(F(0.5f), nullptr);
        });
    EXPECT_NE(log.find("[E] AttributeSplineT::SetValue: target is not a Transform."), std::string::npos);
    EXPECT_EQ(light->GetColor(), Vector3T<float>(0.5f, 0.25f, 1.0f));
}
