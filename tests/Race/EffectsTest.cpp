// The pickup flash and the perfect-pick burst.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "Race/PerfectEffect.h"
#include "Race/PickupEffect.h"
#include "Race/RaceColors.h"
#include "RaceTestSupport.h"
#include "Velmora/Scene/Shader.h"
#include "Velmora/Scene/Texture2D.h"
#include "Velmora/System/Random.h"

using namespace RaceTest;
using namespace Velmora;

namespace
{
// Fixture for both effects; RaceTestBase does all of the setup.
class EffectsTest : public RaceTestBase
{
};
} // namespace

// ---- the pickup flash ------------------------------------------------------------

TEST_F(EffectsTest, TheFlashIsASquareWithColouredCornersFiftyUnitsAhead)
{
    Ptr<PickupEffect> flash = PickupEffect::Create();
    flash->Init();
    // Calling Init twice must leave a single square, which the next assert checks.
    flash->Init(); // a second square replaces the first
    ASSERT_EQ(flash->GetNumChildren(), 1);
    PolygonGeometry& square = *flash->GetGeometry();
    EXPECT_EQ(flash->GetChild(0), &square);
    Array<Vector3T<float>> vertices;
    square.GetVertexArray(vertices);
    // The four corners lie at ±50 in x and y on the plane z = -50, and a fifth vertex sits at the
    // centre of the square.
    EXPECT_EQ(vertices, (Array<Vector3T<float>>{
                            {-50, 50, -50}, {-50, -50, -50}, {50, -50, -50}, {50, 50, -50}, {0, 0, -50}}));
    Array<unsigned short> indices;
    square.GetIndexArray(indices);
    // Four triangles, each running from two neighbouring corners to the centre vertex 4, which is
    // why the primitive count is 4.
    EXPECT_EQ(indices, (Array<unsigned short>{0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4}));
    EXPECT_EQ(square.GetPrimitiveCount(), 4);
    // Only the places stay in graphics memory: the colours change every frame.
    EXPECT_TRUE(square.IsStatic(PolygonGeometryData::StaticVertices));
    EXPECT_FALSE(square.IsStatic(PolygonGeometryData::StaticColors));
    Shader const& shader = *square.GetShader();
    EXPECT_EQ(shader.GetBlendMode(), Shader::BlendAlpha);
    EXPECT_EQ(shader.GetLayer(), 0);
    EXPECT_FALSE(shader.GetCullingEnabled());
    EXPECT_NE(shader.GetMaterial(), nullptr);
}

struct FlashCase
{
    // The colour passed to Update, and the m_Enabled value the flash must take for it.
    Vector4T<float> m_Color;
    I32 m_Enabled;
};

// Prints the colour as a tuple so a failing case can be told apart.
void PrintTo(FlashCase const& c, std::ostream* out)
{
    *out << "(" << c.m_Color.x << ", " << c.m_Color.y << ", " << c.m_Color.z << ", " << c.m_Color.w << ")";
}

class FlashTest : public EffectsTest, public ::testing::WithParamInterface<FlashCase>
{
};

TEST_P(FlashTest, ShowsOnlyWithAPositiveAlpha)
{
    FlashCase const& c = GetParam();
    Ptr<PickupEffect> flash = PickupEffect::Create();
    flash->Init();
    // Visibility follows alpha alone: 0.0001 shows the flash, while 0 and -0.25 hide it whatever
    // the other channels are.
    flash->Update(c.m_Color);
    EXPECT_EQ(flash->m_Enabled, c.m_Enabled);
    Array<Vector4T<float>> colors;
    flash->GetGeometry()->GetColorArray(colors);
    ASSERT_EQ(colors.size(), 5u);
    // All four corners take the colour even in the hidden cases.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(colors[static_cast<std::size_t>(i)], c.m_Color) << "corner " << i;
    // The centre stays transparent.
    EXPECT_EQ(colors[4], Vector4T<float>(0.0f, 0.0f, 0.0f, 0.0f));
}

