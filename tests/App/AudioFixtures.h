#pragma once
// Sound files made by the tests: a 16-bit PCM WAV written byte by byte and an
// Ogg/Vorbis song encoded with libvorbisenc, both a plain sine tone; and a
// probe on SDL_mixer's mixed output, so that a test can tell sound from silence.
#include <SDL.h>
#include <SDL_mixer.h>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vorbis/vorbisenc.h>

namespace VelmoraTest
{
int const ToneRate = 44100;

inline short ToneSample(long frame, double hz, double amplitude)
{
    return static_cast<short>(amplitude * 32767.0 * std::sin(2.0 * M_PI * hz * frame / ToneRate));
}

inline void PutLE(std::string& bytes, unsigned value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A stereo 16-bit 44100 Hz RIFF/WAVE file holding `seconds` of a tone.
inline std::string MakeWav(double seconds, double hz = 440.0)
{
    long frames = static_cast<long>(seconds * ToneRate);
    unsigned dataBytes = static_cast<unsigned>(frames * 4);
    std::string bytes = "RIFF";
    PutLE(bytes, 36 + dataBytes, 4);
    bytes += "WAVEfmt ";
    PutLE(bytes, 16, 4);
    PutLE(bytes, 1, 2);            // PCM
    PutLE(bytes, 2, 2);            // channels
    PutLE(bytes, ToneRate, 4);     // sample rate
    PutLE(bytes, ToneRate * 4, 4); // bytes per second
    PutLE(bytes, 4, 2);            // bytes per frame
    PutLE(bytes, 16, 2);           // bits per sample
    bytes += "data";
    PutLE(bytes, dataBytes, 4);
    for (long i = 0; i < frames; ++i)
    {
        unsigned short s = static_cast<unsigned short>(ToneSample(i, hz, 0.5));
        PutLE(bytes, s, 2);
        PutLE(bytes, s, 2);
    }
    return bytes;
}

// Encodes `seconds` of a stereo tone as Ogg/Vorbis into `path`.
inline bool WriteOggTone(std::string const& path, double seconds, double hz = 440.0)
{
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 2, ToneRate, 0.3f) != 0)
    {
        vorbis_info_clear(&info);
        std::fclose(out);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1234);

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0)
    {
        std::fwrite(page.header, 1, page.header_len, out);
        std::fwrite(page.body, 1, page.body_len, out);
    }

    long const total = static_cast<long>(seconds * ToneRate);
    long const step = 1024;
    long done = 0;
    bool eos = false;
    while (!eos)
    {
        long n = total - done < step ? total - done : step;
        if (n > 0)
        {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (long i = 0; i < n; ++i)
                buffer[0][i] = buffer[1][i] = ToneSample(done + i, hz, 0.5) / 32768.0f;
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            done += n;
        }
        else
        {
            vorbis_analysis_wrote(&dsp, 0); // end of stream
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet))
            {
                ogg_stream_packetin(&stream, &packet);
                while (!eos && ogg_stream_pageout(&stream, &page) != 0)
                {
                    std::fwrite(page.header, 1, page.header_len, out);
                    std::fwrite(page.body, 1, page.body_len, out);
                    eos = ogg_page_eos(&page) != 0;
                }
            }
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return std::fclose(out) == 0;
}

// The loudest sample SDL_mixer has mixed since the last Reset.
class OutputProbe
{
public:
    OutputProbe() { Mix_SetPostMix(&OutputProbe::Mixed, this); }
    ~OutputProbe() { Mix_SetPostMix(nullptr, nullptr); }
    void Reset() { m_Peak = 0; }
    int GetPeak() const { return m_Peak; }

private:
    static void Mixed(void* self, Uint8* stream, int length)
    {
        OutputProbe* probe = static_cast<OutputProbe*>(self);
        Sint16 const* samples = reinterpret_cast<Sint16 const*>(stream);
        int peak = probe->m_Peak;
        for (int i = 0; i < length / 2; ++i)
        {
            int s = std::abs(static_cast<int>(samples[i]));
            if (s > peak)
                peak = s;
        }
        probe->m_Peak = peak;
    }

    std::atomic<int> m_Peak{0};
};

// Waits until `done` holds or `seconds` have passed; true when it held.
template<class Condition>
bool WaitFor(Condition done, double seconds)
{
    for (int i = 0; i < static_cast<int>(seconds * 100); ++i)
    {
        if (done())
            return true;
        SDL_Delay(10);
    }
    return done();
}
} // namespace VelmoraTest
