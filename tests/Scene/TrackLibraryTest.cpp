/*
 * Tests TrackLibrary, which plays its tracks in a loop. Its duration is that of the longest track;
 * it is worked out and logged at the first Play and kept after that. Each Play takes the time
 * modulo that duration. XTrack builds a track whose translation spline moves x on one Transform.
 */
#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "Velmora/Scene/Animation/AttributeSpline.h"
#include "Velmora/Scene/Animation/TrackLibrary.h"

using namespace Velmora;
using SceneTest::F;

namespace
{
typedef HermiteSplineKeyT<Fixed> Key;

// A track moving the target's x from 0 to `to` over `seconds`.
Track* XTrack(Transform* target, float seconds, float to)
{
    HermiteSplineT<Fixed>* s = HermiteSplineT<Fixed>::Create();
    s->SetKeys({Key{F(0), F(to), F(to), F(0)}, Key{F(to), F(to), F(to), F(seconds)}});
    AttributeSpline* a = AttributeSplineTranslation::Create();
    a->SetSpline(0, s);
    Track* track = Track::Create();
    track->SetObject(target);
    track->AddAttribute(a);
    return track;
}
} // namespace

TEST(TrackLibrary, LoopsOverTheLongestTrack)
{
    Ptr<TrackLibrary> library = TrackLibrary::Create();
    library->SetName("ship");
    Ptr<Transform> longer = Transform::Create();
    Ptr<Transform> shorter = Transform::Create();
    library->AddTrack(XTrack(longer, 2, 8));
    library->AddTrack(XTrack(shorter, 1, 1));
    EXPECT_EQ(library->GetNumTracks(), 2);
    // -1 means the duration has not been worked out yet.
    EXPECT_EQ(library->GetDuration(), F(-1));

    std::string const log = TestSupport::CaptureLog([&] { library->Play(F(0.5f)); });
    // The longer track lasts 2 s, so the loop is 2 s long.
    EXPECT_EQ(log, "[D] TrackLibrary \"ship\" Duration=2.000000\n");
    Fixed const x = longer->GetTranslation().x;
    // At 0.5 s the longer track puts x at 2.
    EXPECT_EQ(x, F(2));

    // 2.5 s is 0.5 s into the second loop: the same values.
    longer->SetTranslation(Vector3T<Fixed>::Zero);
    // Later plays log nothing, because the duration is logged only once.
    EXPECT_EQ(TestSupport::CaptureLog([&] { library->Play(F(2.5f)); }), "");
    EXPECT_EQ(longer->GetTranslation().x, x);

    // The shorter track holds its last value until the loop restarts.
    library->Play(F(1.5f));
    // 1.5 s is past the shorter track's 1 s, so it stays at its last key value, 1.
    EXPECT_EQ(shorter->GetTranslation().x, F(1));

    // A negative time gives a negative remainder, before every key.
    library->Play(F(-0.5f));
    EXPECT_EQ(longer->GetTranslation().x, F(0));
}

TEST(TrackLibrary, DurationIsFixedAtTheFirstPlay)
{
    Ptr<TrackLibrary> library = TrackLibrary::Create();
    Ptr<Transform> a = Transform::Create();
    library->AddTrack(XTrack(a, 1, 1));
    TestSupport::CaptureLog([&] { library->Play(F(0)); });
    // The 4 s track comes after the first Play, so the duration stays at 1.
    library->AddTrack(XTrack(a, 4, 1));
    library->Play(F(0));
    EXPECT_EQ(library->GetDuration(), F(1));
}

TEST(TrackLibrary, EmptyLibraryLogsZeroDurationOnceAndDoesNothing)
{
    Ptr<TrackLibrary> library = TrackLibrary::Create();
    // An empty library returns null for index 0.
    EXPECT_EQ(library->GetTrack(0), nullptr);
    std::string const log = TestSupport::CaptureLog(
        [&]
        {
            library->Play(F(1));
            library->Play(F(2));
        });
    // Two plays but one log line, with the empty name and a duration of 0.
    EXPECT_EQ(log, "[D] TrackLibrary \"\" Duration=0.000000\n");
    EXPECT_EQ(library->GetDuration(), F(0));
}
