#pragma once
// The help panel: a translucent board over the whole screen with lines of
// centred text, the first (the title) in the highlight colour. Blank lines
// keep their place, so they space the text. The owner shows and hides the
// panel through its enabled flag; every change of the text or of a shader
// rebuilds the nodes below it.
#include <string>

#include "Velmora/Memory/Memory.h"
#include "Velmora/Memory/Ptr.h"
#include "Velmora/Scene/Shader.h"
#include "Velmora/Scene/Transform.h"

class Help : public Velmora::Transform
{
    VELMORA_CLASS_ID(Velmora::Transform, "HLP0")

public:
    static Help* Create() { return Velmora::NewObject<Help>(); }

    Help();
    ~Help() override;

    // Lines separated by '\n'. An unchanged text rebuilds nothing.
    void SetText(std::string text);
    // The font shader of the lines.
    void SetTextShader(Velmora::Shader* shader);
    // The shader of the board.
    void SetBackgroundShader(Velmora::Shader* shader);

    std::string GetText() const { return m_Text; }
    Velmora::Shader* GetTextShader() const { return m_TextShader; }
    Velmora::Shader* GetBackgroundShader() const { return m_BackgroundShader; }

private:
    void Rebuild();

    std::string m_Text;
    Velmora::Ptr<Velmora::Shader> m_TextShader;
    Velmora::Ptr<Velmora::Shader> m_BackgroundShader;
};
