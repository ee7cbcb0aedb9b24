// The scripted session that `scripts/run` plays without a display: the
// title, the song selection, the analysis, a race that changes lanes, collects
// capsules and hits mines, the name entry, the hiscore table, the title again,
// a second race of the song against the first one's ghost, its table and the
// quit. Its button script and the frames of its stages live in
// scripts/demo/ (session.replay, stages.txt), made by this test with
// VELMORA_UPDATE_REFERENCES=1 from the songs listed in songs.txt.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "GameSession.h"
#include "Race/RunFile.h"
#include "host/engine/ButtonScript.h"
#include "tests/Support/ChildProgram.h"

namespace FlowTest
{
namespace
{
namespace fs = std::filesystem;

std::string DemoFile(std::string const& name)
{
    return TestSupport::SourceDir() + "/scripts/demo/" + name;
}

struct DemoSong
{
    std::string m_Path;
    double m_Seconds;
    double m_Tempo;
    unsigned m_Seed;
};

// songs.txt: "path|seconds|tempo|seed" per line, '#' comments.
std::vector<DemoSong> ReadDemoSongs()
{
    std::vector<DemoSong> songs;
    for (std::string const& line : TestSupport::ReadLines(DemoFile("songs.txt")))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::stringstream fields(line);
        DemoSong song;
        std::string seconds, tempo, seed;
        std::getline(fields, song.m_Path, '|');
        std::getline(fields, seconds, '|');
        std::getline(fields, tempo, '|');
        std::getline(fields, seed, '|');
        song.m_Seconds = std::stod(seconds);
        song.m_Tempo = std::stod(tempo);
        song.m_Seed = static_cast<unsigned>(std::stoul(seed));
        songs.push_back(song);
    }
    return songs;
}

bool WriteDemoSongs(std::string const& musicFolder)
{
    std::vector<DemoSong> const songs = ReadDemoSongs();
    for (DemoSong const& song : songs)
    {
        // The session plays among the Ogg songs only; scripts/run leaves the
        // demo's MP3 and FLAC songs out of it too.
        if (song.m_Path.size() < 4 || song.m_Path.compare(song.m_Path.size() - 4, 4, ".ogg") != 0)
            continue;
        fs::create_directories(fs::path(musicFolder + "/" + song.m_Path).parent_path());
        if (!WriteSong(musicFolder + "/" + song.m_Path, song.m_Seconds, song.m_Tempo, song.m_Seed))
            return false;
    }
    return !songs.empty();
}

// stages.txt: "name frame" per line; the frame counts from 0 at the first
// picture the game presents.
std::map<std::string, int> ReadStages()
{
    std::map<std::string, int> stages;
    for (std::string const& line : TestSupport::ReadLines(DemoFile("stages.txt")))
    {
        std::stringstream fields(line);
        std::string name;
        int frame = -1;
        if (line.empty() || line[0] == '#' || !(fields >> name >> frame))
            continue;
        stages[name] = frame;
    }
    return stages;
}

Names const SessionStates = {"Init",        "Splash",      "Menu",    "SelSong", "Convert",
                             "PlayPrepare", "Play",        "Hiscore", "Menu",    "SelSong",
                             "Convert",     "PlayPrepare", "Play",    "Hiscore", "Menu"};

// The ship and the ghost of the race: the ghost settled a lane beside the
// ship, or the ship covering part of it (their places across the road one to
// two and a half units apart, in the same lane).
bool GhostBeside(Race const& race)
{
    Player const* ghost = race.GetGhost().GetPlayer();
    Player const& ship = *race.GetPlayer();
    int const apart = race.GetGhost().GetLane() - ship.m_Lane;
    return race.GetGhost().HasRun() && (apart == 1 || apart == -1) &&
           ghost->m_Offset == ghost->m_TargetOffset && ship.m_Offset == ship.m_TargetOffset;
}

bool GhostBehind(Race const& race)
{
    Player const* ghost = race.GetGhost().GetPlayer();
    Player const& ship = *race.GetPlayer();
    if (!race.GetGhost().HasRun())
        return false;
    Velmora::Fixed apart = ghost->m_Offset - ship.m_Offset;
    if (apart < Velmora::Fixed(0))
        apart = -apart;
    return race.GetGhost().HasRun() && race.GetGhost().GetLane() == ship.m_Lane &&
           apart > Velmora::Fixed(1) && apart < Velmora::Fixed(2.5f);
}

// Plays the session with the test's own hands (the autopilot in the race) and
// writes its button script and its stages.
void MakeSession(GameSession& game)
{
    std::vector<U32> words;
    std::vector<std::pair<std::string, int>> stages;
    auto step = [&](U32 word)
    {
        words.push_back(word);
        game.Frame(word);
    };
    auto wait = [&](int frames)
    {
        for (int i = 0; i < frames; ++i)
            step(0);
    };
    auto press = [&](U32 word, int after)
    {
        step(word);
        wait(after);
    };
    auto stage = [&](char const* name) { stages.emplace_back(name, game.FrameCount() - 1); };
    auto waitFor = [&](int state)
    {
        for (int i = 0; i < 5000 && game.Game().GetState() != state; ++i)
            step(0);
    };

    waitFor(MainApp::StateMenu);
    wait(45);
    stage("title");
    press(Select, 20);
    for (int i = 0; i < 3; ++i)
        press(Down, 12);
    wait(30);
    stage("songs");
    press(B, 0);
    waitFor(MainApp::StateConvert);
    wait(12);
    stage("analysis");
    waitFor(MainApp::StatePlay);
    U32 buttons = 0;
    for (int i = 0; i < 100000 && game.Game().GetState() == MainApp::StatePlay; ++i)
    {
        buttons = Autopilot::Buttons(*game.Game().GetRace(), buttons);
        step(buttons);
        if (game.Game().GetRace()->GetSongTime() < Velmora::Fixed(12) || stages.back().first == "race")
            continue;
        stage("race");
    }
    wait(30);
    // "ACE" for the new row.
    press(Up, 10);
    press(Right, 10);
    for (int i = 0; i < 3; ++i)
        press(Up, 10);
    press(Right, 10);
    for (int i = 0; i < 5; ++i)
        press(Up, 10);
    wait(20);
    stage("name-entry");
    press(Right, 40);
    stage("hiscores");
    press(Menu, 60);
    stage("title-again");

    // The same song again, against the ghost of the first race: the ship
    // waits on the middle lane until the ghost is seen beside it, then the
    // autopilot steers until the ghost is seen behind it, and it waits again
    // to the end.
    press(Select, 20);
    press(B, 0);
    waitFor(MainApp::StatePlay);
    buttons = 0;
    bool beside = false;
    bool behind = false;
    for (int i = 0; i < 100000 && game.Game().GetState() == MainApp::StatePlay; ++i)
    {
        Race const& race = *game.Game().GetRace();
        buttons = beside && !behind ? Autopilot::Buttons(race, buttons) : 0;
        step(buttons);
        if (game.Game().GetState() != MainApp::StatePlay || race.GetSongTime() < Velmora::Fixed(2))
            continue;
        if (!beside && GhostBeside(race))
        {
            beside = true;
            stage("ghost-beside");
        }
        else if (beside && !behind && GhostBehind(race))
        {
            behind = true;
            stage("ghost-behind");
        }
    }
    wait(30);
    press(Menu, 60);
    stage("title-last");
    press(Menu, 0);

    std::ofstream script(DemoFile("session.replay"));
    script << "# The scripted session of scripts/run: one line per frame (\"*N\" repeats).\n"
              "# Made by tests/Flow/SessionTest.cpp with VELMORA_UPDATE_REFERENCES=1.\n";
    for (std::size_t i = 0; i < words.size();)
    {
        std::size_t run = 1;
        while (i + run < words.size() && words[i + run] == words[i])
            ++run;
        script << Velmora::ButtonScript::FormatLine(words[i]);
        if (run > 1)
            script << " *" << run;
        script << "\n";
        i += run;
    }
    std::ofstream list(DemoFile("stages.txt"));
    list << "# The stages of the scripted session and the frames that show them.\n";
    for (auto const& s : stages)
        list << s.first << " " << s.second << "\n";
}

TEST(Session, TheScriptedSessionPlaysEveryStage)
{
    GameSession game;
    ASSERT_TRUE(WriteDemoSongs(game.File("Music")));
    char const* update = std::getenv("VELMORA_UPDATE_REFERENCES");
    if (update && std::string(update) == "1")
    {
        ASSERT_TRUE(game.Start());
        MakeSession(game);
        game.Stop();
    }

    GameSession replay;
    ASSERT_TRUE(WriteDemoSongs(replay.File("Music")));
    replay.ReplayScript(DemoFile("session.replay"));
    ASSERT_TRUE(replay.Start());
    std::map<std::string, int> const stages = ReadStages();
    std::map<int, int> stateAt;
    int capsules = 0;
    int mines = 0;
    std::vector<int> lanes;
    // The races, told apart by their ghosts; the frames each showed its ghost
    // beside and behind the ship.
    int firstScore = 0;
    int ghostFrames = 0;
    std::map<int, bool> beside, behind;
    while (replay.Frame() && replay.FrameCount() < 100000)
    {
        MainApp& app = replay.Game();
        int const frame = replay.FrameCount() - 1;
        stateAt[frame] = app.GetState();
        if (app.GetState() == MainApp::StatePlay && app.GetRace())
        {
            Race const& race = *app.GetRace();
            if (!race.GetGhost().HasRun())
            {
                capsules = race.GetCapsulesCollected();
                mines = race.GetMinesHit();
                firstScore = race.GetScore();
                if (lanes.empty() || lanes.back() != race.GetLane())
                    lanes.push_back(race.GetLane());
                continue;
            }
            ghostFrames += race.IsGhostShown() && race.GetGhost().GetPlayer()->m_Ship->m_Enabled == 1;
            beside[frame] = GhostBeside(race);
            behind[frame] = GhostBehind(race);
        }
    }
    EXPECT_TRUE(replay.Game().IsQuitting());
    EXPECT_EQ(replay.EnteredStates(), SessionStates);
    EXPECT_GT(capsules, 0);
    EXPECT_GT(mines, 0);
    EXPECT_GT(lanes.size(), 3u) << "the ship should change lanes";

    std::map<std::string, int> const expected = {
        {"title", MainApp::StateMenu},         {"songs", MainApp::StateSelSong},
        {"analysis", MainApp::StateConvert},   {"race", MainApp::StatePlay},
        {"name-entry", MainApp::StateHiscore}, {"hiscores", MainApp::StateHiscore},
        {"title-again", MainApp::StateMenu},   {"ghost-beside", MainApp::StatePlay},
        {"ghost-behind", MainApp::StatePlay},  {"title-last", MainApp::StateMenu}};
    for (auto const& e : expected)
    {
        ASSERT_EQ(stages.count(e.first), 1u) << e.first;
        EXPECT_EQ(stateAt[stages.at(e.first)], e.second) << e.first;
    }

    // The second race rode against the first one's ghost all the way, and the
    // stages show it beside and behind the ship.
    EXPECT_GT(ghostFrames, 60 * 30);
    EXPECT_TRUE(beside[stages.at("ghost-beside")]);
    EXPECT_TRUE(behind[stages.at("ghost-behind")]);

    // The first race holds rank 1 as "ACE" and its run is the best run; the
    // second scored less.
    std::string const song = ReadDemoSongs()[0].m_Path;
    std::vector<unsigned char> const table = TestSupport::ReadBytes(replay.Music(song + ".scr"));
    ASSERT_GE(table.size(), 4u + 8u + 20u);
    EXPECT_EQ(std::string(table.begin() + 12, table.begin() + 32), "ACE                 ");
    int const score = table[4] | table[5] << 8 | table[6] << 16 | table[7] << 24;
    EXPECT_EQ(score, firstScore);
    EXPECT_LT(replay.Game().GetScore(), firstScore);
    BestRun run;
    ASSERT_TRUE(RunFile::Read(replay.Music(song + ".run"), run));
    EXPECT_EQ(run.m_Score, firstScore);
    EXPECT_GT(run.m_Lanes.size(), 3u);
}

// The same scripted session run twice by the program itself gives the same
// frames, log and hiscore file, byte for byte.
TEST(Session, TheSameSessionTwiceGivesTheSameFramesLogAndTable)
{
    std::map<std::string, int> const stages = ReadStages();
    ASSERT_FALSE(stages.empty());
    std::string frames;
    for (auto const& s : stages)
        frames += (frames.empty() ? "" : ",") + std::to_string(s.second);
    std::string const song = ReadDemoSongs()[0].m_Path;
    std::string const run = fs::current_path().string();

    struct Outcome
    {
        std::string m_Log;
        std::vector<std::vector<unsigned char>> m_Frames;
        std::vector<unsigned char> m_Table;
    };
    auto play = [&](TestSupport::TempDir& folder) -> Outcome
    {
        Outcome outcome;
        for (char const* name : {"Data", "libopengles_lite.so", "sonavex"})
            fs::create_symlink(run + "/" + name, folder.File(name));
        fs::create_directory(folder.File("Music"));
        fs::create_directory(folder.File("Frames"));
        EXPECT_TRUE(WriteDemoSongs(folder.File("Music")));
        TestSupport::WorkingDir cd(folder.Path());
        int const code = ChildProgram::RunProgram("sonavex", {},
                                                  {{"VELMORA_WINDOW", "0"},
                                                   {"VELMORA_VIRTUAL_CLOCK", "1"},
                                                   {"SDL_AUDIODRIVER", "dummy"},
                                                   {"VELMORA_REPLAY", DemoFile("session.replay")},
                                                   {"VELMORA_CAPTURE", folder.File("Frames")},
                                                   {"VELMORA_CAPTURE_FRAMES", frames},
                                                   // Nothing kept from the other run.
                                                   {"XDG_CONFIG_HOME", folder.File("config")},
                                                   {"XDG_DATA_HOME", folder.File("data")}},
                                                  folder.File("log.txt"));
        EXPECT_EQ(code, 0);
        outcome.m_Log = TestSupport::ReadText(folder.File("log.txt"));
        // The session's own folder differs between runs, and so do the memory
        // addresses the image reader logs.
        for (std::size_t at; (at = outcome.m_Log.find(folder.Path())) != std::string::npos;)
            outcome.m_Log.replace(at, folder.Path().size(), "<session>");
        outcome.m_Log =
            std::regex_replace(outcome.m_Log, std::regex("(addr|rowptr)=0x[0-9a-f]+"), "$1=<address>");
        for (auto const& s : stages)
        {
            char name[40];
            std::snprintf(name, sizeof(name), "Frames/frame_%06d.png", s.second);
            outcome.m_Frames.push_back(TestSupport::ReadBytes(folder.File(name)));
            EXPECT_FALSE(outcome.m_Frames.back().empty()) << s.first;
        }
        outcome.m_Table = TestSupport::ReadBytes(folder.File("Music/" + song + ".scr"));
        return outcome;
    };
    TestSupport::TempDir first("sonavex-session");
    TestSupport::TempDir second("sonavex-session");
    Outcome const a = play(first);
    Outcome const b = play(second);
    EXPECT_NE(a.m_Log.find("[I] MainLoop Left."), std::string::npos) << a.m_Log;
    EXPECT_EQ(a.m_Log, b.m_Log);
    EXPECT_TRUE(a.m_Frames == b.m_Frames);
    EXPECT_EQ(a.m_Table, b.m_Table);
    EXPECT_GE(a.m_Table.size(), 32u);
}
} // namespace
} // namespace FlowTest
