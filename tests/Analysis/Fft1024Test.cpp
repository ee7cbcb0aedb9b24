// Fft1024 against KISS FFT's fixed-point transform, which it must match bit for
// bit on every path this machine can run.
#include "Analysis/Fft1024.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{
typedef std::vector<kiss_fft_cpx> Block;

// Every random block costs a transform by KISS FFT and one by each path, some
// 35 us in an optimised build: 2^18 blocks take about nine seconds. Without
// optimisation and with the sanitizers a block costs some thirty times more;
// there 2^13 blocks look for memory and undefined-behaviour faults, and the
// optimised build, which runs the same code, checks the numbers at length.
#ifdef __OPTIMIZE__
constexpr int RandomBlockCount = 1 << 18;
#else
constexpr int RandomBlockCount = 1 << 13;
#endif

// KISS FFT as the analysis used it: 1024 points, forward.
class Reference
{
public:
    Reference() : m_Config(kiss_fft_alloc(Fft1024::Size, 0, nullptr, nullptr)) {}
    ~Reference() { kiss_fft_free(m_Config); }
    Reference(Reference const&) = delete;
    Reference& operator=(Reference const&) = delete;

    void Transform(Block const& in, Block& out) const { kiss_fft(m_Config, in.data(), out.data()); }

private:
    kiss_fft_cfg m_Config;
};

// Empty when both transforms agree on 'in'; else where they first differ.
std::string Compare(Reference const& reference, Fft1024 const& fft, Block const& in)
{
    Block expected(Fft1024::Size);
    Block actual(Fft1024::Size, kiss_fft_cpx{0x5A5A5A5A, 0x5A5A5A5A});
    reference.Transform(in, expected);
    fft.Transform(in.data(), actual.data());
    for (int k = 0; k < Fft1024::Size; ++k)
    {
        if (actual[k].r != expected[k].r || actual[k].i != expected[k].i)
        {
            std::ostringstream out;
            out << "bin " << k << ": (" << actual[k].r << ", " << actual[k].i << ") instead of ("
                << expected[k].r << ", " << expected[k].i << ")";
            return out.str();
        }
    }
    return std::string();
}

Block MakeBlock(std::function<kiss_fft_cpx(int)> const& value)
{
    Block block(Fft1024::Size);
    for (int t = 0; t < Fft1024::Size; ++t)
        block[t] = value(t);
    return block;
}

bool SameValue(kiss_fft_cpx const& a, kiss_fft_cpx const& b)
{
    return a.r == b.r && a.i == b.i;
}

kiss_fft_cpx Real(std::int32_t r)
{
    return kiss_fft_cpx{r, 0};
}

// A tone of 'amplitude' that completes 'bin' cycles per block, rounded to integers.
kiss_fft_cpx Tone(int t, int bin, double amplitude, bool complex)
{
    double const phase = 2.0 * 3.14159265358979323846 * bin * t / Fft1024::Size;
    return kiss_fft_cpx{static_cast<std::int32_t>(std::lround(amplitude * std::cos(phase))),
                        complex ? static_cast<std::int32_t>(std::lround(amplitude * std::sin(phase))) : 0};
}

class Fft1024Test : public testing::TestWithParam<Fft1024::Path>
{
protected:
    void SetUp() override
    {
        if (!Fft1024::IsAvailable(GetParam()))
            GTEST_SKIP() << "this CPU cannot run the " << Fft1024::GetPathName(GetParam()) << " path";
    }
};

