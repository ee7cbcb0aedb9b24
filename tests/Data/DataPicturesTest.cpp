// The data set as it looks on screen: each model shown by the viewer, and a
// sample of both fonts (every printable character, the five help texts), each
// compared with a reference picture that was looked at when it was made.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/Viewer/ViewerRun.h"

using namespace ViewerRun;

namespace
{
std::string References()
{
    return SourceDir() + "/tests/Data/references/";
}

class ModelPicturesTest : public ::testing::TestWithParam<char const*>
{
};

TEST_P(ModelPicturesTest, TheModelLooksLikeItsReference)
{
    std::string const name = GetParam();
    TempDir dir;
    std::string const log = dir.File("log.txt");
    ASSERT_EQ(RunProgram("velmora-viewer", {"Data/Sonavex/" + name + ".vsd", "--frames", "2"},
                         CaptureEnv(dir.Path(), "1"), log),
              0)
        << ReadText(log);
    std::string const text = ReadText(log);
    EXPECT_EQ(text.find("[E] Viewer"), std::string::npos) << text;
    // The texture beside the model was found and used.
    EXPECT_NE(text.find("[I] Viewer: texture Data/Sonavex/" + name + ".png\n"), std::string::npos) << text;
    ExpectLike(dir.File("frame_000001.png"), References() + name + ".png");
}

INSTANTIATE_TEST_SUITE_P(Models, ModelPicturesTest, ::testing::Values("capsule01", "mine01", "glider01"));

// One run per font, at the line height the game gives it, shows its six
// pages, one page each 60 frames.
struct Font
{
    char const* m_Name;
    char const* m_Size;
};

void PrintTo(Font const& font, std::ostream* out)
{
    *out << font.m_Name << " at " << font.m_Size << " pixels";
}

class FontPicturesTest : public ::testing::TestWithParam<Font>
{
};

TEST_P(FontPicturesTest, EveryPageLooksLikeItsReference)
{
    std::string const font = GetParam().m_Name;
    TempDir dir;
    std::string const log = dir.File("log.txt");
    ASSERT_EQ(RunProgram("velmora-viewer", {"--font", "Data/Fonts/" + font, "--size", GetParam().m_Size},
                         CaptureEnv(dir.Path(), "0,60,120,180,240,300"), log),
              0)
        << ReadText(log);
    std::string const text = ReadText(log);
    EXPECT_EQ(text.find("[E] "), std::string::npos) << text;
    EXPECT_NE(text.find("[I] No window: stopping after 360 frames.\n"), std::string::npos) << text;
    char const* const frames[] = {"000000", "000060", "000120", "000180", "000240", "000300"};
    for (int page = 0; page < 6; ++page)
    {
        ExpectLike(dir.File(std::string("frame_") + frames[page] + ".png"),
                   References() + font + "_page" + std::to_string(page) + ".png");
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, FontPicturesTest,
                         ::testing::Values(Font{"SpaceAge12", "12"}, Font{"04b03", "8"}),
                         [](::testing::TestParamInfo<Font> const& p)
                         { return std::string("f") + p.param.m_Name; });
} // namespace
