// bench_FlowStart: how long the game takes from its start to the title menu's
// first frame, headless, on the real clock, against a plain GL ES 1.1 program
// in the same run. Each iteration starts the real sonavex of the run folder as
// a child process (VELMORA_WINDOW=0, silent audio, no virtual clock) with a
// replay script that waits on the title and then presses Menu, which ends the
// game; and the plain program, flow-plain-quad (PlainQuad.cpp: the same driver
// and EGL set-up, one textured, blended quad), which marks its one presented
// frame the same way. The two take turns, in alternating order.
//
// The game tells the time itself without a change to it: its log and the
// button recorder (VELMORA_RECORD=/dev/stderr) share one pipe, so their lines
// arrive in the order the game wrote them, and each is stamped on the
// monotonic clock as it arrives. The recorder writes a frame's line when the
// frame reads its buttons, right after the previous frame's swap; so the first
// frame line after "MainApp/InitState: Menu" marks the moment the title menu's
// first frame was presented.
//
//   Time        from just before the child is spawned to that moment
//   app_ms      from the log line "program-top" (main is about to create the
//               application object) to that moment
//   init_ms     from the spawn to "App Initialized" (the engine and the game set up)
//   frame1_ms   from the spawn to the presentation of the first frame (the shared
//               interface: fonts, help panel)
//   menu_frame  the frame that first showed the menu (counted from 1)
//   exit_ms     from the spawn to the end of the process (one more menu frame,
//               then the game shuts down)
//   cpu_ms      the child's CPU time (user + system, all threads) for its whole run
//   load        the 1-minute load average before the first run
//   plain_ms    the plain program: from the spawn to its frame presented
//   ratio       Time / plain_ms
// Where the game's time goes, from its log lines:
//   process_ms  the spawn to "program-top": loading the program and its libraries
//   driver_ms   "RenderWizGL::Init" to the renderer's last line: the GL ES
//               driver loaded, Mesa and EGL set up
//   devices_ms  from there to "App::Init: Creating scenetree.": input and audio
//   textures_ms every "Generating Texture." to its "Texture: Format" line before
//               the menu is shown: texture uploads
//   screens_ms  the Init state (fonts, help panel) and the title menu's first
//               frame, less the texture uploads: data files read, scenes built,
//               the first frames drawn
//
//   cd build/run && ./bench_FlowStart
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/Support/Clocks.h"

extern char** environ;

namespace
{
using BenchSupport::LoadAverage;
using BenchSupport::Seconds;

struct Run
{
    // Each line of the standard error stream with the time it arrived.
    std::vector<std::pair<double, std::string>> m_Lines;
    bool m_Ok = false;
    std::string m_Error;
    double m_Start = 0;      // spawn
    double m_AppCreated = 0; // "program-top"
    double m_Initialised = 0;
    double m_FirstFrameShown = 0;
    double m_MenuShown = 0;
    double m_Ended = 0;
    int m_MenuFrame = 0;
    double m_CpuSeconds = 0;
};

// The environment of the child: ours, with the host settings of a headless run.
std::vector<std::string> ChildEnvironment(std::string const& script)
{
    std::vector<std::string> env;
    char const* const replaced[] = {
        "VELMORA_WINDOW=",         "VELMORA_REPLAY=",   "VELMORA_RECORD=",       "VELMORA_CAPTURE=",
        "VELMORA_CAPTURE_FRAMES=", "VELMORA_GL_TRACE=", "VELMORA_VIRTUAL_CLOCK=", "VELMORA_GL_DRAW="};
    bool audio = false;
    for (char** e = environ; *e; ++e)
    {
        bool drop = false;
        for (char const* name : replaced)
            drop = drop || std::strncmp(*e, name, std::strlen(name)) == 0;
        audio = audio || std::strncmp(*e, "SDL_AUDIODRIVER=", 16) == 0;
        if (!drop)
            env.emplace_back(*e);
    }
    env.emplace_back("VELMORA_WINDOW=0");
    env.emplace_back("VELMORA_REPLAY=" + script);
    env.emplace_back("VELMORA_RECORD=/dev/stderr");
    if (!audio)
        env.emplace_back("SDL_AUDIODRIVER=dummy");
    return env;
}

// A frame line of the recorder: what the script holds ("-" or "Menu").
bool IsFrameLine(std::string const& line)
{
    return line == "-" || line == "Menu";
}

// Starts `program` (with the replay script `script`, or without one for the
// plain program) and follows its lines until it ends.
Run StartProgram(std::string const& program, std::string const& script)
{
    Run run;
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
    {
        run.m_Error = "no pipe";
        return run;
    }
    std::vector<std::string> env = ChildEnvironment(script.empty() ? "/dev/null" : script);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(&e[0]);
    envp.push_back(nullptr);
    std::string name = program;
    char* argv[] = {&name[0], nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);

    run.m_Start = Seconds();
    pid_t pid = 0;
    int const spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0)
    {
        close(pipeFds[0]);
        run.m_Error = "cannot start " + program + " (run from the build's run folder)";
        return run;
    }