INSTANTIATE_TEST_SUITE_P(Colors, FlashTest,
                         ::testing::Values(FlashCase{RaceColors::Blue, 1}, FlashCase{RaceColors::Red, 1},
                                           FlashCase{Vector4T<float>(1.0f, 1.0f, 1.0f, 0.0f), 0},
                                           FlashCase{Vector4T<float>(0.0f, 0.0f, 0.0f, 0.0001f), 1},
                                           FlashCase{Vector4T<float>(0.5f, 0.5f, 0.5f, -0.25f), 0}));

// ---- the perfect-pick burst --------------------------------------------------------

class BurstTest : public EffectsTest
{
protected:
    // Each burst test starts from a new texture and a burst initialised with it, after the base
    // fixture's setup has run.
    void SetUp() override
    {
        EffectsTest::SetUp();
        m_Texture = Texture2D::Create();
        m_Burst = PerfectEffect::Create();
        m_Burst->Init(m_Texture);
    }

    // Copies the burst's current spark positions out of its geometry.
    Array<Vector3T<float>> Vertices() const
    {
        Array<Vector3T<float>> v;
        m_Burst->GetGeometry()->GetVertexArray(v);
        return v;
    }
    // Copies the burst's current per-spark colours out of its geometry.
    Array<Vector4T<float>> Colors() const
    {
        Array<Vector4T<float>> c;
        m_Burst->GetGeometry()->GetColorArray(c);
        return c;
    }

    Ptr<Texture2D> m_Texture;
    Ptr<PerfectEffect> m_Burst;
};

TEST_F(BurstTest, StartsHiddenWithSixtyFourAdditivePoints)
{
    EXPECT_EQ(m_Burst->m_Enabled, 0);
    PolygonGeometry const& sparks = *m_Burst->GetGeometry();
    EXPECT_EQ(sparks.GetParent(), m_Burst.Get());
    EXPECT_EQ(sparks.GetPrimitiveType(), PolygonGeometryData::PointSprites);
    // 64 point sprites drawn without indices: one vertex per spark.
    EXPECT_EQ(sparks.GetPrimitiveCount(), 64);
    EXPECT_EQ(sparks.GetNumVertices(), 64);
    EXPECT_EQ(sparks.GetNumIndices(), 0);
    for (Vector4T<float> const& c : Colors())
        EXPECT_EQ(c, Vector4T<float>(1.0f, 1.0f, 1.0f, 1.0f));
    Shader const& shader = *sparks.GetShader();
    EXPECT_EQ(shader.GetBlendMode(), Shader::BlendAdditive);
    EXPECT_EQ(shader.GetLayer(), 24);
    EXPECT_FALSE(shader.GetDepthTestEnabled());
    EXPECT_FALSE(shader.GetCullingEnabled());
    EXPECT_FALSE(shader.GetLightingEnabled());
    // The texture given to Init must become the shader's texture 0.
    EXPECT_EQ(shader.GetTexture(0), m_Texture.Get());
    // Hidden, an update changes nothing.
    Array<Vector3T<float>> const before = Vertices();
    // The raw value 1092 is the frame step used throughout; the existing comment below gives it as
    // 1092/65536 s.
    m_Burst->Update(Fixed(1), Fixed::FromRaw(1092));
    EXPECT_EQ(Vertices(), before);
    EXPECT_EQ(m_Burst->GetElapsed(), Fixed(0));
}

