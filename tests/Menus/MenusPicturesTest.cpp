// The three menus as the player sees them, drawn headless on the host GL ES
// driver with the fonts of the data set and compared with reference pictures
// that were looked at when they were made (see references/README.md).
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Menus/FileBrowser.h"
#include "Menus/Help.h"
#include "Menus/HiscoreTable.h"
#include "Velmora/Scene/ShaderHelpers.h"
#include "tests/Import/ByteWriter.h"
#include "tests/Support/ChildProgram.h"
#include "tests/Support/GameScene.h"

using namespace Velmora;
using namespace TestSupport;

namespace
{
// The frame delta the game runs its menus with: 1092/65536 s.
Fixed const FrameTime = Fixed::FromRaw(1092);

// Compares the frame with the reference of that name, with the tolerance of
// ChildProgram::ExpectLike. VELMORA_UPDATE_REFERENCES=1 writes the reference
// instead.
void ExpectLikeReference(std::string const& frame, std::string const& name)
{
    std::string const reference = SourceDir() + "/tests/Menus/references/" + name + ".png";
    if (char const* update = std::getenv("VELMORA_UPDATE_REFERENCES"); update && std::string(update) == "1")
    {
        std::filesystem::copy_file(frame, reference, std::filesystem::copy_options::overwrite_existing);
        std::cout << "[ update   ] " << reference << "\n";
        return;
    }
    ChildProgram::ExpectLike(frame, reference);
}

// A music folder of a few albums and songs, one with a name too long for a
// line and one in UTF-8.
void MakeMusic(TempDir const& music)
{
    for (char const* folder : {"Albums", "Live Sets", "Demos"})
        std::filesystem::create_directory(music / folder);
    for (char const* song :
         {"Aurora Drive.ogg", "Binary Sunset.ogg", "Chrome Pulse.ogg", "Deep Field.ogg",
          "Echo Chamber (Radio Edit).ogg", "Neon Rain.ogg", "Orbit.ogg", "Parallax.ogg",
          "Caf\xC3\xA9 Nocturne.ogg", "Synthetic Horizons - Extended Night Drive Mix (2009).ogg", "notes.txt",
          "Orbit.ogg.trk", "Orbit.ogg.scr"})
        WriteText(music / song, "song");
}

// The browser as the song selection shows it: top left at (-140, 60).
Ptr<FileBrowser> ShowBrowser(GameScene& scene, TempDir const& music)
{
    Transform* place = Transform::Create();
    place->SetTranslation(Vector3T<Fixed>(Fixed(-140), Fixed(60), Fixed(0)));
    place->SetParent(scene.GetInterface().m_BackgroundGroup);
    Ptr<FileBrowser> browser = FileBrowser::Create();
    browser->SetFontShader(scene.GetInterface().m_SmallFontShader);
    browser->AddExtension(".ogg");
    browser->SetParent(place);
    browser->SetPath(music.Path());
    return browser;
}

TEST(MenusPictures, SongBrowserWithALongNameScrolling)
{
    TempDir music("velmora-music");
    MakeMusic(music);
    GameScene scene;
    ASSERT_TRUE(scene.IsStarted());
    Ptr<FileBrowser> browser = ShowBrowser(scene, music);
    while (browser->GetSelected()->m_Name.size() <= 40)
        browser->SelectNext();
    // 75 frames, a hair short of 1.25 s, on the long name: scrolled by four
    // characters, the pulse near its brightest.
    for (int frame = 0; frame < 75; ++frame)
        browser->Update(FrameTime);

    LogCapture log;
    scene.DrawFrame();
    std::string const frame = scene.DrawFrame();
    EXPECT_FALSE(log.Contains("[E] ")) << log.Text();
    ExpectLikeReference(frame, "song_browser");
}

TEST(MenusPictures, HiscoreTableDuringNameEntry)
{
    TempDir dir("velmora-hiscore");
    std::string const path = dir / "song.ogg.scr";
    TestFiles::ByteWriter stored;
    stored.I32(1);
    stored.I32(9120).String("COMET               ").I32(7340).String("VEGA").I32(5005).String("ION DRIVE");
    stored.I32(2210).String("PULSAR 9").I32(870).String("NEBULA");
    ASSERT_TRUE(WriteBytes(path, stored.Bytes()));

    GameScene scene;
    ASSERT_TRUE(scene.IsStarted());
    Transform* place = Transform::Create();
    place->SetTranslation(Vector3T<Fixed>(Fixed(-60), Fixed(40), Fixed(0)));
    place->SetParent(scene.GetInterface().m_BackgroundGroup);
    Ptr<HiscoreTable> table = HiscoreTable::Create();
    table->SetFontShader(scene.GetInterface().m_SmallFontShader);
    table->SetParent(place);
    ASSERT_TRUE(table->Load(path));
    ASSERT_TRUE(table->AddScore(4321));
    table->Refresh();
    // "NOV" typed, the cursor on the fourth character.
    for (char c : std::string("NOV"))
    {
        for (int i = 0; i < HiscoreTable::FindCharacter(c) + 1; ++i)
            table->NextCharacter();
        table->NextPosition();
    }
    // The cursor shows in the first fifth of every second.
    table->Update(Fixed(1.0625f));

    LogCapture log;
    scene.DrawFrame();
    std::string const frame = scene.DrawFrame();
    EXPECT_FALSE(log.Contains("[E] ")) << log.Text();
    EXPECT_EQ(table->GetEntries()[3].m_Name, "NOV" + std::string(17, ' '));
    ExpectLikeReference(frame, "hiscore_name_entry");
}

TEST(MenusPictures, HelpPanelOverTheSongBrowser)
{
    TempDir music("velmora-music");
    MakeMusic(music);
    GameScene scene;
    ASSERT_TRUE(scene.IsStarted());
    Ptr<FileBrowser> browser = ShowBrowser(scene, music);
    browser->Update(FrameTime);

    Ptr<Help> help = Help::Create();
    help->SetTextShader(scene.GetInterface().m_SmallFontShader);
    help->SetBackgroundShader(CreateTexturedShader("./Data/Sonavex/pixel.png", false, Shader::BlendAlpha));
    help->SetText("- Song Selection -\n\nUp / Down: choose a song or a folder\nB: play the song or open the "
                  "folder\n\nY: help on / off\nMenu: back to the title");
    help->SetParent(scene.GetInterface().m_HelpGroup);

    LogCapture log;
    scene.DrawFrame();
    std::string const frame = scene.DrawFrame();
    EXPECT_FALSE(log.Contains("[E] ")) << log.Text();
    ExpectLikeReference(frame, "help_panel");
}
} // namespace
