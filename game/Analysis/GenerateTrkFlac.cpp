/*
 * Decodes a FLAC song with libFLAC's callback decoder and feeds its samples to the shared
 * analysis. Open reads the stream information through MetadataCallback, refuses formats it cannot
 * take and sizes the frame buffer. Each Process call drains the buffered frame into FeedBlock and
 * decodes one more frame when the buffer runs dry; WriteCallback converts that frame and
 * interleaves it into m_Pcm. ErrorCallback, a frame that disagrees with the stream information and
 * a stream shorter than its declared length all go through Fail. Fail marks the song damaged, so
 * Close writes nothing.
 */
#include "Analysis/GenerateTrkFlac.h"

#include <cstdio>

#include "Velmora/System/Logger.h"
#include "Velmora/System/RegularFile.h"

using namespace Velmora;

I16 GenerateTrkFlac::ToSample(FLAC__int32 value, unsigned bits)
{
    // Multiplying rather than shifting up: the value may be negative.
    if (bits < 16)
        return static_cast<I16>(value * (FLAC__int32(1) << (16 - bits)));
    // 24-bit samples lose their low 8 bits: 0x7FFFFF becomes 0x7FFF, and with the arithmetic shift
    // -1 stays -1.
    return static_cast<I16>(value >> (bits - 16));
}

GenerateTrkFlac::GenerateTrkFlac()
    : m_Decoder(nullptr), m_HaveInfo(false), m_Failed(false), m_Channels(0), m_Bits(0), m_SampleRate(0),
      m_TotalSamples(0), m_DecodedSamples(0), m_PcmCount(0), m_PcmPosition(0)
{
}

GenerateTrkFlac::~GenerateTrkFlac()
{
    CloseSong();
}

void GenerateTrkFlac::CloseSong()
{
    if (m_Decoder)
    {
        // Finishing closes the song file the decoder was given.
        FLAC__stream_decoder_finish(m_Decoder);
        FLAC__stream_decoder_delete(m_Decoder);
        m_Decoder = nullptr;
    }
    // Clearing the counts keeps Process from feeding samples of a closed decoder's frame.
    m_PcmCount = m_PcmPosition = 0;
}

void GenerateTrkFlac::Fail(char const* reason)
{
    // Only the first reason is logged, but each call keeps the song marked damaged for Close.
    if (!m_Failed)
        Logger::Instance()->p("[E] ").p("GenerateTrkFlac: ").p(m_SongPath).p(": ").p(reason).p(".").pLF();
    m_Failed = true;
    m_Damaged = true;
}