TEST_F(BurstTest, ATriggerSendsEverySparkOutFromTheShip)
{
    // A fixed seed makes the random sparks, and so the counts checked below, repeat from run to
    // run.
    Random::Seed(5);
    m_Burst->Trigger();
    EXPECT_EQ(m_Burst->m_Enabled, 1);
    EXPECT_EQ(m_Burst->GetElapsed(), Fixed(0));
    Array<Vector3T<float>> const sparks = Vertices();
    ASSERT_EQ(sparks.size(), 64u);
    ASSERT_EQ(m_Burst->GetVelocities().size(), 64u);
    int ahead = 0, low = 0;
    for (std::size_t i = 0; i < sparks.size(); ++i)
    {
        Vector3T<float> const& p = sparks[i];
        // 1 to 1.5 units out, never downwards.
        float const distance = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        // The bounds carry 0.001 of slack for float rounding around 1 and 1.5.
        EXPECT_GE(distance, 0.999f) << i;
        EXPECT_LE(distance, 1.501f) << i;
        EXPECT_GE(p.y, 0.0f) << i;
        ahead += p.z < 0.0f;
        low += p.y < 0.1f;
        // 25 times the place per second: 25 to 37.5 units a second outwards.
        Vector3T<Fixed> const& v = m_Burst->GetVelocities()[i];
        // The velocity must be exactly the spark's place times 25 in Fixed, so the comparison is
        // exact.
        EXPECT_EQ(v, Vector3T<Fixed>(Fixed(p.x) * Fixed(25), Fixed(p.y) * Fixed(25), Fixed(p.z) * Fixed(25)))
            << i;
    }
    // Mostly forwards and nearly level.
    EXPECT_GT(ahead, 40);
    EXPECT_GT(low, 48);
    // Another trigger restarts the burst with new sparks.
    m_Burst->Update(Fixed(1), Fixed::FromRaw(1092));
    m_Burst->Trigger();
    EXPECT_EQ(m_Burst->GetElapsed(), Fixed(0));
    EXPECT_NE(Vertices(), sparks);
}

TEST_F(BurstTest, SparksFlyAndFadeOverOneSecondOfEffectTime)
{
    Random::Seed(11);
    m_Burst->Trigger();
    // A speed of 2 scales how far sparks move per frame but not how fast the effect time runs.
    Fixed const speed(2);
    Fixed const frame = Fixed::FromRaw(1092);
    int frames = 0;
    // The 100-frame limit ends the loop even if the burst never hides.
    while (m_Burst->m_Enabled && frames < 100)
    {
        Array<Vector3T<float>> const before = Vertices();
        Fixed const elapsed = m_Burst->GetElapsed();
        // A slow frame (0.1 s) counts as one sixtieth of a second.
        m_Burst->Update(speed, frames % 2 ? Fixed(0.1f) : frame);
        ++frames;
        EXPECT_EQ(m_Burst->GetElapsed(), elapsed + frame);
        Array<Vector3T<float>> const after = Vertices();
        Vector3T<Fixed> const& v = m_Burst->GetVelocities()[3];
        // Spark 3 moves by speed * velocity * frame, worked in Fixed and then converted, so the
        // float compare is exact.
        EXPECT_EQ(after[3].x, (Fixed(before[3].x) + speed * (v.x * frame)).ToFloat());
        EXPECT_EQ(after[3].z, (Fixed(before[3].z) + speed * (v.z * frame)).ToFloat());

        // White and blue by turns, fading to nothing at 0.75 s.
        float const f = (Fixed(1) - (elapsed * Fixed(4)) / Fixed(3)).ToFloat();
        Array<Vector4T<float>> const colors = Colors();
        // Spark 0 fades all four channels of white; spark 1 is Blue scaled by the same factor.
        EXPECT_EQ(colors[0], Vector4T<float>(f, f, f, f));
        EXPECT_EQ(colors[1], RaceColors::Blue * f);
        if (elapsed >= Fixed(0.75f))
        {
            EXPECT_LE(colors[0].x, 0.0f);
        }
    }
    // Hidden once a second of effect time has passed: 61 frames of 1092/65536 s.
    EXPECT_EQ(frames, 61);
    EXPECT_EQ(m_Burst->m_Enabled, 0);
    EXPECT_GE(m_Burst->GetElapsed(), Fixed(1));
}
