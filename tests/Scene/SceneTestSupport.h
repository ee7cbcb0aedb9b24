#pragma once
// Shared by the scene tests: the trigonometry tables for the whole program and
// comparisons of fixed-point matrices.
#include <gtest/gtest.h>

#include "Velmora/Math/Fixed.h"
#include "Velmora/Math/Matrix.h"
#include "tests/Support/TestSupport.h"

namespace SceneTest
{
class Environment : public ::testing::Environment
{
public:
    void SetUp() override { Velmora::Fixed::InitLookupTables(); }
    void TearDown() override { Velmora::Fixed::ExitLookupTables(); }
};

inline ::testing::Environment* const g_Environment = ::testing::AddGlobalTestEnvironment(new Environment);

inline Velmora::Fixed F(float v)
{
    return Velmora::Fixed(v);
}

inline ::testing::AssertionResult MatrixEq(Velmora::Matrix4T<Velmora::Fixed> const& a,
                                           Velmora::Matrix4T<Velmora::Fixed> const& b)
{
    for (int i = 0; i < 16; ++i)
    {
        if (a.m[i] != b.m[i])
            return ::testing::AssertionFailure()
                   << "element " << i << ": raw " << a.m[i].GetRaw() << " vs " << b.m[i].GetRaw();
    }
    return ::testing::AssertionSuccess();
}

// Within a few raw units, for results that go through separately rounded products.
inline ::testing::AssertionResult MatrixNear(Velmora::Matrix4T<Velmora::Fixed> const& a,
                                             Velmora::Matrix4T<Velmora::Fixed> const& b, int tolerance)
{
    for (int i = 0; i < 16; ++i)
    {
        int const d = a.m[i].GetRaw() - b.m[i].GetRaw();
        if (d > tolerance || d < -tolerance)
            return ::testing::AssertionFailure()
                   << "element " << i << ": raw " << a.m[i].GetRaw() << " vs " << b.m[i].GetRaw();
    }
    return ::testing::AssertionSuccess();
}
} // namespace SceneTest
