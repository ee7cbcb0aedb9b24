// sonavex-songsynth: writes a test song as Ogg/Vorbis, FLAC or MP3 (by the
// output file's ending).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "SongSynth.h"

namespace
{
// Prints the option summary to the given stream. A help request sends it to standard output and
// exits with 0; usage errors send it to standard error and exit with 2.
void PrintUsage(FILE* out)
{
    std::fputs("usage: sonavex-songsynth [options] OUTPUT.ogg|OUTPUT.flac|OUTPUT.mp3\n"
               "  --content silence|tone|piece   what the song holds (default piece)\n"
               "  --seconds S                    length in seconds (default 30)\n"
               "  --frames N                     length in sample frames (instead of --seconds)\n"
               "  --rate HZ                      sample rate (default 44100)\n"
               "  --channels N                   channel count, 1 to 8 (default 2)\n"
               "  --bin B                        tone: cycles per 1024 interleaved values (default 300)\n"
               "  --amplitude A                  tone: amplitude, 0 to 1 (default 0.5)\n"
               "  --tempo BPM                    piece: beats per minute (default 120)\n"
               "  --seed N                       piece: arrangement and noise seed (default 1)\n"
               "  --drums-and-bass L             piece: kick and a bright bass at level L (0 to 1) and\n"
               "                                 off-beat hats throughout; 0: each section picks its\n"
               "                                 own (default)\n"
               "  --quality Q                    encoder quality, -0.1 to 1 (default 0.5)\n"
               "  --bits N                       FLAC: bits per sample, 8 to 32 (default 16)\n"
               "  --bitrate KBPS                 MP3: constant bit rate without an Info header\n"
               "                                 (default: variable, with a Xing header)\n",
               out);
}

// Accepts only text that is a number from its first character to its last. "12" gives 12, but
// "12abc" and an empty string both fail, because strtod stops early or reads nothing.
bool ParseNumber(char const* text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0';
}
} // namespace

int main(int argc, char** argv)
{
    SongSynth::SongSpec spec;
    double seconds = 30.0;
    // A negative count means --frames was not given, so the length comes from the seconds instead.
    long frames = -1;
    std::string output;

    for (int i = 1; i < argc; ++i)
    {
        std::string const arg = argv[i];
        if (arg == "-h" || arg == "--help")
        {
            PrintUsage(stdout);
            return 0;
        }
        // Any argument longer than two characters that starts with two dashes takes the next
        // argument as its value. A lone "--" or a single-dash word falls through and is taken as
        // the output path.
        if (arg.size() > 2 && arg.compare(0, 2, "--") == 0)
        {
            if (i + 1 >= argc)
            {
                std::fprintf(stderr, "sonavex-songsynth: %s needs a value\n", arg.c_str());
                return 2;
            }
            char const* text = argv[++i];
            double value = 0.0;
            bool ok = true;
            // The content option is matched by name before any number parsing, so it is the only
            // option whose value need not be numeric. The whole-number options truncate through
            // their casts, so "--frames 99.9" asks for 99 frames.
            if (arg == "--content")
                ok = SongSynth::ParseContent(text, spec.m_Content);
            else if (!ParseNumber(text, value))
                ok = false;
            else if (arg == "--seconds")
                seconds = value;
            else if (arg == "--frames")
                frames = static_cast<long>(value);
            else if (arg == "--rate")
                spec.m_SampleRate = static_cast<int>(value);
            else if (arg == "--channels")
                spec.m_Channels = static_cast<int>(value);
            else if (arg == "--bin")
                spec.m_ToneBin = value;
            else if (arg == "--amplitude")
                spec.m_ToneAmplitude = value;
            else if (arg == "--tempo")
                spec.m_Tempo = value;
            else if (arg == "--seed")
                spec.m_Seed = static_cast<unsigned>(value);
            else if (arg == "--drums-and-bass")
                spec.m_DrumsAndBass = value;
            else if (arg == "--quality")
                spec.m_Quality = static_cast<float>(value);
            else if (arg == "--bits")
                spec.m_FlacBits = static_cast<int>(value);
            else if (arg == "--bitrate")
                spec.m_Mp3Bitrate = static_cast<int>(value);
            else
            {
                std::fprintf(stderr, "sonavex-songsynth: unknown option %s\n", arg.c_str());
                PrintUsage(stderr);
                return 2;
            }
            if (!ok)
            {
                std::fprintf(stderr, "sonavex-songsynth: bad value for %s: %s\n", arg.c_str(), text);
                return 2;
            }
            continue;
        }
        // A second non-option argument is refused instead of replacing the first.
        if (!output.empty())
        {
            std::fprintf(stderr, "sonavex-songsynth: only one output file\n");
            return 2;
        }
        output = arg;
    }
    if (output.empty())
    {
        PrintUsage(stderr);
        return 2;
    }
    // Written as a negated range test so that a NaN, which strtod accepts, also fails. The seconds
    // are checked even when --frames sets the length.
    if (!(seconds >= 0.0 && seconds <= 24.0 * 3600.0))
    {
        std::fprintf(stderr, "sonavex-songsynth: length must be between 0 and 24 hours\n");
        return 2;
    }
    // A frame count given directly wins. Otherwise the seconds are rounded to the nearest frame,
    // so the default 30 s at 44100 Hz gives 1323000 frames. Ranges for rate, channels and the
    // other fields are checked later, inside the writer.
    spec.m_Frames = frames >= 0 ? frames : static_cast<long>(seconds * spec.m_SampleRate + 0.5);

    std::string error;
    // Failures inside the writer, including an invalid spec or an unrecognised file ending, exit
    // with 1; the usage errors above exit with 2.
    if (!SongSynth::WriteSong(output, spec, &error))
    {
        std::fprintf(stderr, "sonavex-songsynth: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
