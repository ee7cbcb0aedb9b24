#pragma once
// The game's shared two-dimensional interface, made once at start-up: the two
// fonts with their shaders, the interface root (320 x 240 units, origin at the
// screen centre) with its groups for the screens, the race HUD and the help
// panel, and the one-line info text near the bottom edge, drawn over all of
// them. The screens, the race HUD and the help panel hang their nodes below
// these groups.
#include <string>

#include "Velmora/Memory/Memory.h"
#include "Velmora/Memory/Ptr.h"
#include "Velmora/Scene/FontTexture2D.h"
#include "Velmora/Scene/Group.h"
#include "Velmora/Scene/InterfaceGroup.h"
#include "Velmora/Scene/Light.h"
#include "Velmora/Scene/Shader.h"
#include "Velmora/Scene/TextGeometry.h"
#include "Velmora/Scene/Transform.h"

class Interface
{
public:
    static Interface* Create() { return Velmora::NewObject<Interface>(); }

    // Makes the scene light ambient, loads both fonts and builds the interface
    // tree under `sceneRoot`. A font that cannot be read is logged and left
    // without an image (its texts then draw nothing); the result says whether
    // everything loaded.
    bool Build(Velmora::Group* sceneRoot, Velmora::Light* light);

    // A font texture from "<path>.png" and "<path>.gly" with the given cell size;
    // null (logged) when either file cannot be read.
    static Velmora::FontTexture2D* LoadFont(std::string const& path, int cellWidth, int cellHeight);

    Velmora::Ptr<Velmora::FontTexture2D> m_BigFont;
    Velmora::Ptr<Velmora::Shader> m_BigFontShader;
    Velmora::Ptr<Velmora::FontTexture2D> m_SmallFont;
    Velmora::Ptr<Velmora::Shader> m_SmallFontShader;
    // The small font once more, for the help panel's lines: they are drawn over
    // the panel's board, which covers the screens' own small-font texts.
    Velmora::Ptr<Velmora::Shader> m_HelpTextShader;
    // The small font for the info text, on the top layer.
    Velmora::Ptr<Velmora::Shader> m_InfoTextShader;
    Velmora::Ptr<Velmora::InterfaceGroup> m_UiRoot;
    Velmora::Ptr<Velmora::Transform> m_UiTransform;
    Velmora::Ptr<Velmora::Group> m_BackgroundGroup;
    Velmora::Ptr<Velmora::Group> m_HudGroup;
    Velmora::Ptr<Velmora::Group> m_HelpGroup;
    Velmora::Ptr<Velmora::Transform> m_InfoTextTransform;
    Velmora::Ptr<Velmora::TextGeometry> m_InfoText;
    // The key hint on the screen's bottom line, below the help panel; only
    // where the platform names keys (null on the console).
    Velmora::Ptr<Velmora::TextGeometry> m_KeyHint;
};
