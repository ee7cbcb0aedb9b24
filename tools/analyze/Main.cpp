// sonavex-analyze: writes the track file (song path + ".trk") of every song it
// is given, exactly as the game would on first play, so that a whole music
// folder can be prepared on a PC before it goes onto the console.
//
// Every song is analysed in a child process of its own, several at once (-j).
// Processes rather than threads: the engine's log is one process-wide object
// that is not safe to share between threads, and the analysis is written for
// one analyser at a time. A child also keeps a song that brings the decoder
// down from taking the others with it. The children report to this process,
// which alone writes the listing, the progress display and the summary.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <poll.h>
#include <sched.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Analysis/GenerateTrk.h"
#include "Velmora/Memory/Ptr.h"
#include "Velmora/System/Logger.h"

using namespace Velmora;

namespace
{
constexpr int MaxJobs = 256;

void PrintUsage(FILE* out)
{
    std::fputs(
        "usage: sonavex-analyze [options] SONG.ogg|SONG.mp3|SONG.flac|FOLDER...\n"
        "Writes SONG.ogg.trk (SONG.mp3.trk, SONG.flac.trk) beside each song, as the game does when a\n"
        "song is first played.\n"
        "Folders are searched recursively for files whose names end in \".ogg\", \".mp3\" or \".flac\"\n"
        "(in any case).\n"
        "  --force       analyse songs again even when their track file exists\n"
        "  -j N          analyse N songs at once (default: the number of processors)\n"
        "  --log FILE    write the analysis log to FILE instead of the standard error stream\n"
        "  --quiet       no analysis log\n"
        "  --no-progress no progress bar (it is shown only on a terminal anyway)\n",
        out);
}

std::string Format(char const* format, ...) __attribute__((format(printf, 1, 2)));

std::string Format(char const* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    int const n = std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (n < static_cast<int>(sizeof(text)))
        return std::string(text, n > 0 ? static_cast<std::size_t>(n) : 0u);
    std::string longer(static_cast<std::size_t>(n) + 1, '\0');
    va_start(args, format);
    std::vsnprintf(&longer[0], longer.size(), format, args);
    va_end(args);
    longer.resize(static_cast<std::size_t>(n));
    return longer;
}

// Every song file (".ogg", ".mp3", ".flac", any case) below 'folder', sorted; symbolic links to folders are
// not followed, so a link loop cannot trap the search.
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
        if (GenerateTrk::IsSongPath(it->path().filename().string()))
            found.push_back(path);
    }
    std::sort(found.begin(), found.end());
    songs.insert(songs.end(), found.begin(), found.end());
    return true;
}

std::string FormatTime(float seconds)
{
    int const total = seconds > 0.0f ? static_cast<int>(seconds) : 0;
    return Format("%d:%02d", total / 60, total % 60);
}

