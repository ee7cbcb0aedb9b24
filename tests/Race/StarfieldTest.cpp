// The star field: how many stars, where they are born, how they brighten as
// they come closer, and their recycling at z = -10.
#include <gtest/gtest.h>

#include "Race/Starfield.h"
#include "RaceTestSupport.h"
#include "Velmora/System/Random.h"

using namespace RaceTest;
using namespace Velmora;

namespace
{
class StarfieldTest : public RaceTestBase
{
};

// Brightness rises from 0 at z = -50 to 1.6 at z = -10.
float Brightness(Fixed z)
{
    return ((z * (Fixed(1) / Fixed(50)) + Fixed(1)) * Fixed(2)).ToFloat();
}
} // namespace

TEST_F(StarfieldTest, BuildMakesTwoHundredStarsAlongTheTunnel)
{
    Random::Seed(99);
    Ptr<Starfield> stars = Starfield::Create();
    stars->Build(-1);
    ASSERT_EQ(stars->GetStars().size(), 200u);
    EXPECT_EQ(stars->GetNumVertices(), 200);
    EXPECT_EQ(stars->GetNumColors(), 200);
    EXPECT_EQ(stars->GetNumIndices(), 0);
    EXPECT_EQ(stars->GetPrimitiveType(), PolygonGeometryData::PointSprites);
    EXPECT_EQ(stars->GetPrimitiveCount(), 200);

    int yellow = 0;
    Fixed nearest(-50), farthest(-10);
    for (Starfield::Star const& star : stars->GetStars())
    {
        EXPECT_EQ(star.m_Velocity.x, Fixed(0));
        EXPECT_EQ(star.m_Velocity.y, Fixed(0));
        EXPECT_GE(star.m_Velocity.z, Fixed(5));
        EXPECT_LE(star.m_Velocity.z, Fixed(10));
        EXPECT_EQ(star.m_Tint.x, Fixed(1));
        EXPECT_EQ(star.m_Tint.y, Fixed(1));
        EXPECT_GE(star.m_Tint.z, Fixed(0.5f));
        EXPECT_LE(star.m_Tint.z, Fixed(1));
        yellow += star.m_Tint.z < Fixed(1);
        // On a ring of radius 7 to 15 around the axis (16.16 rounding aside).
        float const r2 = star.m_Position.x.ToFloat() * star.m_Position.x.ToFloat() +
                         star.m_Position.y.ToFloat() * star.m_Position.y.ToFloat();
        EXPECT_GE(r2, 48.5f);
        EXPECT_LE(r2, 225.5f);
        // Scattered between birth and recycling.
        EXPECT_GE(star.m_Position.z, Fixed(-50));
        EXPECT_LT(star.m_Position.z, Fixed(-10));
        nearest = star.m_Position.z > nearest ? star.m_Position.z : nearest;
        farthest = star.m_Position.z < farthest ? star.m_Position.z : farthest;
    }
    EXPECT_GT(yellow, 60);
    EXPECT_LT(yellow, 140);
    EXPECT_GT(nearest, Fixed(-20));
    EXPECT_LT(farthest, Fixed(-40));
}

TEST_F(StarfieldTest, BuildOfNoStarsGivesAnEmptyGeometry)
{
    Ptr<Starfield> stars = Starfield::Create();
    stars->Build(0);
    EXPECT_TRUE(stars->GetStars().empty());
    EXPECT_EQ(stars->GetNumVertices(), 0);
    EXPECT_EQ(stars->GetPrimitiveType(), PolygonGeometryData::PointSprites);
    EXPECT_EQ(stars->GetPrimitiveCount(), 0);
    stars->Update(Fixed(1), Fixed(1));
    EXPECT_EQ(stars->GetNumVertices(), 0);
}

