// RenderWizGL's fixed-function state: the matrices, the lights, the fog and
// the shaders' materials, textures and blending, each handed to GL only when
// it changes.
#include "Velmora/Render/Wiz/RenderWizGL.h"

#include "Velmora/Render/Wiz/RenderWizGLHelpers.h"
#include "Velmora/Scene/Fog.h"
#include "Velmora/Scene/Light.h"
#include "Velmora/Scene/Material.h"
#include "Velmora/Scene/Shader.h"

namespace Velmora
{
using RenderWizGLHelpers::Log;
using RenderWizGLHelpers::ToGL;
// Clears the cache that SetShader compares against. The next SetShader call then hands every state
// to GL in full, unless it passes a null shader with a colour of exactly -1 in each component.
void RenderWizGL::ForgetShader()
{
    m_LastShader = nullptr;
    m_LastColor = Vector4T<float>(-1, -1, -1, -1);
}

// The matrix is loaded into the current matrix mode, which SetProjectionMatrix always leaves at
// GL_MODELVIEW. SetLight's positions are later transformed by it.
void RenderWizGL::SetViewMatrix(Matrix4T<Fixed> const& m)
{
    m_ViewMatrix = m;
    GLAPI::glLoadMatrixx(ToGL(m_ViewMatrix));
}

void RenderWizGL::SetProjectionMatrix(Matrix4T<Fixed> const& m)
{
    // The screen rotation is multiplied on the left, so it turns the image after projection.
    m_ProjectionMatrix = m_ScreenRotation * m;
    GLAPI::glMatrixMode(GL_PROJECTION);
    GLAPI::glLoadMatrixx(ToGL(m_ProjectionMatrix));
    // Restoring model-view keeps SetViewMatrix's load off the projection stack.
    GLAPI::glMatrixMode(GL_MODELVIEW);
}

void RenderWizGL::SetAmbientLight(Vector3T<float> const& color)
{
    // Only RGB comes from the caller; alpha is fixed at 1.
    const GLfloat ambient[4] = {color.x, color.y, color.z, 1.0f};
    GLAPI::glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
}

// A count above m_MaxLights is clamped with a warning. The first n lights are enabled and the rest
// disabled, so with 8 lights and a count of 3, lights 0–2 are on and 3–7 are off. A negative count
// skips the first loop, and the second loop then disables every light.
void RenderWizGL::SetLights(short count)
{
    int n = count;
    if (n > m_MaxLights)
    {
        Log("[W] ").p("RenderWizGL::SetLights: lights exceed max lights.").pLF();
        n = m_MaxLights;
    }
    int i = 0;
    for (; i < n; ++i)
        GLAPI::glEnable(GL_LIGHT0 + i);
    for (; i < m_MaxLights; ++i)
        GLAPI::glDisable(GL_LIGHT0 + i);
}

void RenderWizGL::SetLight(short index, Light* light, Matrix4T<Fixed> const& world)
{
    // A negative index names no GL light either.
    if (index >= m_MaxLights || index < 0)
    {
        Log("[E] ").p("RenderWizGL::SetLight: light exceeds limits.").pLF();
        return;
    }
    GLfixed position[4];
    // The light must not be null. A directional light takes the world matrix's third column as a
    // direction with w = 0. A point light takes the translation (m[12..14]) as a position with w =
    // 1.
    switch (light->GetType())
    {
    case Light::Directional:
        position[0] = world.m[8].GetRaw();
        position[1] = world.m[9].GetRaw();
        position[2] = world.m[10].GetRaw();
        position[3] = 0;
        break;
    case Light::Point:
        position[0] = world.m[12].GetRaw();
        position[1] = world.m[13].GetRaw();
        position[2] = world.m[14].GetRaw();
        position[3] = Fixed::One.GetRaw();
        break;
    default:
        Log("[E] ").p("LightType #").p(static_cast<int>(light->GetType())).p(" unhandled").pLF();
        return;
    }
    // Index has been checked to lie in 0 … m_MaxLights-1.
    GLenum const gl = GL_LIGHT0 + static_cast<GLenum>(index);
    // Transformed by the view matrix now on the model-view stack.
    GLAPI::glLightxv(gl, GL_POSITION, position);
    // Only diffuse carries the light's colour; ambient and specular are black, so the scene's
    // ambient comes only from SetAmbientLight.
    Vector3T<float> const c = light->GetColor();
    const GLfloat diffuse[4] = {c.x, c.y, c.z, 1.0f};
    const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    GLAPI::glLightfv(gl, GL_DIFFUSE, diffuse);
    GLAPI::glLightfv(gl, GL_AMBIENT, black);
    GLAPI::glLightfv(gl, GL_SPECULAR, black);
}

void RenderWizGL::SetFog(Fog* fog)
{
    // Programs change a fog's settings in place, so the same fog is set again
    // when they differ from what GL was given.
    FogSettings const settings =
        fog ? FogSettings{fog->m_Mode, fog->m_Color, fog->m_Density, fog->m_Start, fog->m_End}
            : FogSettings();
    // Skips GL when the pointer is unchanged and is either null or has the settings last sent. A
    // null fog never updates m_LastFogSettings, and switching back to a fog always resends because
    // the pointer differs.
    if (fog == m_LastFog && (!fog || settings == m_LastFogSettings))
        return;
    m_LastFog = fog;
    if (!fog)
    {
        GLAPI::glDisable(GL_FOG);
        return;
    }
    m_LastFogSettings = settings;
    // Modes 0, 1 and 2 select linear, exp and exp2. Any other value leaves GL's fog mode as it
    // was, but the colour, density and range are still sent and fog is enabled.
    switch (fog->m_Mode)
    {
    case 0:
        GLAPI::glFogf(GL_FOG_MODE, static_cast<GLfloat>(GL_LINEAR));
        break;
    case 1:
        GLAPI::glFogf(GL_FOG_MODE, static_cast<GLfloat>(GL_EXP));
        break;
    case 2:
        GLAPI::glFogf(GL_FOG_MODE, static_cast<GLfloat>(GL_EXP2));
        break;
    default:
        break;
    }
    GLAPI::glFogfv(GL_FOG_COLOR, ToGL(fog->m_Color));
    GLAPI::glFogf(GL_FOG_DENSITY, fog->m_Density.ToFloat());
    GLAPI::glFogf(GL_FOG_START, fog->m_Start.ToFloat());
    GLAPI::glFogf(GL_FOG_END, fog->m_End.ToFloat());
    GLAPI::glEnable(GL_FOG);
}

void RenderWizGL::SetShader(Shader* shader, Vector4T<float> const& color)
{
    // Exact float compares: any change in any colour component resends the whole shader state.
    if (shader == m_LastShader && color.x == m_LastColor.x && color.y == m_LastColor.y &&
        color.z == m_LastColor.z && color.w == m_LastColor.w)
        return;
    m_LastShader = shader;
    m_LastColor = color;

    // A null shader only sets a white vertex colour. Material, textures, capabilities and blending
    // stay as the previous shader left them, and the cached null skips repeated calls.
    if (!shader)
    {
        Log("[W] ").p("RenderWizGL::SetShader: NULL-Shader results in undefined draw behaviour.").pLF();
        GLAPI::glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        return;
    }

    Vector4T<float> drawColor;
    if (Material* material = shader->GetMaterial())
    {
        Vector4T<float> const& diffuse = material->GetDiffuseColor();
        // The diffuse colour is tinted per component. For example, diffuse (1, 0.5, 0.5, 1) with
        // colour (0.5, 1, 1, 0.5) gives (0.5, 0.5, 0.5, 0.5), which is also the vertex colour set
        // at the end.
        drawColor = Vector4T<float>(diffuse.x * color.x, diffuse.y * color.y, diffuse.z * color.z,
                                    diffuse.w * color.w);
        GLAPI::glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ToGL(material->GetAmbientColor()));
        GLAPI::glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, ToGL(drawColor));
        GLAPI::glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, ToGL(material->GetSpecularColor()));
        GLAPI::glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, ToGL(material->GetEmissionColor()));
        GLAPI::glMaterialx(GL_FRONT_AND_BACK, GL_SHININESS, material->GetShininess().GetRaw());
    }
    else
    {
        // Without a material the caller's colour is ignored and a fixed grey is drawn.
        const GLfloat grey[4] = {0.8f, 0.8f, 0.8f, 1.0f};
        const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        GLAPI::glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, grey);
        GLAPI::glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, grey);
        GLAPI::glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
        GLAPI::glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
        GLAPI::glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0.0f);
        drawColor = Vector4T<float>(0.8f, 0.8f, 0.8f, 1.0f);
    }

    // Every unit up to m_MaxTextureUnits gets the shader's texture for it, highest unit first.
    for (int unit = m_MaxTextureUnits - 1; unit >= 0; --unit)
        SetTexture(unit, shader->GetTexture(unit));

    Shader::ShaderType const type = shader->GetShaderType();
    // Blend-type shaders leave the texture environment as it was. Otherwise unit 0 modulates. Unit
    // 1 adds for reflection shaders, so that texture brightens the base, and modulates for all
    // others. Unit 0 is made active again afterwards.
    if (type != Shader::ShaderBlend && m_MaxTextureUnits >= 1)
    {
        // The loop above ends on unit 0.
        GLAPI::glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        GLAPI::glTexEnvi(GL_POINT_SPRITE_OES, GL_COORD_REPLACE_OES, GL_TRUE);
        if (m_MaxTextureUnits >= 2)
        {
            GLAPI::glActiveTexture(GL_TEXTURE1);
            GLAPI::glTexEnvi(GL_POINT_SPRITE_OES, GL_COORD_REPLACE_OES, GL_TRUE);
            GLAPI::glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE,
                             type == Shader::ShaderReflection ? GL_ADD : GL_MODULATE);
            GLAPI::glActiveTexture(GL_TEXTURE0);
        }
    }

    auto enable = [](GLenum cap, bool on)
    {
        if (on)
            GLAPI::glEnable(cap);
        else
            GLAPI::glDisable(cap);
    };
    enable(GL_LIGHTING, shader->GetLightingEnabled());
    enable(GL_CULL_FACE, shader->GetCullingEnabled());
    enable(GL_DEPTH_TEST, shader->GetDepthTestEnabled());

    // Alpha and additive blending turn depth writes off so later transparent surfaces are not
    // hidden. Alpha test keeps depth writes and drops fragments with alpha up to 0.5. An unknown
    // mode leaves blending as it was.
    switch (shader->GetBlendMode())
    {
    case Shader::BlendOpaque:
        GLAPI::glDepthMask(GL_TRUE);
        GLAPI::glDisable(GL_BLEND);
        GLAPI::glDisable(GL_ALPHA_TEST);
        break;
    case Shader::BlendAlpha:
        GLAPI::glDepthMask(GL_FALSE);
        GLAPI::glEnable(GL_BLEND);
        GLAPI::glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        GLAPI::glDisable(GL_ALPHA_TEST);
        break;
    case Shader::BlendAlphaTest:
        GLAPI::glDepthMask(GL_TRUE);
        GLAPI::glDisable(GL_BLEND);
        GLAPI::glEnable(GL_ALPHA_TEST);
        GLAPI::glAlphaFunc(GL_GREATER, 0.5f);
        break;
    case Shader::BlendAdditive:
        GLAPI::glDepthMask(GL_FALSE);
        GLAPI::glEnable(GL_BLEND);
        GLAPI::glBlendFunc(GL_ONE, GL_ONE);
        GLAPI::glDisable(GL_ALPHA_TEST);
        break;
    case Shader::BlendOpaqueNoDepthWrite:
        GLAPI::glDepthMask(GL_FALSE);
        GLAPI::glDisable(GL_BLEND);
        GLAPI::glDisable(GL_ALPHA_TEST);
        break;
    default:
        break;
    }

    // With GL_COLOR_MATERIAL on, this colour drives ambient and diffuse.
    GLAPI::glColor4f(drawColor.x, drawColor.y, drawColor.z, drawColor.w);
}

// Multiplies in fixed point as a column-major matrix with w taken as 1 and no perspective divide.
// For example, identity with m[12] = 2 moves (1, 0, 0) to (3, 0, 0).
Vector3T<float> VertexTransform(Vector3T<float> const& point, Matrix4T<Fixed> const& m)
{
    Fixed const x(point.x), y(point.y), z(point.z);
    return Vector3T<float>((x * m.m[0] + y * m.m[4] + z * m.m[8] + m.m[12]).ToFloat(),
                           (x * m.m[1] + y * m.m[5] + z * m.m[9] + m.m[13]).ToFloat(),
                           (x * m.m[2] + y * m.m[6] + z * m.m[10] + m.m[14]).ToFloat());
}
} // namespace Velmora
