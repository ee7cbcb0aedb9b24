/*
 * Synthesises a test song from a SongSpec and encodes it as Ogg Vorbis, FLAC or MP3. RenderFloat
 * computes every frame from the spec and the frame's index alone: silence, a tone tied to the
 * interleaved value index, or a hash-seeded piece of kick, bass and hats. Because of that, the
 * encoders can render in chunks and Render16 can render all at once, with the same values.
 * WriteSong picks the format from the path's ending. WriteFormat validates the spec, then either
 * copies a kept encoding from a directory named by an environment variable, or runs the matching
 * encoder and may store a copy under a name hashed from the spec's fields.
 */
#include "SongSynth.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include <strings.h>
#include <unistd.h>

#include <FLAC/stream_encoder.h>
#include <lame/lame.h>
#include <vorbis/vorbisenc.h>

#if defined(__SANITIZE_ADDRESS__)
// libvorbis 1.3.7 loses one block of its six-channel (5.1) encoder setup; the
// leak checker should report our leaks, not that one.
extern "C" SONGSYNTH_API char const* __lsan_default_suppressions()
{
    return "leak:vorbis_encode_setup_init\n";
}
#endif

namespace SongSynth
{
namespace
{
constexpr double TwoPi = 6.283185307179586476925286766559;

// A well-mixed 64-bit hash (splitmix64 finaliser): noise that depends only on
// where it is asked for, so rendering needs no state.
std::uint64_t Hash(std::uint64_t a, std::uint64_t b, std::uint64_t c)
{
    // Each input is offset and multiplied by its own constant before the three are XORed, so
    // swapping arguments changes the result. The shifts and multiplies after that spread every
    // input bit over the whole word.
    std::uint64_t x = a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull) * 0xBF58476D1CE4E5B9ull ^
                      (c + 0x94D049BB133111EBull) * 0x2545F4914F6CDD1Dull;
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    return x;
}

// Uniform in [0, 1).
double Unit(std::uint64_t h)
{
    // Shifting right by 11 leaves 53 bits, which a double holds exactly, so the scaled result
    // cannot round up to 1.
    return static_cast<double>(h >> 11) * (1.0 / 9007199254740992.0);
}

// The piece's arrangement changes every 16 beats (four bars): each section gets
// its own levels for drums, bass and hats, so the three frequency bands rise
// and fall independently and the highway winds.
struct Section
{
    // GetSection sets these ranges: kick 0.15 to 1, bass 0.2 to 1, brightness and hats 0 to 1.
    // Each is drawn from its own hash stream.
    double m_Kick;
    double m_Bass;
    double m_Bright; // how many harmonics the bass carries
    double m_Hats;
    int m_Root; // semitones added to the bass line
};

// Derives a section purely from the seed and its index, so any frame can find its own section and
// the previous one without state. A negative index is treated as 0, so section 0 glides from
// itself, which means it does not glide at all. The roots cycle 0, -4, 3, -2 every four sections,
// even in the fixed drums-and-bass arrangement.
Section GetSection(unsigned seed, long index, double drumsAndBass)
{
    static const int roots[4] = {0, -4, 3, -2};
    Section s;
    if (index < 0)
        index = 0;
    s.m_Kick = 0.15 + 0.85 * Unit(Hash(seed, static_cast<std::uint64_t>(index), 1));
    s.m_Bass = 0.2 + 0.8 * Unit(Hash(seed, static_cast<std::uint64_t>(index), 2));
    s.m_Bright = Unit(Hash(seed, static_cast<std::uint64_t>(index), 3));
    s.m_Hats = Unit(Hash(seed, static_cast<std::uint64_t>(index), 4));
    s.m_Root = roots[index % 4];
    // One arrangement throughout: hats on the off-beat eighths only.
    if (drumsAndBass > 0.0)
    {
        s.m_Kick = drumsAndBass;
        s.m_Bass = drumsAndBass;
        s.m_Bright = drumsAndBass;
        // Hats at 0.5 pass the 0.25 test but neither the 0.6 nor the 0.8 test in PieceFrame, so
        // only the off-beat closed hats sound.
        s.m_Hats = 0.5;
    }
    return s;
}

double Lerp(double a, double b, double f)
{
    return a + (b - a) * f;
}

// One frame of the piece, all channels.
void PieceFrame(SongSpec const& spec, long frame, float* out)
{
    double const rate = spec.m_SampleRate;
    double const t = static_cast<double>(frame) / rate;
    double const beatLength = 60.0 / spec.m_Tempo;
    double const beat = t / beatLength;
    long const beatIndex = static_cast<long>(std::floor(beat));
    // At 120 BPM a beat lasts 0.5 s, so a 16-beat section lasts 8 s. Beat 40.3, for example, lies
    // in beat 40 and section 2.
    long const sectionIndex = beatIndex / 16;

    // Levels glide from the previous section's over the first beat of a section.
    Section const cur = GetSection(spec.m_Seed, sectionIndex, spec.m_DrumsAndBass);
    Section const prev = GetSection(spec.m_Seed, sectionIndex - 1, spec.m_DrumsAndBass);
    // This counts beats into the section, capped at 1. At beat 32.25 the levels are a quarter of
    // the way from section 1's to section 2's; from beat 33 on they are section 2's own.
    double const glide = std::min(1.0, beat - static_cast<double>(sectionIndex * 16));
    double const kickLevel = Lerp(prev.m_Kick, cur.m_Kick, glide);
    double const bassLevel = Lerp(prev.m_Bass, cur.m_Bass, glide);
    double const bright = Lerp(prev.m_Bright, cur.m_Bright, glide);
    double const hatLevel = Lerp(prev.m_Hats, cur.m_Hats, glide);

    double value = 0.0;

    // Kick drum on every beat: a sine sweeping down from about 155 Hz to 45 Hz
    // with a short click on top.
    {
        double const tk = t - static_cast<double>(beatIndex) * beatLength;
        // The phase is the integral of the frequency 45 + 110·e^(-25·tk) Hz, which starts at 155
        // Hz and decays toward 45 Hz. The sweep therefore has no phase jumps within a beat.
        double const phase = TwoPi * (45.0 * tk + 110.0 * (1.0 - std::exp(-25.0 * tk)) / 25.0);
        // The click is per-frame hash noise in [-1, 1) that fades with a 2.5 ms time constant.
        double const click = (Unit(Hash(spec.m_Seed, static_cast<std::uint64_t>(frame), 7)) * 2.0 - 1.0) *
                             std::exp(-tk * 400.0);
        value += kickLevel * (0.55 * std::sin(phase) * std::exp(-tk * 12.0) + 0.15 * click);
    }

    // Bass line in eighth notes: a band-limited sawtooth whose brightness
    // follows the section.
    {
        // Semitone offsets above the 55 Hz base, one per eighth note. Sixteen eighths make an
        // eight-beat cycle.
        static const int pattern[16] = {0, 0, 12, 0, 3, 3, 15, 3, 5, 5, 17, 5, 7, 7, 10, 12};
        double const eighthLength = beatLength * 0.5;
        long const eighth = static_cast<long>(std::floor(t / eighthLength));
        double const te = t - static_cast<double>(eighth) * eighthLength;
        // Example: eighth 18 uses pattern[2] = 12. With root 3 the note is 15 semitones up, 55 ×
        // 2^(15/12) ≈ 130.8 Hz. The root comes from the current section without gliding.
        int const semitone = pattern[eighth % 16] + cur.m_Root;
        double const freq = 55.0 * std::pow(2.0, semitone / 12.0);
        // Brightness 0 gives a single sine; brightness 1 (possible only through --drums-and-bass)
        // gives 25 harmonics.
        int const harmonics = 1 + static_cast<int>(bright * 24.0);
        // sin(h x) by the recurrence sin((h+1)x) = 2 cos(x) sin(hx) - sin((h-1)x).
        double const x = TwoPi * freq * te;
        double const twoCos = 2.0 * std::cos(x);
        double sinPrev = 0.0;
        double sinCur = std::sin(x);
        double saw = 0.0;
        // The second test drops harmonics at or above 0.45 of the sample rate, keeping the
        // sawtooth below Nyquist. At 8000 Hz and a 110 Hz note it allows up to 32 harmonics, more
        // than the 25 the brightness can ask for.
        for (int h = 1; h <= harmonics && h * freq < 0.45 * rate; ++h)
        {
            saw += sinCur / h;
            double const sinNext = twoCos * sinCur - sinPrev;
            sinPrev = sinCur;
            sinCur = sinNext;
        }
        // The note rises linearly over 2.5 ms, so each note starts without a step, then decays as
        // e^(-5·te).
        double const envelope = std::min(1.0, te * 400.0) * std::exp(-te * 5.0);
        // The factor 2/π scales the series Σ sin(hx)/h to a sawtooth that peaks near 1, before the
        // bass level and the 0.3 mix gain apply.
        value += bassLevel * 0.3 * (2.0 / 3.14159265358979) * saw * envelope;
    }

    // Hi-hats: high-passed noise (the difference of two white noise values) on
    // the off-beat eighths, on every sixteenth in busy sections, and an open hat
    // at the end of each bar in the busiest.
    double const sixteenthLength = beatLength * 0.25;
    // A bar holds sixteen sixteenths, so sixteenth % 16 is the position in the bar. Within each
    // beat, position 2 of 4 is the off-beat eighth.
    long const sixteenth = static_cast<long>(std::floor(t / sixteenthLength));
    double const th = t - static_cast<double>(sixteenth) * sixteenthLength;
    // Position 14 of 16 is the bar's last off-beat eighth. An open hat needs a level above 0.8,
    // which also passes the 0.6 test below, so it always sounds.
    bool const open = hatLevel > 0.8 && sixteenth % 16 == 14;
    // Levels up to 0.25 give no hats, levels up to 0.6 give only the off-beat eighths, and higher
    // levels give every sixteenth.
    bool const hat = hatLevel > 0.25 && (hatLevel > 0.6 || sixteenth % 4 == 2);
    // Open hats decay at a rate of 10 per second instead of 70, so they ring seven times longer.
    double const hatEnvelope = hat ? hatLevel * 0.45 * std::exp(-th * (open ? 10.0 : 70.0)) : 0.0;
    for (int channel = 0; channel < spec.m_Channels; ++channel)
    {
        double v = value;
        if (hat)
        {
            // The noise streams use 16 + channel, apart from the click's 7 and the section's 1 to
            // 4. Each channel thus draws different noise.
            auto const white = [&](long f)
            { return Unit(Hash(spec.m_Seed, static_cast<std::uint64_t>(f), 16 + channel)) * 2.0 - 1.0; };
            // Subtracting the previous frame's noise cancels low frequencies, and halving keeps
            // the result within [-1, 1].
            double const noise = 0.5 * (white(frame) - white(frame - 1));
            // Alternate hats lean left and right.
            double pan = 1.0;
            // In stereo, channel 0 is at full level on even sixteenths and channel 1 on odd ones,
            // with the other side at 0.6. Any other channel count plays every hat at full level on
            // all channels.
            if (spec.m_Channels == 2)
                pan = ((sixteenth & 1) == channel) ? 1.0 : 0.6;
            v += pan * noise * hatEnvelope;
        }
        // Kick, bass and hats can add to about 1.45 at their peaks, so the sum is scaled by 0.9
        // and clamped to [-1, 1].
        out[channel] = static_cast<float>(std::max(-1.0, std::min(1.0, 0.9 * v)));
    }
}

double ToneValue(SongSpec const& spec, long frame, int channel)
{
    // n is the value's position in the interleaved stream. The channels of one frame therefore
    // continue a single sine, not one sine per channel.
    double const n = static_cast<double>(frame) * spec.m_Channels + channel;
    // The phase is reduced modulo one block so it stays exact for long songs.
    double const cycles = std::fmod(spec.m_ToneBin * n, 1024.0) / 1024.0;
    return spec.m_ToneAmplitude * std::sin(TwoPi * cycles);
}
} // namespace

