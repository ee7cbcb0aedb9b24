#pragma once
// Shared by the analysis tests: songs made by the synthesiser and the
// command-line tools run as a user runs them.
#include <cstdio>
#include <string>
#include <vector>

#include <sys/wait.h>

#include <gtest/gtest.h>
#include <tremor/ivorbisfile.h>

#include "SongSynth.h"
#include "tests/Support/TestSupport.h"

inline SongSynth::SongSpec MakeSpec(SongSynth::Content content, int rate, int channels, long frames)
{
    SongSynth::SongSpec spec;
    spec.m_Content = content;
    spec.m_SampleRate = rate;
    spec.m_Channels = channels;
    spec.m_Frames = frames;
    return spec;
}

inline std::string WriteSong(TestSupport::TempDir const& folder, std::string const& name,
                             SongSynth::SongSpec const& spec)
{
    std::string const path = folder / name;
    std::string error;
    EXPECT_TRUE(SongSynth::WriteSong(path, spec, &error)) << error;
    return path;
}

// A song decoded whole with Tremor, as the game's Ogg/Vorbis analysis decodes it.
struct DecodedOgg
{
    int m_Channels = 0;
    long m_Rate = 0;
    std::vector<short> m_Samples;
};

inline bool DecodeOgg(std::string const& path, DecodedOgg& out)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    OggVorbis_File decoder;
    if (ov_open(file, &decoder, nullptr, 0) != 0)
    {
        std::fclose(file);
        return false;
    }
    vorbis_info* info = ov_info(&decoder, -1);
    out.m_Channels = info->channels;
    out.m_Rate = info->rate;
    char buffer[4096];
    long n;
    int stream = 0;
    while ((n = ov_read(&decoder, buffer, sizeof(buffer), &stream)) > 0)
    {
        short const* s = reinterpret_cast<short const*>(buffer);
        out.m_Samples.insert(out.m_Samples.end(), s, s + n / 2);
    }
    ov_clear(&decoder);
    return n == 0;
}

// Running the command-line tools (the tests run in the folder that holds them).
struct RunResult
{
    int m_Status;
    std::string m_Output;
};

inline std::string Quote(std::string const& text)
{
    return "'" + text + "'";
}

// Runs a command line with its standard output captured (standard error is
// dropped) and returns its exit status.
inline RunResult RunCommand(std::string const& command)
{
    RunResult result{-1, ""};
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        result.m_Output.append(buffer, n);
    int const status = ::pclose(pipe);
    result.m_Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

inline bool Has(RunResult const& r, std::string const& text)
{
    return r.m_Output.find(text) != std::string::npos;
}
