// Presentation of the window surface: the 240 x 320 portrait surface becomes
// the 320 x 240 landscape picture the player sees, saved as PNG and/or shown
// in a resizable SDL window (at first twice its size), scaled by the largest
// whole factor that fits and centred on black.
#include <SDL.h>
#include <png.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "host/gles/Driver.h"

namespace HostGLES
{
namespace
{
// The window first opens at this multiple of the picture, so 320 x 240 becomes 640 x 480;
// PlacePicture chooses the scale after any resize.
constexpr int WindowScale = 2;
// Integer division gives 16666 microseconds, so 60 frames take 999960 rather than exactly 1000000.
constexpr long long FrameMicros = 1000000 / 60;

long long NowMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Requires a leading digit, so strtoul cannot accept a sign or leading spaces; "-1" or " 5" fail
// here. On success text moves past the digits; on failure neither text nor value changes.
bool ParseNumber(const char*& text, unsigned& value)
{
    if (*text < '0' || *text > '9')
        return false;
    char* end = nullptr;
    errno = 0;
    unsigned long parsed = std::strtoul(text, &end, 10);
    // errno reports ERANGE for values beyond unsigned long; the bound also rejects values that fit
    // a 64-bit unsigned long but not 32 bits.
    if (errno || parsed > 0xFFFFFFFFul)
        return false;
    value = unsigned(parsed);
    text = end;
    return true;
}

// Keeps the presenter's window closed when the driver is unloaded.
struct PresenterHolder
{
    Presenter m_Presenter;
    ~PresenterHolder() { m_Presenter.Close(); }
};
PresenterHolder s_Holder;
} // namespace

Presenter& GetPresenter()
{
    return s_Holder.m_Presenter;
}

bool FrameSelection::Contains(unsigned frame) const
{
    if (m_All)
        return true;
    if (m_Every && frame % m_Every == 0)
        return true;
    for (auto const& range : m_Ranges)
        if (frame >= range.first && frame <= range.second)
            return true;
    return false;
}

bool ParseFrameSelection(const char* text, FrameSelection& result)
{
    // Nothing of a list that cannot be read in full is used.
    result = FrameSelection();
    FrameSelection selection;
    if (!text || !*text)
        return false;
    while (*text)
    {
        if (text[0] == '*' && text[1] == '/')
        {
            text += 2;
            unsigned every = 0;
            if (!ParseNumber(text, every) || every == 0)
                return false;
            selection.m_Every = every;
        }
        else if (text[0] == '*')
        {
            ++text;
            selection.m_All = true;
        }
        else
        {
            unsigned first = 0;
            if (!ParseNumber(text, first))
                return false;
            unsigned last = first;
            if (*text == '-')
            {
                ++text;
                if (!ParseNumber(text, last) || last < first)
                    return false;
            }
            selection.m_Ranges.emplace_back(first, last);
        }
        // After each item only a comma followed by more text, or the end of the text, is accepted;
        // "5,", "5;6" and "5 6" all fail.
        if (*text == ',')
        {
            ++text;
            if (!*text)
                return false;
        }
        else if (*text)
            return false;
    }
    // result is written only here, so any failure returns with the cleared selection from the top.
    result = selection;
    return true;
}

// Picture pixel (x, y) is read from surface row x, column y. For example, (5, 0) is read at byte
// (5 * SurfaceWidth + 0) * 4. Alpha is dropped. The surface must hold at least PictureWidth rows
// of SurfaceWidth RGBA pixels.
void SurfaceToPicture(const uint8_t* surfaceRGBA, uint8_t* pictureRGB)
{
    // The engine turns its landscape view by 90 degrees into the portrait
    // surface: the picture's x runs up the surface (GL's y, bottom row first)
    // and the picture's y runs along the surface's x.
    for (int y = 0; y < PictureHeight; ++y)
    {
        for (int x = 0; x < PictureWidth; ++x)
        {
            const uint8_t* source = surfaceRGBA + (size_t(x) * SurfaceWidth + size_t(y)) * 4;
            uint8_t* target = pictureRGB + (size_t(y) * PictureWidth + size_t(x)) * 3;
            target[0] = source[0];
            target[1] = source[1];
            target[2] = source[2];
        }
    }
}

// Uses libpng's simplified write API with a row stride of PictureWidth * 3 bytes and no colour
// map. On failure, image.message holds libpng's reason, and png_image_free releases whatever the
// failed write left allocated.
bool WritePNG(const std::string& path, const uint8_t* pictureRGB)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = PictureWidth;
    image.height = PictureHeight;
    image.format = PNG_FORMAT_RGB;
    if (png_image_write_to_file(&image, path.c_str(), 0, pictureRGB, PictureWidth * 3, nullptr))
        return true;
    Log("[E] ", "cannot write %s: %s", path.c_str(), image.message);
    png_image_free(&image);
    return false;
}