// Leaves the content unchanged and returns false for any other name.
bool ParseContent(std::string const& name, Content& content)
{
    if (name == "silence")
        content = Content::Silence;
    else if (name == "tone")
        content = Content::Tone;
    else if (name == "piece")
        content = Content::Piece;
    else
        return false;
    return true;
}

char const* GetContentName(Content content)
{
    switch (content)
    {
    case Content::Silence:
        return "silence";
    case Content::Tone:
        return "tone";
    case Content::Piece:
        return "piece";
    }
    return "?";
}

// Reports only the first failing check, in this fixed order. The floating-point ranges are negated
// tests so that NaN fails them. The error string is touched only on failure, and a null pointer is
// allowed.
bool IsValid(SongSpec const& spec, std::string* error)
{
    char const* problem = nullptr;
    if (spec.m_SampleRate < 8000 || spec.m_SampleRate > 192000)
        problem = "sample rate must be between 8000 and 192000 Hz";
    else if (spec.m_Channels < 1 || spec.m_Channels > 8)
        problem = "channel count must be between 1 and 8";
    else if (spec.m_Frames < 0)
        problem = "length must not be negative";
    else if (!(spec.m_ToneAmplitude >= 0.0 && spec.m_ToneAmplitude <= 1.0))
        problem = "tone amplitude must be between 0 and 1";
    else if (!(spec.m_ToneBin >= 0.0 && spec.m_ToneBin <= 1024.0))
        problem = "tone bin must be between 0 and 1024";
    else if (!(spec.m_Tempo >= 30.0 && spec.m_Tempo <= 300.0))
        problem = "tempo must be between 30 and 300 beats per minute";
    else if (!(spec.m_DrumsAndBass >= 0.0 && spec.m_DrumsAndBass <= 1.0))
        problem = "drums and bass level must be between 0 and 1";
    else if (!(spec.m_Quality >= -0.1f && spec.m_Quality <= 1.0f))
        problem = "quality must be between -0.1 and 1";
    else if (spec.m_FlacBits < 8 || spec.m_FlacBits > 32)
        problem = "FLAC bits per sample must be between 8 and 32";
    else if (spec.m_Mp3Bitrate != 0 && (spec.m_Mp3Bitrate < 8 || spec.m_Mp3Bitrate > 320))
        problem = "MP3 bit rate must be 0 (variable) or between 8 and 320 kbit/s";
    if (problem && error)
        *error = problem;
    return problem == nullptr;
}

