#pragma once
// Test songs made from nothing: silence, a pure tone on one bin of the song
// analyser's 1024-value blocks, or a small piece (kick drum, bass line and
// hi-hats) whose intensity changes section by section, encoded as Ogg/Vorbis,
// FLAC (libFLAC) or MP3 (LAME).
//
// Built as a shared library that carries its own private copy of libvorbis:
// the game decodes with Tremor, which exports functions of the same names, so
// a program that links both must never see libvorbis's symbols.
#include <cstdint>
#include <string>
#include <vector>

#define SONGSYNTH_API __attribute__((visibility("default")))

namespace SongSynth
{
enum class Content
{
    Silence,
    Tone,
    Piece
};

struct SongSpec
{
    Content m_Content = Content::Piece;
    int m_SampleRate = 44100;
    int m_Channels = 2;
    long m_Frames = 44100L * 30; // length in sample frames (one value per channel)
    // Tone: a sine over the interleaved sample sequence (left, right, left, ...)
    // that completes m_ToneBin cycles every 1024 values, so each 1024-value block
    // of the song holds exactly that many periods.
    double m_ToneBin = 300.0;
    double m_ToneAmplitude = 0.5; // of full scale
    // Piece
    double m_Tempo = 120.0; // beats per minute
    unsigned m_Seed = 1;
    // Above 0, every section has the same arrangement instead of its own: the
    // kick drum and a bright bass at this level (0 to 1), hats on the
    // off-beats. A loud song whose low band stays high. 0 lets the sections
    // choose.
    double m_DrumsAndBass = 0.0;
    // Encoder quality, -0.1 (smallest) to 1.0 (best); for MP3 it picks LAME's
    // variable bit rate level (1.0 is level 0, the best).
    float m_Quality = 0.5f;
    // FLAC: bits per sample, 8 to 32 (the 16-bit values are shifted into them).
    int m_FlacBits = 16;
    // MP3: 0 for variable bit rate with a Xing/Info header in the first frame;
    // otherwise a constant bit rate in kbit/s and no such header.
    int m_Mp3Bitrate = 0;
};

enum class Format
{
    Ogg,
    Flac,
    Mp3
};

// Parses "silence", "tone" or "piece".
SONGSYNTH_API bool ParseContent(std::string const& name, Content& content);
SONGSYNTH_API char const* GetContentName(Content content);

// Checks the spec; on failure describes the problem in 'error'.
SONGSYNTH_API bool IsValid(SongSpec const& spec, std::string* error);

// Renders 'frames' frames starting at 'firstFrame' as interleaved values in
// [-1, 1]. Every value depends only on its frame and channel, so a song may be
// rendered in pieces of any size and comes out the same.
SONGSYNTH_API void RenderFloat(SongSpec const& spec, long firstFrame, long frames, float* out);

// The whole song as interleaved signed 16-bit samples, what a lossless codec
// would hand back.
SONGSYNTH_API std::vector<std::int16_t> Render16(SongSpec const& spec);

// The format named by a file name's ending (".ogg", ".flac", ".mp3", any case).
SONGSYNTH_API bool GetFormat(std::string const& path, Format& format);
SONGSYNTH_API char const* GetFormatEnding(Format format);

// Encodes the song into an Ogg/Vorbis file. The same spec always gives the same
// file on one architecture. Returns false with a description in 'error' (and
// no file left behind).
//
// libvorbisenc's output differs between architectures. With VELMORA_SONGS_KEEP
// set to a folder, every song written is also kept there under its reference
// name; with VELMORA_SONGS_FROM set, the song is copied from such a folder
// instead of being encoded (false when it is not there). The ARM build's
// tests use the PC's songs this way.
SONGSYNTH_API bool WriteOgg(std::string const& path, SongSpec const& spec, std::string* error);
// The same song as FLAC: the samples of Render16, shifted to m_FlacBits.
SONGSYNTH_API bool WriteFlac(std::string const& path, SongSpec const& spec, std::string* error);
// The same song as MP3 (MPEG-1, 2 or 2.5 layer III, whichever the rate needs;
// mono or stereo only).
SONGSYNTH_API bool WriteMp3(std::string const& path, SongSpec const& spec, std::string* error);
// Whichever of the three the path's ending names.
SONGSYNTH_API bool WriteSong(std::string const& path, SongSpec const& spec, std::string* error);

// Given samples (interleaved, each within the range of 'bits' bits) as a FLAC
// file: what a lossless copy of a decoded song holds.
SONGSYNTH_API bool WriteFlacSamples(std::string const& path, std::vector<std::int32_t> const& samples,
                                    int sampleRate, int channels, int bits, std::string* error);

// The file name of the song in such a folder: content, rate, channels and
// frames, then a hash of every field of the spec, with the format's ending.
SONGSYNTH_API std::string GetReferenceName(SongSpec const& spec, Format format = Format::Ogg);
} // namespace SongSynth
