// The EGL entry points. The console's driver renders into the panel; here the
// display is Mesa's surfaceless one, the window surface an off-screen surface
// of the panel's size, and a swap hands the frame to the presenter.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/gles/Driver.h"

using namespace HostGLES;

// The macro is an if without braces followed by the TraceLine chain, so no argument of a trace
// line, such as *num_config, is evaluated unless a trace file is open.
#define HOST_GLES_TRACE                                                                                      \
    if (TraceFile())                                                                                         \
    TraceLine

namespace
{
// Surfaces made by eglCreateWindowSurface: these are the ones presented.
std::vector<EGLSurface> s_WindowSurfaces;
// An error raised by the adaptation itself, reported by the next eglGetError.
EGLint s_PendingError = EGL_SUCCESS;
// The read-back buffer, resized at each presented swap to 240 x 320 x 4 = 307200 bytes and reused.
std::vector<uint8_t> s_Pixels;

// A linear search; only surfaces recorded by eglCreateWindowSurface are presented.
bool IsWindowSurface(EGLSurface surface)
{
    return std::find(s_WindowSurfaces.begin(), s_WindowSurfaces.end(), surface) != s_WindowSurfaces.end();
}

// Sizes the engine may ask for; a config is chosen by its distance to them.
const EGLint s_SizeAttribs[] = {EGL_RED_SIZE,   EGL_GREEN_SIZE, EGL_BLUE_SIZE,
                                EGL_ALPHA_SIZE, EGL_DEPTH_SIZE, EGL_STENCIL_SIZE};

bool IsSizeAttrib(EGLint name)
{
    return std::find(std::begin(s_SizeAttribs), std::end(s_SizeAttribs), name) != std::end(s_SizeAttribs);
}

// The request as Mesa can serve it: off-screen surfaces and GL ES 1.x.
std::vector<EGLint> AdaptConfigRequest(const EGLint* request)
{
    // Walks the request as name/value pairs up to EGL_NONE and appends the two attributes it
    // lacks: {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_NONE} becomes {EGL_SURFACE_TYPE,
    // EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT, EGL_NONE}; a null request gives
    // those two pairs alone.
    std::vector<EGLint> adapted;
    bool hasRenderable = false;
    bool hasSurfaceType = false;
    for (int i = 0; request && request[i] != EGL_NONE; i += 2)
    {
        EGLint name = request[i];
        EGLint value = request[i + 1];
        if (name == EGL_SURFACE_TYPE)
        {
            // Window surfaces are pbuffers here.
            hasSurfaceType = true;
            // The window bit is dropped and the pbuffer bit set, since the configs must back the
            // pbuffer that eglCreateWindowSurface makes.
            value = (value & ~EGL_WINDOW_BIT) | EGL_PBUFFER_BIT;
        }
        else if (name == EGL_RENDERABLE_TYPE)
        {
            hasRenderable = true;
            // The GL ES bit is ORed in, so any other API asked for stays requested.
            value |= EGL_OPENGL_ES_BIT;
        }
        adapted.push_back(name);
        adapted.push_back(value);
    }
    if (!hasSurfaceType)
    {
        adapted.push_back(EGL_SURFACE_TYPE);
        adapted.push_back(EGL_PBUFFER_BIT);
    }
    if (!hasRenderable)
    {
        adapted.push_back(EGL_RENDERABLE_TYPE);
        adapted.push_back(EGL_OPENGL_ES_BIT);
    }
    adapted.push_back(EGL_NONE);
    return adapted;
}

// How far a config is from the sizes asked for (EGL's own order prefers the
// deepest colour, the console's driver the exact request).
long ConfigDistance(const MesaApi* m, EGLDisplay display, EGLConfig config, const EGLint* request)
{
    // The sum of absolute differences over the colour, depth and stencil sizes that were given,
    // skipping EGL_DONT_CARE: asked 5/6/5 with depth 16, a config of 8/8/8 with depth 24 scores 3
    // + 2 + 3 + 8 = 16, an exact 5/6/5/16 scores 0. A failed query counts the value as 0.
    long distance = 0;
    for (int i = 0; request && request[i] != EGL_NONE; i += 2)
    {
        if (!IsSizeAttrib(request[i]) || request[i + 1] == EGL_DONT_CARE)
            continue;
        EGLint value = 0;
        m->eglGetConfigAttrib(display, config, request[i], &value);
        distance += std::labs(long(value) - long(request[i + 1]));
    }
    return distance;
}
} // namespace