// Writes frames × channels interleaved values starting at out. Rendering frames 0–1023 and then
// 1024–2047 gives the same values as one call for all 2048. Content that is neither piece nor tone
// renders zeros.
void RenderFloat(SongSpec const& spec, long firstFrame, long frames, float* out)
{
    int const channels = spec.m_Channels;
    for (long i = 0; i < frames; ++i)
    {
        long const frame = firstFrame + i;
        float* values = out + i * channels;
        if (spec.m_Content == Content::Piece)
        {
            PieceFrame(spec, frame, values);
            continue;
        }
        for (int c = 0; c < channels; ++c)
            values[c] =
                spec.m_Content == Content::Tone ? static_cast<float>(ToneValue(spec, frame, c)) : 0.0f;
    }
}

std::vector<std::int16_t> Render16(SongSpec const& spec)
{
    std::vector<std::int16_t> samples;
    if (!IsValid(spec, nullptr))
        return samples;
    std::size_t const count =
        static_cast<std::size_t>(spec.m_Frames) * static_cast<std::size_t>(spec.m_Channels);
    std::vector<float> values(count);
    RenderFloat(spec, 0, spec.m_Frames, values.data());
    samples.resize(count);
    for (std::size_t i = 0; i < count; ++i)
    {
        long const v = std::lround(static_cast<double>(values[i]) * 32767.0);
        samples[i] = static_cast<std::int16_t>(std::max(-32768L, std::min(32767L, v)));
    }
    return samples;
}

