// sonavex-killtest: the game's three crash-safe writers, the track file of a
// song's analysis, a song's hiscore table and its best run, are started again and again as
// a program of their own (sonavex-killwriter, beside this one) and killed with
// SIGKILL at a random moment of the save. After every kill:
//   - the track file is absent or whole: the bytes of an uninterrupted run,
//     accepted by the track reader; a track file that was there stays there;
//   - the hiscore file is the old table or the new one, byte for byte;
//   - the best run is the old run or the new one, byte for byte, and read whole;
//   - a temporary file left behind is never listed by the song browser, nor
//     taken for a track file or a table, and the next save of the same file
//     that runs to its end removes it.
// The kill moments are spread evenly over 0 to 1.25 times the measured length
// of a save (from its first step to its return), so most land inside it; the
// figures at the end say where they landed.
//
//   sonavex-killtest [--kills N] [--seed S] [--keep]
//
// N kills in all, taking the three writers in turn (default 1000). Exit
// status 0 when no file was ever torn, lost or mistaken.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Analysis/GenerateTrk.h"
#include "Analysis/TrackFile.h"
#include "KillWriters.h"
#include "Menus/FileBrowser.h"
#include "Menus/HiscoreTable.h"
#include "Race/RunFile.h"
#include "SongSynth.h"
#include "Storage/DurableFile.h"
#include "Velmora/Math/Fixed.h"
#include "Velmora/Memory/Ptr.h"
#include "Velmora/Scene/FontTexture2D.h"
#include "Velmora/Scene/Shader.h"
#include "Velmora/System/Logger.h"

using namespace Velmora;
namespace fs = std::filesystem;

