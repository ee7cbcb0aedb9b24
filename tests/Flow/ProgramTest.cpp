// The program itself: the order of its start and end, and a start that fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GameSession.h"
#include "tests/Support/ChildProgram.h"

namespace FlowTest
{
namespace
{
namespace fs = std::filesystem;

// The lines of `log` that are in `wanted`, in the order they came.
std::vector<std::string> Picked(std::string const& log, std::vector<std::string> const& wanted)
{
    std::vector<std::string> picked;
    for (std::string const& line : TestSupport::SplitLines(log))
        for (std::string const& w : wanted)
            if (line == w)
                picked.push_back(line);
    return picked;
}

struct ProgramCase
{
    char const* m_Name;
    bool m_WithDriver;
    std::vector<std::string> m_Lines; // in this order, and no other of the watched ones
};

TEST(Program, StartsAndEndsInItsOrderAndAFailedStartStillEndsCleanly)
{
    std::vector<std::string> const watched = {"[D] main {",
                                              "[D] program-top",
                                              "[I] App Initialized. Entering MainLoop.",
                                              "[D] MainApp/InitState: Menu",
                                              "[I] MainLoop Left.",
                                              "[D] program-end",
                                              "[D] };",
                                              "[E] App::Init: Render's Init failed."};
    ProgramCase const cases[] = {
        {"quit on the title",
         true,
         {"[D] main {", "[D] program-top", "[I] App Initialized. Entering MainLoop.",
          "[D] MainApp/InitState: Menu", "[I] MainLoop Left.", "[D] program-end", "[D] };"}},
        // Without the GL ES driver the renderer cannot start: no main loop, no
        // Exit, and still a clean end with status 0.
        {"no GL ES driver",
         false,
         {"[D] main {", "[D] program-top", "[E] App::Init: Render's Init failed.", "[D] program-end",
          "[D] };"}},
    };
    std::string const run = fs::current_path().string();
    for (ProgramCase const& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        TestSupport::TempDir folder("sonavex-program");
        fs::create_symlink(run + "/Data", folder.File("Data"));
        fs::create_symlink(run + "/sonavex", folder.File("sonavex"));
        if (c.m_WithDriver)
            fs::create_symlink(run + "/libopengles_lite.so", folder.File("libopengles_lite.so"));
        TestSupport::WriteText(folder.File("quit.replay"), "- *8\nMenu\n");
        TestSupport::WorkingDir cd(folder.Path());
        int const code = ChildProgram::RunProgram("sonavex", {},
                                                  {{"VELMORA_WINDOW", "0"},
                                                   {"VELMORA_VIRTUAL_CLOCK", "1"},
                                                   {"SDL_AUDIODRIVER", "dummy"},
                                                   {"VELMORA_REPLAY", folder.File("quit.replay")}},
                                                  folder.File("log.txt"), 60);
        std::string const log = TestSupport::ReadText(folder.File("log.txt"));
        EXPECT_EQ(code, 0) << log;
        EXPECT_EQ(Picked(log, watched), c.m_Lines) << log;
    }
}
} // namespace
} // namespace FlowTest