namespace
{
// Returns true only when both the page header and the page body were written in full.
bool WritePage(FILE* file, ogg_page const& page)
{
    return std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), file) ==
               static_cast<size_t>(page.header_len) &&
           std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), file) ==
               static_cast<size_t>(page.body_len);
}

// Encodes as Ogg Vorbis at the spec's quality. It renders 1024-frame chunks straight into the
// analysis loop, so the whole song is never held in memory.
bool Encode(std::string const& path, SongSpec const& spec, std::string* error)
{
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, spec.m_Channels, spec.m_SampleRate, spec.m_Quality) != 0)
    {
        vorbis_info_clear(&info);
        if (error)
            *error = "the Vorbis encoder does not support this channel count and sample rate";
        return false;
    }

    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
    {
        vorbis_info_clear(&info);
        if (error)
            *error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }

    vorbis_comment comment;
    vorbis_comment_init(&comment);
    // The content's name becomes the stream's title tag.
    vorbis_comment_add_tag(&comment, "TITLE", GetContentName(spec.m_Content));
    vorbis_comment_add_tag(&comment, "ENCODER", "sonavex-songsynth");

    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);

    ogg_stream_state stream;
    // A fixed serial number keeps the file the same from run to run.
    ogg_stream_init(&stream, static_cast<int>(0x536E6700u + (spec.m_Seed & 0xFFu)));

    bool ok = true;
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // Flushing puts the three header packets on pages of their own, completed before any audio
    // packet enters the stream.
    while (ok && ogg_stream_flush(&stream, &page) != 0)
        ok = WritePage(file, page);

    long const chunk = 1024;
    std::vector<float> values(static_cast<size_t>(chunk * spec.m_Channels));
    long done = 0;
    bool end = false;
    // Each pass gives the encoder one chunk, or the end-of-stream mark once all frames are in, and
    // writes every page it completes. The loop ends only after a page with the end-of-stream flag
    // is written, so a 0-frame song still gets its final page.
    while (ok && !end)
    {
        if (done < spec.m_Frames)
        {
            long const n = std::min(chunk, spec.m_Frames - done);
            RenderFloat(spec, done, n, values.data());
            // The encoder takes one buffer per channel, so the interleaved chunk is split here.
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (long i = 0; i < n; ++i)
                for (int c = 0; c < spec.m_Channels; ++c)
                    buffer[c][i] = values[static_cast<size_t>(i * spec.m_Channels + c)];
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            done += n;
        }
        else
        {
            vorbis_analysis_wrote(&dsp, 0); // end of stream
        }

        // A ready block can yield several packets, and a packet can complete several pages, so all
        // three levels are drained in turn.
        while (ok && vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (ok && vorbis_bitrate_flushpacket(&dsp, &packet) == 1)
            {
                ogg_stream_packetin(&stream, &packet);
                while (ok && ogg_stream_pageout(&stream, &page) != 0)
                {
                    ok = WritePage(file, page);
                    if (ogg_page_eos(&page))
                        end = true;
                }
            }
        }
    }

    // The library states are cleared in the reverse order of their creation.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);

    // Flush and close are checked too, since buffered data may fail to reach the file only here.
    // On any failure the partial file is removed.
    if (std::fflush(file) != 0)
        ok = false;
    if (std::fclose(file) != 0)
        ok = false;
    if (!ok)
    {
        std::remove(path.c_str());
        if (error)
            *error = "cannot write " + path;
    }
    return ok;
}

