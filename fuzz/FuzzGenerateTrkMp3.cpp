// MP3 songs through the game's own analysis: GenerateTrk opens the file with
// libmad (ID3v2 tags, junk, damaged frames, Xing/Info and VBRI headers),
// decodes and transforms it block by block, and writes the track file, which
// the track reader must then accept as it was written. Frames carry no
// checksum that would stop a mutation (the optional CRC is left to libmad).
#include "fuzz/FuzzSong.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::InitSong();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    return Fuzz::AnalyseSong(data, size, ".mp3");
}
