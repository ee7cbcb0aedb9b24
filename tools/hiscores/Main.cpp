// sonavex-hiscores: prints a song's top-10 table (song path + ".scr") as the
// game shows it after a race, read with the game's own table code: a name cut
// to the 20 characters the game shows. Control bytes in a path or a name are
// printed escaped as the log writes them ("\n", "\x1b"), never raw to the
// terminal.
//
//   sonavex-hiscores SONG.ogg|SONG.mp3|SONG.flac...
//
// Exits with 1 when a table cannot be read (no hiscore file yet, or a newer
// version), else 0.
#include <cstdio>
#include <string>

#include "Menus/HiscoreTable.h"
#include "Velmora/Memory/Ptr.h"
#include "Velmora/System/Logger.h"
#include "Velmora/System/Platform.h"

using namespace Velmora;

int main(int argc, char** argv)
{
    if (argc < 2 || std::string(argv[1]) == "--help")
    {
        std::fputs("usage: sonavex-hiscores SONG.ogg|SONG.mp3|SONG.flac...\n"
                   "Prints the hiscore table the game keeps beside each song (SONG.ogg.scr, SONG.mp3.scr,\n"
                   "SONG.flac.scr).\n",
                   argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    // The table reports damaged files through the engine's log.
    Logger::Init("/dev/stderr");
    int status = 0;
    for (int i = 1; i < argc; ++i)
    {
        std::string const song = argv[i];
        Ptr<HiscoreTable> table = HiscoreTable::Create();
        // Where the game keeps it: beside the song, or in the user's data
        // folder for a song whose folder cannot be written.
        if (!table->Load(Platform::GetSongFilePath(song, ".scr", false)))
        {
            status = 1;
            continue;
        }
        std::printf("%s\n", Logger::Escape(song).c_str());
        int rank = 1;
        for (HiscoreTable::Entry const& entry : table->GetEntries())
            std::printf("  %02d. %-20s %05d\n", rank++,
                        Logger::Escape(HiscoreTable::GetShownName(entry.m_Name)).c_str(),
                        static_cast<int>(entry.m_Score));
    }
    Logger::Exit();
    return status;
}