EGLAPI EGLint EGLAPIENTRY eglGetError()
{
    EGLint error = EGL_SUCCESS;
    // An error raised here wins over Mesa's, and Mesa's own flag is cleared so that it is not
    // reported by the following call; without Mesa the answer is EGL_NOT_INITIALIZED.
    if (s_PendingError != EGL_SUCCESS)
    {
        error = s_PendingError;
        s_PendingError = EGL_SUCCESS;
        if (const MesaApi* m = Mesa())
            m->eglGetError(); // clear Mesa's own flag as well
    }
    else if (const MesaApi* m = Mesa())
        error = m->eglGetError();
    else
        error = EGL_NOT_INITIALIZED;
    HOST_GLES_TRACE("eglGetError").EndResultHex(unsigned(error));
    return error;
}

EGLAPI EGLBoolean EGLAPIENTRY eglGetConfigs(EGLDisplay dpy, EGLConfig* configs, EGLint config_size,
                                            EGLint* num_config)
{
    const MesaApi* m = Mesa();
    // Passes through to Mesa; without Mesa the call fails, and the trace shows -1 for a null count
    // pointer.
    EGLBoolean result = m ? m->eglGetConfigs(dpy, configs, config_size, num_config) : EGL_FALSE;
    HOST_GLES_TRACE("eglGetConfigs")
        .Pointer(dpy)
        .Pointer(configs)
        .Int(config_size)
        .Int(num_config ? *num_config : -1)
        .EndResult(result);
    return result;
}

EGLAPI EGLBoolean EGLAPIENTRY eglChooseConfig(EGLDisplay dpy, const EGLint* attrib_list, EGLConfig* configs,
                                              EGLint config_size, EGLint* num_config)
{
    const MesaApi* m = Mesa();
    EGLBoolean result = EGL_FALSE;
    EGLint found = 0;
    // The adapted, sorted path needs the count pointer; without one the engine's request goes to
    // Mesa as given.
    if (m && num_config)
    {
        std::vector<EGLint> adapted = AdaptConfigRequest(attrib_list);
        EGLint count = 0;
        // A first call with no array counts the matches, and the second fills an array of that
        // size.
        result = m->eglChooseConfig(dpy, adapted.data(), nullptr, 0, &count);
        if (result && count > 0)
        {
            std::vector<EGLConfig> all(static_cast<size_t>(count));
            result = m->eglChooseConfig(dpy, adapted.data(), all.data(), count, &count);
            // The second count may come back smaller or failed, so the array is cut to it, never
            // below 0.
            all.resize(static_cast<size_t>(std::max<EGLint>(count, 0)));
            // A stable sort keeps Mesa's order among configs of equal distance; distances are
            // measured against the engine's own list, whose sizes the adapted one keeps.
            std::stable_sort(
                all.begin(), all.end(),
                [&](EGLConfig a, EGLConfig b)
                { return ConfigDistance(m, dpy, a, attrib_list) < ConfigDistance(m, dpy, b, attrib_list); });
            // With no array the count is the number of all matches; with one it is cut to
            // config_size, a negative size counting as 0.
            found = static_cast<EGLint>(all.size());
            if (configs)
            {
                found = std::min(found, std::max<EGLint>(config_size, 0));
                std::copy(all.begin(), all.begin() + found, configs);
            }
        }
        *num_config = found;
    }
    else if (m)
        result = m->eglChooseConfig(dpy, attrib_list, configs, config_size, num_config);
    HOST_GLES_TRACE("eglChooseConfig")
        .Pointer(dpy)
        .Attribs(attrib_list)
        .Pointer(configs)
        .Int(config_size)
        .Int(found)
        .EndResult(result);
    return result;
}

EGLAPI EGLSurface EGLAPIENTRY eglCreatePbufferSurface(EGLDisplay dpy, EGLConfig config,
                                                      const EGLint* attrib_list)
{
    const MesaApi* m = Mesa();
    // A pass-through: pbuffers made here are not recorded, so their swaps are never presented.
    EGLSurface surface = m ? m->eglCreatePbufferSurface(dpy, config, attrib_list) : EGL_NO_SURFACE;
    HOST_GLES_TRACE("eglCreatePbufferSurface")
        .Pointer(dpy)
        .Pointer(config)
        .Attribs(attrib_list)
        .EndResultPointer(surface);
    return surface;
}

