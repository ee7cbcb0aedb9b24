// sonavex-killwriter: one save of the game's own writers per run, for the kill
// test, which kills it at a random moment of the save.
//
//   sonavex-killwriter track SONG.ogg [--reanalyse]
//       analyses the song and writes SONG.ogg.trk (GenerateTrk::Close); with
//       --reanalyse also when the track file exists, replacing it
//   sonavex-killwriter hiscore TABLE.scr SCORE NAME
//       loads the table, enters the score with the name and saves it
//       (HiscoreTable::Save)
//   sonavex-killwriter run SONG.run SCORE
//       saves the best run made for the score (KillTest::MakeRun) as the
//       race does when it takes rank 1 (RunFile::Write)
//
// "ready" goes to the standard output right before the save and "done" right
// after it returned, so that the test can time its kill from the start of the
// save. The log goes to the standard error stream. Exit status 0 when the save
// succeeded.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "Analysis/GenerateTrk.h"
#include "KillWriters.h"
#include "Menus/HiscoreTable.h"
#include "Velmora/Math/Fixed.h"
#include "Velmora/Memory/Ptr.h"
#include "Velmora/System/Logger.h"

using namespace Velmora;

namespace
{
// Straight to the pipe, unbuffered: the test starts its clock on this line.
void Say(char const* line)
{
    std::string const text = std::string(line) + "\n";
    ssize_t const written = ::write(STDOUT_FILENO, text.data(), text.size());
    (void)written;
}

int Usage()
{
    Say("usage: sonavex-killwriter track SONG.ogg [--reanalyse] | hiscore TABLE.scr SCORE NAME | "
        "run SONG.run SCORE");
    return 2;
}

int WriteTrack(std::string const& song, bool reanalyse)
{
    Ptr<GenerateTrk> trk(GenerateTrk::Create(song, reanalyse));
    if (!trk)
        return 1;
    if (!reanalyse && GenerateTrk::TrackExists(song))
    {
        // The game never analyses a song whose track file exists.
        Say("exists");
        return 0;
    }
    while (trk->Process() == 1)
    {
    }
    Say("ready");
    int const result = trk->Close();
    Say("done");
    return result == 1 ? 0 : 1;
}

int WriteHiscore(std::string const& path, int score, std::string const& name)
{
    Ptr<HiscoreTable> table = HiscoreTable::Create();
    KillTest::EnterScore(*table, path, score, name);
    Say("ready");
    bool const saved = table->Save();
    Say("done");
    return saved ? 0 : 1;
}

int WriteRun(std::string const& path, int score)
{
    BestRun const run = KillTest::MakeRun(score);
    Say("ready");
    bool const saved = RunFile::Write(path, run);
    Say("done");
    return saved ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    Logger::Init(">console");
    Fixed::InitLookupTables();
    int status = 2;
    if (std::strcmp(argv[1], "track") == 0 && argc <= 4)
    {
        bool const reanalyse = argc == 4 && std::strcmp(argv[3], "--reanalyse") == 0;
        status = argc == 4 && !reanalyse ? Usage() : WriteTrack(argv[2], reanalyse);
    }
    else if (std::strcmp(argv[1], "hiscore") == 0 && argc == 5)
        status = WriteHiscore(argv[2], std::atoi(argv[3]), argv[4]);
    else if (std::strcmp(argv[1], "run") == 0 && argc == 4)
        status = WriteRun(argv[2], std::atoi(argv[3]));
    else
        status = Usage();
    Fixed::ExitLookupTables();
    Logger::Exit();
    return status;
}
