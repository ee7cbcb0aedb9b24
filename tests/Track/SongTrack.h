#pragma once
// A song made by the synthesiser and analysed into its track file exactly as
// the Convert state does it: where the course and race regression fixtures
// start.
#include <gtest/gtest.h>

#include <string>

#include "Analysis/GenerateTrk.h"
#include "SongSynth.h"
#include "Velmora/Memory/Ptr.h"

namespace TrackTest
{
// The synthesiser's piece, 44.1 kHz stereo, tempo 120, encoder quality 0.5.
inline SongSynth::SongSpec PieceSong(int seconds, unsigned seed)
{
    SongSynth::SongSpec spec;
    spec.m_Content = SongSynth::Content::Piece;
    spec.m_SampleRate = 44100;
    spec.m_Channels = 2;
    spec.m_Frames = 44100L * seconds;
    spec.m_Tempo = 120.0;
    spec.m_Seed = seed;
    spec.m_Quality = 0.5f;
    return spec;
}

// Writes the song to `songPath` and analyses it; returns the track file's path
// (songPath + ".trk"), or an empty path (with a test failure) when a step fails.
inline std::string MakeTrackFile(std::string const& songPath, SongSynth::SongSpec const& spec)
{
    std::string error;
    EXPECT_TRUE(SongSynth::WriteSong(songPath, spec, &error)) << error; // the format by the ending
    Velmora::Ptr<GenerateTrk> trk = GenerateTrk::Create(songPath);
    EXPECT_TRUE(trk);
    if (!trk)
        return std::string();
    while (trk->Process() == 1)
    {
    }
    int const closed = trk->Close();
    EXPECT_EQ(closed, 1);
    return closed == 1 ? songPath + ".trk" : std::string();
}
} // namespace TrackTest
