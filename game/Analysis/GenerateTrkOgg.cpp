#include "Analysis/GenerateTrkOgg.h"

#include <cstring>

#include "Velmora/System/Logger.h"
#include "Velmora/System/RegularFile.h"

using namespace Velmora;

GenerateTrkOgg::GenerateTrkOgg() : m_SongFile(nullptr), m_DecoderOpen(false)
{
    std::memset(&m_Decoder, 0, sizeof(m_Decoder));
}

GenerateTrkOgg::~GenerateTrkOgg()
{
    CloseSong();
}

void GenerateTrkOgg::CloseSong()
{
    if (m_DecoderOpen)
    {
        // The decoder owns the stream once opened and closes it here.
        ov_clear(&m_Decoder);
        m_DecoderOpen = false;
        m_SongFile = nullptr;
    }
    if (m_SongFile)
    {
        std::fflush(m_SongFile);
        std::fclose(m_SongFile);
        m_SongFile = nullptr;
    }
    std::memset(&m_Decoder, 0, sizeof(m_Decoder));
}

int GenerateTrkOgg::Open(std::string const& songPath)
{
    if (!m_Reanalyse && TrackExists(songPath))
        return Opened;

    // Opening again starts a fresh analysis.
    CloseSong();
    BeginAnalysis();

    m_SongPath = songPath;
    Logger::Instance()->p("[I] ").p("GenerateTrk for ").p(songPath).pLF();

    m_SongFile = RegularFile::OpenStream(songPath);
    if (!m_SongFile)
    {
        Logger::Instance()->p("[E] ").p("Cannot open ").p(songPath).p(".").pLF();
        return CannotOpen;
    }
    // On failure Tremor leaves the stream open; the destructor closes it.
    if (ov_open(m_SongFile, &m_Decoder, nullptr, 0) != 0)
    {
        std::memset(&m_Decoder, 0, sizeof(m_Decoder));
        Logger::Instance()->p("[E] ").p("ov_open failed.").pLF();
        return CannotDecode;
    }
    m_DecoderOpen = true;

    // Tremor reads the rate as an unsigned 32-bit field; where a long is wider
    // than 32 bits a rate above 2^31 - 1 comes through, which the analysis's
    // 32-bit rate would turn negative (the song time would run backwards).
    // Compared in 64 bits, so that the test means the same with a 32-bit long.
    vorbis_info const* info = ov_info(&m_Decoder, -1);
    I64 const rate = info ? info->rate : 0;
    if (!info || (info->channels != 1 && info->channels != 2) || rate <= 0 || rate > 0x7FFFFFFFLL)
    {
        Logger::Instance()->p("[E] ").p("Invalid Ogg/Vorbis File.").pLF();
        return Unsupported;
    }

    // The length the stream's last page gives (the file is seekable).
    ogg_int64_t const frames = ov_pcm_total(&m_Decoder, -1);
    if (frames > 0 && IsTooLong(frames, static_cast<I32>(info->rate), info->channels))
        return TooLong;

    BeginMeasuring(static_cast<I32>(info->rate), info->channels);
    return Opened;
}

int GenerateTrkOgg::Process()
{
    if (!m_DecoderOpen)
        return SongEnded;
    // Exactly one full block; a partial block at the end of the song is dropped.
    char* const block = reinterpret_cast<char*>(m_Block);
    int const size = static_cast<int>(sizeof(m_Block));
    int received = 0;
    while (received < size)
    {
        int stream = 0;
        long const n = ov_read(&m_Decoder, block + received, size - received, &stream);
        if (n <= 0)
            return SongEnded; // end of the song, a decoding error or a gap in the data
        received += static_cast<int>(n);
    }
    AccumulateBlock();
    return BlockAnalysed;
}

float GenerateTrkOgg::GetDuration() const
{
    if (!m_DecoderOpen)
        return 0.0f;
    OggVorbis_File* decoder = const_cast<OggVorbis_File*>(&m_Decoder);
    ogg_int64_t const frames = ov_pcm_total(decoder, -1);
    vorbis_info const* info = ov_info(decoder, -1);
    if (frames <= 0 || !info || info->rate <= 0)
        return 0.0f;
    return static_cast<float>(static_cast<double>(frames) / static_cast<double>(info->rate));
}
