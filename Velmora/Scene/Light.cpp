/*
 * A new light has a black colour, so a default ambient light adds nothing.
 */
#include "Velmora/Scene/Light.h"

namespace Velmora
{
Light::Light() : m_Color(0.0f, 0.0f, 0.0f) {}

Light::~Light() {}
} // namespace Velmora