// Resets the frame count and capture state, then reads the environment in this order: capture,
// window, drawing. Drawing comes last because turning it off cancels the other two.
void Presenter::Configure()
{
    m_Frame = 0;
    m_CaptureFailed = false;
    m_Capture = FrameSelection();
    m_CaptureDir.clear();

    const char* dir = std::getenv("VELMORA_CAPTURE");
    if (dir && *dir)
    {
        const char* frames = std::getenv("VELMORA_CAPTURE_FRAMES");
        // A capture folder with no frame list saves every frame. An unreadable list keeps the
        // folder but leaves the selection empty, so no frame matches.
        if (!frames || !*frames)
            m_Capture.m_All = true;
        else if (!ParseFrameSelection(frames, m_Capture))
            Log("[E] ", "VELMORA_CAPTURE_FRAMES: cannot read \"%s\"; no frames are saved.", frames);
        m_CaptureDir = dir;
    }

    const char* window = std::getenv("VELMORA_WINDOW");
    const char* display = std::getenv("DISPLAY");
    // The window is forced only by exactly "1"; any other value, including "0" or text, gives no
    // window. An unset or empty variable falls back to whether DISPLAY is set.
    m_WindowForced = window && std::strcmp(window, "1") == 0;
    if (window && *window)
    {
        if (std::strcmp(window, "0") != 0 && std::strcmp(window, "1") != 0)
            Log("[W] ", "VELMORA_WINDOW=\"%s\" is neither 0 nor 1; running headless.", window);
        m_WindowWanted = m_WindowForced;
    }
    else
        m_WindowWanted = display && *display;

    // Tracing without drawing: what the engine hands the driver, at a
    // fraction of the cost (an emulated ARM build cannot afford llvmpipe).
    const char* draw = std::getenv("VELMORA_GL_DRAW");
    // Drawing stays on unless the variable is exactly "0"; unset, empty, "1" and unknown values
    // all draw.
    m_Draws = !(draw && std::strcmp(draw, "0") == 0);
    if (draw && *draw && std::strcmp(draw, "0") != 0 && std::strcmp(draw, "1") != 0)
        Log("[W] ", "VELMORA_GL_DRAW=\"%s\" is neither 0 nor 1; drawing.", draw);
    if (!m_Draws && (m_WindowForced || !m_CaptureDir.empty()))
        Log("[W] ", "VELMORA_GL_DRAW=0: nothing is drawn, so no window is opened and no frame is saved.");
    if (!m_Draws)
    {
        m_WindowWanted = false;
        m_WindowForced = false;
        m_CaptureDir.clear();
    }
}

