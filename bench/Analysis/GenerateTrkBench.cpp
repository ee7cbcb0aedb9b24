// The song analysis of a 3-minute 44.1 kHz stereo song against decoding the
// same song alone with the same library, for each format: Ogg/Vorbis (Tremor),
// MP3 (libmad) and FLAC (libFLAC). The analysis (decoding, 1024-point
// fixed-point FFT and band levels per block) should cost at most 1.35 times
// the decoding. The benchmarks take the format as their argument: 0 Ogg/Vorbis,
// 1 MP3, 2 FLAC.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <FLAC/stream_decoder.h>
#include <benchmark/benchmark.h>
#include <mad.h>
#include <tremor/ivorbisfile.h>

#include "Analysis/GenerateTrk.h"
#include "Analysis/GenerateTrkFlac.h"
#include "Analysis/GenerateTrkMp3.h"
#include "Analysis/SpectrumAnalyzer.h"
#include "SongSynth.h"
#include "Velmora/Memory/Ptr.h"
#include "Velmora/System/Logger.h"

using namespace Velmora;

namespace
{
constexpr int SongSeconds = 180;
constexpr int FormatCount = 3;
char const* const FormatNames[FormatCount] = {"ogg", "mp3", "flac"};

// The song in one format, synthesised once per run into a temporary folder
// that is removed at exit.
class BenchSong
{
public:
    static BenchSong const& Get(int format)
    {
        static BenchSong ogg(0), mp3(1), flac(2);
        return format == 1 ? mp3 : format == 2 ? flac : ogg;
    }
    int GetFormat() const { return m_Format; }
    std::string const& GetPath() const { return m_Path; }
    bool IsValid() const { return m_Valid; }

private:
    explicit BenchSong(int format) : m_Format(format)
    {
        Logger::Init(nullptr); // the analysis logs; a benchmark keeps quiet
        std::string pattern = (std::filesystem::temp_directory_path() / "sonavex-bench-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!::mkdtemp(buffer.data()))
            return;
        m_Folder = buffer.data();
        m_Path = m_Folder + "/piece." + FormatNames[format];
        SongSynth::SongSpec spec;
        spec.m_Content = SongSynth::Content::Piece;
        spec.m_SampleRate = 44100;
        spec.m_Channels = 2;
        spec.m_Frames = 44100L * SongSeconds;
        std::string error;
        m_Valid = SongSynth::WriteSong(m_Path, spec, &error);
        if (!m_Valid)
            std::fprintf(stderr, "bench_Analysis: cannot make the song: %s\n", error.c_str());
    }
    ~BenchSong()
    {
        std::error_code error;
        if (!m_Folder.empty())
            std::filesystem::remove_all(m_Folder, error);
    }

    int m_Format;
    std::string m_Folder;
    std::string m_Path;
    bool m_Valid = false;
};

// Decodes the whole song the way the analysis does (2048-byte blocks), and
// nothing else. Returns the number of bytes decoded.
long DecodeOgg(std::string const& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return -1;
    OggVorbis_File decoder;
    if (ov_open(file, &decoder, nullptr, 0) != 0)
    {
        std::fclose(file);
        return -1;
    }
    char block[2048];
    long total = 0;
    for (;;)
    {
        int received = 0;
        while (received < static_cast<int>(sizeof(block)))
        {
            int stream = 0;
            long const n =
                ov_read(&decoder, block + received, static_cast<int>(sizeof(block)) - received, &stream);
            if (n <= 0)
            {
                ov_clear(&decoder);
                return total;
            }
            received += static_cast<int>(n);
        }
        benchmark::DoNotOptimize(block);
        total += received;
    }
}

// Decodes the whole MP3 song with libmad, every frame converted to 16 bits
// as the analysis converts them, and nothing else. Returns the sample count.
long DecodeMp3(std::string const& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return -1;
    std::vector<unsigned char> input(GenerateTrkMp3::InputSize + MAD_BUFFER_GUARD);
    mad_stream stream;
    mad_frame frame;
    mad_synth synth;
    mad_stream_init(&stream);
    mad_frame_init(&frame);
    mad_synth_init(&synth);
    I16 pcm[GenerateTrkMp3::MaxFrameValues];
    long total = 0;
    bool end = false;
    std::size_t keep = 0;
    while (!end)
    {
        std::size_t n = std::fread(input.data() + keep, 1, GenerateTrkMp3::InputSize - keep, file);
        if (n == 0)
        {
            std::fill(input.begin() + static_cast<long>(keep),
                      input.begin() + static_cast<long>(keep) + MAD_BUFFER_GUARD, 0);
            n = MAD_BUFFER_GUARD;
            end = true;
        }
        mad_stream_buffer(&stream, input.data(), keep + n);
        for (;;)
        {
            if (mad_frame_decode(&frame, &stream) != 0)
            {
                if (MAD_RECOVERABLE(stream.error))
                    continue;
                break;
            }
            mad_synth_frame(&synth, &frame);
            int i = 0;
            for (unsigned k = 0; k < synth.pcm.length; ++k)
                for (unsigned c = 0; c < synth.pcm.channels; ++c)
                    pcm[i++] = GenerateTrkMp3::ToSample(synth.pcm.samples[c][k]);
            benchmark::DoNotOptimize(pcm);
            total += i;
        }
        keep = static_cast<std::size_t>(stream.bufend - stream.next_frame);
        std::memmove(input.data(), stream.next_frame, keep);
    }
    mad_synth_finish(&synth);
    mad_frame_finish(&frame);
    mad_stream_finish(&stream);
    std::fclose(file);
    return total;
}

// Decodes the whole FLAC song with libFLAC, every sample reduced to 16 bits
// as the analysis reduces them, and nothing else. Returns the sample count.
struct FlacSink
{
    long m_Total = 0;
    std::vector<I16> m_Pcm = std::vector<I16>(2 * GenerateTrkFlac::MaxBlockSize);
};

FLAC__StreamDecoderWriteStatus FlacWrite(FLAC__StreamDecoder const*, FLAC__Frame const* frame,
                                         FLAC__int32 const* const buffer[], void* client)
{
    FlacSink* sink = static_cast<FlacSink*>(client);
    unsigned const channels = frame->header.channels < 2 ? frame->header.channels : 2;
    std::size_t i = 0;
    for (unsigned k = 0; k < frame->header.blocksize; ++k)
        for (unsigned c = 0; c < channels; ++c)
            sink->m_Pcm[i++] = GenerateTrkFlac::ToSample(buffer[c][k], frame->header.bits_per_sample);
    benchmark::DoNotOptimize(sink->m_Pcm.data());
    sink->m_Total += static_cast<long>(i);
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void FlacError(FLAC__StreamDecoder const*, FLAC__StreamDecoderErrorStatus, void*) {}

long DecodeFlac(std::string const& path)
{
    FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
    FlacSink sink;
    if (!decoder || FLAC__stream_decoder_init_file(decoder, path.c_str(), FlacWrite, nullptr, FlacError,
                                                   &sink) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
    {
        if (decoder)
            FLAC__stream_decoder_delete(decoder);
        return -1;
    }
    FLAC__stream_decoder_process_until_end_of_stream(decoder);
    FLAC__stream_decoder_finish(decoder);
    FLAC__stream_decoder_delete(decoder);
    return sink.m_Total;
}

long DecodeOnly(BenchSong const& song)
{
    switch (song.GetFormat())
    {
    case 1:
        return DecodeMp3(song.GetPath());
    case 2:
        return DecodeFlac(song.GetPath());
    default:
        return DecodeOgg(song.GetPath());
    }
}

// The analysis as the game runs it, up to (not including) writing the track
// file. Returns the number of control points.
long Analyse(std::string const& path)
{
    Ptr<GenerateTrk> trk = GenerateTrk::Create(path, true);
    if (!trk)
        return -1;
    while (trk->Process() == 1)
    {
    }
    return static_cast<long>(trk->GetPoints().size());
}

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void BM_DecodeOnly(benchmark::State& state)
{
    BenchSong const& song = BenchSong::Get(static_cast<int>(state.range(0)));
    state.SetLabel(FormatNames[song.GetFormat()]);
    if (!song.IsValid())
    {
        state.SkipWithError("no song");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeOnly(song));
    state.counters["realtime_x"] = benchmark::Counter(SongSeconds * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0)->DenseRange(0, FormatCount - 1);

void BM_Analyse(benchmark::State& state)
{
    BenchSong const& song = BenchSong::Get(static_cast<int>(state.range(0)));
    state.SetLabel(FormatNames[song.GetFormat()]);
    if (!song.IsValid())
    {
        state.SkipWithError("no song");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(Analyse(song.GetPath()));
    state.counters["realtime_x"] = benchmark::Counter(SongSeconds * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Analyse)->Unit(benchmark::kMillisecond)->MinTime(2.0)->DenseRange(0, FormatCount - 1);

// CPU time of this thread, in seconds: unlike the wall clock it does not count
// the time other programs on a busy machine take away.
double ThreadSeconds()
{
    timespec t;
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Both in the same iteration, one after the other, so that the ratio compares
// like with like on a machine whose speed drifts. The ratio and the real-time
// factor are taken from the thread's CPU time (the wall-clock ratio is shown
// beside it); the reported iteration time is the analysis.
void BM_AnalysisToDecodeRatio(benchmark::State& state)
{
    BenchSong const& song = BenchSong::Get(static_cast<int>(state.range(0)));
    state.SetLabel(FormatNames[song.GetFormat()]);
    if (!song.IsValid())
    {
        state.SkipWithError("no song");
        return;
    }
    double decodeCpu = 0.0, analyseCpu = 0.0;
    double decodeWall = 0.0, analyseWall = 0.0;
    for (auto _ : state)
    {
        auto const t0 = std::chrono::steady_clock::now();
        double const c0 = ThreadSeconds();
        benchmark::DoNotOptimize(DecodeOnly(song));
        auto const t1 = std::chrono::steady_clock::now();
        double const c1 = ThreadSeconds();
        benchmark::DoNotOptimize(Analyse(song.GetPath()));
        auto const t2 = std::chrono::steady_clock::now();
        double const c2 = ThreadSeconds();
        decodeWall += Seconds(t1 - t0);
        analyseWall += Seconds(t2 - t1);
        decodeCpu += c1 - c0;
        analyseCpu += c2 - c1;
        state.SetIterationTime(c2 - c1);
    }
    double const n = static_cast<double>(state.iterations());
    state.counters["decode_ms"] = 1000.0 * decodeCpu / n;
    state.counters["analyse_ms"] = 1000.0 * analyseCpu / n;
    state.counters["ratio"] = analyseCpu / decodeCpu;
    state.counters["ratio_wall"] = analyseWall / decodeWall;
    state.counters["realtime_x"] = SongSeconds * n / analyseCpu;
}
BENCHMARK(BM_AnalysisToDecodeRatio)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10)
    ->DenseRange(0, FormatCount - 1);

// One block: transform and band levels.
void BM_SpectrumBlock(benchmark::State& state)
{
    SongSynth::SongSpec spec;
    spec.m_Content = SongSynth::Content::Piece;
    spec.m_Frames = 512;
    std::vector<std::int16_t> samples = SongSynth::Render16(spec);
    SpectrumAnalyzer analyzer;
    analyzer.Init(44100, 2);
    for (auto _ : state)
    {
        analyzer.ProcessBlock(samples.data(), 2048);
        benchmark::DoNotOptimize(analyzer.GetBandLevel(2));
    }
}
BENCHMARK(BM_SpectrumBlock);

// The transform alone, to tell its share of a block from the band levels'.
void BM_KissFftOnly(benchmark::State& state)
{
    SongSynth::SongSpec spec;
    spec.m_Content = SongSynth::Content::Piece;
    spec.m_Frames = 512;
    std::vector<std::int16_t> samples = SongSynth::Render16(spec);
    std::vector<kiss_fft_cpx> in(1024), out(1024);
    for (int i = 0; i < 1024; ++i)
        in[static_cast<std::size_t>(i)] = kiss_fft_cpx{samples[static_cast<std::size_t>(i)], 0};
    kiss_fft_cfg cfg = kiss_fft_alloc(1024, 0, nullptr, nullptr);
    for (auto _ : state)
    {
        kiss_fft(cfg, in.data(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    kiss_fft_free(cfg);
}
BENCHMARK(BM_KissFftOnly);
} // namespace