EGLAPI EGLBoolean EGLAPIENTRY eglDestroySurface(EGLDisplay dpy, EGLSurface surface)
{
    const MesaApi* m = Mesa();
    EGLBoolean result = m ? m->eglDestroySurface(dpy, surface) : EGL_FALSE;
    // A surface leaves the window list only once Mesa has destroyed it.
    if (result)
        s_WindowSurfaces.erase(std::remove(s_WindowSurfaces.begin(), s_WindowSurfaces.end(), surface),
                               s_WindowSurfaces.end());
    HOST_GLES_TRACE("eglDestroySurface").Pointer(dpy).Pointer(surface).EndResult(result);
    return result;
}

// The driver's own entry points are handed out for their names, so that calls
// made through them are traced like all others.
EGLAPI __eglMustCastToProperFunctionPointerType EGLAPIENTRY eglGetProcAddress(const char* procname)
{
    // The engine's entry-point names are compared one by one and the first match wins; any other
    // name goes to Mesa, and a null name gives null.
    __eglMustCastToProperFunctionPointerType function = nullptr;
#define HOST_GLES_OWN(name)                                                                                  \
    if (!function && procname && std::strcmp(procname, #name) == 0)                                          \
        function = reinterpret_cast<__eglMustCastToProperFunctionPointerType>(&::name);
    VELMORA_GLAPI_ENTRY_POINTS(HOST_GLES_OWN)
#undef HOST_GLES_OWN
    if (!function && procname)
        if (const MesaApi* m = Mesa())
            function = m->eglGetProcAddress(procname);
    HOST_GLES_TRACE("eglGetProcAddress")
        .String(procname)
        .EndResultPointer(reinterpret_cast<const void*>(function));
    return function;
}

EGLAPI EGLDisplay EGLAPIENTRY eglGetDisplay(EGLNativeDisplayType display_id)
{
    // Whatever the engine names, the display is Mesa's surfaceless one: no
    // window system is needed to render.
    const MesaApi* m = Mesa();
    // The engine's display id is only traced.
    EGLDisplay display =
        m ? m->eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
          : EGL_NO_DISPLAY;
    HOST_GLES_TRACE("eglGetDisplay")
        .Pointer(reinterpret_cast<const void*>(display_id))
        .EndResultPointer(display);
    return display;
}

EGLAPI EGLBoolean EGLAPIENTRY eglInitialize(EGLDisplay dpy, EGLint* major, EGLint* minor)
{
    const MesaApi* m = Mesa();
    EGLBoolean result = m ? m->eglInitialize(dpy, major, minor) : EGL_FALSE;
    // Mesa's renderer is pinned and the presenter reads its settings only after a successful
    // initialise, and again at each one.
    if (result)
    {
        PinRenderDrivers();
        GetPresenter().Configure();
    }
    HOST_GLES_TRACE("eglInitialize").Pointer(dpy).Pointer(major).Pointer(minor).EndResult(result);
    return result;
}

EGLAPI EGLBoolean EGLAPIENTRY eglTerminate(EGLDisplay dpy)
{
    const MesaApi* m = Mesa();
    EGLBoolean result = m ? m->eglTerminate(dpy) : EGL_FALSE;
    // The window list is emptied and the presenter closed even when Mesa's terminate fails or Mesa
    // is missing.
    s_WindowSurfaces.clear();
    GetPresenter().Close();
    HOST_GLES_TRACE("eglTerminate").Pointer(dpy).EndResult(result);
    return result;
}

EGLAPI EGLContext EGLAPIENTRY eglCreateContext(EGLDisplay dpy, EGLConfig config, EGLContext share_context,
                                               const EGLint* attrib_list)
{
    const MesaApi* m = Mesa();
    EGLContext context = m ? m->eglCreateContext(dpy, config, share_context, attrib_list) : EGL_NO_CONTEXT;
    HOST_GLES_TRACE("eglCreateContext")
        .Pointer(dpy)
        .Pointer(config)
        .Pointer(share_context)
        .Attribs(attrib_list)
        .EndResultPointer(context);
    return context;
}

EGLAPI EGLSurface EGLAPIENTRY eglCreateWindowSurface(EGLDisplay dpy, EGLConfig config,
                                                     EGLNativeWindowType win, const EGLint* attrib_list)
{
    const MesaApi* m = Mesa();
    EGLSurface surface = EGL_NO_SURFACE;
    if (m)
    {
        // The panel's size, whatever the native window block holds.
        const EGLint size[] = {EGL_WIDTH, SurfaceWidth, EGL_HEIGHT, SurfaceHeight, EGL_NONE};
        surface = m->eglCreatePbufferSurface(dpy, config, size);
        // Mesa saw no error when the window fails to open, so the surface is destroyed and
        // EGL_BAD_NATIVE_WINDOW is kept for the next eglGetError.
        if (surface != EGL_NO_SURFACE && !GetPresenter().OpenWindow())
        {
            m->eglDestroySurface(dpy, surface);
            surface = EGL_NO_SURFACE;
            s_PendingError = EGL_BAD_NATIVE_WINDOW;
        }
        if (surface != EGL_NO_SURFACE)
            s_WindowSurfaces.push_back(surface);
    }
    HOST_GLES_TRACE("eglCreateWindowSurface")
        .Pointer(dpy)
        .Pointer(config)
        .Pointer(reinterpret_cast<const void*>(win))
        .Attribs(attrib_list)
        .EndResultPointer(surface);
    return surface;
}

EGLAPI EGLBoolean EGLAPIENTRY eglMakeCurrent(EGLDisplay dpy, EGLSurface draw, EGLSurface read, EGLContext ctx)
{
    const MesaApi* m = Mesa();
    EGLBoolean result = m ? m->eglMakeCurrent(dpy, draw, read, ctx) : EGL_FALSE;
    // The mipmap state follows the context only when Mesa has made it current.
    if (result)
        MipmapsMakeCurrent(ctx);
    HOST_GLES_TRACE("eglMakeCurrent").Pointer(dpy).Pointer(draw).Pointer(read).Pointer(ctx).EndResult(result);
    return result;
}

EGLAPI EGLBoolean EGLAPIENTRY eglDestroyContext(EGLDisplay dpy, EGLContext ctx)
{
    const MesaApi* m = Mesa();
    EGLBoolean result = m ? m->eglDestroyContext(dpy, ctx) : EGL_FALSE;
    // The mipmap state is dropped only when Mesa has destroyed the context.
    if (result)
        MipmapsDestroyContext(ctx);
    HOST_GLES_TRACE("eglDestroyContext").Pointer(dpy).Pointer(ctx).EndResult(result);
    return result;
}

EGLAPI EGLBoolean EGLAPIENTRY eglSwapBuffers(EGLDisplay dpy, EGLSurface surface)
{
    const MesaApi* m = Mesa();
    EGLBoolean result = EGL_FALSE;
    if (m)
    {
        // Swaps of pbuffers made by the engine are passed to Mesa without presenting.
        if (IsWindowSurface(surface))
        {
            // The frame is read while the surface is current, as the engine
            // leaves it after drawing.
            Presenter& presenter = GetPresenter();
            // When no pixels are wanted, or the surface is not the one being read, SkipFrame still
            // counts the swap, so frame numbers used for captures keep matching the swaps.
            if (presenter.WantsPixels() && m->eglGetCurrentSurface(EGL_READ) == surface)
            {
                // RGBA, bottom row first, as glReadPixels gives it and SurfaceToPicture takes it.
                s_Pixels.resize(size_t(SurfaceWidth) * SurfaceHeight * 4);
                m->glReadPixels(0, 0, SurfaceWidth, SurfaceHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                                s_Pixels.data());
                presenter.Present(s_Pixels.data());
            }
            else
                presenter.SkipFrame();
        }
        // Mesa's swap comes after the read-back, since EGL leaves the colour buffer's contents
        // undefined after a swap unless it is preserved.
        result = m->eglSwapBuffers(dpy, surface);
    }
    HOST_GLES_TRACE("eglSwapBuffers").Pointer(dpy).Pointer(surface).EndResult(result);
    return result;
}

EGLAPI EGLBoolean EGLAPIENTRY eglGetConfigAttrib(EGLDisplay dpy, EGLConfig config, EGLint attribute,
                                                 EGLint* value)
{
    const MesaApi* m = Mesa();
    // The trace shows 0 for the value when the query fails.
    EGLBoolean result = m ? m->eglGetConfigAttrib(dpy, config, attribute, value) : EGL_FALSE;
    HOST_GLES_TRACE("eglGetConfigAttrib")
        .Pointer(dpy)
        .Pointer(config)
        .Enum(unsigned(attribute))
        .Int(result && value ? *value : 0)
        .EndResult(result);
    return result;
}

EGLAPI EGLBoolean EGLAPIENTRY eglWaitGL()
{
    const MesaApi* m = Mesa();
    // A pass-through; without Mesa it fails.
    EGLBoolean result = m ? m->eglWaitGL() : EGL_FALSE;
    HOST_GLES_TRACE("eglWaitGL").EndResult(result);
    return result;
}
