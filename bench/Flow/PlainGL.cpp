/*
 * Opens the host driver by a path relative to the working folder and fills PlainGL's entry-point
 * fields by name through dlsym. A second lookup finds glReadPixels in a library the driver has
 * already opened. Unload releases the driver handle.
 */
#include "bench/Flow/PlainGL.h"

#include <dlfcn.h>

#include <cstdio>

namespace FlowBench
{
bool PlainGL::Load()
{
    // A second Load does nothing while the handle is held, so the fields are never looked up
    // twice.
    if (m_Library)
        return true;
    m_Library = dlopen("./libopengles_lite.so", RTLD_LAZY | RTLD_LOCAL);
    if (!m_Library)
    {
        std::fprintf(stderr, "PlainGL: cannot open ./libopengles_lite.so: %s\n", dlerror());
        return false;
    }
    bool ok = true;
// A missing name prints a line and clears ok, but the walk goes on, so one run reports every
// missing entry point at once.
#define FLOW_BENCH_GL_TAKE(name)                                                                             \
    name = reinterpret_cast<decltype(name)>(dlsym(m_Library, #name));                                        \
    if (!name)                                                                                               \
    {                                                                                                        \
        std::fprintf(stderr, "PlainGL: the driver lacks %s\n", #name);                                       \
        ok = false;                                                                                          \
    }
    FLOW_BENCH_GL_ENTRY_POINTS(FLOW_BENCH_GL_TAKE)
#undef FLOW_BENCH_GL_TAKE
    return ok;
}

bool PlainGL::FindReadPixels()
{
    // RTLD_NOLOAD: only the library the driver has opened, never another copy.
    if (void* mesa = dlopen("libGLESv1_CM.so.1", RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD))
        ReadPixels = reinterpret_cast<decltype(ReadPixels)>(dlsym(mesa, "glReadPixels"));
    return ReadPixels != nullptr;
}

void PlainGL::Unload()
{
    if (m_Library)
        dlclose(m_Library);
    m_Library = nullptr;
}
} // namespace FlowBench
