/*
 * Checks the shader helpers against PNG files written into a temporary directory. A colour shader
 * gets a material with the given diffuse colour and no texture. A textured shader loads its image
 * bottom-up and gets a white diffuse material. The two-texture helpers need both images. A missing
 * file makes a helper return null, and the second image is loaded first, so its failure is the one
 * logged.
 */
#include "Velmora/Scene/ShaderHelpers.h"

#include <gtest/gtest.h>

#include "Velmora/Import/ImportPNG.h"
#include "Velmora/Scene/Texture2D.h"
#include "tests/Import/TestFiles.h"
#include "tests/Support/TestSupport.h"

using namespace Velmora;

namespace
{
class ShaderHelpersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every path lies in the temp dir; missing.png is named but never written, so loading it
        // fails.
        ASSERT_TRUE(m_Dir.IsValid());
        m_First = m_Dir.File("first.png");
        m_Second = m_Dir.File("second.png");
        m_Missing = m_Dir.File("missing.png");
        // first.png is 4 wide and second.png 2 wide, so the widths tell the two textures apart
        // later.
        ASSERT_TRUE(TestFiles::WriteSimplePNG(m_First, 4, 2, true));
        ASSERT_TRUE(TestFiles::WriteSimplePNG(m_Second, 2, 2, false));
    }

    // Follows the unit to its Texture2D and then to its Image, and returns null if any link is
    // absent or the texture is of another kind.
    static Image* ImageOf(Shader* shader, int unit)
    {
        Texture* texture = shader->GetTexture(unit);
        Texture2D* texture2D = texture ? texture->Cast<Texture2D>() : nullptr;
        return texture2D ? texture2D->GetImage() : nullptr;
    }

    TestSupport::TempDir m_Dir;
    std::string m_First, m_Second, m_Missing;
};

TEST_F(ShaderHelpersTest, ColorShaderHasADiffuseMaterialAndNoTexture)
{
    for (bool lighting : {true, false})
    {
        Ptr<Shader> shader = CreateColorShader(Vector4T<float>(0.5f, 0.25f, 1.0f, 0.75f), lighting);
        ASSERT_NE(shader.Get(), nullptr);
        // The caller's Ptr holds the only reference, so the helper keeps none of its own.
        EXPECT_EQ(GetRefCount(shader), 1);
        ASSERT_NE(shader->GetMaterial(), nullptr);
        EXPECT_EQ(shader->GetMaterial()->GetDiffuseColor(), Vector4T<float>(0.5f, 0.25f, 1.0f, 0.75f));
        EXPECT_EQ(shader->GetLightingEnabled(), lighting);
        EXPECT_EQ(shader->GetTexture(0), nullptr);
        EXPECT_EQ(shader->GetTexture(1), nullptr);
        EXPECT_EQ(shader->GetBlendMode(), Shader::BlendOpaque);
    }
}

TEST_F(ShaderHelpersTest, TexturedShaderUsesTheImageBottomUp)
{
    Ptr<Shader> shader = CreateTexturedShader(m_First, false, Shader::BlendAlphaTest);
    ASSERT_NE(shader.Get(), nullptr);
    Image* image = ImageOf(shader, 0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 4);
    EXPECT_EQ(image->GetFormat(), Image::FormatRGBA);
    // This reference image is in file row order. With 4 RGBA pixels per row, 16 bytes make one
    // row, so the texture's first 16 bytes must match bytes 16 to 31 here.
    Ptr<Image> topDown = Import::ImportPNG(m_First, false);
    ASSERT_NE(topDown.Get(), nullptr);
    // The first row of the texture is the file's last (second) row.
    EXPECT_TRUE(std::equal(image->GetDataPtr(), image->GetDataPtr() + 16, topDown->GetDataPtr() + 16));

    EXPECT_EQ(shader->GetTexture(1), nullptr);
    ASSERT_NE(shader->GetMaterial(), nullptr);
    EXPECT_EQ(shader->GetMaterial()->GetDiffuseColor(), Vector4T<float>(1, 1, 1, 1));
    EXPECT_FALSE(shader->GetLightingEnabled());
    EXPECT_EQ(shader->GetBlendMode(), Shader::BlendAlphaTest);
    EXPECT_EQ(shader->GetShaderType(), Shader::ShaderModulate);

    // A missing file yields null rather than a shader without a texture.
    EXPECT_EQ(CreateTexturedShader(m_Missing, true, Shader::BlendOpaque), nullptr);
}

TEST_F(ShaderHelpersTest, TwoTextureShadersNeedBothImages)
{
    struct
    {
        char const* name;
        // Both helpers share this signature, so one loop covers them.
        Shader* (*create)(std::string, std::string, bool, Shader::BlendMode);
        Shader::ShaderType type;
    } const helpers[] = {
        {"blend", &CreateBlendShader, Shader::ShaderBlend},
        {"reflection", &CreateReflectionShader, Shader::ShaderReflection},
    };
    for (auto const& h : helpers)
    {
        SCOPED_TRACE(h.name);
        Ptr<Shader> shader = h.create(m_First, m_Second, true, Shader::BlendAlpha);
        ASSERT_NE(shader.Get(), nullptr);
        EXPECT_EQ(shader->GetShaderType(), h.type);
        EXPECT_EQ(shader->GetBlendMode(), Shader::BlendAlpha);
        EXPECT_TRUE(shader->GetLightingEnabled());
        ASSERT_NE(ImageOf(shader, 0), nullptr);
        ASSERT_NE(ImageOf(shader, 1), nullptr);
        EXPECT_EQ(ImageOf(shader, 0)->GetWidth(), 4);
        EXPECT_EQ(ImageOf(shader, 1)->GetWidth(), 2);
        // The shader holds the only reference to the second texture.
        EXPECT_EQ(GetRefCount(shader->GetTexture(1)), 1);

        // A missing image on either side gives null.
        EXPECT_EQ(h.create(m_First, m_Missing, true, Shader::BlendAlpha), nullptr);
        EXPECT_EQ(h.create(m_Missing, m_Second, true, Shader::BlendAlpha), nullptr);
    }
}

TEST_F(ShaderHelpersTest, SecondImageIsLoadedFirst)
{
    // With both images missing the second one's failure is the one reported.
    TestSupport::LogCapture log;
    // other.png is never written either, so both loads fail.
    std::string other = m_Dir.File("other.png");
    EXPECT_EQ(CreateBlendShader(m_Missing, other, true, Shader::BlendOpaque), nullptr);
    std::string const text = log.Text();
    // Only the second path appears in the log: its load runs first and fails, and the first path
    // is never reported.
    EXPECT_NE(text.find("failed to open file: " + other), std::string::npos) << text;
    EXPECT_EQ(text.find("failed to open file: " + m_Missing), std::string::npos) << text;
}
} // namespace
