#pragma once
// Runs the run folder's programs (velmora-viewer, vsdconvert) as the user runs
// them, as child processes with their output in a log file, and compares the
// frames they capture with reference pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "../Support/ChildProgram.h"
#include "Velmora/Image/Image.h"
#include "Velmora/Import/ImportPNG.h"
#include "Velmora/Memory/Ptr.h"
#include "Velmora/System/Logger.h"

namespace ViewerRun
{
// The picture reader logs through the engine's logger.
inline bool const LoggerStarted = (Velmora::Logger::Init(">console"), true);

using ChildProgram::Compare;
using ChildProgram::Difference;
using ChildProgram::Env;
using ChildProgram::RunProgram;

inline std::string SourceDir()
{
    char const* dir = std::getenv("VELMORA_TEST_SOURCE_DIR");
    return dir ? dir : "../..";
}

// A scratch folder under the system's temporary directory, removed afterwards.
class TempDir
{
public:
    TempDir()
    {
        char pattern[] = "/tmp/velmora_viewer_XXXXXX";
        char* made = mkdtemp(pattern);
        m_Path = made ? made : "";
    }
    ~TempDir()
    {
        if (!m_Path.empty())
            std::system(("rm -rf '" + m_Path + "'").c_str());
    }
    TempDir(TempDir const&) = delete;
    TempDir& operator=(TempDir const&) = delete;
    std::string File(std::string const& name) const { return m_Path + "/" + name; }
    std::string const& Path() const { return m_Path; }

private:
    std::string m_Path;
};

inline std::string ReadFile(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A deterministic headless run: virtual clock, no sound, the chosen frames
// saved into `captureDir`.
inline Env CaptureEnv(std::string const& captureDir, std::string const& frames)
{
    return {{"VELMORA_WINDOW", "0"},
            {"VELMORA_VIRTUAL_CLOCK", "1"},
            {"SDL_AUDIODRIVER", "dummy"},
            {"VELMORA_CAPTURE", captureDir},
            {"VELMORA_CAPTURE_FRAMES", frames}};
}

// Pictures from one renderer should match exactly; the tolerance (mean channel
// difference at most 1, largest at most 64) leaves room for another Mesa
// version's rounding, not for a different picture.
inline void ExpectLike(std::string const& frame, std::string const& reference)
{
    Difference const d = Compare(frame, reference);
    EXPECT_LE(d.m_Mean, 1.0) << frame << " against " << reference;
    EXPECT_LE(d.m_Max, 64) << frame << " against " << reference;
}
} // namespace ViewerRun
