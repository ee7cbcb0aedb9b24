// sonavex-analyze: writes the track file (song path + ".trk") of every song it
// is given, exactly as the game would on first play, so that a whole music
// folder can be prepared on a PC before it goes onto the console.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <strings.h>
#include <unistd.h>

#include "Analysis/GenerateTrk.h"
#include "Velmora/Memory/Ptr.h"
#include "Velmora/System/Logger.h"

using namespace Velmora;

namespace
{
void PrintUsage(FILE* out)
{
    std::fputs("usage: sonavex-analyze [options] SONG.ogg|FOLDER...\n"
               "Writes SONG.ogg.trk beside each song, as the game does when a song is first played.\n"
               "Folders are searched recursively for files whose names end in \".ogg\".\n"
               "  --force       analyse songs again even when their track file exists\n"
               "  --log FILE    write the analysis log to FILE instead of the standard error stream\n"
               "  --quiet       no analysis log\n"
               "  --no-progress no progress bar (it is shown only on a terminal anyway)\n",
               out);
}

bool EndsWith(std::string const& text, char const* ending)
{
    std::size_t const n = std::strlen(ending);
    return text.size() >= n && text.compare(text.size() - n, n, ending) == 0;
}

// Every ".ogg" file below 'folder', sorted; symbolic links to folders are not
// followed, so a link loop cannot trap the search.
bool CollectSongs(std::string const& folder, std::vector<std::string>& songs)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    if (error)
    {
        std::fprintf(stderr, "sonavex-analyze: cannot read folder %s: %s\n", folder.c_str(),
                     error.message().c_str());
        return false;
    }
    std::vector<std::string> found;
    for (fs::recursive_directory_iterator end; it != end; it.increment(error))
    {
        if (error)
        {
            std::fprintf(stderr, "sonavex-analyze: %s: %s\n", folder.c_str(), error.message().c_str());
            return false;
        }
        std::error_code statusError;
        if (!it->is_regular_file(statusError))
            continue;
        std::string const path = it->path().string();
        if (EndsWith(it->path().filename().string(), ".ogg"))
            found.push_back(path);
    }
    std::sort(found.begin(), found.end());
    songs.insert(songs.end(), found.begin(), found.end());
    return true;
}

std::string FormatTime(float seconds)
{
    int const total = seconds > 0.0f ? static_cast<int>(seconds) : 0;
    char text[32];
    std::snprintf(text, sizeof(text), "%d:%02d", total / 60, total % 60);
    return text;
}

void DrawProgress(std::string const& song, float done, float total)
{
    int const width = 30;
    float const fraction = total > 0.0f ? std::min(1.0f, done / total) : 0.0f;
    int const filled = static_cast<int>(fraction * width);
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(width - filled), '.');
    std::string name = song;
    if (name.size() > 36)
        name = "..." + name.substr(name.size() - 33);
    std::printf("\r[%s] %3d%% %s / %s %s\x1b[K", bar.c_str(), static_cast<int>(fraction * 100.0f),
                FormatTime(done).c_str(), FormatTime(total).c_str(), name.c_str());
    std::fflush(stdout);
}

enum class Outcome
{
    Analysed,
    Skipped,
    Failed
};

Outcome AnalyseSong(std::string const& song, bool force, bool progress)
{
    if (!force && GenerateTrk::TrackExists(song))
    {
        std::printf("skipped  %s (track file exists)\n", song.c_str());
        return Outcome::Skipped;
    }

    auto const start = std::chrono::steady_clock::now();
    Ptr<GenerateTrk> trk = GenerateTrk::Create(song, force);
    if (!trk)
    {
        // The log has the analysis's own reason; say the gist here too.
        std::string::size_type const dot = song.find_last_of('.');
        std::error_code error;
        char const* reason = "not a mono or stereo Ogg/Vorbis song";
        if (dot == std::string::npos || strcasecmp(song.c_str() + dot, ".ogg") != 0)
            reason = "not an .ogg file";
        else if (!std::filesystem::exists(song, error))
            reason = "no such file";
        std::printf("FAILED   %s (%s)\n", song.c_str(), reason);
        return Outcome::Failed;
    }

    float const duration = trk->GetDuration();
    int blocks = 0;
    while (trk->Process() == 1)
    {
        // About ten redraws per second of a stereo 44.1 kHz song.
        if (progress && ++blocks % 128 == 0)
            DrawProgress(song, trk->GetTime(), duration);
    }
    if (progress)
        std::printf("\r\x1b[K");

    int const result = trk->Close();
    double const elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::size_t const points = trk->GetPoints().size();
    if (result == 1)
    {
        std::printf("analysed %s (%zu points, %s of song in %.2f s)\n", song.c_str(), points,
                    FormatTime(trk->GetTime()).c_str(), elapsed);
        return Outcome::Analysed;
    }
    if (result == -1)
        std::printf("FAILED   %s (too short: %zu control points, at least %d needed)\n", song.c_str(), points,
                    GenerateTrk::MinPointCount);
    else if (result == -3)
        std::printf("FAILED   %s (too long: %zu control points, a race takes at most %d)\n", song.c_str(),
                    points, GenerateTrk::MaxPointCount);
    else
        std::printf("FAILED   %s (cannot write the track file)\n", song.c_str());
    return Outcome::Failed;
}
} // namespace

int main(int argc, char** argv)
{
    bool force = false;
    bool quiet = false;
    bool progress = ::isatty(STDOUT_FILENO) == 1;
    std::string logFile;
    std::vector<std::string> inputs;

    for (int i = 1; i < argc; ++i)
    {
        std::string const arg = argv[i];
        if (arg == "-h" || arg == "--help")
        {
            PrintUsage(stdout);
            return 0;
        }
        else if (arg == "--force")
            force = true;
        else if (arg == "--quiet")
            quiet = true;
        else if (arg == "--no-progress")
            progress = false;
        else if (arg == "--log" && i + 1 < argc)
            logFile = argv[++i];
        else if (arg.size() > 1 && arg[0] == '-' && arg != "-")
        {
            std::fprintf(stderr, "sonavex-analyze: unknown option %s\n", arg.c_str());
            PrintUsage(stderr);
            return 2;
        }
        else
            inputs.push_back(arg);
    }
    if (inputs.empty())
    {
        PrintUsage(stderr);
        return 2;
    }

    if (quiet)
        Logger::Init(nullptr);
    else
        Logger::Init(logFile.empty() ? ">console" : logFile.c_str());

    std::vector<std::string> songs;
    int failed = 0;
    for (std::string const& input : inputs)
    {
        std::error_code error;
        if (std::filesystem::is_directory(input, error))
        {
            if (!CollectSongs(input, songs))
                ++failed;
        }
        else
            songs.push_back(input);
    }

    int analysed = 0;
    int skipped = 0;
    auto const start = std::chrono::steady_clock::now();
    for (std::string const& song : songs)
    {
        switch (AnalyseSong(song, force, progress))
        {
        case Outcome::Analysed:
            ++analysed;
            break;
        case Outcome::Skipped:
            ++skipped;
            break;
        case Outcome::Failed:
            ++failed;
            break;
        }
    }
    double const elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d analysed, %d skipped, %d failed (%zu songs, %.2f s)\n", analysed, skipped, failed,
                songs.size(), elapsed);
    Logger::Exit();
    return failed > 0 ? 1 : 0;
}
