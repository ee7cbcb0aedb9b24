#include "Analysis/GenerateTrkMp3.h"

#include <cstring>

#include "Velmora/System/Logger.h"
#include "Velmora/System/RegularFile.h"

using namespace Velmora;

namespace
{
U32 GetBE32(unsigned char const* p)
{
    return static_cast<U32>(p[0]) << 24 | static_cast<U32>(p[1]) << 16 | static_cast<U32>(p[2]) << 8 | p[3];
}
} // namespace

I16 GenerateTrkMp3::ToSample(mad_fixed_t value)
{
    // Round to the nearest 16-bit step (in 64 bits: the value may lie near the
    // end of its range), clip to [-1, 1), then drop the fraction.
    I64 sample = static_cast<I64>(value) + (I64(1) << (MAD_F_FRACBITS - 16));
    if (sample >= MAD_F_ONE)
        sample = MAD_F_ONE - 1;
    else if (sample < -MAD_F_ONE)
        sample = -MAD_F_ONE;
    return static_cast<I16>(sample >> (MAD_F_FRACBITS + 1 - 16));
}

GenerateTrkMp3::GenerateTrkMp3()
    : m_SongFile(nullptr), m_FileSize(0), m_InputOffset(0), m_BufferOffset(0), m_FirstFrameOffset(0),
      m_DecoderOpen(false), m_EndOfFile(false), m_PcmCount(0), m_PcmPosition(0), m_Channels(0),
      m_SampleRate(0), m_Frames(0), m_DamagedFrames(0), m_HeaderFrames(-1), m_Duration(0.0f)
{
    std::memset(&m_Stream, 0, sizeof(m_Stream));
    std::memset(&m_Frame, 0, sizeof(m_Frame));
    std::memset(&m_Synth, 0, sizeof(m_Synth));
}

GenerateTrkMp3::~GenerateTrkMp3()
{
    CloseSong();
}

void GenerateTrkMp3::CloseSong()
{
    if (m_DecoderOpen)
    {
        mad_synth_finish(&m_Synth);
        mad_frame_finish(&m_Frame);
        mad_stream_finish(&m_Stream);
        m_DecoderOpen = false;
    }
    if (m_SongFile)
    {
        std::fclose(m_SongFile);
        m_SongFile = nullptr;
    }
}

int GenerateTrkMp3::Open(std::string const& songPath)
{
    if (!m_Reanalyse && TrackExists(songPath))
        return Opened;

    // Opening again starts a fresh analysis.
    CloseSong();
    BeginAnalysis();
    m_EndOfFile = false;
    m_PcmCount = m_PcmPosition = 0;
    m_Channels = m_SampleRate = 0;
    m_Frames = m_DamagedFrames = 0;
    m_HeaderFrames = -1;
    m_InputOffset = m_BufferOffset = m_FirstFrameOffset = 0;
    m_Duration = 0.0f;
    std::memset(&m_Stream, 0, sizeof(m_Stream));

    m_SongPath = songPath;
    Logger::Instance()->p("[I] ").p("GenerateTrk for ").p(songPath).pLF();

    m_SongFile = RegularFile::OpenStream(songPath);
    if (!m_SongFile)
    {
        Logger::Instance()->p("[E] ").p("Cannot open ").p(songPath).p(".").pLF();
        return CannotOpen;
    }
    m_FileSize = std::fseek(m_SongFile, 0, SEEK_END) == 0 ? std::ftell(m_SongFile) : -1;
    if (m_FileSize < 0)
        m_FileSize = 0;
    SkipTags();

    mad_stream_init(&m_Stream);
    mad_frame_init(&m_Frame);
    mad_synth_init(&m_Synth);
    m_DecoderOpen = true;

    // The first frame that decodes gives the song's channels and rate.
    if (!DecodeFrame())
    {
        Logger::Instance()
            ->p("[E] ")
            .p("GenerateTrkMp3::Open: no MPEG audio frame in ")
            .p(songPath)
            .p(".")
            .pLF();
        CloseSong();
        return CannotDecode;
    }
    ReadFrameCountHeader();

    unsigned const frameSamples = 32 * MAD_NSBSAMPLES(&m_Frame.header);
    // Only a frame count tells the length for sure; the estimate from the
    // size below leaves an over-long song to Close.
    if (m_HeaderFrames > 0 &&
        IsTooLong((static_cast<I64>(m_HeaderFrames) + 1) * frameSamples, m_SampleRate, m_Channels))
    {
        CloseSong();
        return TooLong;
    }
    if (m_HeaderFrames > 0)
    {
        // The header's frame as well as the counted ones: the player plays it
        // too (as silence), and so it is analysed. Counted in double: a count
        // near 2^31 would overflow a 32-bit long.
        m_Duration =
            static_cast<float>((static_cast<double>(m_HeaderFrames) + 1.0) * frameSamples / m_SampleRate);
    }
    else if (m_Frame.header.bitrate > 0)
    {
        // Without a frame count: the audio bytes at the first frame's bit rate,
        // less an ID3v1 tag at the end.
        long audio = m_FileSize - m_FirstFrameOffset;
        unsigned char tag[3] = {0, 0, 0};
        if (audio > 128 && std::fseek(m_SongFile, m_FileSize - 128, SEEK_SET) == 0 &&
            std::fread(tag, 1, 3, m_SongFile) == 3 && std::memcmp(tag, "TAG", 3) == 0)
            audio -= 128;
        // Back to where the decoder reads next.
        std::fseek(m_SongFile, m_InputOffset, SEEK_SET);
        m_Duration = static_cast<float>(static_cast<double>(audio) * 8.0 / m_Frame.header.bitrate);
    }

    BeginMeasuring(m_SampleRate, m_Channels);
    return Opened;
}