int GenerateTrkFlac::Open(std::string const& songPath)
{
    // With a usable track file no decoder is made, and Process returns SongEnded on its first
    // call.
    if (!m_Reanalyse && TrackExists(songPath))
        return Opened;

    // Opening again starts a fresh analysis.
    CloseSong();
    BeginAnalysis();
    m_HaveInfo = m_Failed = false;
    m_Channels = m_Bits = m_SampleRate = 0;
    m_TotalSamples = m_DecodedSamples = 0;

    m_SongPath = songPath;
    Logger::Instance()->p("[I] ").p("GenerateTrk for ").p(songPath).pLF();

    FILE* file = RegularFile::OpenStream(songPath);
    if (!file)
    {
        Logger::Instance()->p("[E] ").p("Cannot open ").p(songPath).p(".").pLF();
        return CannotOpen;
    }
    m_Decoder = FLAC__stream_decoder_new();
    if (!m_Decoder ||
        FLAC__stream_decoder_init_FILE(m_Decoder, file, WriteCallback, MetadataCallback, ErrorCallback,
                                       this) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
    {
        // When init fails the decoder has not taken the file, so it is closed here; after a
        // successful init, finishing the decoder closes it.
        std::fclose(file);
        if (m_Decoder)
            FLAC__stream_decoder_delete(m_Decoder);
        m_Decoder = nullptr;
        Logger::Instance()->p("[E] ").p("GenerateTrkFlac::Open: the FLAC decoder cannot start.").pLF();
        return CannotDecode;
    }

    // The stream information comes first in every FLAC file.
    FLAC__stream_decoder_process_until_end_of_metadata(m_Decoder);
    if (!m_HaveInfo || m_Failed)
    {
        Logger::Instance()
            ->p("[E] ")
            .p("GenerateTrkFlac::Open: no FLAC stream information in ")
            .p(songPath)
            .p(".")
            .pLF();
        CloseSong();
        return CannotDecode;
    }
    if (m_Channels != 1 && m_Channels != 2)
    {
        Logger::Instance()
            ->p("[E] ")
            .p("GenerateTrkFlac::Open: ")
            .p(songPath)
            .p(" has ")
            .p(static_cast<int>(m_Channels))
            .p(" channels; only mono and stereo songs can be analysed.")
            .pLF();
        CloseSong();
        return Unsupported;
    }
    if (m_Bits != 8 && m_Bits != 16 && m_Bits != 24)
    {
        Logger::Instance()
            ->p("[E] ")
            .p("GenerateTrkFlac::Open: ")
            .p(songPath)
            .p(" has ")
            .p(static_cast<int>(m_Bits))
            .p("-bit samples; only 8, 16 and 24 bits can be analysed.")
            .pLF();
        CloseSong();
        return Unsupported;
    }
    if (m_SampleRate == 0)
    {
        Logger::Instance()
            ->p("[E] ")
            .p("GenerateTrkFlac::Open: ")
            .p(songPath)
            .p(" has no sample rate.")
            .pLF();
        CloseSong();
        return Unsupported;
    }

    // The stream information's sample count (0 when it does not say).
    if (m_TotalSamples > 0 && IsTooLong(static_cast<I64>(m_TotalSamples), static_cast<I32>(m_SampleRate),
                                        static_cast<I32>(m_Channels)))
    {
        CloseSong();
        return TooLong;
    }

    // WriteCallback refuses frames longer than MaxBlockSize per channel, so one frame always fits
    // here.
    m_Pcm.resize(static_cast<std::size_t>(MaxBlockSize) * m_Channels);
    BeginMeasuring(static_cast<I32>(m_SampleRate), static_cast<I32>(m_Channels));
    return Opened;
}

int GenerateTrkFlac::Process()
{
    for (;;)
    {
        // One frame can fill several blocks; what is left after a full block waits for the next
        // call.
        if (m_PcmPosition < m_PcmCount)
        {
            bool analysed = false;
            m_PcmPosition += FeedBlock(&m_Pcm[m_PcmPosition], m_PcmCount - m_PcmPosition, analysed);
            if (analysed)
                return BlockAnalysed;
            continue;
        }
        // A partial block at the end of the song is dropped.
        if (!m_Decoder || m_Failed)
        {
            CloseSong();
            return SongEnded;
        }
        if (FLAC__stream_decoder_get_state(m_Decoder) == FLAC__STREAM_DECODER_END_OF_STREAM)
        {
            // Example: a header declaring 441000 samples whose stream ends after 440000 decoded
            // marks the song damaged.
            if (m_TotalSamples > 0 && m_DecodedSamples < m_TotalSamples)
                Fail("the stream ends before its last sample");
            CloseSong();
            return SongEnded;
        }
        // A step may decode metadata and no audio, leaving the buffer empty, so the loop decodes
        // again; a failed step marks the song failed, and the next pass ends it.
        if (!FLAC__stream_decoder_process_single(m_Decoder))
            Fail(FLAC__StreamDecoderStateString[FLAC__stream_decoder_get_state(m_Decoder)]);
    }
}

float GenerateTrkFlac::GetDuration() const
{
    if (m_SampleRate == 0)
        return 0.0f;
    // Example: 441000 samples at 44100 Hz give 10.0 s.
    return static_cast<float>(static_cast<double>(m_TotalSamples) / m_SampleRate);
}

FLAC__StreamDecoderWriteStatus GenerateTrkFlac::WriteCallback(FLAC__StreamDecoder const*,
                                                              FLAC__Frame const* frame,
                                                              FLAC__int32 const* const buffer[], void* client)
{
    GenerateTrkFlac* self = static_cast<GenerateTrkFlac*>(client);
    if (self->m_Failed)
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    unsigned const channels = frame->header.channels;
    unsigned const length = frame->header.blocksize;
    // Every frame must agree with the stream information; a longer frame would not fit m_Pcm.
    if (!self->m_HaveInfo || channels != self->m_Channels || frame->header.bits_per_sample != self->m_Bits ||
        length > static_cast<unsigned>(MaxBlockSize))
    {
        self->Fail("a frame does not match the stream information");
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    unsigned const bits = self->m_Bits;
    I16* out = &self->m_Pcm[0];
    // libFLAC gives one array per channel; they are interleaved as L0 R0 L1 R1 ..., the order
    // FeedBlock takes.
    for (unsigned i = 0; i < length; ++i)
        for (unsigned c = 0; c < channels; ++c)
            *out++ = ToSample(buffer[c][i], bits);
    self->m_PcmCount = static_cast<std::size_t>(length) * channels;
    self->m_PcmPosition = 0;
    // Counted per channel, the unit of the declared total that is checked at the end of the
    // stream.
    self->m_DecodedSamples += length;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void GenerateTrkFlac::MetadataCallback(FLAC__StreamDecoder const*, FLAC__StreamMetadata const* metadata,
                                       void* client)
{
    GenerateTrkFlac* self = static_cast<GenerateTrkFlac*>(client);
    // Only the first STREAMINFO block counts; other metadata is ignored.
    if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO || self->m_HaveInfo)
        return;
    FLAC__StreamMetadata_StreamInfo const& info = metadata->data.stream_info;
    self->m_HaveInfo = true;
    self->m_Channels = info.channels;
    self->m_Bits = info.bits_per_sample;
    self->m_SampleRate = info.sample_rate;
    self->m_TotalSamples = info.total_samples;
}

void GenerateTrkFlac::ErrorCallback(FLAC__StreamDecoder const*, FLAC__StreamDecoderErrorStatus status,
                                    void* client)
{
    GenerateTrkFlac* self = static_cast<GenerateTrkFlac*>(client);
    char const* reason = "damaged stream";
    switch (status)
    {
    case FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC:
        reason = "lost the frame sync (damaged data)";
        break;
    case FLAC__STREAM_DECODER_ERROR_STATUS_BAD_HEADER:
        reason = "damaged frame header";
        break;
    case FLAC__STREAM_DECODER_ERROR_STATUS_FRAME_CRC_MISMATCH:
        reason = "frame checksum mismatch (damaged data)";
        break;
    default:
        break;
    }
    // Any decoder error, known or not, ends the analysis as damaged.
    self->Fail(reason);
}
