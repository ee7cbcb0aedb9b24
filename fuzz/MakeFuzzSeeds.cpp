// Writes a small seed corpus for every fuzz target: valid files of each format
// that reach the readers' main paths, so fuzzing starts from deep inside them.
// The songs (Ogg/Vorbis, MP3, FLAC) need the synthesiser (VELMORA_SONG_SEEDS,
// where it is built).
//   make_fuzz_seeds <corpus folder>   (creates <folder>/<target>/...)
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/Analysis/FlacFrames.h"
#include "tests/Analysis/OggPages.h"
#include "tests/Import/ModelBytes.h"
#if defined(VELMORA_SONG_SEEDS)
#include "SongSynth.h"
#endif

using namespace TestFiles;

namespace
{
// Corpus folder from the command line; every seed path starts with it.
std::string g_Root;

bool Write(std::string const& target, std::string const& name, std::vector<unsigned char> const& bytes)
{
    // Creates the target's folder on demand, so no folder needs to exist beforehand.
    std::filesystem::create_directories(g_Root + "/" + target);
    std::ofstream out(g_Root + "/" + target + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // False when the file could not be opened or written.
    return static_cast<bool>(out);
}

bool WriteText(std::string const& target, std::string const& name, std::string const& text)
{
    return Write(target, name, std::vector<unsigned char>(text.begin(), text.end()));
}

void VSDSeeds()
{
    // A file of only the tag, with no chunks after it.
    ByteWriter empty;
    empty.Tag("VSD0");
    Write("vsd", "empty.vsd", empty.Bytes());

    ByteWriter w;
    w.Tag("VSD0");
    // One material, two transforms, a polygon and a skinned geometry on the same triangle, two
    // joints and an animation.
    PutVSDMaterial(w, 0, "Paint");
    PutVSDTransform(w, -1, 1, "Body", {1, 2, 3}, {0, 90, 0}, {1, 1, 1}, {0, 0, 0}, 2);
    PutVSDTransform(w, 1, 2, "Arm", {0, 1, 0});
    PutVSDGeometry(w, "POLY", 1, 3, "Hull", 0, VSDTriangle(), {0, 1, 2});
    PutVSDGeometry(w, "SKIN", 1, 4, "Skin", 0, VSDTriangle(), {0, 1, 2});
    std::array<float, 16> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    PutVSDJoints(w, {{1, identity, {0, 1}, {1.0f, 0.5f}}, {2, identity, {1, 2}, {0.5f, 1.0f}}});
    // One animation with a take named Wave, followed by two blocks, one opened by I32(1) and one
    // by I32(2).
    w.Tag("ANIM").I32(1).Tag("TAKE").String("Wave").I32(2);
    w.I32(1);
    PutVSDCurves(w, "TRNS", {{0, 0, 0, 0}, {1, 0, 0, 1}}, {{0, 0, 0, 0}}, {{2, 1, 1, 0.5f}});
    PutVSDCurves(w, "ROTN", {{0, 0, 0, 0}}, {{90, 0, 0, 2}}, {{0, 0, 0, 0}});
    PutVSDCurves(w, "SCAL", {{1, 0, 0, 0}}, {{1, 0, 0, 0}}, {});
    w.I32(2);
    // The second block lists its curves in another order and leaves TRNS empty, so curve order and
    // empty curve sets are seeded as well.
    PutVSDCurves(w, "SCAL", {{1, 0, 0, 0}}, {{1, 0, 0, 0}}, {{1, 0, 0, 3}});
    PutVSDCurves(w, "TRNS", {}, {}, {});
    PutVSDCurves(w, "ROTN", {{5, 0, 0, 1}}, {{0, 0, 0, 0}}, {{0, 0, 0, 0}});
    w.Tag("END!");
    Write("vsd", "scene.vsd", w.Bytes());
}

MS3DModel SkinnedModel()
{
    // Starts from the single triangle and binds its first two vertices to joints 0 and 1.
    MS3DModel m = MS3DSingleTriangle();
    m.vertices[0].joint = 0;
    m.vertices[1].joint = 1;
    m.groups[0].material = 0;
    MS3DMaterial mat = {
        "Steel", {0.1f, 0.1f, 0.1f, 1}, {0.8f, 0.8f, 0.8f, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}, 32, "steel.bmp"};
    m.materials = {mat};
    // Arm names Root as its parent; Root carries one entry in each of its two key lists, and Arm
    // has none.
    m.joints = {{"Root", "", {0, 0, 0}, {0, 0, 0}, {{0, {0, 0.5f, 0}}}, {{0, {1, 2, 3}}}},
                {"Arm", "Root", {0.1f, 0, 0}, {0, 1, 0}, {}, {}}};
    // Three extra records at version 2; MS3DSeeds also writes the same model at version 3.
    m.extraVersion = 2;
    m.extras = {{{1, -1, -1}, {50, 30, 0}}, {}, {{0, -1, -1}, {60, 0, 0}}};
    return m;
}

void MS3DSeeds()
{
    Write("ms3d", "triangle.ms3d", MS3DSingleTriangle().Bytes());
    Write("ms3d", "skinned.ms3d", SkinnedModel().Bytes());
    MS3DModel v3 = SkinnedModel();
    // The same model with only the version of the extra data changed.
    v3.extraVersion = 3;
    Write("ms3d", "extra3.ms3d", v3.Bytes());
}

void OBJSeeds()
{
    // Faces in both the v/vt/vn and the v//vn forms, with one four-vertex face next to triangles.
    WriteText("obj", "quad.obj",
              "# a quad\n"
              "o Quad\n"
              "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
              "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
              "vn 0 0 1\nvn 0 0 1\nvn 0 0 1\nvn 0 0 1\n"
              "f 1/1/1 2/2/2 3/3/3 4/4/4\n"
              "f 1/1/1 3/3/3 4/4/4\n"
              "f 1//1 2//2 3//3\n");
}

void GlyphSeeds()
{
    // The version is the fourth byte, the ASCII character itself; version '1' adds one more I32
    // after it.
    for (char version : {'0', '1'})
    {
        ByteWriter w;
        w.Raw("GLY", 3).U8(static_cast<unsigned>(version));
        if (version == '1')
            w.I32(16);
        // Three records of nine I32s each for the codes 65, 32 and 66; the code fills the first
        // two words, and the other seven are the same in every record.
        for (int code : {65, 32, 66})
            w.I32(code).I32(code).I32(2).I32(8).I32(12).I32(9).I32(0).I32(0).I32(10);
        // Gives font0.gly and font1.gly.
        Write("glyph", std::string("font") + version + ".gly", w.Bytes());
    }
}

void HiscoreSeeds()
{
    // Version 1, then score, name length and name per entry, best first.
    ByteWriter empty;
    empty.I32(1);
    Write("hiscore", "empty.scr", empty.Bytes());

    ByteWriter three;
    // Three entries with descending scores 9120, 870 and 5 and names of 20, 6 and 1 characters.
    three.I32(1).I32(9120).String("COMET               ").I32(870).String("NEBULA").I32(5).String("x");
    Write("hiscore", "three.scr", three.Bytes());

    ByteWriter full;
    full.I32(1);
    // Ten entries from 10000 down to 1000; the padding keeps every name at 20 characters, e.g.
    // PLAYER 10 (9) plus 11 spaces, and PLAYER 3 (8) plus 12.
    for (int i = 10; i >= 1; --i)
        full.I32(i * 1000).String("PLAYER " + std::to_string(i) + std::string(i < 10 ? 12 : 11, ' '));
    Write("hiscore", "full.scr", full.Bytes());
}

// Best runs: magic, version, track length and CRC-32, final score, the two
// counts, then time and lane per lane change and time and score per score change.
void RunSeeds()
{
    ByteWriter empty;
    // Final score 0 and both counts 0: a run with no changes at all.
    empty.Tag("SXRN").I32(1).I32(4104).I32(0x1234567).I32(0).I32(0).I32(0);
    Write("run", "empty.run", empty.Bytes());

    ByteWriter race;
    // Final score 1350 with 4 lane changes and 3 score changes; the records below match those
    // counts.
    race.Tag("SXRN").I32(1).I32(4104).I32(0x1234567).I32(1350).I32(4).I32(3);
    // Each lane record is an I32 time and one byte: lanes 1, 2, 0xFE (-2 as a signed byte) and 0.
    // The repeated time 98304 (1.5 s at 65536 a second) seeds equal times, which the run target
    // allows because it only traps on times that go backwards.
    race.I32(65536).U8(1).I32(98304).U8(2).I32(98304).U8(0xFE).I32(200000).U8(0);
    // Score records at rising times, the last one reaching 1350, the final score.
    race.I32(70000).I32(100).I32(131072).I32(0).I32(600000).I32(1350);
    Write("run", "race.run", race.Bytes());
}

// Track files: version, record count, then x, y, z and time per record.
ByteWriter TrackBytes(std::int32_t version, int records, float interval)
{
    ByteWriter w;
    w.I32(version).I32(records);
    for (int i = 0; i < records; ++i)
    {
        // Times start at one interval, not at zero: an interval of 0.125 with eight records gives
        // 0.125, 0.25, ... 1.0.
        float const t = static_cast<float>(i + 1) * interval;
        // Sines and cosines of different periods bend the path in all three axes.
        w.F32s({40.0f + 30.0f * std::sin(t), 25.0f + 20.0f * std::cos(0.7f * t),
                10.0f + 8.0f * std::sin(1.3f * t), t});
    }
    return w;
}

void TrackSeeds()
{
    // Version 1, with eight points 0.125 s apart.
    Write("trk", "eight.trk", TrackBytes(1, 8, 0.125f).Bytes());
    // Version 0, with a single record.
    Write("trk", "one.trk", TrackBytes(0, 1, 1.5f).Bytes());
    // About 30 s of a stereo 44100 Hz song: 11 blocks of 1024 values a point.
    Write("trk", "song.trk", TrackBytes(1, 235, 11.0f * 1024.0f / 88200.0f).Bytes());
    ByteWriter odd = TrackBytes(-5, 12, 0.5f);
    // A 13th record beyond the stated count of 12, with huge and NaN values, left as trailing
    // bytes.
    odd.F32s({1e30f, -1e30f, NAN, 7.0f});
    Write("trk", "trailing.trk", odd.Bytes());
}

#if defined(VELMORA_SONG_SEEDS)
// Songs made by the synthesiser, then cut short, with flipped bytes and with
// unusual identification headers (the page checksums kept right).
bool ReadBytes(std::string const& path, std::vector<std::uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A stream that only reached the end counts as read; a file that failed to open leaves the
    // stream failed without eof.
    return static_cast<bool>(in) || in.eof();
}

bool SongSeed(std::string const& name, SongSynth::SongSpec const& spec, std::vector<std::uint8_t>& bytes)
{
    // The target by the ending: "song" for Ogg/Vorbis, "mp3", "flac".
    std::string const ending = name.substr(name.find_last_of('.') + 1);
    std::string const target = ending == "ogg" ? "song" : ending;
    std::filesystem::create_directories(g_Root + "/" + target);
    std::string const path = g_Root + "/" + target + "/" + name;
    std::string error;
    // The synthesiser writes the file straight into the corpus; it is then read back so that
    // callers can derive damaged variants from it.
    if (!SongSynth::WriteSong(path, spec, &error))
    {
        std::fprintf(stderr, "make_fuzz_seeds: %s: %s\n", name.c_str(), error.c_str());
        return false;
    }
    return ReadBytes(path, bytes);
}

bool SongSeeds()
{
    struct Song
    {
        char const* m_Name;
        SongSynth::Content m_Content;
        int m_Rate;
        int m_Channels;
        double m_Seconds;
    };
    Song const songs[] = {
        {"piece-44100-2.ogg", SongSynth::Content::Piece, 44100, 2, 2.0},
        {"piece-22050-1.ogg", SongSynth::Content::Piece, 22050, 1, 2.0},
        {"tone-8000-1.ogg", SongSynth::Content::Tone, 8000, 1, 1.5},
        {"silence-48000-2.ogg", SongSynth::Content::Silence, 48000, 2, 1.0},
        {"piece-48000-8.ogg", SongSynth::Content::Piece, 48000, 8, 0.5},
        {"tone-96000-2.ogg", SongSynth::Content::Tone, 96000, 2, 0.5},
    };
    bool ok = true;
    std::vector<std::uint8_t> piece;
    for (Song const& song : songs)
    {
        SongSynth::SongSpec spec;
        spec.m_Content = song.m_Content;
        spec.m_SampleRate = song.m_Rate;
        spec.m_Channels = song.m_Channels;
        // Frames are seconds times rate, e.g. 2.0 * 44100 = 88200.
        spec.m_Frames = static_cast<long>(song.m_Seconds * song.m_Rate);
        spec.m_Quality = 0.0f;
        std::vector<std::uint8_t> bytes;
        // Every song is tried even after a failure, and ok stays false once any song fails.
        ok = SongSeed(song.m_Name, spec, bytes) && ok;
        // The first song that produced bytes becomes the base for all derived seeds.
        if (piece.empty())
            piece = bytes;
    }
    // The guard also keeps the 3000-byte cut below inside the file and keeps each step of the flip
    // loop at 585 bytes or more, so the loop advances.
    if (piece.size() < 4096)
        return false;

    std::vector<std::uint8_t> cut(piece.begin(),
                                  piece.begin() + static_cast<std::ptrdiff_t>(piece.size() / 2));
    ok = Write("song", "cut-half.ogg", cut) && ok;
    cut.assign(piece.begin(), piece.begin() + 3000); // inside the setup header
    ok = Write("song", "cut-headers.ogg", cut) && ok;

    std::vector<std::uint8_t> flipped = piece;
    // Flips one byte at every seventh of the file, starting a third of the way in; e.g. a
    // 21000-byte file gets bytes 7000, 10000, 13000, 16000 and 19000 flipped.
    for (std::size_t i = flipped.size() / 3; i < flipped.size(); i += flipped.size() / 7)
        flipped[i] ^= 0x5A;
    OggPages::FixChecksums(flipped);
    ok = Write("song", "flipped.ogg", flipped) && ok;

    struct Header
    {
        char const* m_Name;
        std::uint8_t m_Channels;
        std::uint32_t m_Rate;
    };
    // Rates of 1, the largest signed 32-bit value, 0xFFFFFFFF (which does not fit a signed int)
    // and 0, plus one and eight channels, each written into a copy of the first song.
    Header const headers[] = {
        {"rate-1.ogg", 2, 1}, {"rate-max.ogg", 2, 0x7FFFFFFFu}, {"rate-above-int.ogg", 2, 0xFFFFFFFFu},
        {"rate-0.ogg", 2, 0}, {"channels-1.ogg", 1, 44100},     {"channels-8.ogg", 8, 44100},
    };
    for (Header const& header : headers)
    {
        std::vector<std::uint8_t> bytes = piece;
        // A false return marks the batch as failed, but the seed is still written.
        ok = OggPages::SetIdentification(bytes, header.m_Channels, header.m_Rate) && ok;
        ok = Write("song", header.m_Name, bytes) && ok;
    }
    return ok;
}

SongSynth::SongSpec MakeSongSpec(SongSynth::Content content, int rate, int channels, double seconds)
{
    SongSynth::SongSpec spec;
    spec.m_Content = content;
    spec.m_SampleRate = rate;
    spec.m_Channels = channels;
    // Same frame count rule as SongSeeds, e.g. 1.5 s at 22050 Hz gives 33075 frames.
    spec.m_Frames = static_cast<long>(seconds * rate);
    return spec;
}

std::vector<std::uint8_t> Join(std::vector<std::uint8_t> a, std::vector<std::uint8_t> const& b)
{
    // a is taken by value, so the caller's vector is left unchanged.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// An ID3v2 tag: the given version and flags, a size field as given (four 7-bit
// bytes, or any bytes to make it hostile) and a body.
std::vector<std::uint8_t> Id3Tag(std::uint8_t version, std::uint8_t flags, std::uint32_t size,
                                 std::vector<std::uint8_t> const& body)
{
    // Ten header bytes: ID3, the version, a zero revision byte, the flags and the size in 7-bit
    // groups; e.g. 3000 gives 0, 0, 0x17, 0x38 (23 * 128 + 56).
    std::vector<std::uint8_t> tag = {'I',
                                     'D',
                                     '3',
                                     version,
                                     0,
                                     flags,
                                     static_cast<std::uint8_t>(size >> 21 & 0x7F),
                                     static_cast<std::uint8_t>(size >> 14 & 0x7F),
                                     static_cast<std::uint8_t>(size >> 7 & 0x7F),
                                     static_cast<std::uint8_t>(size & 0x7F)};
    return Join(tag, body);
}

// A tag body that looks like MPEG audio: frame headers a frame apart, and a
// title frame.
std::vector<std::uint8_t> HostileTagBody(std::size_t size)
{
    // The filler bytes stay wherever the title frame and the frame headers do not overwrite them.
    std::vector<std::uint8_t> body(size, 0x55);
    std::string const title = "TIT2\x00\x00\x00\x05\x00\x00\x00Song";
    std::copy(title.begin(), title.end(), body.begin());
    // Starts after the title frame and keeps all four header bytes inside the body; a 200-byte
    // body gets one header, at 20, and a 600-byte body gets two, at 20 and 437.
    for (std::size_t i = 20; i + 4 < size; i += 417)
    {
        body[i] = 0xFF;
        body[i + 1] = 0xFB;
        body[i + 2] = 0x90;
        body[i + 3] = 0x64;
    }
    return body;
}

// MP3 seeds: every MPEG version the rates pick (1, 2, 2.5), variable rate
// with a Xing header and constant rate without, then tags, junk, cuts, flipped
// bytes and frame count headers that lie.
bool Mp3Seeds()
{
    using SongSynth::Content;
    struct Song
    {
        char const* m_Name;
        SongSynth::SongSpec m_Spec;
        int m_Bitrate;
    };
    // Only the two entries named cbr set a bitrate; the rest pass 0.
    Song const songs[] = {
        {"piece-44100-2.mp3", MakeSongSpec(Content::Piece, 44100, 2, 2.0), 0},
        {"piece-22050-1.mp3", MakeSongSpec(Content::Piece, 22050, 1, 2.0), 0},
        {"tone-8000-1.mp3", MakeSongSpec(Content::Tone, 8000, 1, 1.5), 0},
        {"silence-48000-2-cbr.mp3", MakeSongSpec(Content::Silence, 48000, 2, 1.0), 128},
        {"piece-11025-2-cbr.mp3", MakeSongSpec(Content::Piece, 11025, 2, 1.0), 32},
    };
    bool ok = true;
    std::vector<std::uint8_t> piece;
    for (Song const& song : songs)
    {
        SongSynth::SongSpec spec = song.m_Spec;
        spec.m_Mp3Bitrate = song.m_Bitrate;
        std::vector<std::uint8_t> bytes;
        ok = SongSeed(song.m_Name, spec, bytes) && ok;
        if (piece.empty())
            piece = bytes;
    }
    // Without a base of at least 4096 bytes no derived seed is written; the 300-byte cut and the
    // flip step of size / 11 both depend on this.
    if (piece.size() < 4096)
        return false;
    std::string const t = "mp3";

    ok = Write(t, "cut-half.mp3",
               std::vector<std::uint8_t>(piece.begin(), piece.begin() + piece.size() / 2)) &&
         ok;
    ok = Write(t, "cut-first-frame.mp3", std::vector<std::uint8_t>(piece.begin(), piece.begin() + 300)) && ok;
    std::vector<std::uint8_t> flipped = piece;
    // The same flipping as for the Ogg seeds, at a step of an eleventh, and with no checksum
    // recomputed afterwards.
    for (std::size_t i = flipped.size() / 3; i < flipped.size(); i += flipped.size() / 11)
        flipped[i] ^= 0x5A;
    ok = Write(t, "flipped.mp3", flipped) && ok;

    ok = Write(t, "id3v23.mp3", Join(Id3Tag(3, 0, 3000, HostileTagBody(3000)), piece)) && ok;
    // A v2.4 tag with the footer flag 0x10 and a 600-byte body, followed by its ten-byte footer,
    // whose size bytes 0, 0, 4, 0x58 encode the same 600 (4 * 128 + 88).
    std::vector<std::uint8_t> footer = Id3Tag(4, 0x10, 600, HostileTagBody(600));
    footer.insert(footer.end(), {'3', 'D', 'I', 4, 0, 0x10, 0, 0, 4, 0x58});
    ok = Write(t, "id3v24-footer.mp3", Join(footer, piece)) && ok;
    // A 40-byte v2.3 tag followed by a 500-byte v2.2 tag, then the audio.
    ok = Write(t, "id3-twice.mp3",
               Join(Id3Tag(3, 0, 40, HostileTagBody(40)),
                    Join(Id3Tag(2, 0, 500, HostileTagBody(500)), piece))) &&
         ok;
    // The size field says 0x0FFFFFFF, all four 7-bit groups full, but only 200 body bytes follow.
    ok = Write(t, "id3-larger-than-file.mp3", Join(Id3Tag(3, 0, 0x0FFFFFFF, HostileTagBody(200)), piece)) &&
         ok;
    // Size 0 and no body, so the header is directly followed by audio.
    ok = Write(t, "id3-bad-size.mp3", Join(Id3Tag(3, 0, 0, {}), piece)) && ok;
    ok = Write(t, "id3-only.mp3", Id3Tag(3, 0, 2000, HostileTagBody(2000))) && ok;
    std::vector<std::uint8_t> badSize = Id3Tag(3, 0, 100, HostileTagBody(100));
    badSize[6] = 0xFF; // not a 7-bit byte: not a tag at all
    ok = Write(t, "id3-size-not-7bit.mp3", Join(badSize, piece)) && ok;
    std::vector<std::uint8_t> junk(900, 0x20);
    // A lone pair of sync bytes inside 900 bytes of spaces, placed before the real audio.
    junk[300] = 0xFF;
    junk[301] = 0xFB;
    ok = Write(t, "junk-front.mp3", Join(junk, piece)) && ok;
    std::vector<std::uint8_t> id3v1(128, ' ');
    // A 128-byte block starting with TAG, appended after the audio.
    std::copy_n("TAG", 3, id3v1.begin());
    ok = Write(t, "id3v1-end.mp3", Join(piece, id3v1)) && ok;

    // The Xing header sits right after the side information of the first
    // frame (36 bytes in for stereo MPEG-1); its frame count can lie, and the
    // same place can hold a VBRI header's fields instead.
    for (std::size_t at = 0; at + 12 < 200 && at + 12 < piece.size(); ++at)
    {
        // The first Xing or Info tag within the first 200 bytes is used; the at + 12 bounds keep
        // the four bytes from at + 8 to at + 11 inside the file.
        if (std::equal(piece.begin() + at, piece.begin() + at + 4, "Xing") ||
            std::equal(piece.begin() + at, piece.begin() + at + 4, "Info"))
        {
            std::vector<std::uint8_t> lie = piece;
            // Those four bytes, 0x7F followed by three 0xFF, form the largest signed 32-bit count
            // when read big-endian; the next seed zeroes them instead.
            lie[at + 8] = 0x7F;
            lie[at + 9] = lie[at + 10] = lie[at + 11] = 0xFF;
            ok = Write(t, "xing-huge-count.mp3", lie) && ok;
            lie[at + 8] = lie[at + 9] = lie[at + 10] = lie[at + 11] = 0;
            ok = Write(t, "xing-zero-count.mp3", lie) && ok;
            std::vector<std::uint8_t> vbri = piece;
            // Eighteen bytes are copied at the fixed offset 36, not at the found position, into a
            // fresh copy of the first song.
            std::copy_n("VBRI\x00\x01\x04\x81\x00\x32\x00\x00\x10\x00\x00\x00\x00\x40", 18,
                        vbri.begin() + 36);
            ok = Write(t, "vbri.mp3", vbri) && ok;
            // Only the first match is used; a song with neither tag gets none of these three
            // seeds.
            break;
        }
    }
    return ok;
}

// Sets the sample rate and the total sample count in a FLAC file's stream
// information (bytes 18 to 25 of a plain file).
void SetStreamInfo(std::vector<std::uint8_t>& bytes, std::uint32_t rate, std::uint64_t total)
{
    // A file too short to hold the stream information is left unchanged.
    if (bytes.size() < 26)
        return;
    // The 20-bit rate fills bytes 18 and 19 and the high nibble of byte 20; e.g. 44100 = 0xAC44
    // gives 0x0A, 0xC4 and nibble 4, and byte 20's low nibble is kept.
    bytes[18] = static_cast<std::uint8_t>(rate >> 12);
    bytes[19] = static_cast<std::uint8_t>(rate >> 4);
    bytes[20] = static_cast<std::uint8_t>((bytes[20] & 0x0F) | (rate & 0x0F) << 4);
    // The 36-bit total takes the low nibble of byte 21 and then bytes 22 to 25, most significant
    // first; the high nibble of byte 21 is kept.
    bytes[21] = static_cast<std::uint8_t>((bytes[21] & 0xF0) | (total >> 32 & 0x0F));
    for (int i = 0; i < 4; ++i)
        bytes[22 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(total >> (24 - 8 * i));
}

// FLAC seeds: 8, 16 and 24 bits in one and two channels, the refused 6
// channels and 32 bits, then cuts, flipped bytes (checksums kept right), an
// ID3v2 tag in front and stream information that lies.
bool FlacSeeds()
{
    using SongSynth::Content;
    struct Song
    {
        char const* m_Name;
        SongSynth::SongSpec m_Spec;
        int m_Bits;
    };
    // 8, 16 and 24 bits in one or two channels are the regular cases; 6 channels, 32 bits and 12
    // bits are written as well.
    Song const songs[] = {
        {"piece-44100-2-16.flac", MakeSongSpec(Content::Piece, 44100, 2, 1.5), 16},
        {"piece-22050-1-8.flac", MakeSongSpec(Content::Piece, 22050, 1, 1.5), 8},
        {"tone-48000-2-24.flac", MakeSongSpec(Content::Tone, 48000, 2, 0.5), 24},
        {"silence-8000-1-16.flac", MakeSongSpec(Content::Silence, 8000, 1, 1.0), 16},
        {"piece-44100-6-16.flac", MakeSongSpec(Content::Piece, 44100, 6, 0.2), 16},
        {"piece-44100-2-32.flac", MakeSongSpec(Content::Piece, 44100, 2, 0.2), 32},
        {"piece-44100-2-12.flac", MakeSongSpec(Content::Piece, 44100, 2, 0.2), 12},
    };
    bool ok = true;
    std::vector<std::uint8_t> piece;
    for (Song const& song : songs)
    {
        SongSynth::SongSpec spec = song.m_Spec;
        spec.m_FlacBits = song.m_Bits;
        std::vector<std::uint8_t> bytes;
        ok = SongSeed(song.m_Name, spec, bytes) && ok;
        if (piece.empty())
            piece = bytes;
    }
    if (piece.size() < 4096)
        return false;
    std::string const t = "flac";
    ok = Write(t, "cut-half.flac",
               std::vector<std::uint8_t>(piece.begin(), piece.begin() + piece.size() / 2)) &&
         ok;
    // 30 bytes stop partway through the stream information, which runs to byte 42 in a plain file.
    ok = Write(t, "cut-metadata.flac", std::vector<std::uint8_t>(piece.begin(), piece.begin() + 30)) && ok;
    std::vector<std::uint8_t> flipped = piece;
    // Flips one byte at every ninth of the file, then recomputes the frame checksums so that
    // libFLAC decodes the damaged frames instead of rejecting them.
    for (std::size_t i = flipped.size() / 3; i < flipped.size(); i += flipped.size() / 9)
        flipped[i] ^= 0x5A;
    FlacFrames::FixChecksums(flipped);
    ok = Write(t, "flipped.flac", flipped) && ok;
    ok = Write(t, "id3-front.flac", Join(Id3Tag(3, 0, 700, HostileTagBody(700)), piece)) && ok;

    // 66150 is the first song's length, 1.5 s at 44100 Hz; 0xFFFFFFFFF fills all 36 total bits and
    // 0xFFFFF all 20 rate bits.
    struct Info
    {
        char const* m_Name;
        std::uint32_t m_Rate;
        std::uint64_t m_Total;
    } const infos[] = {
        {"total-unknown.flac", 44100, 0},  {"total-huge.flac", 44100, 0xFFFFFFFFFull},
        {"total-short.flac", 44100, 1000}, {"rate-0.flac", 0, 66150},
        {"rate-1.flac", 1, 66150},         {"rate-max.flac", 0xFFFFF, 66150},
    };
    for (Info const& info : infos)
    {
        std::vector<std::uint8_t> bytes = piece;
        SetStreamInfo(bytes, info.m_Rate, info.m_Total);
        ok = Write(t, info.m_Name, bytes) && ok;
    }
    return ok;
}

#endif

bool WritePNGSeed(std::string const& name, int width, int height, int depth, int colorType, bool transparency)
{
    std::string const path = g_Root + "/png/" + name;
    std::filesystem::create_directories(g_Root + "/png");
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp)
        return false;
    // libpng reports errors by longjmp to the setjmp below, which destroys the write state, closes
    // the file and returns false.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        std::fclose(fp);
        return false;
    }
    png_init_io(png, fp);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), depth,
                 colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The palette and the alpha values are used only by the colour types that need them.
    png_color palette[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    png_byte alpha[2] = {0, 128};
    png_color_16 key = {};
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette, 4);
    if (transparency)
        png_set_tRNS(png, info, colorType == PNG_COLOR_TYPE_PALETTE ? alpha : nullptr, 2,
                     colorType == PNG_COLOR_TYPE_PALETTE ? nullptr : &key);
    png_write_info(png, info);
    // Row bytes follow from width, depth and colour type, e.g. 2 grey-alpha pixels at 16 bits make
    // 8 bytes.
    std::vector<png_byte> row(png_get_rowbytes(png, info));
    for (int y = 0; y < height; ++y)
    {
        for (std::size_t i = 0; i < row.size(); ++i)
            row[i] = static_cast<png_byte>((i * 37 + static_cast<std::size_t>(y) * 11) &
                                           (depth < 8 ? 0x55 : 0xFF));
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // A failed close also fails the seed, since buffered bytes are only written then.
    return std::fclose(fp) == 0;
}

void PNGSeeds()
{
    // Covers RGB, RGBA, 1-bit grey, 16-bit grey with alpha, a 2-bit palette with transparency, and
    // RGB with a colour key.
    WritePNGSeed("rgb.png", 4, 2, 8, PNG_COLOR_TYPE_RGB, false);
    WritePNGSeed("rgba.png", 3, 3, 8, PNG_COLOR_TYPE_RGB_ALPHA, false);
    WritePNGSeed("grey1.png", 9, 2, 1, PNG_COLOR_TYPE_GRAY, false);
    WritePNGSeed("grey16.png", 2, 2, 16, PNG_COLOR_TYPE_GRAY_ALPHA, false);
    WritePNGSeed("palette.png", 5, 2, 2, PNG_COLOR_TYPE_PALETTE, true);
    WritePNGSeed("rgbkey.png", 2, 2, 8, PNG_COLOR_TYPE_RGB, true);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_fuzz_seeds <corpus folder>\n");
        // 2 means wrong usage; 1 below means a song group failed.
        return 2;
    }
    g_Root = argv[1];
    // Results of the non-song seed writes do not affect the exit status.
    VSDSeeds();
    MS3DSeeds();
    OBJSeeds();
    GlyphSeeds();
    PNGSeeds();
    HiscoreSeeds();
    RunSeeds();
    TrackSeeds();
#if defined(VELMORA_SONG_SEEDS)
    // All three groups run even if an earlier one fails.
    bool const songs = SongSeeds();
    bool const mp3 = Mp3Seeds();
    bool const flac = FlacSeeds();
    return songs && mp3 && flac ? 0 : 1;
#else
    return 0;
#endif
}
