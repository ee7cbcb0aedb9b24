#pragma once
// What the three parts of RenderWizGL share: the log line's start and the
// engine's matrices and colours as GL takes them.
#include "Velmora/Math/Matrix.h"
#include "Velmora/Math/Vector.h"
#include "Velmora/Render/Wiz/GLAPI.h"
#include "Velmora/System/Logger.h"

namespace Velmora
{
namespace RenderWizGLHelpers
{
static_assert(sizeof(Fixed) == sizeof(GLfixed), "engine matrices are handed to GL as they are stored");

inline Logger& Log(const char* severity)
{
    return Logger::Instance()->p(severity);
}

inline const GLfixed* ToGL(Matrix4T<Fixed> const& m)
{
    return reinterpret_cast<const GLfixed*>(&m.m[0]);
}

inline const GLfloat* ToGL(Vector4T<float> const& v)
{
    return &v.x;
}
} // namespace RenderWizGLHelpers
} // namespace Velmora
