/*
 * Tests Track. Its duration is the longest among its attributes, and -1 when it has none.
 * UpdateValues evaluates each attribute at the given time and writes the result into the target
 * Transform. XRamp puts a two-key spline on channel 0 of the given attribute.
 */
#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "Velmora/Scene/Animation/AttributeSpline.h"
#include "Velmora/Scene/Animation/Track.h"

using namespace Velmora;
using SceneTest::F;

namespace
{
typedef HermiteSplineKeyT<Fixed> Key;
typedef Vector3T<Fixed> V3;

AttributeSpline* XRamp(AttributeSpline* a, float seconds, float to)
{
    HermiteSplineT<Fixed>* s = HermiteSplineT<Fixed>::Create();
    s->SetKeys({Key{F(0), F(to), F(to), F(0)}, Key{F(to), F(to), F(to), F(seconds)}});
    a->SetSpline(0, s);
    return a;
}
} // namespace

TEST(Track, DurationFollowsTheLongestAttribute)
{
    Ptr<Track> track = Track::Create();
    // -1 with no attributes.
    EXPECT_EQ(track->GetDuration(), F(-1));
    EXPECT_EQ(Track::ID, MakeClassID("TRK0"));
    track->AddAttribute(XRamp(AttributeSplineTranslation::Create(), 2, 1));
    EXPECT_EQ(track->GetDuration(), F(2));
    track->AddAttribute(XRamp(AttributeSplineScaling::Create(), 5, 1));
    EXPECT_EQ(track->GetDuration(), F(5));
    track->AddAttribute(XRamp(AttributeSplineRotation::Create(), 1, 1));
    // A shorter attribute added later does not lower the duration.
    EXPECT_EQ(track->GetDuration(), F(5));
    EXPECT_EQ(track->GetNumAttributes(), 3);
}

TEST(Track, UpdateValuesWritesEveryAttributeIntoTheTarget)
{
    Ptr<Track> track = Track::Create();
    Ptr<Transform> target = Transform::Create();
    track->SetObject(target);
    EXPECT_EQ(track->GetObject(), target.Get());
    track->AddAttribute(XRamp(AttributeSplineTranslation::Create(), 2, 4));
    track->AddAttribute(XRamp(AttributeSplineRotation::Create(), 1, 90));
    // At 1 s the translation ramp (to 4 over 2 s) gives x 2, and the rotation ramp (to 90 over 1
    // s) has reached its end at 90.
    track->UpdateValues(F(1));
    EXPECT_EQ(target->GetTranslation(), V3(F(2), F(0), F(0)));
    EXPECT_EQ(target->GetRotation(), V3(F(90), F(0), F(0)));
}