// A 16-bit value in 'bits' bits: shifted up (by multiplying: the value may be
// negative) or arithmetically down.
std::int32_t Widen(std::int16_t value, int bits)
{
    // Example: -5 at 24 bits becomes -5 × 256 = -1280. At 8 bits, -300 >> 8 gives -2, which rounds
    // toward minus infinity.
    if (bits >= 16)
        return static_cast<std::int32_t>(value) * (std::int32_t(1) << (bits - 16));
    return static_cast<std::int32_t>(value) >> (16 - bits);
}

// Encodes interleaved 32-bit samples, already at the given depth, at compression level 5. The
// frame count is announced before encoding starts.
bool EncodeFlac(std::string const& path, std::int32_t const* samples, long frames, int rate, int channels,
                int bits, std::string* error)
{
    FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
    if (!encoder)
    {
        if (error)
            *error = "cannot create a FLAC encoder";
        return false;
    }
    bool ok = FLAC__stream_encoder_set_channels(encoder, static_cast<unsigned>(channels)) &&
              FLAC__stream_encoder_set_bits_per_sample(encoder, static_cast<unsigned>(bits)) &&
              FLAC__stream_encoder_set_sample_rate(encoder, static_cast<unsigned>(rate)) &&
              FLAC__stream_encoder_set_compression_level(encoder, 5) &&
              FLAC__stream_encoder_set_total_samples_estimate(encoder, static_cast<FLAC__uint64>(frames));
    // The init call may already have created the file, so the file is removed on failure.
    if (ok && FLAC__stream_encoder_init_file(encoder, path.c_str(), nullptr, nullptr) !=
                  FLAC__STREAM_ENCODER_INIT_STATUS_OK)
    {
        FLAC__stream_encoder_delete(encoder);
        std::remove(path.c_str());
        if (error)
            *error = "the FLAC encoder cannot write " + path + " with these channels, bits and rate";
        return false;
    }
    long const chunk = 4096;
    for (long done = 0; ok && done < frames; done += chunk)
    {
        long const n = std::min(chunk, frames - done);
        // samples + done × channels points at frame done of the interleaved array. The last chunk
        // is shorter: 10000 frames go as 4096, 4096 and 1808.
        ok = FLAC__stream_encoder_process_interleaved(encoder, samples + done * channels,
                                                      static_cast<unsigned>(n));
    }
    // Finishing rewrites the stream information (length, checksum) at the start.
    if (!FLAC__stream_encoder_finish(encoder))
        ok = false;
    FLAC__stream_encoder_delete(encoder);
    if (!ok)
    {
        std::remove(path.c_str());
        if (error)
            *error = "cannot write " + path;
    }
    return ok;
}