    // Lines as they arrive, each stamped with the time its bytes were read.
    bool menuEntered = false;
    int frames = 0;
    std::string pending;
    char buffer[4096];
    for (;;)
    {
        // A game that never reaches the menu never reads the Menu press either.
        pollfd wait = {pipeFds[0], POLLIN, 0};
        if (poll(&wait, 1, 30000) <= 0)
        {
            kill(pid, SIGKILL);
            run.m_Error = program + " wrote nothing for 30 s";
        }
        ssize_t const got = read(pipeFds[0], buffer, sizeof(buffer));
        if (got <= 0)
            break;
        double const now = Seconds();
        pending.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
        {
            std::string const line = pending.substr(0, end);
            run.m_Lines.emplace_back(now - run.m_Start, line);
            if (IsFrameLine(line))
            {
                ++frames;
                if (frames == (script.empty() ? 1 : 2))
                    run.m_FirstFrameShown = now;
                if (script.empty() && run.m_MenuShown == 0)
                {
                    run.m_MenuShown = now;
                    run.m_MenuFrame = frames;
                }
                if (menuEntered && run.m_MenuShown == 0)
                {
                    run.m_MenuShown = now;
                    run.m_MenuFrame = frames - 1;
                }
            }
            else if (line == "[D] program-top")
                run.m_AppCreated = now;
            else if (line == "[I] App Initialized. Entering MainLoop.")
                run.m_Initialised = now;
            else if (line == "[D] MainApp/InitState: Menu")
                menuEntered = true;
        }
    }
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.m_Ended = Seconds();
    run.m_CpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    if (run.m_Error.empty())
    {
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            run.m_Error = program + " did not end normally";
        else if (script.empty() ? run.m_MenuShown == 0
                                : run.m_MenuShown == 0 || run.m_AppCreated == 0 || run.m_Initialised == 0)
            run.m_Error = program + " did not show its frame (no Data/ or GL ES driver here?)";
    }
    run.m_Ok = run.m_Error.empty();
    return run;
}

// The game's phases, in seconds, from the times its log lines arrived.
struct Phases
{
    double m_Process = 0, m_Driver = 0, m_Devices = 0, m_Textures = 0, m_Screens = 0;
};

