/*
 * Tests RegionRules::Classify, which puts a function into a region from the file that holds it,
 * its symbol name and its source file. Rules gives rules whose own folder is the program's run
 * folder. The second test shows that driver, decoder and library lists given as colon-separated
 * settings replace the built-in ones, while the soft-float and integer-helper names stay as they
 * were.
 */
#include "Regions.h"

#include <gtest/gtest.h>

using ArmProfile::Region;
using ArmProfile::RegionRules;

namespace
{
RegionRules Rules()
{
    RegionRules rules;
    rules.AddOwnFolder("/work/build-armel/run");
    return rules;
}

TEST(Regions, FunctionsFallIntoTheirRegions)
{
    struct Case
    {
        char const* m_Path;
        char const* m_Symbol;
        char const* m_Source;
        Region m_Expected;
    };
    // As the cases show, a driver file wins over every other rule, and a soft-float symbol wins
    // over both the C library and the program's own files. libgcc's integer helper wins over the C
    // library, and a decoder is found by its source path inside the program or by its library
    // file.
    Case const cases[] = {
        // The program's own files: game, engine, and what is linked into them.
        {"/work/build-armel/run/sonavex", "_ZN7MainApp12ProcessFrameEv", "/src/game/Flow/MainApp.cpp",
         Region::GameEngine},
        {"/work/build-armel/run/libvelmora.so", "", "", Region::GameEngine},
        {"/work/build-armel/run/sonavex", "__aeabi_fmul", "", Region::SoftFloat},
        {"/work/build-armel/run/libvelmora.so", "__aeabi_dadd", "", Region::SoftFloat},
        {"/work/build-armel/run/sonavex", "__aeabi_cdcmple", "", Region::SoftFloat},
        {"/work/build-armel/run/sonavex", "__aeabi_ui2d", "", Region::SoftFloat},
        {"/work/build-armel/run/sonavex", "__aeabi_l2f", "", Region::SoftFloat},
        {"/work/build-armel/run/sonavex", "__floatunsidf", "", Region::SoftFloat},
        {"/work/build-armel/run/sonavex", "__fixdfsi", "", Region::SoftFloat},
        {"/work/build-armel/run/sonavex", "__extendsfdf2", "", Region::SoftFloat},
        {"/work/build-armel/run/sonavex", "__ltsf2", "", Region::SoftFloat},
        {"/work/build-armel/run/sonavex", "__aeabi_idivmod", "", Region::IntHelpers},
        {"/work/build-armel/run/sonavex", "__aeabi_uldivmod", "", Region::IntHelpers},
        {"/work/build-armel/run/sonavex", "__aeabi_llsl", "", Region::IntHelpers},
        {"/work/build-armel/run/sonavex", "__udivsi3", "", Region::IntHelpers},
        {"/work/build-armel/run/sonavex", "__divdi3", "", Region::IntHelpers},
        // Tremor compiled into the program is a decoder, by its source.
        {"/work/build-armel/run/sonavex", "mdct_backward", "/work/.deps/tremor/mdct.c", Region::Decoders},
        {"/sysroot/usr/lib/arm-linux-gnueabi/libvorbisfile.so.3.3.8", "ov_read", "", Region::Decoders},
        {"/sysroot/usr/lib/arm-linux-gnueabi/libmad.so.0.2.1", "mad_synth_frame", "", Region::Decoders},
        // The driver wins over everything, its own soft-float included.
        {"/work/build-armel/run/libopengles_lite.so", "eglSwapBuffers", "", Region::GLDriver},
        {"/work/build-armel/run/libopengles_lite.so", "__aeabi_fadd", "", Region::GLDriver},
        {"/sysroot/usr/lib/arm-linux-gnueabi/dri/swrast_dri.so", "", "", Region::GLDriver},
        {"/sysroot/usr/lib/arm-linux-gnueabi/libLLVM-15.so.1", "", "", Region::GLDriver},
        // The system's libraries.
        {"/sysroot/lib/arm-linux-gnueabi/libc.so.6", "memcpy", "", Region::CLibrary},
        {"/sysroot/lib/arm-linux-gnueabi/libm.so.6", "sinf", "", Region::CLibrary},
        {"/sysroot/usr/lib/arm-linux-gnueabi/libstdc++.so.6.0.30", "", "", Region::CLibrary},
        {"/sysroot/lib/ld-linux.so.3", "", "", Region::CLibrary},
        {"/sysroot/lib/arm-linux-gnueabi/libgcc_s.so.1", "__aeabi_ldivmod", "", Region::IntHelpers},
        // The C library's own copy of a soft-float routine still counts as one.
        {"/sysroot/lib/arm-linux-gnueabi/libc.so.6", "__aeabi_dmul", "", Region::SoftFloat},
        {"/sysroot/usr/lib/arm-linux-gnueabi/libSDL2-2.0.so.0", "SDL_PollEvent", "", Region::Rest},
        {"/sysroot/usr/lib/arm-linux-gnueabi/libpng16.so.16", "png_read_row", "", Region::Rest},
        {"", "", "", Region::Rest},
        // Only the folder itself is the program's, not the ones below it or beside it.
        {"/work/build-armel/run/sub/libx.so", "", "", Region::Rest},
        {"/work/build-armel/run2/libx.so", "", "", Region::Rest},
        // Names that merely look alike.
        {"/work/build-armel/run/sonavex", "__aeabi_dadder", "", Region::IntHelpers},
        {"/work/build-armel/run/sonavex", "_addsf3", "", Region::GameEngine},
        {"/work/build-armel/run/sonavex", "my__adddf3", "", Region::GameEngine},
    };
    // Only files directly in the own folder count as the program's: files under sub and run2 fall
    // to Rest, as does an empty path.
    RegionRules const rules = Rules();
    // An unknown __aeabi_ name such as __aeabi_dadder still lands in IntHelpers, while _addsf3 and
    // my__adddf3 stay GameEngine, so the soft-float names are matched whole, not as parts of
    // longer names.
    for (Case const& c : cases)
        EXPECT_EQ(rules.Classify(c.m_Path, c.m_Symbol, c.m_Source), c.m_Expected)
            << c.m_Path << " " << c.m_Symbol << " " << c.m_Source;
}

TEST(Regions, ListsGivenInSettingsReplaceTheDefaults)
{
    RegionRules rules = Rules();
    // After these three calls libEGL is no longer a driver, a tremor source is no longer a
    // decoder, and libc is no longer a C library.
    rules.SetDriverFiles("libmydriver:");
    rules.SetDecoderFiles("/minimp3/");
    rules.SetLibraryFiles("libuClibc");
    EXPECT_EQ(rules.Classify("/lib/libmydriver.so", "glClear", ""), Region::GLDriver);
    EXPECT_EQ(rules.Classify("/lib/libEGL.so.1", "eglSwapBuffers", ""), Region::Rest);
    EXPECT_EQ(rules.Classify("/work/build-armel/run/sonavex", "mp3dec", "/src/minimp3/x.c"), Region::Decoders);
    EXPECT_EQ(rules.Classify("/work/build-armel/run/sonavex", "ov_read", "/x/tremor/vorbisfile.c"),
              Region::GameEngine);
    EXPECT_EQ(rules.Classify("/lib/libuClibc-0.9.so", "memcpy", ""), Region::CLibrary);
    EXPECT_EQ(rules.Classify("/lib/libc.so.6", "memcpy", ""), Region::Rest);
    // Split drops empty pieces, so a double or trailing colon adds no entry and an empty string
    // gives none.
    EXPECT_EQ(RegionRules::Split("a::b:"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(RegionRules::Split("").empty());
}
} // namespace