bool EncodeFlacSong(std::string const& path, SongSpec const& spec, std::string* error)
{
    // Renders the whole song at 16 bits, then moves each value to the spec's FLAC depth through
    // Widen.
    std::vector<std::int16_t> const values = Render16(spec);
    std::vector<std::int32_t> samples(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        samples[i] = Widen(values[i], spec.m_FlacBits);
    return EncodeFlac(path, samples.data(), spec.m_Frames, spec.m_SampleRate, spec.m_Channels,
                      spec.m_FlacBits, error);
}

bool EncodeMp3(std::string const& path, SongSpec const& spec, std::string* error)
{
    if (spec.m_Channels > 2)
    {
        if (error)
            *error = "MP3 holds one or two channels";
        return false;
    }
    // LAME would quietly resample any other rate.
    static int const rates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
    // The rate is checked against this list before LAME is set up, and the output rate is pinned
    // to the input rate below.
    if (std::find(std::begin(rates), std::end(rates), spec.m_SampleRate) == std::end(rates))
    {
        if (error)
            *error = "MP3 holds the rates 8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100 and 48000 Hz";
        return false;
    }
    lame_global_flags* lame = lame_init();
    if (!lame)
    {
        if (error)
            *error = "cannot create an MP3 encoder";
        return false;
    }
    lame_set_num_channels(lame, spec.m_Channels);
    lame_set_in_samplerate(lame, spec.m_SampleRate);
    lame_set_out_samplerate(lame, spec.m_SampleRate); // never resampled
    lame_set_mode(lame, spec.m_Channels == 1 ? MONO : JOINT_STEREO);
    // Turns off automatic ID3 tags, so the file holds only the MP3 stream LAME writes.
    lame_set_write_id3tag_automatic(lame, 0);
    if (spec.m_Mp3Bitrate == 0)
    {
        lame_set_VBR(lame, vbr_default);
        // Quality 1 maps to VBR level 0 and quality 0 to level 9. The default 0.5 gives 4.5, and
        // -0.1 would give 9.9, which is clamped to 9.
        float const level = std::max(0.0f, std::min(9.0f, (1.0f - spec.m_Quality) * 9.0f));
        lame_set_VBR_quality(lame, level);
        // The VBR tag makes the first frame a placeholder that is filled in after encoding.
        lame_set_bWriteVbrTag(lame, 1);
    }
    else
    {
        lame_set_VBR(lame, vbr_off);
        lame_set_brate(lame, spec.m_Mp3Bitrate);
        lame_set_bWriteVbrTag(lame, 0);
    }
    if (lame_init_params(lame) < 0)
    {
        lame_close(lame);
        if (error)
            *error = "MP3 does not support this sample rate and bit rate";
        return false;
    }

    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
    {
        lame_close(lame);
        if (error)
            *error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = true;
    long const chunk = 1152;
    std::vector<float> values(static_cast<size_t>(chunk * spec.m_Channels));
    std::vector<unsigned char> out(static_cast<size_t>(chunk * 5 / 4 + 7200));
    // Renders and encodes chunk by chunk. The first pass that finds no frames left flushes the
    // encoder instead and ends the loop, so a 0-frame song produces only the flush.
    for (long done = 0; ok; done += chunk)
    {
        long const n = std::max(0L, std::min(chunk, spec.m_Frames - done));
        int bytes;
        if (n > 0)
        {
            RenderFloat(spec, done, n, values.data());
            // Stereo goes in interleaved; for mono, the one buffer is passed as both left and
            // right.
            bytes =
                spec.m_Channels == 2
                    ? lame_encode_buffer_interleaved_ieee_float(lame, values.data(), static_cast<int>(n),
                                                                out.data(), static_cast<int>(out.size()))
                    : lame_encode_buffer_ieee_float(lame, values.data(), values.data(), static_cast<int>(n),
                                                    out.data(), static_cast<int>(out.size()));
        }
        else
        {
            bytes = lame_encode_flush(lame, out.data(), static_cast<int>(out.size()));
        }
        // A negative byte count from LAME is an encoder error and stops the loop.
        ok = bytes >= 0 &&
             std::fwrite(out.data(), 1, static_cast<size_t>(bytes), file) == static_cast<size_t>(bytes);
        if (n <= 0)
            break;
    }
    if (ok && spec.m_Mp3Bitrate == 0)
    {
        // The first frame was a placeholder for the Xing/Info header, which
        // knows the frame count only now.
        std::size_t const size = lame_get_lametag_frame(lame, out.data(), out.size());
        // The tag frame is written over the start of the file. A size of 0, or one larger than the
        // buffer, fails the write.
        ok = size > 0 && size <= out.size() && std::fseek(file, 0, SEEK_SET) == 0 &&
             std::fwrite(out.data(), 1, size, file) == size;
    }
    lame_close(lame);
    if (std::fflush(file) != 0)
        ok = false;
    if (std::fclose(file) != 0)
        ok = false;
    if (!ok)
    {
        std::remove(path.c_str());
        if (error)
            *error = "cannot write " + path;
    }
    return ok;
}

// XORs each byte into the hash and then multiplies by a fixed constant, so the result depends on
// every byte and on their order.
std::uint64_t Fnv(std::uint64_t h, void const* data, std::size_t size)
{
    unsigned char const* p = static_cast<unsigned char const*>(data);
    for (std::size_t i = 0; i < size; ++i)
        h = (h ^ p[i]) * 1099511627211ull;
    return h;
}

// Hashes the value's in-memory bytes. A double is therefore hashed by its bit pattern, and 0.0 and
// -0.0 hash differently.
template<class T>
std::uint64_t FnvValue(std::uint64_t h, T value)
{
    return Fnv(h, &value, sizeof(value));
}

// Returns false if the source cannot be opened. Otherwise success is read from the output stream's
// state after closing.
bool CopyFile(std::string const& from, std::string const& to)
{
    std::ifstream in(from, std::ios::binary);
    if (!in)
        return false;
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    out.close();
    return static_cast<bool>(out);
}
} // namespace

// Matches case-insensitively from the last dot: "a.tar.OGG" is Ogg. A path like "dir.x/song"
// yields the ending ".x/song" and is refused.
bool GetFormat(std::string const& path, Format& format)
{
    std::string::size_type const dot = path.find_last_of('.');
    if (dot == std::string::npos)
        return false;
    char const* ending = path.c_str() + dot;
    if (strcasecmp(ending, ".ogg") == 0)
        format = Format::Ogg;
    else if (strcasecmp(ending, ".flac") == 0)
        format = Format::Flac;
    else if (strcasecmp(ending, ".mp3") == 0)
        format = Format::Mp3;
    else
        return false;
    return true;
}

// Returns an empty ending for a value outside the enum.
char const* GetFormatEnding(Format format)
{
    switch (format)
    {
    case Format::Ogg:
        return ".ogg";
    case Format::Flac:
        return ".flac";
    case Format::Mp3:
        return ".mp3";
    }
    return "";
}

// Builds a name such as "piece-44100-2ch-1323000-", then 16 hex digits and ".ogg". The fields are
// hashed at fixed widths, and the format enters the name only through its ending.
std::string GetReferenceName(SongSpec const& spec, Format format)
{
    // Every field by its exact value (floating point by its bits).
    std::uint64_t h = 14695981039346656037ull;
    h = FnvValue(h, static_cast<std::int32_t>(spec.m_Content));
    h = FnvValue(h, static_cast<std::int32_t>(spec.m_SampleRate));
    h = FnvValue(h, static_cast<std::int32_t>(spec.m_Channels));
    h = FnvValue(h, static_cast<std::int64_t>(spec.m_Frames));
    h = FnvValue(h, spec.m_ToneBin);
    h = FnvValue(h, spec.m_ToneAmplitude);
    h = FnvValue(h, spec.m_Tempo);
    h = FnvValue(h, static_cast<std::uint32_t>(spec.m_Seed));
    h = FnvValue(h, spec.m_Quality);
    // Hashed only when set, so that the songs made before it keep their names.
    if (spec.m_DrumsAndBass != 0.0)
        h = FnvValue(h, spec.m_DrumsAndBass);
    h = FnvValue(h, static_cast<std::int32_t>(spec.m_FlacBits));
    h = FnvValue(h, static_cast<std::int32_t>(spec.m_Mp3Bitrate));
    char name[128];
    std::snprintf(name, sizeof(name), "%s-%d-%dch-%ld-%016llx%s", GetContentName(spec.m_Content),
                  spec.m_SampleRate, spec.m_Channels, spec.m_Frames, static_cast<unsigned long long>(h),
                  GetFormatEnding(format));
    return name;
}

namespace
{
// Validates the spec first, so no encoder sees a bad one. If keeping a copy fails, the call
// returns false even though the song itself was written.
bool WriteFormat(std::string const& path, SongSpec const& spec, Format format, std::string* error)
{
    std::string problem;
    if (!IsValid(spec, &problem))
    {
        if (error)
            *error = problem;
        return false;
    }

    // libvorbisenc's output differs from one architecture to the next; where
    // the files must be the PC's (the ARM build's tests), they are copied from
    // the PC's encodings instead of being encoded again.
    char const* from = std::getenv("VELMORA_SONGS_FROM");
    // Only a non-empty value switches copying on.
    if (from && *from)
    {
        std::string const reference = std::string(from) + "/" + GetReferenceName(spec, format);
        // Opening the reference is the test for whether it exists.
        if (!std::ifstream(reference, std::ios::binary))
        {
            if (error)
                *error = "no encoding of this song in " + std::string(from) + " (" +
                         GetReferenceName(spec, format) +
                         "); the PC build writes them with VELMORA_SONGS_KEEP";
            return false;
        }
        if (!CopyFile(reference, path))
        {
            std::remove(path.c_str());
            if (error)
                *error = "cannot write " + path;
            return false;
        }
        return true;
    }

    // Ogg is the fallback branch for any format other than FLAC and MP3.
    bool const encoded = format == Format::Flac  ? EncodeFlacSong(path, spec, error)
                         : format == Format::Mp3 ? EncodeMp3(path, spec, error)
                                                 : Encode(path, spec, error);
    if (!encoded)
        return false;

    char const* keep = std::getenv("VELMORA_SONGS_KEEP");
    if (keep && *keep)
    {
        // Written under a name of its own, then renamed: tests running side by
        // side may keep the same song at the same time.
        std::string const reference = std::string(keep) + "/" + GetReferenceName(spec, format);
        // The partial name adds the process id, so concurrent processes write different temporary
        // files. The rename then replaces the reference in a single step.
        std::string const partial = reference + ".part" + std::to_string(::getpid());
        if (!CopyFile(path, partial) || std::rename(partial.c_str(), reference.c_str()) != 0)
        {
            std::remove(partial.c_str());
            if (error)
                *error = "cannot keep a copy in " + std::string(keep);
            return false;
        }
    }
    return true;
}
} // namespace

// Unlike WriteSong, these three take the format from their name and ignore the path's ending.
bool WriteOgg(std::string const& path, SongSpec const& spec, std::string* error)
{
    return WriteFormat(path, spec, Format::Ogg, error);
}

bool WriteFlac(std::string const& path, SongSpec const& spec, std::string* error)
{
    return WriteFormat(path, spec, Format::Flac, error);
}

bool WriteMp3(std::string const& path, SongSpec const& spec, std::string* error)
{
    return WriteFormat(path, spec, Format::Mp3, error);
}

bool WriteSong(std::string const& path, SongSpec const& spec, std::string* error)
{
    Format format;
    // The format comes only from the path's ending, as GetFormat reads it.
    if (!GetFormat(path, format))
    {
        if (error)
            *error = "the file name must end in .ogg, .flac or .mp3";
        return false;
    }
    return WriteFormat(path, spec, format, error);
}

bool WriteFlacSamples(std::string const& path, std::vector<std::int32_t> const& samples, int sampleRate,
                      int channels, int bits, std::string* error)
{
    // Checks what EncodeFlac needs. For example, 10 samples for 3 channels is not a whole number
    // of frames and is refused. Values pass through unchanged, without Widen.
    if (channels < 1 || channels > 8 || bits < 8 || bits > 32 || sampleRate < 1 ||
        samples.size() % static_cast<std::size_t>(channels) != 0)
    {
        if (error)
            *error = "FLAC takes 1 to 8 channels of 8 to 32 bits, whole frames";
        return false;
    }
    return EncodeFlac(path, samples.data(),
                      static_cast<long>(samples.size() / static_cast<std::size_t>(channels)), sampleRate,
                      channels, bits, error);
}
} // namespace SongSynth