Phases GamePhases(Run const& run)
{
    Phases p;
    double top = 0, render = 0, rendered = 0, scene = 0, initState = 0, splash = 0, menuState = 0, texture = -1;
    for (auto const& [time, line] : run.m_Lines)
    {
        if (line == "[D] program-top")
            top = time;
        else if (line == "[D] RenderWizGL::Init")
            render = time;
        else if (line.rfind("[I] MaxTextureSize=", 0) == 0)
            rendered = time;
        else if (line == "[D] App::Init: Creating scenetree.")
            scene = time;
        else if (line == "[D] MainApp/InitState: Init")
            initState = time;
        else if (line == "[D] MainApp/InitState: Splash")
            splash = time;
        else if (line == "[D] MainApp/InitState: Menu")
            menuState = time;
        else if (line == "[D] Generating Texture.")
            texture = time;
        else if (line.rfind("[D] Texture: Format=", 0) == 0 && texture >= 0)
        {
            if (time <= run.m_MenuShown - run.m_Start)
                p.m_Textures += time - texture;
            texture = -1;
        }
    }
    p.m_Process = top;
    p.m_Driver = rendered > render ? rendered - render : 0;
    p.m_Devices = scene > rendered ? scene - rendered : 0;
    p.m_Screens = (splash - initState) + (run.m_MenuShown - run.m_Start - menuState) - p.m_Textures;
    return p;
}

void BM_StartToMenu(benchmark::State& state)
{
    double const load = LoadAverage();
    std::string folder = (std::filesystem::temp_directory_path() / "sonavex-start-bench-XXXXXX").string();
    if (!mkdtemp(&folder[0]))
        return state.SkipWithError("cannot make a temporary folder");
    // The title shows in the game's fifth frame; it stays a few frames more,
    // then Menu ends the game.
    std::string const script = folder + "/menu.txt";
    if (FILE* file = std::fopen(script.c_str(), "w"))
    {
        std::fputs("- *10\nMenu\n", file);
        std::fclose(file);
    }

    double app = 0, init = 0, frame1 = 0, exit = 0, cpu = 0, plain = 0, total = 0;
    Phases phases;
    int menuFrame = 0;
    bool plainFirst = false;
    for (auto _ : state)
    {
        Run plainRun;
        if (plainFirst)
            plainRun = StartProgram("./flow-plain-quad", "");
        Run const run = StartProgram("./sonavex", script);
        if (!plainFirst)
            plainRun = StartProgram("./flow-plain-quad", "");
        plainFirst = !plainFirst;
        if (!run.m_Ok || !plainRun.m_Ok)
        {
            state.SkipWithError((run.m_Ok ? plainRun : run).m_Error.c_str());
            break;
        }
        plain += plainRun.m_MenuShown - plainRun.m_Start;
        Phases const p = GamePhases(run);
        phases.m_Process += p.m_Process;
        phases.m_Driver += p.m_Driver;
        phases.m_Devices += p.m_Devices;
        phases.m_Textures += p.m_Textures;
        phases.m_Screens += p.m_Screens;
        state.SetIterationTime(run.m_MenuShown - run.m_Start);
        total += run.m_MenuShown - run.m_Start;
        app += run.m_MenuShown - run.m_AppCreated;
        init += run.m_Initialised - run.m_Start;
        frame1 += run.m_FirstFrameShown - run.m_Start;
        exit += run.m_Ended - run.m_Start;
        cpu += run.m_CpuSeconds;
        menuFrame = run.m_MenuFrame;
    }
    std::filesystem::remove_all(folder);

    double const n = static_cast<double>(state.iterations());
    state.counters["app_ms"] = 1000.0 * app / n;
    state.counters["init_ms"] = 1000.0 * init / n;
    state.counters["frame1_ms"] = 1000.0 * frame1 / n;
    state.counters["exit_ms"] = 1000.0 * exit / n;
    state.counters["cpu_ms"] = 1000.0 * cpu / n;
    state.counters["menu_frame"] = menuFrame;
    state.counters["load"] = load;
    state.counters["ratio"] = plain > 0 ? total / plain : 0;
    state.counters["plain_ms"] = 1000.0 * plain / n;
    state.counters["process_ms"] = 1000.0 * phases.m_Process / n;
    state.counters["driver_ms"] = 1000.0 * phases.m_Driver / n;
    state.counters["devices_ms"] = 1000.0 * phases.m_Devices / n;
    state.counters["textures_ms"] = 1000.0 * phases.m_Textures / n;
    state.counters["screens_ms"] = 1000.0 * phases.m_Screens / n;
}
BENCHMARK(BM_StartToMenu)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace
