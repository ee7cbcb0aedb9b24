/*
 * Checks the Shader state object: the defaults from Create, the fixed numbers of its two enums,
 * its reference-counted material and two texture slots, its plain setters, and the range check in
 * SetLayer. Each test makes its own shader through Create and inspects it only through getters, Is
 * and GetRefCount.
 */
#include "Velmora/Scene/Shader.h"

#include <gtest/gtest.h>

#include "Velmora/Scene/Texture2D.h"
#include "tests/Support/TestSupport.h"

using namespace Velmora;

namespace
{
TEST(ShaderTest, NewShaderIsOpaqueLitAndInLayerEight)
{
    Ptr<Shader> shader = Shader::Create();
    EXPECT_EQ(shader->GetMaterial(), nullptr);
    EXPECT_EQ(shader->GetTexture(0), nullptr);
    EXPECT_EQ(shader->GetTexture(1), nullptr);
    EXPECT_TRUE(shader->GetLightingEnabled());
    EXPECT_EQ(shader->GetBlendMode(), Shader::BlendOpaque);
    // A new shader starts in layer 8.
    EXPECT_EQ(shader->GetLayer(), 8);
    EXPECT_TRUE(shader->GetCullingEnabled());
    EXPECT_TRUE(shader->GetDepthTestEnabled());
    EXPECT_EQ(shader->GetShaderType(), Shader::ShaderModulate);
    EXPECT_EQ(shader->GetBlendFactor(), Fixed(1));
    EXPECT_TRUE(shader->Is(MakeClassID("SHD0")));
    EXPECT_FALSE(shader->Is(MakeClassID("MAT0")));
}

TEST(ShaderTest, EnumValuesMatchTheRenderer)
{
    // The values are compared as plain integers, so reordering or renumbering either enum fails
    // this test.
    EXPECT_EQ(Shader::BlendOpaque, 0);
    EXPECT_EQ(Shader::BlendAlpha, 1);
    EXPECT_EQ(Shader::BlendAlphaTest, 2);
    EXPECT_EQ(Shader::BlendAdditive, 3);
    EXPECT_EQ(Shader::BlendOpaqueNoDepthWrite, 4);
    EXPECT_EQ(Shader::ShaderModulate, 0);
    EXPECT_EQ(Shader::ShaderReflection, 1);
    EXPECT_EQ(Shader::ShaderBlend, 2);
}

TEST(ShaderTest, OnlyUnitsZeroAndOneHoldTextures)
{
    Ptr<Shader> shader = Shader::Create();
    Ptr<Texture2D> first = Texture2D::Create();
    Ptr<Texture2D> second = Texture2D::Create();
    shader->SetTexture(0, first);
    shader->SetTexture(1, second);
    EXPECT_EQ(shader->GetTexture(0), first.Get());
    EXPECT_EQ(shader->GetTexture(1), second.Get());
    // Two references: the test's Ptr and the one the shader now holds in slot 0.
    EXPECT_EQ(GetRefCount(first), 2);

    Ptr<Texture2D> other = Texture2D::Create();
    // Units 2, -1 and 100 lie outside the two slots. Setting them is ignored and reading them
    // gives null, without touching slots 0 and 1.
    for (int unit : {2, -1, 100})
    {
        shader->SetTexture(unit, other);
        EXPECT_EQ(shader->GetTexture(unit), nullptr);
    }
    EXPECT_EQ(GetRefCount(other), 1); // nothing took hold of it
    EXPECT_EQ(shader->GetTexture(0), first.Get());
    EXPECT_EQ(shader->GetTexture(1), second.Get());

    // Replacing and clearing release the old texture.
    shader->SetTexture(0, other);
    // Replacing slot 0 drops first back to the test's single reference.
    EXPECT_EQ(GetRefCount(first), 1);
    shader->SetTexture(1, nullptr);
    EXPECT_EQ(GetRefCount(second), 1);
}

TEST(ShaderTest, HoldsItsMaterial)
{
    Ptr<Material> material = Material::Create();
    {
        Ptr<Shader> shader = Shader::Create();
        shader->SetMaterial(material);
        EXPECT_EQ(shader->GetMaterial(), material.Get());
        // The shader holds one reference, which it drops when it is destroyed at the end of this
        // scope.
        EXPECT_EQ(GetRefCount(material), 2);
    }
    EXPECT_EQ(GetRefCount(material), 1);
}

TEST(ShaderTest, SwitchesAreStored)
{
    Ptr<Shader> shader = Shader::Create();
    shader->SetLightingEnabled(false);
    shader->SetCullingEnabled(false);
    shader->SetDepthTestEnabled(false);
    shader->SetBlendMode(Shader::BlendAdditive);
    shader->SetShaderType(Shader::ShaderReflection);
    shader->SetBlendFactor(Fixed(0.25f));
    EXPECT_FALSE(shader->GetLightingEnabled());
    EXPECT_FALSE(shader->GetCullingEnabled());
    EXPECT_FALSE(shader->GetDepthTestEnabled());
    EXPECT_EQ(shader->GetBlendMode(), Shader::BlendAdditive);
    EXPECT_EQ(shader->GetShaderType(), Shader::ShaderReflection);
    EXPECT_EQ(shader->GetBlendFactor(), Fixed(0.25f));
}

TEST(ShaderTest, LayersOutsideTheDrawListsAreRefused)
{
    Ptr<Shader> shader = Shader::Create();
    // 0 and 31 are the two ends of the accepted range. 7 is set last so the refused layers below
    // can show it is kept.
    for (int layer : {0, 31, 7})
    {
        shader->SetLayer(layer);
        EXPECT_EQ(shader->GetLayer(), layer);
    }
    for (int layer : {32, -1, 1000})
    {
        // LogCapture collects the log for its lifetime; the warning must name the refused layer.
        TestSupport::LogCapture log;
        shader->SetLayer(layer);
        EXPECT_EQ(shader->GetLayer(), 7);
        EXPECT_NE(log.Text().find("[W] Shader::SetLayer: layer " + std::to_string(layer)), std::string::npos)
            << log.Text();
    }
}
} // namespace
