#include "Velmora/Render/Wiz/GLAPI.h"

#include <dlfcn.h>

#include <string>

#include "Velmora/System/Logger.h"
#include "Velmora/System/Platform.h"

namespace Velmora
{
namespace GLAPI
{
#define VELMORA_GLAPI_DEFINE(name) decltype(name) name = nullptr;
VELMORA_GLAPI_ENTRY_POINTS(VELMORA_GLAPI_DEFINE)
#undef VELMORA_GLAPI_DEFINE
} // namespace GLAPI

GLDriverMarker* GL = nullptr;

namespace
{
const char* const s_DriverName = "libopengles_lite.so";
// The working directory first, so that a driver shipped beside the program wins.
const char* const s_DriverPaths[] = {"./libopengles_lite.so", "/lib/libopengles_lite.so"};

void* s_Library = nullptr;

Logger* Log()
{
    return Logger::Instance();
}

template<class F>
bool Import(const char* name, F& function)
{
    if (Log())
        Log()->p("[D] ").p("Importing ").p(name).pLF();
    function = reinterpret_cast<F>(dlsym(s_Library, name));
    if (function)
        return true;
    if (Log())
        Log()->p("[E] ").p("Function ").p(name).p(" not found.").pLF();
    return false;
}

bool ImportAll()
{
#define VELMORA_GLAPI_IMPORT(name)                                                                           \
    if (!Import(#name, GLAPI::name))                                                                         \
        return false;
    VELMORA_GLAPI_ENTRY_POINTS(VELMORA_GLAPI_IMPORT)
#undef VELMORA_GLAPI_IMPORT
    return true;
}

void ClearAll()
{
#define VELMORA_GLAPI_CLEAR(name) GLAPI::name = nullptr;
    VELMORA_GLAPI_ENTRY_POINTS(VELMORA_GLAPI_CLEAR)
#undef VELMORA_GLAPI_CLEAR
}
} // namespace

int GLAPI_Init()
{
    if (GL)
        return 1;

    const char* path = nullptr;
    for (const char* candidate : s_DriverPaths)
    {
        s_Library = dlopen(candidate, RTLD_LAZY);
        if (s_Library)
        {
            path = candidate;
            break;
        }
    }
    // The platform's place for it, if it has one; kept for the marker.
    static std::string s_PlatformPath;
    if (!s_Library)
    {
        s_PlatformPath = Platform::GetDriverPath(s_DriverName);
        if (!s_PlatformPath.empty())
        {
            s_Library = dlopen(s_PlatformPath.c_str(), RTLD_LAZY);
            if (s_Library)
                path = s_PlatformPath.c_str();
        }
    }
    if (!s_Library)
    {
        const char* error = dlerror();
        if (Log())
            Log()
                ->p("[E] ")
                .p("Failed to open ")
                .p(s_DriverName)
                .p(" Error: \"")
                .p(error ? error : "")
                .p("\"")
                .pLF();
        return 0;
    }

    GL = new GLDriverMarker{path};
    if (ImportAll())
        return 1;

    // A driver with a missing entry point is unusable: unload it and forget
    // every pointer into it, so that a later call loads afresh instead of
    // reporting success with holes in the table.
    ClearAll();
    dlclose(s_Library);
    s_Library = nullptr;
    delete GL;
    GL = nullptr;
    return 0;
}

void GLAPI_Exit()
{
    delete GL;
    GL = nullptr;
    if (s_Library)
    {
        dlclose(s_Library);
        s_Library = nullptr;
    }
    if (Log())
        Log()->p("[I] ").p("GLAPI_Exit done.").pLF();
}
} // namespace Velmora
