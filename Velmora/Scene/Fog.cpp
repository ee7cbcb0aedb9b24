/*
 * A new fog has zero density and a zero colour, with a range from 0 to 1.
 */
#include "Velmora/Scene/Fog.h"

namespace Velmora
{
Fog::Fog() : m_Density(0), m_Color(0.0f, 0.0f, 0.0f, 0.0f), m_Start(0), m_End(1) {}

Fog::~Fog() {}
} // namespace Velmora
