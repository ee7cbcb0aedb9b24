#pragma once
// The process-wide random generator (MT19937) with mappings to Fixed and
// float ranges. The ranges go through 16.16 arithmetic, so results are the
// same on every machine.
#include "Velmora/Math/Fixed.h"
#include "Velmora/System/MT19937.h"
#include "Velmora/Types.h"

namespace Velmora
{
class Random
{
public:
    // Reseeds the generator (init_genrand).
    static void Seed(unsigned int s);
    // 0 to 2^31 - 1.
    static I32 GetI32();
    // 0 to 1.0 inclusive, in steps of 1/65536.
    static Fixed GetFlt();
    // min + (r * (max - min)) >> 16 with r drawn as for GetFlt(): min to max inclusive.
    static Fixed GetFlt(Fixed min, Fixed max);
    // As GetFlt(min, max) on the 16.16 forms of min and max, back to float.
    static float GetF32(float min, float max);
};
} // namespace Velmora
