/*
 * Loads the two fonts and builds the interface tree once: an interface root of 320 x 240 units
 * under the scene root, and one transform under it that carries the background, HUD and help
 * groups and the info text's transform. Each kind of text gets its own shader so that it can sit
 * on its own draw layer. Build must run before the screens hang their nodes on these groups.
 */
#include "Flow/Interface.h"

#include "Flow/DataPaths.h"
#include "Flow/Layout.h"
#include "Velmora/App/Input.h"
#include "Velmora/Import/ImportGlyphData.h"
#include "Velmora/Import/ImportPNG.h"
#include "Velmora/Scene/Material.h"
#include "Velmora/System/Logger.h"
#include "Velmora/System/Platform.h"

using namespace Velmora;

FontTexture2D* Interface::LoadFont(std::string const& path, int cellWidth, int cellHeight)
{
    Ptr<Image> image = Import::ImportPNG(path + ".png", true);
    GlyphData glyphs = Import::ImportGlyphData(path + ".gly");
    // A missing image or a glyph table with no glyphs refuses the font, and null is returned.
    if (!image || glyphs.m_Glyphs.empty())
    {
        Logger::Instance()->p("[E] ").p("Interface: cannot read the font ").p(path).p(".").pLF();
        return nullptr;
    }
    FontTexture2D* font = FontTexture2D::Create();
    font->SetFontSize(Vector2T<Fixed>(Fixed(cellWidth), Fixed(cellHeight)));
    font->SetImage(image);
    font->SetGlyphData(glyphs.m_Glyphs);
    return font;
}

namespace
{
// Every font shader draws in white with lighting off, so the texture's own colours show; a null
// font leaves texture slot 0 unset.
Shader* MakeFontShader(FontTexture2D* font, Shader::BlendMode mode)
{
    Shader* shader = Shader::Create();
    Material* material = Material::Create();
    material->SetDiffuseColor(Vector4T<float>(1.0f, 1.0f, 1.0f, 1.0f));
    shader->SetMaterial(material);
    if (font)
        shader->SetTexture(0, font);
    shader->SetLightingEnabled(false);
    shader->SetBlendMode(mode);
    return shader;
}
} // namespace

bool Interface::Build(Group* sceneRoot, Light* light)
{
    // The application's light only brightens: every lit model is shown in its
    // own colours.
    if (light)
        light->SetType(Light::Ambient);

    m_BigFont = LoadFont(DataPaths::Get(DataPaths::BigFont), 12, 12);
    // Nearest filtering keeps the glyph pixels unblended: on the big font's mip levels, and on the
    // small font's minification and magnification.
    if (m_BigFont)
        m_BigFont->SetMipFilter(Texture::FilterNearest);
    m_BigFontShader = MakeFontShader(m_BigFont, Shader::BlendAlpha);
    m_BigFontShader->SetLayer(Layout::BigFontLayer);

    m_SmallFont = LoadFont(DataPaths::Get(DataPaths::SmallFont), 8, 8);
    if (m_SmallFont)
    {
        m_SmallFont->SetMinFilter(Texture::FilterNearest);
        m_SmallFont->SetMagFilter(Texture::FilterNearest);
    }
    // The small font gets three shaders that differ only in layer: the screens' default, the help
    // lines over the help board, and the info text on top.
    m_SmallFontShader = MakeFontShader(m_SmallFont, Shader::BlendAlphaTest);
    m_HelpTextShader = MakeFontShader(m_SmallFont, Shader::BlendAlphaTest);
    m_HelpTextShader->SetLayer(Layout::HelpTextLayer);
    m_InfoTextShader = MakeFontShader(m_SmallFont, Shader::BlendAlphaTest);
    m_InfoTextShader->SetLayer(Layout::InfoTextLayer);

    m_UiRoot = InterfaceGroup::Create();
    m_UiRoot->SetParent(sceneRoot);
    m_UiRoot->SetResolution(Vector2T<Fixed>(Fixed(320), Fixed(240)));
    m_UiTransform = Transform::Create();
    m_UiTransform->SetParent(m_UiRoot);
    m_BackgroundGroup = Group::Create();
    m_BackgroundGroup->SetParent(m_UiTransform);
    m_HudGroup = Group::Create();
    m_HudGroup->SetParent(m_UiTransform);
    m_HelpGroup = Group::Create();
    m_HelpGroup->SetParent(m_UiTransform);
    m_InfoTextTransform = Transform::Create();
    m_InfoTextTransform->SetParent(m_UiTransform);
    // This is 118 units below the centre, two units above the bottom edge of the 240-unit-high
    // screen.
    m_InfoTextTransform->SetTranslation(Vector3T<Fixed>(Fixed(0), Fixed(-118), Fixed(0)));

    m_InfoText = TextGeometry::Create();
    m_InfoText->SetParent(m_InfoTextTransform);
    m_InfoText->SetShader(m_InfoTextShader);
    m_InfoText->SetAlignX(TextGeometry::AlignCenter);

    // The key hint is made only where the platform names the menu button's key; elsewhere it stays
    // null, and its users check for that.
    if (!Platform::GetButtonKeyName(Input::ButtonMenu).empty())
    {
        m_KeyHint = TextGeometry::Create();
        m_KeyHint->SetParent(m_InfoTextTransform);
        m_KeyHint->SetShader(m_SmallFontShader);
        m_KeyHint->SetAlignX(TextGeometry::AlignCenter);
    }
    // The tree is built even when a font fails; only this result reports the failure.
    return m_BigFont && m_SmallFont;
}