namespace
{
typedef std::vector<unsigned char> Bytes;
typedef std::chrono::steady_clock Clock;

int g_Failures = 0;

void Fail(std::string const& what)
{
    ++g_Failures;
    if (g_Failures <= 20)
        std::printf("FAULT: %s\n", what.c_str());
}

bool ReadFile(std::string const& path, Bytes& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool WriteFile(std::string const& path, Bytes const& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// A file as it stands: absent, or its bytes and its inode (a rename over it
// gives it a new inode, also when the bytes stay the same).
struct FileState
{
    bool m_Exists = false;
    Bytes m_Bytes;
    ino_t m_Inode = 0;
};

FileState GetState(std::string const& path)
{
    FileState state;
    struct stat status;
    if (::stat(path.c_str(), &status) != 0)
        return state;
    state.m_Exists = ReadFile(path, state.m_Bytes);
    state.m_Inode = status.st_ino;
    return state;
}

bool IsAlive(long pid)
{
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

// ---- one run of the writer ------------------------------------------------

enum Moment
{
    BeforeWrite,   // nothing of the save is on the card yet
    InsideWrite,   // its temporary file is there, the old file untouched
    AfterRename,   // the new file is in place; killed while syncing
    FinishedFirst, // the save returned before the kill
    MomentCount
};

char const* const g_MomentNames[MomentCount] = {"before the write", "inside the write (temporary file left)",
                                                "after the rename", "finished before the kill"};

struct Run
{
    bool m_Started = false;
    bool m_Ready = false;
    bool m_Done = false;
    bool m_Killed = false;
    int m_Status = -1;
    long m_Pid = 0;
    double m_SaveMs = 0; // from "ready" to "done", when both were seen
};

// Starts the writer and, with `killAfter` >= 0, kills it that many
// microseconds after it said "ready".
Run RunWriter(std::string const& writer, std::vector<std::string> const& args, std::string const& logPath,
              long killAfter)
{
    Run run;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return run;
    pid_t const pid = ::fork();
    if (pid < 0)
    {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return run;
    }
    if (pid == 0)
    {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        int const log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0)
            ::dup2(log, STDERR_FILENO);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(writer.c_str()));
        for (std::string const& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(writer.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    run.m_Started = true;
    run.m_Pid = pid;

    std::string output;
    Clock::time_point readyAt;
    Clock::time_point const deadline = Clock::now() + std::chrono::minutes(5);
    auto readSome = [&](int timeoutMs)
    {
        pollfd fd = {pipeFds[0], POLLIN, 0};
        if (::poll(&fd, 1, timeoutMs) <= 0)
            return false;
        char buffer[256];
        ssize_t const n = ::read(pipeFds[0], buffer, sizeof(buffer));
        if (n <= 0)
            return false;
        output.append(buffer, static_cast<std::size_t>(n));
        return true;
    };
    while (!run.m_Ready && Clock::now() < deadline)
    {
        if (!readSome(1000) && output.find('\n') == std::string::npos)
        {
            int status;
            if (::waitpid(pid, &status, WNOHANG) == pid)
            {
                run.m_Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                ::close(pipeFds[0]);
                return run;
            }
            continue;
        }
        if (output.find("ready\n") != std::string::npos)
        {
            readyAt = Clock::now();
            run.m_Ready = true;
        }
        else if (output.find("exists\n") != std::string::npos)
            break;
    }
    if (run.m_Ready && killAfter >= 0)
    {
        timespec until;
        ::clock_gettime(CLOCK_MONOTONIC, &until);
        long const nanoseconds = until.tv_nsec + killAfter * 1000L;
        until.tv_sec += nanoseconds / 1000000000L;
        until.tv_nsec = nanoseconds % 1000000000L;
        while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR)
        {
        }
        ::kill(pid, SIGKILL);
        run.m_Killed = true;
    }
    // "done" may have come in the same read as "ready".
    do
    {
        if (!run.m_Done && output.find("done\n") != std::string::npos)
        {
            run.m_Done = true;
            run.m_SaveMs = std::chrono::duration<double, std::milli>(Clock::now() - readyAt).count();
        }
    } while (readSome(run.m_Killed ? 100 : 60000));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.m_Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

// ---- the test ---------------------------------------------------------------

struct Figures
{
    int m_Kills = 0;
    int m_Moments[MomentCount] = {};
    // Kill delays in quarters of the measured save length, by moment.
    std::map<int, std::vector<int>> m_Histogram;
    int m_TemporariesLeft = 0;
    int m_TemporariesRemoved = 0;
    double m_SaveMs = 0;
    long m_MaxDelayUs = 0;
};

class KillSession
{
public:
    KillSession(std::string const& writer, std::string const& folder, unsigned seed)
        : m_Writer(writer), m_Folder(folder), m_Music(folder + "/Music"), m_Song(m_Music + "/song.ogg"),
          m_Track(m_Song + ".trk"), m_Table(m_Song + ".scr"), m_Run(m_Song + ".run"), m_Random(seed)
    {
    }

    bool Prepare();
    void KillTrackWriter(int kill);
    void KillHiscoreWriter(int kill);
    void KillRunWriter(int kill);
    void Finish();
    void Report() const;

private:
    Bytes ExpectedTable(FileState const& old, int score, std::string const& name);
    static Bytes ExpectedRun(int score);
    // Checks everything that must hold after any run; `path` is the file the
    // run wrote, `run` the run.
    void CheckFolder(std::string const& path, Run const& run);
    void CheckBrowser();
    void CheckTrack(FileState const& before, FileState const& after);
    Moment GetMoment(Run const& run, std::string const& path, FileState const& before,
                     FileState const& after);
    void Count(Figures& figures, Moment moment, long delayUs);
    std::string NewName();

    std::string m_Writer;
    std::string m_Folder;
    std::string m_Music;
    std::string m_Song;
    std::string m_Track;
    std::string m_Table;
    std::string m_Run;
    std::mt19937 m_Random;
    Bytes m_TrackBytes;
    Figures m_TrackFigures;
    Figures m_TableFigures;
    Figures m_RunFigures;
    int m_NextScore = 1000;
    Ptr<FileBrowser> m_Browser;
    Ptr<Shader> m_FontShader;
    // Temporaries of killed writers not yet removed, each with the figures of
    // the file whose write left it.
    std::map<std::string, Figures*> m_Stale;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

std::string KillSession::NewName()
{
    std::uniform_int_distribution<int> length(1, HiscoreTable::NameLength);
    std::uniform_int_distribution<int> letter(0, HiscoreTable::AlphabetLength - 1);
    std::string name(static_cast<std::size_t>(length(m_Random)), ' ');
    for (char& c : name)
        c = HiscoreTable::Alphabet[letter(m_Random)];
    return name;
}

bool KillSession::Prepare()
{
    fs::create_directories(m_Music);
    fs::create_directories(m_Folder + "/logs");
    fs::create_directories(m_Folder + "/expected");
    SongSynth::SongSpec spec;
    spec.m_Frames = 44100L * 6;
    std::string error;
    if (!SongSynth::WriteOgg(m_Song, spec, &error))
    {
        std::printf("cannot write the song: %s\n", error.c_str());
        return false;
    }

    FontTexture2D* font = FontTexture2D::Create();
    font->SetFontSize(Vector2T<Fixed>(Fixed(8), Fixed(8)));
    m_FontShader = Shader::Create();
    m_FontShader->SetTexture(0, font);
    m_Browser = FileBrowser::Create();
    m_Browser->SetFontShader(m_FontShader);
    m_Browser->AddExtension(".ogg");
    m_Browser->SetPath(m_Music);

    // Uninterrupted saves: what a whole file holds, and how long a save takes.
    std::vector<double> trackMs, tableMs, runMs;
    for (int i = 0; i < 5; ++i)
    {
        fs::remove(m_Track);
        Run const run = RunWriter(m_Writer, {"track", m_Song}, m_Folder + "/logs/track.log", -1);
        Bytes bytes;
        if (run.m_Status != 0 || !run.m_Done || !ReadFile(m_Track, bytes))
        {
            std::printf("the track writer failed (status %d); see %s/logs/track.log\n", run.m_Status,
                        m_Folder.c_str());
            return false;
        }
        if (i == 0)
            m_TrackBytes = bytes;
        else if (bytes != m_TrackBytes)
            Fail("two uninterrupted analyses of the same song wrote different track files");
        trackMs.push_back(run.m_SaveMs);

        FileState const old = GetState(m_Table);
        int const score = m_NextScore++;
        std::string const name = NewName();
        Bytes const expected = ExpectedTable(old, score, name);
        Run const save = RunWriter(m_Writer, {"hiscore", m_Table, std::to_string(score), name},
                                   m_Folder + "/logs/hiscore.log", -1);
        if (save.m_Status != 0 || !save.m_Done || GetState(m_Table).m_Bytes != expected)
        {
            std::printf(
                "the hiscore writer failed or wrote another table (status %d); see %s/logs/hiscore.log\n",
                save.m_Status, m_Folder.c_str());
            return false;
        }
        tableMs.push_back(save.m_SaveMs);

        Run const best =
            RunWriter(m_Writer, {"run", m_Run, std::to_string(score)}, m_Folder + "/logs/run.log", -1);
        if (best.m_Status != 0 || !best.m_Done || GetState(m_Run).m_Bytes != ExpectedRun(score))
        {
            std::printf("the run writer failed or wrote another run (status %d); see %s/logs/run.log\n",
                        best.m_Status, m_Folder.c_str());
            return false;
        }
        runMs.push_back(best.m_SaveMs);
    }
    m_TrackFigures.m_SaveMs = Median(trackMs);
    m_TableFigures.m_SaveMs = Median(tableMs);
    m_RunFigures.m_SaveMs = Median(runMs);
    // At least 1 ms: a kill needs some room to land in.
    m_TrackFigures.m_MaxDelayUs = std::max(1000L, static_cast<long>(m_TrackFigures.m_SaveMs * 1250.0));
    m_TableFigures.m_MaxDelayUs = std::max(1000L, static_cast<long>(m_TableFigures.m_SaveMs * 1250.0));
    m_RunFigures.m_MaxDelayUs = std::max(1000L, static_cast<long>(m_RunFigures.m_SaveMs * 1250.0));
    std::printf("a whole track file: %zu bytes; a save takes (median of 5) %.2f ms for the track file, "
                "%.2f ms for the hiscore table, %.2f ms for the best run\n",
                m_TrackBytes.size(), m_TrackFigures.m_SaveMs, m_TableFigures.m_SaveMs, m_RunFigures.m_SaveMs);
    return true;
}

// The table an uninterrupted save writes: the same steps on a copy of the old
// file, saved by the game's code into a folder of the test's own.
Bytes KillSession::ExpectedTable(FileState const& old, int score, std::string const& name)
{
    std::string const copy = m_Folder + "/expected/song.ogg.scr";
    fs::remove(copy);
    if (old.m_Exists)
        WriteFile(copy, old.m_Bytes);
    Ptr<HiscoreTable> table = HiscoreTable::Create();
    KillTest::EnterScore(*table, copy, score, name);
    Bytes bytes;
    if (!table->Save() || !ReadFile(copy, bytes))
        Fail("the expected table could not be saved");
    return bytes;
}

// The run an uninterrupted save of the score writes.
Bytes KillSession::ExpectedRun(int score)
{
    Array<U8> const bytes = RunFile::Encode(KillTest::MakeRun(score));
    return Bytes(bytes.begin(), bytes.end());
}

Moment KillSession::GetMoment(Run const& run, std::string const& path, FileState const& before,
                              FileState const& after)
{
    if (run.m_Done)
        return FinishedFirst;
    // The writer's temporary: its name carries the writer's process id.
    for (auto const& entry : fs::directory_iterator(fs::path(path).parent_path()))
        if (DurableFile::GetTemporaryOwner(entry.path().filename().string()) == run.m_Pid)
            return InsideWrite;
    if (after.m_Exists && (!before.m_Exists || after.m_Inode != before.m_Inode))
        return AfterRename;
    return BeforeWrite;
}

void KillSession::Count(Figures& figures, Moment moment, long delayUs)
{
    ++figures.m_Kills;
    ++figures.m_Moments[moment];
    int const quarter = static_cast<int>(static_cast<double>(delayUs) / (figures.m_SaveMs * 250.0 + 1e-9));
    std::vector<int>& bins = figures.m_Histogram[std::min(quarter, 5)];
    bins.resize(MomentCount);
    ++bins[moment];
}

void KillSession::CheckBrowser()
{
    m_Browser->RebuildFileList();
    std::vector<std::string> names;
    for (FileBrowser::Entry const& entry : m_Browser->GetEntries())
        names.push_back(entry.m_IsFolder ? "[" + entry.m_Name + "]" : entry.m_Name);
    std::sort(names.begin(), names.end());
    if (names != std::vector<std::string>{"[..]", "song.ogg"})
    {
        std::string listed;
        for (std::string const& name : names)
            listed += " " + name;
        Fail("the song browser lists:" + listed);
    }
}

void KillSession::CheckTrack(FileState const& before, FileState const& after)
{
    if (before.m_Exists && !after.m_Exists)
        Fail("a whole track file was lost");
    if (after.m_Exists && after.m_Bytes != m_TrackBytes)
        Fail("torn track file: " + std::to_string(after.m_Bytes.size()) + " bytes instead of " +
             std::to_string(m_TrackBytes.size()) + " or none");
    // The analysis is skipped exactly when a track file is there, and the race
    // reads every record of it.
    if (GenerateTrk::TrackExists(m_Song) != after.m_Exists)
        Fail("TrackExists does not match the track file");
    if (after.m_Exists)
    {
        Array<Vector3T<Fixed>> positions;
        Array<Fixed> times;
        if (!TrackFile::Read(m_Track, positions, times) ||
            8 + 16 * (positions.size() - 1) != m_TrackBytes.size())
            Fail("the track reader refuses the track file");
    }
}

void KillSession::CheckFolder(std::string const& path, Run const& run)
{
    Figures* const written = path == m_Track   ? &m_TrackFigures
                             : path == m_Table ? &m_TableFigures
                                               : &m_RunFigures;
    std::map<std::string, Figures*> const staleBefore = m_Stale;
    std::set<std::string> present;
    for (auto const& entry : fs::directory_iterator(m_Music))
    {
        std::string const name = entry.path().filename().string();
        if (name == "song.ogg" || name == "song.ogg.trk" || name == "song.ogg.scr" || name == "song.ogg.run")
            continue;
        long const owner = DurableFile::GetTemporaryOwner(name);
        if (owner == 0)
        {
            Fail("a file the writers should never leave: " + name);
            continue;
        }
        present.insert(name);
        // A temporary first seen after a run is that run's.
        if (!IsAlive(owner) && m_Stale.emplace(name, written).second)
            ++written->m_TemporariesLeft;
    }
    // Temporaries removed since the last look: by a writer's clean-up.
    for (auto it = m_Stale.begin(); it != m_Stale.end();)
    {
        if (present.count(it->first))
        {
            ++it;
            continue;
        }
        ++it->second->m_TemporariesRemoved;
        it = m_Stale.erase(it);
    }
    // A save that ran to its end has removed every temporary of the folder
    // that a killed writer had left before it started. Those of live processes
    // stay: after a wrap of the process ids the owner may be a stranger, so
    // only a temporary whose owner was gone before the save and still is
    // counts.
    if (run.m_Done && run.m_Status == 0)
    {
        for (std::string const& name : present)
        {
            long const owner = DurableFile::GetTemporaryOwner(name);
            if (owner != 0 && staleBefore.count(name) && !IsAlive(owner))
                Fail("a finished save left the stale temporary " + name);
        }
    }
    CheckBrowser();
}

void KillSession::KillTrackWriter(int kill)
{
    // Half the runs are a song's first analysis, half a new analysis of a song
    // whose track file may be there (as sonavex-analyze --force does).
    bool const reanalyse = m_Random() % 2 == 0;
    if (!reanalyse)
        fs::remove(m_Track);
    FileState const before = GetState(m_Track);
    std::uniform_int_distribution<long> delay(0, m_TrackFigures.m_MaxDelayUs);
    long const delayUs = delay(m_Random);
    std::vector<std::string> args = {"track", m_Song};
    if (reanalyse)
        args.push_back("--reanalyse");
    Run const run = RunWriter(m_Writer, args, m_Folder + "/logs/track.log", delayUs);
    if (!run.m_Ready)
    {
        Fail("kill " + std::to_string(kill) + ": the track writer never reached its save (status " +
             std::to_string(run.m_Status) + ")");
        return;
    }
    FileState const after = GetState(m_Track);
    Count(m_TrackFigures, GetMoment(run, m_Track, before, after), delayUs);
    CheckTrack(before, after);
    CheckFolder(m_Track, run);
}

void KillSession::KillHiscoreWriter(int kill)
{
    FileState const before = GetState(m_Table);
    int const score = m_NextScore++;
    std::string const name = NewName();
    Bytes const expected = ExpectedTable(before, score, name);
    std::uniform_int_distribution<long> delay(0, m_TableFigures.m_MaxDelayUs);
    long const delayUs = delay(m_Random);
    Run const run = RunWriter(m_Writer, {"hiscore", m_Table, std::to_string(score), name},
                              m_Folder + "/logs/hiscore.log", delayUs);
    if (!run.m_Ready)
    {
        Fail("kill " + std::to_string(kill) + ": the hiscore writer never reached its save (status " +
             std::to_string(run.m_Status) + ")");
        return;
    }
    FileState const after = GetState(m_Table);
    Count(m_TableFigures, GetMoment(run, m_Table, before, after), delayUs);
    bool const isOld = after.m_Exists == before.m_Exists && after.m_Bytes == before.m_Bytes;
    bool const isNew = after.m_Exists && after.m_Bytes == expected;
    if (!isOld && !isNew)
        Fail("kill " + std::to_string(kill) +
             ": the hiscore file is neither the old table nor the new one (" +
             std::to_string(after.m_Bytes.size()) + " bytes)");
    if (after.m_Exists)
    {
        // What the Hiscore state would show: the file's entries, read whole.
        Ptr<HiscoreTable> table = HiscoreTable::Create();
        if (!table->Load(m_Table))
            Fail("the hiscore table cannot be loaded");
    }
    CheckFolder(m_Table, run);
}

void KillSession::KillRunWriter(int kill)
{
    FileState const before = GetState(m_Run);
    int const score = m_NextScore++;
    Bytes const expected = ExpectedRun(score);
    std::uniform_int_distribution<long> delay(0, m_RunFigures.m_MaxDelayUs);
    long const delayUs = delay(m_Random);
    Run const run =
        RunWriter(m_Writer, {"run", m_Run, std::to_string(score)}, m_Folder + "/logs/run.log", delayUs);
    if (!run.m_Ready)
    {
        Fail("kill " + std::to_string(kill) + ": the run writer never reached its save (status " +
             std::to_string(run.m_Status) + ")");
        return;
    }
    FileState const after = GetState(m_Run);
    Count(m_RunFigures, GetMoment(run, m_Run, before, after), delayUs);
    bool const isOld = after.m_Exists == before.m_Exists && after.m_Bytes == before.m_Bytes;
    bool const isNew = after.m_Exists && after.m_Bytes == expected;
    if (!isOld && !isNew)
        Fail("kill " + std::to_string(kill) + ": the best run is neither the old run nor the new one (" +
             std::to_string(after.m_Bytes.size()) + " bytes)");
    // What the next race reads for its ghost.
    BestRun read;
    if (after.m_Exists && !RunFile::Read(m_Run, read))
        Fail("the best run cannot be read");
    CheckFolder(m_Run, run);
}

void KillSession::Finish()
{
    // One more save of each, uninterrupted: nothing of the kills is left.
    fs::remove(m_Track);
    Run const track = RunWriter(m_Writer, {"track", m_Song}, m_Folder + "/logs/track.log", -1);
    CheckTrack(FileState(), GetState(m_Track));
    CheckFolder(m_Track, track);
    FileState const before = GetState(m_Table);
    int const score = m_NextScore++;
    Bytes const expected = ExpectedTable(before, score, "LAST");
    Run const save = RunWriter(m_Writer, {"hiscore", m_Table, std::to_string(score), "LAST"},
                               m_Folder + "/logs/hiscore.log", -1);
    if (GetState(m_Table).m_Bytes != expected)
        Fail("the last save did not write the new table");
    CheckFolder(m_Table, save);
    int const runScore = m_NextScore++;
    Run const runSave =
        RunWriter(m_Writer, {"run", m_Run, std::to_string(runScore)}, m_Folder + "/logs/run.log", -1);
    if (GetState(m_Run).m_Bytes != ExpectedRun(runScore))
        Fail("the last save did not write the new run");
    CheckFolder(m_Run, runSave);
    if (track.m_Status != 0 || save.m_Status != 0 || runSave.m_Status != 0)
        Fail("an uninterrupted save failed");
}

void PrintFigures(char const* title, Figures const& figures)
{
    std::printf("\n%s: %d kills, delays spread evenly over 0 to %.2f ms after the save began "
                "(a save takes %.2f ms)\n",
                title, figures.m_Kills, figures.m_MaxDelayUs / 1000.0, figures.m_SaveMs);
    for (int m = 0; m < MomentCount; ++m)
        std::printf("  %-40s %5d\n", g_MomentNames[m], figures.m_Moments[m]);
    std::printf("  by delay (quarters of a save):   before  inside  renamed  finished\n");
    for (auto const& bin : figures.m_Histogram)
    {
        std::string label = bin.first >= 5 ? "1.25 and more"
                                           : std::to_string(bin.first * 25) + "-" +
                                                 std::to_string(bin.first * 25 + 25) + " %";
        std::printf("    %-28s %8d %7d %8d %9d\n", label.c_str(), bin.second[BeforeWrite],
                    bin.second[InsideWrite], bin.second[AfterRename], bin.second[FinishedFirst]);
    }
    std::printf("  temporary files left by kills: %d, removed by a later save: %d\n",
                figures.m_TemporariesLeft, figures.m_TemporariesRemoved);
}

void KillSession::Report() const
{
    PrintFigures("track file", m_TrackFigures);
    PrintFigures("hiscore table", m_TableFigures);
    PrintFigures("best run", m_RunFigures);
}

std::string GetOwnFolder()
{
    std::error_code error;
    fs::path const self = fs::read_symlink("/proc/self/exe", error);
    return error ? "." : self.parent_path().string();
}
} // namespace

int main(int argc, char** argv)
{
    int kills = 1000;
    unsigned seed = 1;
    bool keep = false;
    for (int i = 1; i < argc; ++i)
    {
        std::string const arg = argv[i];
        if (arg == "--kills" && i + 1 < argc)
            kills = std::atoi(argv[++i]);
        else if (arg == "--seed" && i + 1 < argc)
            seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else if (arg == "--keep")
            keep = true;
        else
        {
            std::printf("usage: sonavex-killtest [--kills N] [--seed S] [--keep]\n");
            return 2;
        }
    }
    if (kills < 3)
    {
        std::printf("sonavex-killtest: at least 3 kills\n");
        return 2;
    }
    std::string const writer = GetOwnFolder() + "/sonavex-killwriter";
    std::string pattern = (fs::temp_directory_path() / "sonavex-killtest-XXXXXX").string();
    if (!::mkdtemp(&pattern[0]))
    {
        std::printf("sonavex-killtest: cannot make a folder in %s\n", fs::temp_directory_path().c_str());
        return 1;
    }
    std::string const folder = pattern;

    Logger::Init((folder + "/test.log").c_str());
    Fixed::InitLookupTables();
    int status = 1;
    {
        KillSession test(writer, folder, seed);
        Clock::time_point const start = Clock::now();
        if (test.Prepare())
        {
            for (int kill = 0; kill < kills; ++kill)
            {
                if (kill % 3 == 0)
                    test.KillTrackWriter(kill);
                else if (kill % 3 == 1)
                    test.KillHiscoreWriter(kill);
                else
                    test.KillRunWriter(kill);
            }
            test.Finish();
            test.Report();
            double const seconds = std::chrono::duration<double>(Clock::now() - start).count();
            std::printf("\n%d kills in %.0f s, seed %u: %d faults\n", kills, seconds, seed, g_Failures);
            status = g_Failures == 0 ? 0 : 1;
        }
    }
    Fixed::ExitLookupTables();
    Logger::Exit();
    if (keep || status != 0)
        std::printf("files kept in %s\n", folder.c_str());
    else
        fs::remove_all(folder);
    return status;
}
