#pragma once
// The reference Mersenne Twister (mt19937ar by Matsumoto and Nishimura),
// with its published interface and names. One process-wide generator.
extern "C"
{
    void init_genrand(unsigned long s);
    void init_by_array(unsigned long init_key[], int key_length);
    // [0, 0xffffffff]
    unsigned long genrand_int32(void);
    // [0, 0x7fffffff]
    long genrand_int31(void);
    // [0, 1]
    double genrand_real1(void);
    // [0, 1)
    double genrand_real2(void);
    // (0, 1)
    double genrand_real3(void);
    // [0, 1) with 53-bit resolution
    double genrand_res53(void);
}
