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

#include "Velmora/Image/Image.h"
#include "Velmora/Import/ImportPNG.h"
#include "Velmora/Memory/Ptr.h"
#include "Velmora/System/Logger.h"

namespace ViewerRun
{
// The picture reader logs through the engine's logger.
inline bool const LoggerStarted = (Velmora::Logger::Init(">console"), true);

typedef std::vector<std::pair<std::string, std::string>> Env;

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

// Runs ./program with `args` and the environment changed by `env`, its output
// in `logPath`; the exit code, or -1 when it had to be killed after `seconds`.
inline int RunProgram(std::string const& program, std::vector<std::string> const& args, Env const& env,
                      std::string const& logPath, int seconds = 300)
{
    pid_t const pid = fork();
    if (pid == 0)
    {
        int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log < 0)
            _exit(126);
        dup2(log, 1);
        dup2(log, 2);
        close(log);
        for (char const* name :
             {"VELMORA_REPLAY", "VELMORA_RECORD", "VELMORA_CAPTURE", "VELMORA_CAPTURE_FRAMES",
              "VELMORA_GL_TRACE", "VELMORA_WINDOW", "VELMORA_VIRTUAL_CLOCK"})
            unsetenv(name);
        for (auto const& e : env)
            setenv(e.first.c_str(), e.second.c_str(), 1);
        std::vector<std::string> copies;
        copies.push_back("./" + program);
        copies.insert(copies.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : copies)
            argv.push_back(&a[0]);
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pid < 0)
        return -1;
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

// Largest and mean per-channel difference of two RGB pictures of one size
// (256 when either cannot be read or they differ in size or format).
struct Difference
{
    int m_Max = 256;
    double m_Mean = 256.0;
};

inline Difference Compare(std::string const& a, std::string const& b)
{
    Difference d;
    Velmora::Ptr<Velmora::Image> ia = Velmora::Import::ImportPNG(a, false);
    Velmora::Ptr<Velmora::Image> ib = Velmora::Import::ImportPNG(b, false);
    if (!ia || !ib || ia->GetWidth() != ib->GetWidth() || ia->GetHeight() != ib->GetHeight() ||
        ia->GetFormat() != Velmora::Image::FormatRGB || ib->GetFormat() != Velmora::Image::FormatRGB)
        return d;
    std::size_t const bytes = static_cast<std::size_t>(ia->GetWidth()) * ia->GetHeight() * 3u;
    unsigned char const* pa = ia->GetDataPtr();
    unsigned char const* pb = ib->GetDataPtr();
    d.m_Max = 0;
    double sum = 0.0;
    for (std::size_t i = 0; i < bytes; ++i)
    {
        int const diff = std::abs(static_cast<int>(pa[i]) - static_cast<int>(pb[i]));
        d.m_Max = std::max(d.m_Max, diff);
        sum += diff;
    }
    d.m_Mean = sum / static_cast<double>(bytes);
    return d;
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
