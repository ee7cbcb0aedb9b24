#pragma once
// The song analysis for MP3 songs (MPEG audio layer I, II or III), decoded
// with libmad (integer only).
//
// The analysed samples are every frame libmad decodes from the first frame
// on, converted to 16 bits with rounding: the frame that holds a Xing/Info
// header (silent) and the encoder's delay and padding are kept, because the
// music player (SDL_mixer, which also decodes with libmad) plays them too and
// the road must stay in time with what is heard. ID3v2 tags at the start are
// skipped; junk before the first frame and damaged frames inside the song are
// passed over as libmad resynchronises, as the player does.
#include <cstdio>

#include <mad.h>

#include "Analysis/GenerateTrk.h"

class GenerateTrkMp3 : public GenerateTrk
{
public:
    // Longest stretch of the file looked at in one piece: far more than the
    // longest frame (a free-format layer I frame at 640 kbit/s and 8 kHz).
    static constexpr int InputSize = 1 << 16;
    // Samples of one frame, all channels (1152 per channel, stereo).
    static constexpr int MaxFrameValues = 1152 * 2;

    // libmad's sample (28 fraction bits) as 16 bits: rounded to nearest, clipped.
    static Velmora::I16 ToSample(mad_fixed_t value);

    GenerateTrkMp3();
    ~GenerateTrkMp3() override;

    int Open(std::string const& songPath) override;
    int Process() override;
    // From the Xing/Info or VBRI header's frame count when the first frame has
    // one; else estimated from the file's size and the first frame's bit rate
    // (exact for a constant bit rate).
    float GetDuration() const override;

private:
    // Releases the decoder and the song file.
    void CloseSong();
    // Skips the ID3v2 tags at the start of the file.
    void SkipTags();
    // Reads more of the file behind what libmad has not used yet; false at the
    // end of the file (once the guard bytes the last frame needs are added).
    bool Refill();
    // Decodes the next frame into m_Pcm: true when it gave samples, false at
    // the end of the song.
    bool DecodeFrame();
    // Looks for a Xing/Info or VBRI header in the frame just decoded.
    void ReadFrameCountHeader();
    // At the end of the file: did the song end inside a frame, or before the
    // frame count its header gave?
    bool IsCutShort() const;

    FILE* m_SongFile;
    long m_FileSize;
    long m_InputOffset;      // file offset of the next byte to read
    long m_BufferOffset;     // file offset of m_Input[0]
    long m_FirstFrameOffset; // file offset of the first frame decoded
    bool m_DecoderOpen;
    mad_stream m_Stream;
    mad_frame m_Frame;
    mad_synth m_Synth;
    bool m_EndOfFile;
    unsigned char m_Input[InputSize + MAD_BUFFER_GUARD];
    Velmora::I16 m_Pcm[MaxFrameValues];
    int m_PcmCount;
    int m_PcmPosition;
    int m_Channels;
    int m_SampleRate;
    long m_Frames;        // frames decoded
    long m_DamagedFrames; // frames libmad could not decode after the first
    long m_HeaderFrames;  // frame count of a Xing/Info or VBRI header, -1 when none
    float m_Duration;
};