void GenerateTrkMp3::SkipTags()
{
    // ID3v2: "ID3", version, revision, flags, size in four 7-bit bytes; a
    // footer of 10 more bytes when flag 0x10 is set. A tag may follow a tag.
    long offset = 0;
    for (;;)
    {
        unsigned char h[10];
        if (std::fseek(m_SongFile, offset, SEEK_SET) != 0 ||
            std::fread(h, 1, sizeof(h), m_SongFile) != sizeof(h))
            break;
        if (std::memcmp(h, "ID3", 3) != 0 || h[3] == 0xFF || h[4] == 0xFF ||
            ((h[6] | h[7] | h[8] | h[9]) & 0x80))
            break;
        long const size = static_cast<long>(h[6]) << 21 | static_cast<long>(h[7]) << 14 |
                          static_cast<long>(h[8]) << 7 | static_cast<long>(h[9]);
        offset += 10 + size + ((h[5] & 0x10) ? 10 : 0);
        if (offset >= m_FileSize)
            break;
    }
    m_InputOffset = offset;
    std::fseek(m_SongFile, offset, SEEK_SET);
}

bool GenerateTrkMp3::Refill()
{
    if (m_EndOfFile || !m_SongFile)
        return false;
    // What libmad has not used yet moves to the front.
    std::size_t keep = 0;
    if (m_Stream.buffer && m_Stream.next_frame)
        keep = static_cast<std::size_t>(m_Stream.bufend - m_Stream.next_frame);
    if (keep >= static_cast<std::size_t>(InputSize))
        keep = 0; // no frame is this long: nothing of it is worth keeping
    if (keep > 0)
        std::memmove(m_Input, m_Stream.next_frame, keep);
    m_BufferOffset = m_InputOffset - static_cast<long>(keep);

    std::size_t const n = std::fread(m_Input + keep, 1, InputSize - keep, m_SongFile);
    m_InputOffset += static_cast<long>(n);
    if (n == 0)
    {
        // The last frame needs guard bytes after it before libmad decodes it.
        std::memset(m_Input + keep, 0, MAD_BUFFER_GUARD);
        keep += MAD_BUFFER_GUARD;
        m_EndOfFile = true;
    }
    mad_stream_buffer(&m_Stream, m_Input, keep + n);
    // Until the first frame is found, libmad looks for a sync word that the
    // next frame's header confirms, so junk before the song is passed over.
    if (m_Frames == 0)
        m_Stream.sync = 0;
    return true;
}

