#pragma once
// The song analysis for Ogg/Vorbis songs, decoded with Tremor (integer only).
#include <cstdio>

#include <tremor/ivorbisfile.h>

#include "Analysis/GenerateTrk.h"

class GenerateTrkOgg : public GenerateTrk
{
public:
    GenerateTrkOgg();
    ~GenerateTrkOgg() override;

    int Open(std::string const& songPath) override;
    int Process() override;
    float GetDuration() const override;

private:
    // Releases the decoder and the song file.
    void CloseSong();

    FILE* m_SongFile;
    OggVorbis_File m_Decoder;
    bool m_DecoderOpen;
};