int CountProcessors()
{
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    long const online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

// ---- one song ---------------------------------------------------------------

enum class Outcome
{
    Analysed,
    Skipped,
    Failed
};

// A song's outcome and its line in the listing.
struct SongResult
{
    Outcome m_Outcome;
    std::string m_Line;
};

// Called now and then with the song time analysed so far and the song's length.
typedef std::function<void(float done, float total)> ProgressFunction;

SongResult AnalyseSong(std::string const& song, bool force, ProgressFunction const& progress)
{
    if (!force && GenerateTrk::TrackExists(song))
        return {Outcome::Skipped, "skipped  " + song + " (track file exists)"};

    auto const start = std::chrono::steady_clock::now();
    Ptr<GenerateTrk> trk = GenerateTrk::Create(song, force);
    if (!trk)
    {
        // The log has the analysis's own reason; say the gist here too.
        std::string::size_type const dot = song.find_last_of('.');
        std::string const ending = dot == std::string::npos ? std::string() : song.substr(dot);
        std::error_code error;
        char const* reason = "not a mono or stereo Ogg/Vorbis song";
        if (!GenerateTrk::IsSongPath(song))
            reason = "not an .ogg, .mp3 or .flac file";
        else if (strcasecmp(ending.c_str(), ".mp3") == 0)
            reason = "no MPEG audio frames";
        else if (strcasecmp(ending.c_str(), ".flac") == 0)
            reason = "not a mono or stereo FLAC song of 8, 16 or 24 bits";
        else if (!std::filesystem::exists(song, error))
            reason = "no such file";
        return {Outcome::Failed, "FAILED   " + song + " (" + reason + ")"};
    }
    // What was logged so far goes out now, not only when this song is done.
    std::fflush(nullptr);

    float const duration = trk->GetDuration();
    int blocks = 0;
    while (trk->Process() == GenerateTrk::BlockAnalysed)
    {
        // About ten redraws per second of a stereo 44.1 kHz song.
        if (++blocks % 128 == 0)
            progress(trk->GetTime(), duration);
    }

    int const result = trk->Close();
    double const elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::size_t const points = trk->GetPoints().size();
    if (result == GenerateTrk::Written)
        return {Outcome::Analysed, Format("analysed %s (%zu points, %s of song in %.2f s)", song.c_str(),
                                          points, FormatTime(trk->GetTime()).c_str(), elapsed)};
    if (result == GenerateTrk::TooFewPoints)
        return {Outcome::Failed, Format("FAILED   %s (too short: %zu control points, at least %d needed)",
                                        song.c_str(), points, GenerateTrk::MinPointCount)};
    if (result == GenerateTrk::TooManyPoints)
        return {Outcome::Failed, Format("FAILED   %s (too long: %zu control points, a race takes at most %d)",
                                        song.c_str(), points, GenerateTrk::MaxPointCount)};
    if (result == GenerateTrk::Damaged)
        return {Outcome::Failed, "FAILED   " + song + " (damaged or cut short)"};
    return {Outcome::Failed, "FAILED   " + song + " (cannot write the track file)"};
}

// ---- the child's side -------------------------------------------------------

// The child tells its parent how far it has come with lines "P <done> <total>"
// and ends with "R<outcome> " followed by its line in the listing (which holds
// the song's path and may hold any character, so it runs to the end).

bool WriteAll(int fd, std::string const& text)
{
    std::size_t done = 0;
    while (done < text.size())
    {
        ssize_t const n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

[[noreturn]] void RunChild(std::string const& song, bool force, bool progress, int report)
{
    SongResult const result =
        AnalyseSong(song, force,
                    [&](float done, float total)
                    {
                        if (progress)
                            WriteAll(report, Format("P %.3f %.3f\n", static_cast<double>(done),
                                                    static_cast<double>(total)));
                    });
    std::fflush(nullptr);
    WriteAll(report, Format("R%d ", static_cast<int>(result.m_Outcome)) + result.m_Line);
    ::close(report);
    Logger::Exit();
    std::exit(0);
}

// ---- the parent's side ------------------------------------------------------

// A song being analysed in a child process.
struct Job
{
    std::size_t m_Song = 0; // index in the song list
    pid_t m_Pid = -1;
    int m_Report = -1;        // progress and result
    int m_Errors = -1;        // the child's standard error stream
    std::string m_ReportText; // what has come so far
    std::string m_ErrorLine;  // an error line not yet complete
    float m_Done = 0.0f;
    float m_Total = 0.0f;
};

class Batch
{
public:
    Batch(std::vector<std::string> const& songs, bool force, bool progress, int jobs)
        : m_Songs(songs), m_Force(force), m_Progress(progress), m_MaxJobs(jobs)
    {
    }

    // Analyses every song; counts the outcomes.
    void Go();

    int m_Analysed = 0;
    int m_Skipped = 0;
    int m_Failed = 0;

private:
    bool IsRunning(std::string const& key) const;
    void Start(std::size_t song);
    void Fail(std::size_t song, std::string const& reason);
    // Reads what a child has written on the streams that poll() found ready;
    // false once both of its streams are closed.
    bool Read(Job& job, bool report, bool errors);
    void Finish(Job& job);
    void Print(std::string const& line);
    void ForwardError(std::string const& line);
    void ClearProgress();
    void DrawProgress();

    std::vector<std::string> const& m_Songs;
    std::vector<std::string> m_Keys;
    bool m_Force;
    bool m_Progress;
    int m_MaxJobs;
    std::vector<Job> m_Jobs;
    std::size_t m_Finished = 0;
    bool m_ProgressShown = false;
    std::chrono::steady_clock::time_point m_LastDraw;
};

// Two names of one file are analysed one after the other, never at once: the
// second then finds the first one's track file, as it would in a single run.
bool Batch::IsRunning(std::string const& key) const
{
    for (Job const& job : m_Jobs)
        if (m_Keys[job.m_Song] == key)
            return true;
    return false;
}

void Batch::Go()
{
    m_Keys.reserve(m_Songs.size());
    for (std::string const& song : m_Songs)
    {
        std::error_code error;
        std::filesystem::path const canonical = std::filesystem::weakly_canonical(song, error);
        m_Keys.push_back(error ? song : canonical.string());
    }

    std::size_t next = 0;
    while (next < m_Songs.size() || !m_Jobs.empty())
    {
        while (next < m_Songs.size() && static_cast<int>(m_Jobs.size()) < m_MaxJobs &&
               !IsRunning(m_Keys[next]))
            Start(next++);
        if (m_Jobs.empty())
            continue;

        std::vector<pollfd> fds;
        for (Job const& job : m_Jobs)
        {
            fds.push_back(pollfd{job.m_Report, POLLIN, 0});
            fds.push_back(pollfd{job.m_Errors, POLLIN, 0});
        }
        int const ready = ::poll(fds.data(), static_cast<nfds_t>(fds.size()), 100);
        if (ready < 0 && errno != EINTR)
        {
            std::perror("sonavex-analyze: poll");
            std::exit(1);
        }
        // Jobs only end here, so the pollfds still pair up with them.
        std::vector<Job> running;
        for (std::size_t i = 0; i < m_Jobs.size(); ++i)
        {
            Job& job = m_Jobs[i];
            if (Read(job, fds[2 * i].revents != 0, fds[2 * i + 1].revents != 0))
                running.push_back(std::move(job));
            else
                Finish(job);
        }
        m_Jobs.swap(running);
        if (m_Progress && std::chrono::steady_clock::now() - m_LastDraw > std::chrono::milliseconds(100))
            DrawProgress();
    }
    ClearProgress();
}

void Batch::Start(std::size_t song)
{
    int report[2];
    int errors[2];
    if (::pipe(report) != 0)
    {
        Fail(song, std::string("cannot start its analysis: ") + std::strerror(errno));
        return;
    }
    if (::pipe(errors) != 0)
    {
        Fail(song, std::string("cannot start its analysis: ") + std::strerror(errno));
        ::close(report[0]);
        ::close(report[1]);
        return;
    }
    // The child inherits the stdio buffers: nothing may be pending in them.
    std::fflush(nullptr);
    pid_t const pid = ::fork();
    if (pid == 0)
    {
        for (Job const& job : m_Jobs)
        {
            ::close(job.m_Report);
            ::close(job.m_Errors);
        }
        ::close(report[0]);
        ::close(errors[0]);
        // Its standard error stream (the log, unless it goes to a file) comes
        // here, so that whole lines can be written between progress redraws.
        ::dup2(errors[1], STDERR_FILENO);
        ::close(errors[1]);
        RunChild(m_Songs[song], m_Force, m_Progress, report[1]);
    }
    ::close(report[1]);
    ::close(errors[1]);
    if (pid < 0)
    {
        Fail(song, std::string("cannot start its analysis: ") + std::strerror(errno));
        ::close(report[0]);
        ::close(errors[0]);
        return;
    }
    Job job;
    job.m_Song = song;
    job.m_Pid = pid;
    job.m_Report = report[0];
    job.m_Errors = errors[0];
    m_Jobs.push_back(job);
}

void Batch::Fail(std::size_t song, std::string const& reason)
{
    ++m_Failed;
    ++m_Finished;
    Print("FAILED   " + m_Songs[song] + " (" + reason + ")");
}

bool Batch::Read(Job& job, bool report, bool errors)
{
    char buffer[4096];
    if (report && job.m_Report >= 0)
    {
        ssize_t const n = ::read(job.m_Report, buffer, sizeof(buffer));
        if (n > 0)
        {
            job.m_ReportText.append(buffer, static_cast<std::size_t>(n));
            // Progress lines; the result line runs to the end and is read in Finish.
            std::size_t end;
            while (job.m_ReportText.compare(0, 2, "P ") == 0 &&
                   (end = job.m_ReportText.find('\n')) != std::string::npos)
            {
                float done = 0.0f, total = 0.0f;
                if (std::sscanf(job.m_ReportText.c_str(), "P %f %f", &done, &total) == 2)
                {
                    job.m_Done = done;
                    job.m_Total = total;
                }
                job.m_ReportText.erase(0, end + 1);
            }
        }
        else if (n == 0 || (errno != EINTR && errno != EAGAIN))
        {
            ::close(job.m_Report);
            job.m_Report = -1;
        }
    }
    if (errors && job.m_Errors >= 0)
    {
        ssize_t const n = ::read(job.m_Errors, buffer, sizeof(buffer));
        if (n > 0)
        {
            job.m_ErrorLine.append(buffer, static_cast<std::size_t>(n));
            std::size_t end;
            while ((end = job.m_ErrorLine.find('\n')) != std::string::npos)
            {
                ForwardError(job.m_ErrorLine.substr(0, end + 1));
                job.m_ErrorLine.erase(0, end + 1);
            }
            // A line without end is passed on in pieces rather than held without bound.
            if (job.m_ErrorLine.size() >= sizeof(buffer))
            {
                ForwardError(job.m_ErrorLine);
                job.m_ErrorLine.clear();
            }
        }
        else if (n == 0 || (errno != EINTR && errno != EAGAIN))
        {
            if (!job.m_ErrorLine.empty())
                ForwardError(job.m_ErrorLine + "\n");
            job.m_ErrorLine.clear();
            ::close(job.m_Errors);
            job.m_Errors = -1;
        }
    }
    return job.m_Report >= 0 || job.m_Errors >= 0;
}

// The child has closed both streams: collect it and list its song.
void Batch::Finish(Job& job)
{
    int status = 0;
    while (::waitpid(job.m_Pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    std::string const& text = job.m_ReportText;
    bool const reported =
        text.size() >= 3 && text[0] == 'R' && text[1] >= '0' && text[1] <= '2' && text[2] == ' ';
    if (!reported || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    {
        std::string reason = "the analysis stopped without a result";
        if (WIFSIGNALED(status))
            reason = Format("the analysis crashed: %s", ::strsignal(WTERMSIG(status)));
        else if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
            reason = Format("the analysis stopped with exit status %d", WEXITSTATUS(status));
        Fail(job.m_Song, reason);
        return;
    }
    switch (static_cast<Outcome>(text[1] - '0'))
    {
    case Outcome::Analysed:
        ++m_Analysed;
        break;
    case Outcome::Skipped:
        ++m_Skipped;
        break;
    case Outcome::Failed:
        ++m_Failed;
        break;
    }
    ++m_Finished;
    Print(text.substr(3));
}

void Batch::Print(std::string const& line)
{
    ClearProgress();
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void Batch::ForwardError(std::string const& line)
{
    ClearProgress();
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void Batch::ClearProgress()
{
    if (!m_ProgressShown)
        return;
    std::printf("\r\x1b[K");
    std::fflush(stdout);
    m_ProgressShown = false;
}

// One line: a bar over all songs, how many are done, and each song being
// analysed with its share done, cut to the terminal's width.
void Batch::DrawProgress()
{
    m_LastDraw = std::chrono::steady_clock::now();
    float done = static_cast<float>(m_Finished);
    std::string running;
    for (Job const& job : m_Jobs)
    {
        float const fraction = job.m_Total > 0.0f ? std::min(1.0f, job.m_Done / job.m_Total) : 0.0f;
        done += fraction;
        std::string name = std::filesystem::path(m_Songs[job.m_Song]).filename().string();
        if (name.size() > 24)
            name = name.substr(0, 21) + "...";
        running += Format("  %s %d%%", name.c_str(), static_cast<int>(fraction * 100.0f));
    }
    int const width = 30;
    float const all = m_Songs.empty() ? 0.0f : done / static_cast<float>(m_Songs.size());
    int const filled = std::min(width, static_cast<int>(all * width));
    std::string line = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                       std::string(static_cast<std::size_t>(width - filled), '.') + "] " +
                       Format("%zu/%zu", m_Finished, m_Songs.size()) + running;

    winsize size;
    int columns = 80;
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        columns = size.ws_col;
    // One column short of the edge, so that the terminal never wraps the line.
    if (static_cast<int>(line.size()) >= columns)
        line.resize(static_cast<std::size_t>(std::max(columns - 1, 1)));
    std::printf("\r%s\x1b[K", line.c_str());
    std::fflush(stdout);
    m_ProgressShown = true;
}

// "-j N" or "-jN": a number of songs at once from 1 to MaxJobs.
bool ParseJobs(char const* text, int& jobs)
{
    char* end = nullptr;
    errno = 0;
    long const n = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || n < 1 || n > MaxJobs)
        return false;
    jobs = static_cast<int>(n);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    bool force = false;
    bool quiet = false;
    bool progress = ::isatty(STDOUT_FILENO) == 1;
    int jobs = 0;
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
        else if (arg.compare(0, 2, "-j") == 0)
        {
            char const* value = arg.size() > 2 ? argv[i] + 2 : (i + 1 < argc ? argv[++i] : "");
            if (!ParseJobs(value, jobs))
            {
                std::fprintf(stderr, "sonavex-analyze: -j needs a number from 1 to %d\n", MaxJobs);
                PrintUsage(stderr);
                return 2;
            }
        }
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
    if (jobs == 0)
        jobs = std::min(CountProcessors(), MaxJobs);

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

    auto const start = std::chrono::steady_clock::now();
    Batch run(songs, force, progress, jobs);
    run.Go();
    failed += run.m_Failed;
    double const elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d analysed, %d skipped, %d failed (%zu songs, %.2f s)\n", run.m_Analysed, run.m_Skipped,
                failed, songs.size(), elapsed);
    Logger::Exit();
    return failed > 0 ? 1 : 0;
}