// Returns false only when a forced window cannot be opened. An optional window that fails clears
// m_WindowWanted, so later calls return true at once without trying again.
bool Presenter::OpenWindow()
{
    if (!m_WindowWanted || m_WindowOpen)
        return true;
    // The video part of SDL only, started by itself: the program's audio may
    // start and quit SDL on its own without closing the window under us.
    // A busy X server may refuse connections made in quick succession (SDL
    // makes several), so a refused start is tried again after a pause.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    bool opened = false;
    // At most 5 starts with 4 pauses of 50 ms between them, so at most about 200 ms of waiting.
    for (int attempt = 0; attempt < 5 && !opened; ++attempt)
    {
        if (attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // x11 is used when SDL_VIDEODRIVER is unset or empty.
        opened = SDL_VideoInit(driver && *driver ? driver : "x11", 0) == 0;
    }
    if (opened)
    {
        SDL_WM_SetCaption("Velmora", "Velmora");
        // Opens a resizable software surface at the display's depth (bpp 0). Show handles 4-byte
        // pixels directly and every other depth through SDL_MapRGB.
        opened = SDL_SetVideoMode(PictureWidth * WindowScale, PictureHeight * WindowScale, 0,
                                  SDL_SWSURFACE | SDL_RESIZABLE) != nullptr;
        // Stops the video subsystem so a failed mode leaves nothing started.
        if (!opened)
            SDL_VideoQuit();
    }
    if (!opened)
    {
        Log(m_WindowForced ? "[E] " : "[W] ", "cannot open a window: %s%s", SDL_GetError(),
            m_WindowForced ? "" : "; running headless.");
        m_WindowWanted = false;
        return !m_WindowForced;
    }
    m_WindowOpen = true;
    // Zero marks that no frame has been shown yet, so the first Show does not sleep.
    m_NextShowMicros = 0;
    return true;
}

// Only a window this presenter opened is shut; SDL_VideoQuit leaves any other SDL subsystem
// running.
void Presenter::Close()
{
    if (!m_WindowOpen)
        return;
    SDL_VideoQuit();
    m_WindowOpen = false;
}

// Uses m_Frame, the number the next Present will give, so callers must ask before presenting that
// frame. Returns false whenever drawing is off, even if a window is open.
bool Presenter::WantsPixels() const
{
    return m_Draws && (m_WindowOpen || (!m_CaptureDir.empty() && m_Capture.Contains(m_Frame)));
}

void Presenter::Present(const uint8_t* surfaceRGBA)
{
    // Sized on every call, but the buffer is allocated only once because the size never changes.
    m_Picture.resize(size_t(PictureWidth) * PictureHeight * 3);
    SurfaceToPicture(surfaceRGBA, m_Picture.data());

    if (!m_CaptureDir.empty() && m_Capture.Contains(m_Frame))
    {
        char name[32];
        // Zero-padded to six digits, so frame 42 becomes "/frame_000042.png"; larger numbers
        // simply take more digits, and 32 bytes hold any unsigned value.
        std::snprintf(name, sizeof(name), "/frame_%06u.png", m_Frame);
        bool written = WritePNG(m_CaptureDir + name, m_Picture.data());
        // Only the first failed save is logged. Later frames are still attempted, and a later
        // success does not clear m_CaptureFailed.
        if (!written && !m_CaptureFailed)
            Log("[E] ", "VELMORA_CAPTURE: frames cannot be saved in %s.", m_CaptureDir.c_str());
        m_CaptureFailed = m_CaptureFailed || !written;
    }
    if (m_WindowOpen)
        Show(m_Picture.data());
    // Counts every presented frame, saved or not, so selection numbers count presented frames from
    // zero after Configure.
    ++m_Frame;
}

// For an 800 x 600 window, across = 2 and down = 2, giving scale 2: a 640 x 480 picture at offset
// (80, 60). A window smaller than 320 x 240 still gets scale 1 and negative offsets, so the
// picture is clipped.
Placement PlacePicture(int width, int height)
{
    int const across = width / PictureWidth;
    int const down = height / PictureHeight;
    int scale = across < down ? across : down;
    if (scale < 1)
        scale = 1;
    return Placement{(width - PictureWidth * scale) / 2, (height - PictureHeight * scale) / 2, scale};
}

// Nearest-neighbour scaling: each picture pixel becomes a scale x scale block, and everything
// outside the placed picture is black. pitchPixels lets a row be longer than width. The shifts
// place each channel in the surface's 32-bit format.
void ScalePicture(const uint8_t* pictureRGB, uint32_t* pixels, int width, int height, int pitchPixels,
                  int redShift, int greenShift, int blueShift)
{
    Placement const place = PlacePicture(width, height);
    for (int y = 0; y < height; ++y)
    {
        uint32_t* row = pixels + size_t(y) * size_t(pitchPixels);
        int const py = y - place.m_Y;
        if (py < 0 || py >= PictureHeight * place.m_Scale)
        {
            // Rows above and below the picture are cleared whole, which also clears any pitch
            // padding beyond width.
            std::memset(row, 0, size_t(width) * 4);
            continue;
        }
        const uint8_t* source = pictureRGB + size_t(py / place.m_Scale) * PictureWidth * 3;
        for (int x = 0; x < width; ++x)
        {
            int const px = x - place.m_X;
            if (px < 0 || px >= PictureWidth * place.m_Scale)
            {
                row[x] = 0;
                continue;
            }
            const uint8_t* rgb = source + (px / place.m_Scale) * 3;
            row[x] =
                uint32_t(rgb[0]) << redShift | uint32_t(rgb[1]) << greenShift | uint32_t(rgb[2]) << blueShift;
        }
    }
}

// Draws the picture into SDL's video surface, flips it, and then paces the frame.
void Presenter::Show(const uint8_t* pictureRGB)
{
    SDL_Surface* screen = SDL_GetVideoSurface();
    if (!screen)
        return;
    // If a needed lock fails, the frame is skipped: nothing is drawn, flipped or paced.
    if (SDL_MUSTLOCK(screen) && SDL_LockSurface(screen) != 0)
        return;
    if (screen->format->BytesPerPixel == 4)
    {
        ScalePicture(pictureRGB, static_cast<uint32_t*>(screen->pixels), screen->w, screen->h,
                     screen->pitch / 4, screen->format->Rshift, screen->format->Gshift,
                     screen->format->Bshift);
    }
    else
    {
        // Other depths pixel by pixel through SDL's mapping.
        Placement const place = PlacePicture(screen->w, screen->h);
        const int bytes = screen->format->BytesPerPixel;
        for (int y = 0; y < screen->h; ++y)
        {
            uint8_t* row = static_cast<uint8_t*>(screen->pixels) + size_t(y) * screen->pitch;
            int const py = y - place.m_Y;
            for (int x = 0; x < screen->w; ++x)
            {
                int const px = x - place.m_X;
                Uint32 pixel = 0;
                if (py >= 0 && py < PictureHeight * place.m_Scale && px >= 0 &&
                    px < PictureWidth * place.m_Scale)
                {
                    const uint8_t* rgb =
                        pictureRGB +
                        (size_t(py / place.m_Scale) * PictureWidth + size_t(px / place.m_Scale)) * 3;
                    pixel = SDL_MapRGB(screen->format, rgb[0], rgb[1], rgb[2]);
                }
                uint8_t* target = row + size_t(x) * bytes;
                // Writes pixel in the surface's size. Two bytes are copied as a native 16-bit
                // value through memcpy. Three bytes are stored low byte first. Any other size
                // stores only the low byte.
                switch (bytes)
                {
                case 2:
                {
                    Uint16 pixel16 = Uint16(pixel);
                    std::memcpy(target, &pixel16, 2);
                    break;
                }
                case 3:
                    target[0] = uint8_t(pixel);
                    target[1] = uint8_t(pixel >> 8);
                    target[2] = uint8_t(pixel >> 16);
                    break;
                default:
                    *target = uint8_t(pixel);
                    break;
                }
            }
        }
    }
    if (SDL_MUSTLOCK(screen))
        SDL_UnlockSurface(screen);
    SDL_Flip(screen);
    // Keeps the window alive; the events stay queued for the program's input.
    SDL_PumpEvents();

    // Paced like the console's vertical blank; a late frame starts a new beat
    // instead of rushing the following ones.
    long long now = NowMicros();
    // If the next frame is due 1000 microseconds from now, this sleeps 1000 and the following
    // frame is due 16666 later. A frame that is already late sets the next due time from now, so
    // missed time is never caught up.
    if (m_NextShowMicros && now < m_NextShowMicros)
    {
        std::this_thread::sleep_for(std::chrono::microseconds(m_NextShowMicros - now));
        now = m_NextShowMicros;
    }
    m_NextShowMicros = now + FrameMicros;
}
} // namespace HostGLES
