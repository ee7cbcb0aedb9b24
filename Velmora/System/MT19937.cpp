// Mersenne Twister MT19937, following the published mt19937ar reference
// code (Copyright (C) 1997 - 2002, Makoto Matsumoto and Takuji Nishimura,
// BSD-licensed). The arithmetic is kept as published so that the sequences
// match the reference output bit for bit; unsigned long may be wider than
// 32 bits, hence the masks.
#include "Velmora/System/MT19937.h"

namespace
{
const int N = 624;
const int M = 397;
const unsigned long MATRIX_A = 0x9908b0dfUL;   // constant vector a
const unsigned long UPPER_MASK = 0x80000000UL; // most significant w-r bits
const unsigned long LOWER_MASK = 0x7fffffffUL; // least significant r bits

unsigned long mt[N]; // the state vector
int mti = N + 1;     // mti == N + 1: mt[] is not initialised
} // namespace

extern "C"
{
    void init_genrand(unsigned long s)
    {
        mt[0] = s & 0xffffffffUL;
        for (mti = 1; mti < N; mti++)
        {
            mt[mti] = (1812433253UL * (mt[mti - 1] ^ (mt[mti - 1] >> 30)) + static_cast<unsigned long>(mti));
            mt[mti] &= 0xffffffffUL;
        }
    }

    void init_by_array(unsigned long init_key[], int key_length)
    {
        int i, j, k;
        init_genrand(19650218UL);
        i = 1;
        j = 0;
        k = (N > key_length ? N : key_length);
        for (; k; k--)
        {
            mt[i] = (mt[i] ^ ((mt[i - 1] ^ (mt[i - 1] >> 30)) * 1664525UL)) + init_key[j] +
                    static_cast<unsigned long>(j); // non linear
            mt[i] &= 0xffffffffUL;
            i++;
            j++;
            if (i >= N)
            {
                mt[0] = mt[N - 1];
                i = 1;
            }
            if (j >= key_length)
                j = 0;
        }
        for (k = N - 1; k; k--)
        {
            mt[i] = (mt[i] ^ ((mt[i - 1] ^ (mt[i - 1] >> 30)) * 1566083941UL)) -
                    static_cast<unsigned long>(i); // non linear
            mt[i] &= 0xffffffffUL;
            i++;
            if (i >= N)
            {
                mt[0] = mt[N - 1];
                i = 1;
            }
        }
        mt[0] = 0x80000000UL; // MSB is 1; assuring non-zero initial array
    }

    unsigned long genrand_int32(void)
    {
        unsigned long y;
        static const unsigned long mag01[2] = {0x0UL, MATRIX_A};

        if (mti >= N)
        { // generate N words at one time
            int kk;

            if (mti == N + 1)         // if init_genrand() has not been called,
                init_genrand(5489UL); // a default initial seed is used

            for (kk = 0; kk < N - M; kk++)
            {
                y = (mt[kk] & UPPER_MASK) | (mt[kk + 1] & LOWER_MASK);
                mt[kk] = mt[kk + M] ^ (y >> 1) ^ mag01[y & 0x1UL];
            }
            for (; kk < N - 1; kk++)
            {
                y = (mt[kk] & UPPER_MASK) | (mt[kk + 1] & LOWER_MASK);
                mt[kk] = mt[kk + (M - N)] ^ (y >> 1) ^ mag01[y & 0x1UL];
            }
            y = (mt[N - 1] & UPPER_MASK) | (mt[0] & LOWER_MASK);
            mt[N - 1] = mt[M - 1] ^ (y >> 1) ^ mag01[y & 0x1UL];

            mti = 0;
        }

        y = mt[mti++];

        // Tempering
        y ^= (y >> 11);
        y ^= (y << 7) & 0x9d2c5680UL;
        y ^= (y << 15) & 0xefc60000UL;
        y ^= (y >> 18);

        return y;
    }

    long genrand_int31(void)
    {
        return static_cast<long>(genrand_int32() >> 1);
    }

    double genrand_real1(void)
    {
        return static_cast<double>(genrand_int32()) * (1.0 / 4294967295.0); // divided by 2^32-1
    }

    double genrand_real2(void)
    {
        return static_cast<double>(genrand_int32()) * (1.0 / 4294967296.0); // divided by 2^32
    }

    double genrand_real3(void)
    {
        return (static_cast<double>(genrand_int32()) + 0.5) * (1.0 / 4294967296.0); // divided by 2^32
    }

    double genrand_res53(void)
    {
        unsigned long a = genrand_int32() >> 5, b = genrand_int32() >> 6;
        return (static_cast<double>(a) * 67108864.0 + static_cast<double>(b)) * (1.0 / 9007199254740992.0);
    }
}
