#pragma once
// The song analysis for FLAC songs, decoded with libFLAC (integer only).
// Mono or stereo streams of 8, 16 or 24 bits per sample; the samples become
// 16 bits by an arithmetic shift (up for 8 bits, down for 24), so a FLAC copy
// of the samples another decoder gives yields the same track file.
//
// A damaged frame (bad checksum, lost sync, unreadable header) or a stream
// that ends before the length its header gives ends the analysis with a
// logged line, and Close() writes no track file: a lossless file is either
// whole or broken.
#include <FLAC/stream_decoder.h>

#include "Analysis/GenerateTrk.h"

class GenerateTrkFlac : public GenerateTrk
{
public:
    // The longest block a FLAC frame can hold, per channel.
    static constexpr int MaxBlockSize = 65535;

    // A 'bits'-bit sample (8, 16 or 24) as 16 bits.
    static Velmora::I16 ToSample(FLAC__int32 value, unsigned bits);

    GenerateTrkFlac();
    ~GenerateTrkFlac() override;

    int Open(std::string const& songPath) override;
    int Process() override;
    // From the stream information's sample count; 0 when it does not say.
    float GetDuration() const override;

private:
    static FLAC__StreamDecoderWriteStatus WriteCallback(FLAC__StreamDecoder const* decoder,
                                                        FLAC__Frame const* frame,
                                                        FLAC__int32 const* const buffer[], void* client);
    static void MetadataCallback(FLAC__StreamDecoder const* decoder, FLAC__StreamMetadata const* metadata,
                                 void* client);
    static void ErrorCallback(FLAC__StreamDecoder const* decoder, FLAC__StreamDecoderErrorStatus status,
                              void* client);

    // Releases the decoder (and with it the song file).
    void CloseSong();
    // Ends the analysis as damaged, with the reason on one logged line.
    void Fail(char const* reason);

    FLAC__StreamDecoder* m_Decoder;
    bool m_HaveInfo;
    bool m_Failed;
    unsigned m_Channels;
    unsigned m_Bits;
    unsigned m_SampleRate;
    FLAC__uint64 m_TotalSamples; // per channel; 0 when the stream does not say
    FLAC__uint64 m_DecodedSamples;
    Velmora::Array<Velmora::I16> m_Pcm; // the last frame's samples, interleaved
    std::size_t m_PcmCount;
    std::size_t m_PcmPosition;
};
