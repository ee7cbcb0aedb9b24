/*
 * Checks Material's default lighting colours. It also checks that the four colours are stored
 * independently and that shininess is clamped into 0 to 128 when set.
 */
#include "Velmora/Scene/Material.h"

#include <gtest/gtest.h>

using namespace Velmora;

namespace
{
// Compares a colour channel by channel with float tolerance, so a mismatch is reported per
// channel.
void ExpectColor(Vector4T<float> const& c, float r, float g, float b, float a)
{
    EXPECT_FLOAT_EQ(c.x, r);
    EXPECT_FLOAT_EQ(c.y, g);
    EXPECT_FLOAT_EQ(c.z, b);
    EXPECT_FLOAT_EQ(c.w, a);
}

TEST(MaterialTest, StartsWithTheLightingDefaults)
{
    Ptr<Material> material = Material::Create();
    ExpectColor(material->GetAmbientColor(), 0.2f, 0.2f, 0.2f, 1.0f);
    ExpectColor(material->GetDiffuseColor(), 0.8f, 0.8f, 0.8f, 1.0f);
    ExpectColor(material->GetSpecularColor(), 0, 0, 0, 1);
    ExpectColor(material->GetEmissionColor(), 0, 0, 0, 1);
    EXPECT_EQ(material->GetShininess(), Fixed(0));
    // The class tag answers both for Material itself and for its Object base.
    EXPECT_TRUE(material->Is(MakeClassID("MAT0")));
    EXPECT_TRUE(material->Is(Object::ID));
}

TEST(MaterialTest, ColorsAreStoredSeparately)
{
    Ptr<Material> material = Material::Create();
    material->SetAmbientColor(Vector4T<float>(0.1f, 0.2f, 0.3f, 0.4f));
    material->SetDiffuseColor(Vector4T<float>(0.5f, 0.6f, 0.7f, 0.8f));
    material->SetSpecularColor(Vector4T<float>(0.9f, 1.0f, 0.0f, 0.5f));
    material->SetEmissionColor(Vector4T<float>(0.25f, 0.5f, 0.75f, 1.0f));
    ExpectColor(material->GetAmbientColor(), 0.1f, 0.2f, 0.3f, 0.4f);
    ExpectColor(material->GetDiffuseColor(), 0.5f, 0.6f, 0.7f, 0.8f);
    ExpectColor(material->GetSpecularColor(), 0.9f, 1.0f, 0.0f, 0.5f);
    ExpectColor(material->GetEmissionColor(), 0.25f, 0.5f, 0.75f, 1.0f);
}

TEST(MaterialTest, ShininessIsKeptWithinGLRange)
{
    struct
    {
        Fixed in, out;
    } const cases[] = {
        {Fixed(200), Fixed(128)},
        {Fixed(-1), Fixed(0)},
        {Fixed::FromRaw(-1), Fixed(0)},
        {Fixed(128), Fixed(128)},
        {Fixed::FromRaw(128 * 65536 + 1), Fixed(128)},
        {Fixed(0), Fixed(0)},
        {Fixed(64.5f), Fixed(64.5f)},
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE(c.in.GetRaw());
        Ptr<Material> material = Material::Create();
        material->SetShininess(c.in);
        EXPECT_EQ(material->GetShininess().GetRaw(), c.out.GetRaw());
    }
}
} // namespace
