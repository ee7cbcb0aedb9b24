// FLAC songs through the game's own analysis: GenerateTrk opens the file with
// libFLAC, decodes and transforms it block by block, and writes the track
// file, which the track reader must then accept as it was written.
//
// The frames' checksums are recomputed first (each frame taken to run to the
// next plausible frame header), so that a mutation reaches the subframes and
// residuals instead of only failing a frame's checksum; a damaged song is
// still made by cutting the input short.
#include <vector>

#include "fuzz/FuzzSong.h"
#include "tests/Analysis/FlacFrames.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::InitSong();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::vector<std::uint8_t> song(data, data + size);
    FlacFrames::FixChecksums(song);
    return Fuzz::AnalyseSong(song.data(), song.size(), ".flac");
}
