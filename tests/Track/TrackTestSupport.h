#pragma once
// Shared by the track tests: the trigonometry tables for the whole program and
// small track builders.
#include <gtest/gtest.h>

#include "Velmora/Math/Fixed.h"
#include "Velmora/Math/Vector.h"
#include "Velmora/Memory/Memory.h"
#include "tests/Support/TestSupport.h"

namespace TrackTest
{
class Environment : public ::testing::Environment
{
public:
    void SetUp() override { Velmora::Fixed::InitLookupTables(); }
    void TearDown() override { Velmora::Fixed::ExitLookupTables(); }
};

inline ::testing::Environment* const g_Environment = ::testing::AddGlobalTestEnvironment(new Environment);

inline Velmora::Vector3T<Velmora::Fixed> P(float x, float y, float z)
{
    return Velmora::Vector3T<Velmora::Fixed>(Velmora::Fixed(x), Velmora::Fixed(y), Velmora::Fixed(z));
}

// Control points as the track reader delivers them: one every 0.125 s from 0.
struct Track
{
    Velmora::Array<Velmora::Vector3T<Velmora::Fixed>> m_Points;
    Velmora::Array<Velmora::Fixed> m_Times;

    void Add(Velmora::Vector3T<Velmora::Fixed> const& p)
    {
        m_Times.push_back(Velmora::Fixed::FromRaw(static_cast<Velmora::I32>(m_Points.size()) * 0x2000));
        m_Points.push_back(p);
    }
};
} // namespace TrackTest
