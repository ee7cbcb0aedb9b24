#include "Velmora/System/Random.h"

namespace Velmora
{
namespace
{
// Raw 16.16 value of a draw from [0, 1]: 0 to 0x10000.
I32 DrawRaw()
{
    return static_cast<I32>(genrand_real1() * 65536.0);
}

// min + ((r * range) >> 16): 64-bit product, arithmetic shift, 32-bit
// wrapping sum.
I32 Scale(I32 min, I32 range, I32 r)
{
    I64 offset = (static_cast<I64>(r) * static_cast<I64>(range)) >> 16;
    return static_cast<I32>(static_cast<U32>(min) + static_cast<U32>(offset));
}
} // namespace

void Random::Seed(unsigned int s)
{
    init_genrand(s);
}

I32 Random::GetI32()
{
    return static_cast<I32>(genrand_int31());
}

Fixed Random::GetFlt()
{
    return Fixed::FromRaw(DrawRaw());
}

Fixed Random::GetFlt(Fixed min, Fixed max)
{
    I32 r = DrawRaw();
    I32 range = static_cast<I32>(static_cast<U32>(max.GetRaw()) - static_cast<U32>(min.GetRaw()));
    return Fixed::FromRaw(Scale(min.GetRaw(), range, r));
}

float Random::GetF32(float min, float max)
{
    I32 r = DrawRaw();
    // Fixed's float conversion truncates toward zero and saturates.
    I32 s = Fixed(min).GetRaw();
    I32 f = Fixed(max - min).GetRaw();
    return Fixed::FromRaw(Scale(s, f, r)).ToFloat();
}
} // namespace Velmora
