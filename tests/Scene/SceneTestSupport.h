#pragma once
// Shared by the scene tests: the logger on stderr and the trigonometry tables
// for the whole program, and a helper that captures the log lines an action writes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "Velmora/Math/Fixed.h"
#include "Velmora/Math/Matrix.h"
#include "Velmora/System/Logger.h"

namespace SceneTest
{
class Environment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Our own stream on the standard error: the logger closes its stream on
        // Exit, and closing the process's stderr would silence later reports.
        Velmora::Logger::Init("/dev/stderr");
        Velmora::Fixed::InitLookupTables();
    }
    void TearDown() override { Velmora::Fixed::ExitLookupTables(); }
};

inline ::testing::Environment* const g_Environment = ::testing::AddGlobalTestEnvironment(new Environment);

// Runs the action with the logger writing to a file and returns the lines it
// logged (without the banner the logger writes at the start of a file).
template<class F>
std::string CaptureLog(F&& action)
{
    std::string const path = ::testing::TempDir() + "scene_test_log_" + std::to_string(getpid()) + ".txt";
    Velmora::Logger::Exit();
    Velmora::Logger::Init(path.c_str());
    action();
    Velmora::Logger::Exit();
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    std::remove(path.c_str());
    Velmora::Logger::Init("/dev/stderr");
    std::string log = text.str();
    if (log.compare(0, 10, "---- START") == 0)
        log.erase(0, log.find('\n') + 1);
    return log;
}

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