TEST_P(Fft1024Test, EdgeInputsGiveKissFftsNumbers)
{
    Reference const reference;
    Fft1024 const fft(GetParam());
    ASSERT_EQ(fft.GetPath(), GetParam());

    struct Case
    {
        std::string m_Name;
        Block m_Input;
    };
    std::vector<Case> cases = {
        {"zeros", MakeBlock([](int) { return Real(0); })},
        {"16-bit full scale, positive", MakeBlock([](int) { return Real(32767); })},
        {"16-bit full scale, negative", MakeBlock([](int) { return Real(-32768); })},
        {"16-bit alternating signs", MakeBlock([](int t) { return Real(t % 2 ? -32768 : 32767); })},
        // Interleaved stereo with the channels in opposite phase.
        {"16-bit alternating pairs", MakeBlock([](int t) { return Real(t / 2 % 2 ? -32768 : 32767); })},
        {"32-bit full scale, positive", MakeBlock([](int) { return Real(INT32_MAX); })},
        {"32-bit full scale, negative", MakeBlock([](int) { return Real(INT32_MIN); })},
        {"32-bit full scale, imaginary", MakeBlock(
                                             [](int) {
                                                 return kiss_fft_cpx{0, INT32_MIN};
                                             })},
        {"32-bit alternating signs", MakeBlock([](int t) { return Real(t % 2 ? INT32_MIN : INT32_MAX); })},
        // Rounding ties: the smallest values, which quartering halves exactly.
        {"twos", MakeBlock([](int) { return Real(2); })},
        {"minus twos", MakeBlock(
                           [](int) {
                               return kiss_fft_cpx{-2, -2};
                           })},
        {"alternating two and minus two", MakeBlock([](int t) { return Real(t % 2 ? -2 : 2); })},
    };
    // A single impulse at every position.
    for (std::int32_t amplitude : {32767, -32768, 1, -1, 3, INT32_MAX, INT32_MIN})
    {
        for (int position = 0; position < Fft1024::Size; ++position)
        {
            cases.push_back({"impulse " + std::to_string(amplitude) + " at " + std::to_string(position),
                             MakeBlock([=](int t) { return Real(t == position ? amplitude : 0); })});
        }
    }
    // Pure tones, on the band edges among others.
    for (int bin : {0, 1, 2, 3, 4, 21, 22, 105, 106, 255, 256, 300, 510, 511, 512, 513, 767, 1023})
    {
        for (bool complex : {false, true})
        {
            for (double amplitude : {32767.0, 0.5 * 32767.0, 5.0, 1.0e9})
            {
                std::ostringstream name;
                name << (complex ? "complex" : "real") << " tone on bin " << bin << ", amplitude "
                     << amplitude;
                cases.push_back(
                    {name.str(), MakeBlock([=](int t) { return Tone(t, bin, amplitude, complex); })});
            }
        }
    }

    for (Case const& c : cases)
        EXPECT_EQ(Compare(reference, fft, c.m_Input), "") << c.m_Name;
}

INSTANTIATE_TEST_SUITE_P(Paths, Fft1024Test, testing::Values(Fft1024::Path::Portable, Fft1024::Path::Avx2),
                         [](testing::TestParamInfo<Fft1024::Path> const& path)
                         { return std::string(path.param == Fft1024::Path::Avx2 ? "Avx2" : "Portable"); });
} // namespace

TEST(Fft1024, PicksThePathThisMachineCanRun)
{
    EXPECT_TRUE(Fft1024::IsAvailable(Fft1024::Path::Portable));
    Fft1024::Path const best = Fft1024::GetBestPath();
    EXPECT_TRUE(Fft1024::IsAvailable(best));
    EXPECT_EQ(Fft1024().GetPath(), best);
    if (!Fft1024::IsAvailable(Fft1024::Path::Avx2))
    {
        EXPECT_EQ(Fft1024(Fft1024::Path::Avx2).GetPath(), Fft1024::Path::Portable);
    }
}

// Random blocks of random width, each against both paths: from values of one
// bit, where the roundings tie most often, to full 16-bit samples as the
// analysis hands them over, and complex values of up to 30 bits a part (below
// 2^31 in magnitude, so that KISS FFT never overflows).
TEST(Fft1024, RandomBlocksGiveKissFftsNumbersOnEveryPath)
{
    Reference const reference;
    std::vector<Fft1024> paths;
    for (Fft1024::Path path : {Fft1024::Path::Portable, Fft1024::Path::Avx2})
        if (Fft1024::IsAvailable(path))
            paths.emplace_back(path);

    std::mt19937 random(20240611u);
    Block in(Fft1024::Size);
    Block expected(Fft1024::Size);
    Block actual(Fft1024::Size);
    int const blocks = RandomBlockCount;
    int failures = 0;
    for (int b = 0; b < blocks && failures < 5; ++b)
    {
        bool const complex = b % 8 == 7;
        int const bits = complex ? 1 + static_cast<int>(random() % 31) : 1 + static_cast<int>(random() % 16);
        // Two's complement values of 'bits' bits from the top bits of a draw.
        int const shift = 32 - bits;
        for (kiss_fft_cpx& c : in)
            c = kiss_fft_cpx{static_cast<std::int32_t>(random()) >> shift,
                             complex ? static_cast<std::int32_t>(random()) >> shift : 0};
        reference.Transform(in, expected);
        for (Fft1024 const& fft : paths)
        {
            fft.Transform(in.data(), actual.data());
            if (!std::equal(actual.begin(), actual.end(), expected.begin(), SameValue))
            {
                ADD_FAILURE() << Fft1024::GetPathName(fft.GetPath()) << " path, block " << b << " (" << bits
                              << " bits" << (complex ? ", complex" : "")
                              << "): " << Compare(reference, fft, in);
                ++failures;
            }
        }
    }
}