bool GenerateTrkMp3::DecodeFrame()
{
    m_PcmCount = m_PcmPosition = 0;
    if (!m_DecoderOpen)
        return false;
    for (;;)
    {
        if (!m_Stream.buffer && !Refill())
            return false;
        if (mad_frame_decode(&m_Frame, &m_Stream) == 0)
            break;
        if (m_Stream.error == MAD_ERROR_BUFLEN)
        {
            if (Refill())
                continue;
            if (m_Frames > 0 && IsCutShort())
            {
                Logger::Instance()
                    ->p("[E] ")
                    .p("GenerateTrkMp3::Process: ")
                    .p(m_SongPath)
                    .p(" ends inside a frame.")
                    .pLF();
                m_Damaged = true;
            }
            if (m_DamagedFrames > 0)
                Logger::Instance()
                    ->p("[W] ")
                    .p("GenerateTrkMp3::Process: ")
                    .p(static_cast<int>(m_DamagedFrames))
                    .p(" damaged frames passed over in ")
                    .p(m_SongPath)
                    .pLF();
            CloseSong();
            return false;
        }
        if (MAD_RECOVERABLE(m_Stream.error))
        {
            // A damaged frame, or junk between frames: libmad moves on to the
            // next sync word, as the player does. Junk before the first frame
            // is not counted.
            if (m_Frames > 0 && m_Stream.error != MAD_ERROR_LOSTSYNC)
                ++m_DamagedFrames;
            continue;
        }
        Logger::Instance()
            ->p("[E] ")
            .p("GenerateTrkMp3::Process: ")
            .p(mad_stream_errorstr(&m_Stream))
            .p(" in ")
            .p(m_SongPath)
            .pLF();
        m_Damaged = true;
        CloseSong();
        return false;
    }

    if (m_Frames == 0)
    {
        m_Channels = MAD_NCHANNELS(&m_Frame.header);
        m_SampleRate = static_cast<int>(m_Frame.header.samplerate);
        m_FirstFrameOffset = m_BufferOffset + static_cast<long>(m_Stream.this_frame - m_Input);
    }
    ++m_Frames;
    mad_synth_frame(&m_Synth, &m_Frame);

    // Every frame as the song's channel count: a mono frame in a stereo song on
    // both sides, a stereo frame in a mono song by its left channel.
    mad_pcm const& pcm = m_Synth.pcm;
    int const length = pcm.length <= MaxFrameValues / 2 ? pcm.length : MaxFrameValues / 2;
    mad_fixed_t const* left = pcm.samples[0];
    mad_fixed_t const* right = pcm.channels > 1 ? pcm.samples[1] : pcm.samples[0];
    I16* out = m_Pcm;
    for (int i = 0; i < length; ++i)
    {
        *out++ = ToSample(left[i]);
        if (m_Channels > 1)
            *out++ = ToSample(right[i]);
    }
    m_PcmCount = static_cast<int>(out - m_Pcm);
    return true;
}

void GenerateTrkMp3::ReadFrameCountHeader()
{
    // Only a layer III frame carries one, right after its side information
    // (the bytes a header-only frame leaves free), or at a fixed place for VBRI.
    if (m_Frame.header.layer != MAD_LAYER_III || m_Stream.next_frame <= m_Stream.this_frame)
        return;
    unsigned char const* frame = m_Stream.this_frame;
    long const size = static_cast<long>(m_Stream.next_frame - m_Stream.this_frame);
    bool const mono = m_Frame.header.mode == MAD_MODE_SINGLE_CHANNEL;
    bool const lsf = (m_Frame.header.flags & MAD_FLAG_LSF_EXT) != 0;
    long const side = lsf ? (mono ? 9 : 17) : (mono ? 17 : 32);
    long const crc = (m_Frame.header.flags & MAD_FLAG_PROTECTION) ? 2 : 0;
    long const xing = 4 + crc + side;
    if (xing + 12 <= size &&
        (std::memcmp(frame + xing, "Xing", 4) == 0 || std::memcmp(frame + xing, "Info", 4) == 0))
    {
        if (GetBE32(frame + xing + 4) & 1)
            m_HeaderFrames = static_cast<long>(GetBE32(frame + xing + 8) & 0x7FFFFFFFu);
        return;
    }
    long const vbri = 4 + 32;
    if (vbri + 18 <= size && std::memcmp(frame + vbri, "VBRI", 4) == 0)
        m_HeaderFrames = static_cast<long>(GetBE32(frame + vbri + 14) & 0x7FFFFFFFu);
}

bool GenerateTrkMp3::IsCutShort() const
{
    // At the end libmad stops in front of a frame whose header it read but
    // whose bytes the file does not hold; after the last whole frame it stops
    // at the guard bytes.
    return m_Stream.buffer && m_Stream.next_frame && m_Stream.next_frame + MAD_BUFFER_GUARD < m_Stream.bufend;
}

int GenerateTrkMp3::Process()
{
    for (;;)
    {
        if (m_PcmPosition < m_PcmCount)
        {
            bool analysed = false;
            m_PcmPosition += static_cast<int>(FeedBlock(
                m_Pcm + m_PcmPosition, static_cast<std::size_t>(m_PcmCount - m_PcmPosition), analysed));
            if (analysed)
                return BlockAnalysed;
            continue;
        }
        // A partial block at the end of the song is dropped.
        if (!DecodeFrame())
            return SongEnded;
    }
}

float GenerateTrkMp3::GetDuration() const
{
    return m_Duration;
}
