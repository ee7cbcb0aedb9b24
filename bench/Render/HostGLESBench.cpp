// Costs of the host GL ES driver, reached through the engine's binding. Run
// from the run folder (build/run), where the driver lives.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Velmora/Render/Wiz/GLAPI.h"

using namespace Velmora;

namespace
{
// The renderer's set-up, with the host settings given for this run.
class Session
{
public:
    // SetOrClear runs for all three variables before GLAPI_Init, so a null capture or trace
    // removes any value an earlier Session in this process left behind. Each benchmark therefore
    // starts from exactly the settings it passes.
    Session(const char* capture, const char* trace)
    {
        SetOrClear("VELMORA_WINDOW", "0");
        SetOrClear("VELMORA_CAPTURE", capture);
        SetOrClear("VELMORA_GL_TRACE", trace);
        // On failure the constructor returns with m_Surface still EGL_NO_SURFACE, so IsReady
        // reports false. The destructor then skips the EGL teardown, because m_Display is still
        // EGL_NO_DISPLAY, but still calls GLAPI_Exit.
        if (!GLAPI_Init())
            return;
        m_Display = GLAPI::eglGetDisplay(EGL_DEFAULT_DISPLAY);
        GLAPI::eglInitialize(m_Display, nullptr, nullptr);
        // The attributes ask for a 5-6-5 colour buffer with no alpha and a 16-bit depth buffer.
        // eglChooseConfig writes at most one matching config into config, since its size argument
        // is 1.
        const EGLint attribs[] = {
            EGL_RED_SIZE,   5,  EGL_GREEN_SIZE,         6,    EGL_BLUE_SIZE,         5,    EGL_ALPHA_SIZE, 0,
            EGL_DEPTH_SIZE, 16, EGL_MAX_PBUFFER_HEIGHT, 1024, EGL_MAX_PBUFFER_WIDTH, 1024, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        GLAPI::eglChooseConfig(m_Display, attribs, &config, 1, &count);
        m_Context = GLAPI::eglCreateContext(m_Display, config, EGL_NO_CONTEXT, nullptr);
        // The native window is the address of m_Window's 16384-byte buffer. The buffer is a
        // member, so it lives as long as the Session and outlasts the surface destroyed in the
        // destructor.
        m_Surface = GLAPI::eglCreateWindowSurface(
            m_Display, config, reinterpret_cast<EGLNativeWindowType>(m_Window.data()), nullptr);
        GLAPI::eglMakeCurrent(m_Display, m_Surface, m_Surface, m_Context);
        // The viewport matches the 240 x 320 frame used by the renderer benchmarks.
        GLAPI::glViewport(0, 0, 240, 320);
    }
    ~Session()
    {
        if (m_Display != EGL_NO_DISPLAY)
        {
            // Nothing is current after this call, so the surface and context are destroyed while
            // unbound, and the display is terminated last.
            GLAPI::eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            GLAPI::eglDestroySurface(m_Display, m_Surface);
            GLAPI::eglDestroyContext(m_Display, m_Context);
            GLAPI::eglTerminate(m_Display);
        }
        GLAPI_Exit();
    }
    // Readiness rests on the window surface alone. A failed context or config shows up only if it
    // also makes surface creation fail.
    bool IsReady() const { return m_Surface != EGL_NO_SURFACE; }
    void Frame()
    {
        GLAPI::glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        GLAPI::glFlush();
        // eglWaitGL waits until the clear has been executed before the swap. Each iteration
        // therefore times a finished frame rather than commands that are only queued.
        GLAPI::eglWaitGL();
        GLAPI::eglSwapBuffers(m_Display, m_Surface);
    }

private:
    // A non-null value overwrites any existing value, because the third argument to setenv is 1. A
    // null value removes the variable.
    static void SetOrClear(const char* name, const char* value)
    {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

    EGLDisplay m_Display = EGL_NO_DISPLAY;
    EGLContext m_Context = EGL_NO_CONTEXT;
    EGLSurface m_Surface = EGL_NO_SURFACE;
    std::vector<char> m_Window = std::vector<char>(16384);
};

std::string ScratchDir()
{
    std::string dir = (std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in dir's own buffer, so on success dir already holds the created
    // directory's name. On failure the function returns an empty string.
    return mkdtemp(dir.data()) ? dir : std::string();
}

// A cleared frame presented headless, nothing saved: the floor of a frame.
void BM_HostGLES_SwapHeadless(benchmark::State& state)
{
    Session session(nullptr, nullptr);
    if (!session.IsReady())
        return state.SkipWithError("no GL ES driver");
    for (auto _ : state)
        session.Frame();
}
BENCHMARK(BM_HostGLES_SwapHeadless)->Unit(benchmark::kMicrosecond);

// Every frame read back, turned to landscape and saved as PNG.
void BM_HostGLES_SwapWithCapture(benchmark::State& state)
{
    std::string dir = ScratchDir();
    {
        Session session(dir.c_str(), nullptr);
        if (!session.IsReady())
            return state.SkipWithError("no GL ES driver");
        for (auto _ : state)
            session.Frame();
    }
    // The inner block has already destroyed the Session, and with it called GLAPI_Exit, so the
    // directory is removed only after the driver is done with it.
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_HostGLES_SwapWithCapture)->Unit(benchmark::kMicrosecond);

// One cheap GL call, without and with the trace file.
void BM_HostGLES_StateCall(benchmark::State& state)
{
    std::string dir = ScratchDir();
    std::string trace = dir + "/trace.txt";
    {
        // state.range(0) picks the run. Arg(0) times the call with tracing off; Arg(1) sends the
        // trace to trace.txt inside the scratch directory.
        Session session(nullptr, state.range(0) ? trace.c_str() : nullptr);
        if (!session.IsReady())
            return state.SkipWithError("no GL ES driver");
        for (auto _ : state)
            GLAPI::glEnable(GL_BLEND);
    }
    std::filesystem::remove_all(dir);
}
// Registers two runs of the same benchmark, one per argument, so tracing off and tracing on can be
// compared side by side.
BENCHMARK(BM_HostGLES_StateCall)->Arg(0)->Arg(1);
} // namespace