TEST_F(StarfieldTest, ASecondBuildKeepsTheStarsAndNeverCountsMoreThanThereAre)
{
    Ptr<Starfield> stars = Starfield::Create();
    stars->Build(5);
    ASSERT_EQ(stars->GetStars().size(), 5u);
    Vector3T<Fixed> const first = stars->GetStars()[0].m_Position;
    stars->Build(3);
    EXPECT_EQ(stars->GetPrimitiveCount(), 3);
    stars->Build(-1);
    EXPECT_EQ(stars->GetStars().size(), 5u);
    EXPECT_EQ(stars->GetPrimitiveCount(), 5);
    EXPECT_EQ(stars->GetStars()[0].m_Position, first);
}

TEST_F(StarfieldTest, StarsBrightenAsTheyComeAndAreBornAgainAtMinusTen)
{
    Random::Seed(7);
    Ptr<Starfield> stars = Starfield::Create();
    stars->Build(-1);
    Starfield::Star const before = stars->GetStars()[0];

    // A step that carries star 0 just past z = -10 at speed 1.
    Fixed const step = (Fixed(-10) - before.m_Position.z) / before.m_Velocity.z + Fixed::FromRaw(64);
    stars->Update(step, Fixed(1));
    Fixed const crossedAt = before.m_Position.z + Fixed(1) * (step * before.m_Velocity.z);
    ASSERT_GE(crossedAt, Fixed(-10));

    // The vertex shows where it crossed, in its brightest colour ...
    Vector3T<float> const vertex = stars->m_Data->m_Vertices[0];
    EXPECT_EQ(vertex, Vector3T<float>(before.m_Position.x.ToFloat(), before.m_Position.y.ToFloat(),
                                      crossedAt.ToFloat()));
    Vector4T<float> const color = stars->m_Data->m_Colors[0];
    float const t = Brightness(crossedAt);
    EXPECT_NEAR(t, 1.6f, 0.01f);
    EXPECT_FLOAT_EQ(color.x, (Fixed(t) * before.m_Tint.x).ToFloat());
    EXPECT_FLOAT_EQ(color.z, (Fixed(t) * before.m_Tint.z).ToFloat());
    EXPECT_EQ(color.w, 1.0f);

    // ... while the star itself is already born again, 50 units ahead.
    Starfield::Star const after = stars->GetStars()[0];
    EXPECT_EQ(after.m_Position.z, Fixed(-50));
    // Not moving: it shows at its birth place, nearly black (1/50 is a little
    // less than a fiftieth in 16.16).
    stars->Update(Fixed(0), Fixed(1));
    EXPECT_EQ(stars->m_Data->m_Vertices[0].z, -50.0f);
    Vector4T<float> const born = stars->m_Data->m_Colors[0];
    EXPECT_LT(born.x, 0.002f);
    EXPECT_LT(born.y, 0.002f);
    EXPECT_LT(born.z, 0.002f);
    EXPECT_EQ(born.w, 1.0f);
}

TEST_F(StarfieldTest, StarsMoveWithTheSquareOfTheSpeed)
{
    Random::Seed(3);
    Ptr<Starfield> stars = Starfield::Create();
    stars->Build(-1);
    // Pick a star far enough from recycling for both steps.
    std::size_t i = 0;
    while (i < 200 && stars->GetStars()[i].m_Position.z > Fixed(-40))
        ++i;
    ASSERT_LT(i, 200u);
    Fixed const z = stars->GetStars()[i].m_Position.z;
    Fixed const v = stars->GetStars()[i].m_Velocity.z;
    // The race's step for one frame at speed 2 is dt x speed x 2.
    Fixed const dt = Fixed::FromRaw(1092);
    stars->Update(dt * Fixed(2) * Fixed(2), Fixed(2));
    Fixed const moved = stars->GetStars()[i].m_Position.z - z;
    EXPECT_EQ(moved, Fixed(2) * ((dt * Fixed(2) * Fixed(2)) * v));
    EXPECT_NEAR(moved.ToFloat(), 8.0f * dt.ToFloat() * v.ToFloat(), 0.001f);
}
