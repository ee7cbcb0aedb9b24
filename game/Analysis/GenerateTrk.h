#pragma once
// The song analysis: decodes a song block by block, measures three frequency
// bands per block and emits a control point (low, middle and high band level
// summed since the previous point, plus the song time) about every 0.125 s.
// Close() writes the points as the song's track file (song path + ".trk").
//
// Created by Create() through the engine's typed allocation and held by a
// Ptr<GenerateTrk>; the last reference destroys it through the virtual
// destructor. The caller calls Process() until it returns something other than
// BlockAnalysed (the Convert state does ten calls per frame), then Close() once.
#include <cstddef>
#include <string>

#include "Analysis/SpectrumAnalyzer.h"
#include "Analysis/TrackFile.h"
#include "Velmora/Math/Vector.h"
#include "Velmora/Memory/Memory.h"

class GenerateTrk
{
public:
    static constexpr int MinPointCount = 8;
    // The race reads at most this many records (the highway's 16-bit indices).
    static constexpr int MaxPointCount = TrackFile::MaxRecordCount;
    static constexpr float PointInterval = 0.125f;

    // True when the song's track file is there and the race's reader takes it:
    // the song has been analysed and needs no analysis. A file the reader
    // refuses (damaged, cut short, no regular file) is logged and counts as
    // none, so that the song is analysed again and the file replaced.
    static bool TrackExists(std::string const& songPath);
    // The song file endings the analysis takes (any case): ".ogg", ".mp3", ".flac".
    static constexpr int SongEndingCount = 3;
    static char const* GetSongEnding(int index);
    // True when the path ends in one of those endings, in any case.
    static bool IsSongPath(std::string const& songPath);
    // The control points the analysis of a song of `frames` frames (samples
    // per channel) would emit, counted as the analysis counts them (whole
    // blocks only, the song time summed block by block); the count stops at
    // MaxPointCount + 1.
    static long CountPoints(Velmora::I64 frames, Velmora::I32 sampleRate, Velmora::I32 channels);

    // An analyser for the song, opened and ready to Process(), or none when the
    // song is not an ".ogg", ".mp3" or ".flac" file (any case) or cannot be
    // opened. With 'reanalyse' an existing track file does not stop the
    // analysis; the new file then replaces it when Close() succeeds.
    static GenerateTrk* Create(std::string const& songPath, bool reanalyse = false);

    // What Open, Process and Close return: the numbers stay those of the
    // interface (an int), each function with names of its own.
    enum OpenResult
    {
        Opened = 1,        // ready to Process (or the song needs no analysis)
        CannotOpen = -1,   // the song file cannot be opened (or is no regular file)
        CannotDecode = -2, // the decoder cannot start, or finds no stream of its kind
        Unsupported = -3,  // a stream the analysis does not take (channels, bits, rate)
        TooLong = -4       // the song would give more control points than a race takes
    };
    enum ProcessResult
    {
        BlockAnalysed = 1, // one more block was analysed
        SongEnded = 0      // the song has ended, or decoding failed
    };
    enum CloseResult
    {
        Written = 1,        // the track file was written
        TooFewPoints = -1,  // fewer than MinPointCount control points were collected
        CannotWrite = -2,   // the file cannot be created or written
        TooManyPoints = -3, // more control points than a race can use (a file the
                            // race would refuse would still mark the song as
                            // analysed for good)
        Damaged = -4        // the decoder found the song damaged or cut short (its
                            // track would be only part of the song, and would
                            // still mark it as analysed for good)
    };

    virtual ~GenerateTrk() = 0;
    // An OpenResult: Opened when ready, negative on failure.
    virtual int Open(std::string const& songPath) = 0;
    // Decodes and analyses one block: a ProcessResult.
    virtual int Process() = 0;
    // Writes the track file: a CloseResult.
    virtual int Close();
    // Length of the song in seconds when the decoder knows it, else 0.
    virtual float GetDuration() const;

    // Song time analysed so far, in seconds.
    float GetTime() const { return m_Spectrum.GetTime(); }
    std::string const& GetSongPath() const { return m_SongPath; }
    Velmora::Array<Velmora::Vector3T<float>> const& GetPoints() const { return m_Points; }
    Velmora::Array<float> const& GetTimes() const { return m_Times; }
    bool IsReanalysing() const { return m_Reanalyse; }
    bool IsDamaged() const { return m_Damaged; }

protected:
    GenerateTrk();
    GenerateTrk(GenerateTrk const&) = delete;
    GenerateTrk& operator=(GenerateTrk const&) = delete;

    // After each full block in m_Block: measures it, adds its band levels to the
    // running sums and emits a control point once 0.125 s have passed since the
    // last one.
    void AccumulateBlock();
    // For decoders that hand out 16-bit interleaved samples in amounts of their
    // own: appends up to 'count' of them to m_Block and, once the block is
    // full, analyses it (AccumulateBlock) and sets 'analysed'. Returns how many
    // were taken; what is left belongs to the next block.
    std::size_t FeedBlock(Velmora::I16 const* samples, std::size_t count, bool& analysed);
    // For Open, once the song's headers have given its length in frames: true
    // (with a log line) when the song would give more control points than a
    // race takes, so that it is refused before a block is analysed; a song
    // whose length no header gives is refused by Close, after the analysis.
    bool IsTooLong(Velmora::I64 frames, Velmora::I32 sampleRate, Velmora::I32 channels) const;
    // For Open: forgets what an earlier analysis made (points, times, a part
    // block, the damage mark), and, once the stream's format is known, starts
    // the measuring afresh.
    void BeginAnalysis();
    void BeginMeasuring(Velmora::I32 sampleRate, Velmora::I32 channels);

    Velmora::I16 m_Block[SpectrumAnalyzer::FftSize];
    float m_LastPointTime;
    Velmora::Vector3T<float> m_LevelSum;
    Velmora::Array<Velmora::Vector3T<float>> m_Points;
    Velmora::Array<float> m_Times;
    std::string m_SongPath;
    SpectrumAnalyzer m_Spectrum;
    bool m_Reanalyse;
    std::size_t m_BlockFill; // samples in m_Block so far (FeedBlock)
    bool m_Damaged;          // set by a decoder: Close writes nothing
};
