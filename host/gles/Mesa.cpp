#include <dlfcn.h>
#include <link.h>

#include <cstdarg>
#include <cstring>
#include <mutex>

#include "host/gles/Driver.h"

namespace HostGLES
{
void Log(const char* severity, const char* format, ...)
{
    std::fputs(severity, stderr);
    std::fputs("host GL ES: ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

namespace
{
MesaApi s_Mesa;
bool s_Loaded = false;
std::once_flag s_Once;

template<class F>
bool Take(void* library, const char* name, F& function)
{
    function = reinterpret_cast<F>(dlsym(library, name));
    if (!function)
        Log("[E] ", "Mesa lacks %s.", name);
    return function != nullptr;
}

void Load()
{
    // Mesa stays loaded for the life of the process: its threads and
    // dispatch tables do not survive being unloaded under a live display.
    void* egl = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!egl)
    {
        Log("[E] ", "cannot open libEGL.so.1: %s", dlerror());
        return;
    }
    void* gles = dlopen("libGLESv1_CM.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!gles)
    {
        Log("[E] ", "cannot open libGLESv1_CM.so.1: %s", dlerror());
        return;
    }
    bool ok = true;
#define HOST_GLES_TAKE(name) ok = Take(#name[0] == 'e' ? egl : gles, #name, s_Mesa.name) && ok;
    VELMORA_GLAPI_ENTRY_POINTS(HOST_GLES_TAKE)
#undef HOST_GLES_TAKE
    ok = Take(egl, "eglGetPlatformDisplay", s_Mesa.eglGetPlatformDisplay) && ok;
    ok = Take(egl, "eglGetCurrentSurface", s_Mesa.eglGetCurrentSurface) && ok;
    ok = Take(gles, "glReadPixels", s_Mesa.glReadPixels) && ok;
    s_Loaded = ok;
}
} // namespace

void PinRenderDrivers()
{
    // Mesa's EGL opens its renderer (a *_dri.so) on eglInitialize and closes
    // it on eglTerminate. Keeping it loaded makes a display started again
    // cheap and leaves the renderer's code in place for leak reports.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*)
        {
            const char* name = info->dlpi_name;
            size_t length = name ? std::strlen(name) : 0;
            if (length > 7 && std::strcmp(name + length - 7, "_dri.so") == 0)
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

const MesaApi* Mesa()
{
    std::call_once(s_Once, Load);
    return s_Loaded ? &s_Mesa : nullptr;
}
} // namespace HostGLES
