// Songs (".ogg"), through the game's own analysis: GenerateTrk opens the file
// with Tremor, decodes and transforms it block by block, and writes the track
// file, which the track reader must then accept as it was written.
//
// The input's Ogg page checksums are recomputed first, so that a mutation
// reaches the Vorbis headers and packets instead of only making the Ogg layer
// drop a page (pages cut off at the end stay as they are).
#include <vector>

#include "fuzz/FuzzSong.h"
#include "tests/Analysis/OggPages.h"

// Tremor (Debian's libvorbisidec) loses the serial number list of a second
// chained stream whose headers are broken when it refuses the file: a few
// bytes inside the library per such song, which nothing outside it can free.
// The game's own code stays under the leak check.
extern "C" char const* __lsan_default_suppressions()
{
    return "leak:libvorbisidec.so\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::InitSong();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::vector<std::uint8_t> song(data, data + size);
    OggPages::FixChecksums(song);
    return Fuzz::AnalyseSong(song.data(), song.size(), ".ogg");
}
