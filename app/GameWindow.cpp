/*
 * Window helpers for the application. On X11 the engine's window is reached through the OpenGL
 * driver's exposed display and window handles; on Windows it is the window of the engine's class
 * on this thread. Callers get the focus, the screen and desktop sizes, the part of the window the
 * screen shows, resizing and the window icon. On Windows the window may grow past the screen
 * because its procedure is swapped for one that raises the largest tracking size, held in globals.
 * On X11 an error handler counts silenced errors and remembers the last vanished window for
 * windowVanished, and DisplayHold keeps a connection of its own open for its lifetime.
 */
#include "app/GameWindow.h"

#include "app/GameWindowNative.h"
#include "ui/SpriteRenderer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#if !defined(_WIN32)
#include <X11/Xatom.h>
#endif

using namespace irr;

// Builds the _NET_WM_ICON data: for each usable image its width, its height, then its pixels row
// by row as one colour value each. Null, empty, non-square or wider-than-256 images are skipped,
// so a 32 x 32 image adds 2 + 1024 values. An empty result means no image was usable.
std::vector<unsigned long> netWmIconData(const std::vector<video::IImage*>& images)
{
    std::vector<unsigned long> data;
    for (video::IImage* image : images) {
        if (!image)
            continue;
        const core::dimension2du size = image->getDimension();
        if (size.Width == 0 || size.Width != size.Height || size.Width > 256)
            continue;
        data.push_back(size.Width);
        data.push_back(size.Height);
        for (u32 y = 0; y < size.Height; ++y)
            for (u32 x = 0; x < size.Width; ++x)
                data.push_back(image->getPixel(x, y).color);
    }
    return data;
}

#if !defined(_WIN32)
// Only the OpenGL driver exposes X11 handles. The outputs are meaningful only when this returns
// true: a device, OpenGL, and both a display and a window present.
bool x11WindowOf(IrrlichtDevice* device, Display*& display, Window& window)
{
    if (!device || device->getVideoDriver()->getDriverType() != video::EDT_OPENGL)
        return false;
    const video::SExposedVideoData& exposed = device->getVideoDriver()->getExposedVideoData();
    display = static_cast<Display*>(exposed.OpenGLLinux.X11Display);
    window = static_cast<Window>(exposed.OpenGLLinux.X11Window);
    return display && window;
}
#endif

namespace {
// One side of the visible part: the window's side, cut at the screen's far edge when the window
// starts on the screen and reaches past it.
u32 visibleSide(u32 side, long origin, long screenEnd)
{
    // A window that starts at or past the far edge keeps its whole side. Example: side 1280,
    // origin 1000, screen end 1920 gives 920 shown; origin 2000 gives 1280. A negative origin
    // leaves shown larger than side, so side is returned.
    if (origin >= screenEnd)
        return side;
    const long shown = screenEnd - origin;
    return shown < long(side) ? u32(shown) : side;
}
} // namespace

// On X11 the server is asked which window holds the input focus, compared with the engine's
// window; only without handles does the engine's own report decide.
bool windowHasFocus(IrrlichtDevice* device)
{
    if (!device)
        return false;
#if !defined(_WIN32)
    Display* display = nullptr;
    Window window = 0;
    if (x11WindowOf(device, display, window)) {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        return focus == window;
    }
#endif
    return device->isWindowFocused();
}

core::dimension2du screenSize(IrrlichtDevice* device)
{
#if !defined(_WIN32)
    // Through the device's own X connection (another one opened right before the device's own
    // occasionally fails under Xvfb).
    Display* display = nullptr;
    Window window = 0;
    if (x11WindowOf(device, display, window))
        return {u32(DisplayWidth(display, DefaultScreen(display))),
                u32(DisplayHeight(display, DefaultScreen(display)))};
    // The software drivers show no X handles: a connection of the game's own asks.
    if (!device || device->getVideoDriver()->getDriverType() == video::EDT_NULL)
        return {0, 0};
    // Opened and closed on every call, so nothing stays connected.
    Display* own = XOpenDisplay(nullptr);
    if (!own)
        return {0, 0};
    const core::dimension2du size(u32(DisplayWidth(own, DefaultScreen(own))),
                                  u32(DisplayHeight(own, DefaultScreen(own))));
    XCloseDisplay(own);
    return size;
#else
    if (!device || device->getVideoDriver()->getDriverType() == video::EDT_NULL)
        return {0, 0};
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    return width > 0 && height > 0 ? core::dimension2du(u32(width), u32(height))
                                   : core::dimension2du(0, 0);
#endif
}

// The engine's desktop resolution when both sides are above zero, else the screen's size. {0, 0}
// means nothing is known, and windowSizesForScreen and defaultWindowSize then apply no desktop
// limit.
core::dimension2du desktopSize(IrrlichtDevice* device)
{
    if (!device)
        return {0, 0};
    if (video::IVideoModeList* modes = device->getVideoModeList()) {
        const core::dimension2du size = modes->getDesktopResolution();
        if (size.Width > 0 && size.Height > 0)
            return size;
    }
    return screenSize(device);
}

void makeWindowResizable(IrrlichtDevice* device)
{
#if defined(_WIN32)
    // Windows only; a full-screen device is left as it is.
    if (device && !device->isFullscreen())
        device->setResizable(true);
#else
    (void)device;
#endif
}

#if defined(_WIN32)
// Loads the resource icon at the system's big and small icon sizes. True when at least one of the
// two was set.
bool setWindowIcon(IrrlichtDevice* device, SpriteRenderer*)
{
    HWND window = engineWindowOf(device);
    if (!window)
        return false;
    bool set = false;
    struct {
        WPARAM which;
        int width, height;
    } const sizes[] = {{ICON_BIG, SM_CXICON, SM_CYICON}, {ICON_SMALL, SM_CXSMICON, SM_CYSMICON}};
    for (const auto& size : sizes) {
        // Shared icons stay loaded for the process; the window does not own them.
        HANDLE icon =
            LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kWindowIconResource), IMAGE_ICON,
                       GetSystemMetrics(size.width), GetSystemMetrics(size.height), LR_SHARED);
        if (icon) {
            SendMessageW(window, WM_SETICON, size.which, reinterpret_cast<LPARAM>(icon));
            set = true;
        }
    }
    return set;
}

namespace {
// Global: a window procedure carries no context of ours.
WNDPROC gEngineWindowProc = nullptr;
// Selects CallWindowProcW or CallWindowProcA to match how the saved procedure was obtained.
bool gEngineWindowUnicode = false;
// The largest outer size asked for so far; each side only grows.
POINT gLargestWindow = {0, 0};

// The engine's own window procedure, but the window may grow to the stored size.
LRESULT CALLBACK growingWindowProc(HWND window, UINT message, WPARAM w, LPARAM l)
{
    // The engine's procedure answers first; for WM_GETMINMAXINFO the largest tracking size is then
    // raised to at least gLargestWindow, so the system's limit cannot cut the requested size.
    const LRESULT result = gEngineWindowUnicode
        ? CallWindowProcW(gEngineWindowProc, window, message, w, l)
        : CallWindowProcA(gEngineWindowProc, window, message, w, l);
    if (message == WM_GETMINMAXINFO) {
        auto* info = reinterpret_cast<MINMAXINFO*>(l);
        info->ptMaxTrackSize.x = std::max(info->ptMaxTrackSize.x, gLargestWindow.x);
        info->ptMaxTrackSize.y = std::max(info->ptMaxTrackSize.y, gLargestWindow.y);
    }
    return result;
}

// Lets the window grow to at least largest (outer pixels), past what the screen holds.
void letWindowGrow(HWND window, POINT largest)
{
    // Each side keeps the maximum over all calls. The procedure is swapped only on the first call
    // (gEngineWindowProc still null); later calls only raise the limit.
    gLargestWindow = {std::max(gLargestWindow.x, largest.x), std::max(gLargestWindow.y, largest.y)};
    if (gEngineWindowProc)
        return;
    gEngineWindowUnicode = IsWindowUnicode(window) != FALSE;
    const LONG_PTR grows = reinterpret_cast<LONG_PTR>(&growingWindowProc);
    gEngineWindowProc = reinterpret_cast<WNDPROC>(
        gEngineWindowUnicode ? SetWindowLongPtrW(window, GWLP_WNDPROC, grows)
                             : SetWindowLongPtrA(window, GWLP_WNDPROC, grows));
}

// Returning FALSE stops the enumeration at the first window of the engine's class, with its handle
// written through found; TRUE moves on to the next window.
BOOL CALLBACK findEngineWindow(HWND window, LPARAM found)
{
    char className[64] = {0};
    GetClassNameA(window, className, sizeof className);
    if (std::string(className) != "CIrrDeviceWin32")
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}
} // namespace

HWND engineWindowOf(IrrlichtDevice* device)
{
    // The engine's window belongs to this thread and has the engine's own class name.
    HWND window = nullptr;
    // No device, or the null driver, gives nullptr without enumerating.
    if (device && device->getVideoDriver()->getDriverType() != video::EDT_NULL)
        EnumThreadWindows(GetCurrentThreadId(), &findEngineWindow,
                          reinterpret_cast<LPARAM>(&window));
    return window;
}

void letEngineWindowGrow(HWND window, LONG width, LONG height)
{
    letWindowGrow(window, {width, height});
}

// Acts only when the client area is smaller than width x height on either side. The outer size
// comes from the window's styles, the window may then grow to it, and it is resized without
// moving. Example: a client of 1280 x 720 with a stored 1280 x 720 does nothing.
void keepStoredWindowSize(IrrlichtDevice* device, s32 width, s32 height)
{
    if (!device || device->isFullscreen())
        return;
    HWND window = engineWindowOf(device);
    RECT client;
    if (!window || !GetClientRect(window, &client) ||
        (client.right >= width && client.bottom >= height))
        return;
    RECT outer = {0, 0, width, height};
    AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
    const POINT stored = {outer.right - outer.left, outer.bottom - outer.top};
    letWindowGrow(window, stored);
    SetWindowPos(window, nullptr, 0, 0, stored.x, stored.y,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool resizeWindow(IrrlichtDevice* device, u32 width, u32 height)
{
    if (!device || device->isFullscreen())
        return false;
    HWND window = engineWindowOf(device);
    if (!window)
        return false;
    // width and height are the client area; AdjustWindowRectEx turns them into the outer size
    // SetWindowPos needs.
    RECT outer = {0, 0, LONG(width), LONG(height)};
    AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
    // Past the screen too, as a stored size may be (see keepStoredWindowSize).
    letWindowGrow(window, {outer.right - outer.left, outer.bottom - outer.top});
    return SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE) != FALSE;
}

core::dimension2du visibleWindowPart(IrrlichtDevice* device)
{
    if (!device)
        return {0, 0};
    const core::dimension2du size = device->getVideoDriver()->getScreenSize();
    // In full screen, and whenever a query below fails, the driver's whole screen size is the
    // answer.
    if (device->isFullscreen())
        return size;
    HWND window = engineWindowOf(device);
    POINT origin = {0, 0};
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    if (!window || !ClientToScreen(window, &origin) ||
        !GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor))
        return size;
    // Cut at the work area of the nearest monitor, which leaves out the taskbar, with the client
    // origin in screen coordinates.
    return {visibleSide(size.Width, origin.x, monitor.rcWork.right),
            visibleSide(size.Height, origin.y, monitor.rcWork.bottom)};
}
#else
void keepStoredWindowSize(IrrlichtDevice*, s32, s32) {}

bool resizeWindow(IrrlichtDevice* device, u32 width, u32 height)
{
    Display* display = nullptr;
    Window window = 0;
    if (!device || device->isFullscreen() || !x11WindowOf(device, display, window))
        return false;
    // The size is the window's inside size; true once the request is flushed, not when the window
    // manager has applied it.
    XResizeWindow(display, window, width, height);
    XFlush(display);
    return true;
}

core::dimension2du visibleWindowPart(IrrlichtDevice* device)
{
    if (!device)
        return {0, 0};
    const core::dimension2du size = device->getVideoDriver()->getScreenSize();
    Display* display = nullptr;
    Window window = 0;
    if (device->isFullscreen() || !x11WindowOf(device, display, window))
        return size;
    int x = 0, y = 0;
    Window child = 0;
    const int screen = DefaultScreen(display);
    // The window's origin relative to the root window, measured against the default screen's width
    // and height.
    if (!XTranslateCoordinates(display, window, RootWindow(display, screen), 0, 0, &x, &y, &child))
        return size;
    return {visibleSide(size.Width, x, DisplayWidth(display, screen)),
            visibleSide(size.Height, y, DisplayHeight(display, screen))};
}

bool setWindowIcon(IrrlichtDevice* device, SpriteRenderer* images)
{
    Display* display = nullptr;
    Window window = 0;
    if (!images || !x11WindowOf(device, display, window))
        return false;
    std::vector<video::IImage*> loaded;
    // Only the sides in kWindowIconSides whose data/icon-<side>.png exists are read; each created
    // image is dropped once netWmIconData has copied its pixels.
    for (int side : kWindowIconSides) {
        const std::string name = "data/icon-" + std::to_string(side) + ".png";
        if (!device->getFileSystem()->existFile(name.c_str()))
            continue;
        if (video::IImage* image = images->createImageFromFile(name.c_str()))
            loaded.push_back(image);
    }
    const std::vector<unsigned long> data = netWmIconData(loaded);
    for (video::IImage* image : loaded)
        image->drop();
    if (data.empty()) {
        std::fprintf(stderr, "data/icon-*.png: no icon image; the window keeps the default icon\n");
        return false;
    }
    // Format 32 properties are passed as longs, whatever their size.
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(data.data()),
                    static_cast<int>(data.size()));
    XFlush(display);
    return true;
}
#endif

#if !defined(_WIN32)
// The connection stays open until destruction; a failed open leaves display_ null and nothing to
// close.
DisplayHold::DisplayHold() : display_(XOpenDisplay(nullptr)) {}

DisplayHold::~DisplayHold()
{
    if (display_)
        XCloseDisplay(static_cast<Display*>(display_));
}

namespace {
// Global: Xlib's error handler carries no context.
int gSilencedXErrors = 0;
XID gVanishedWindow = 0; // the last window the server said is gone

// Always returns 0, so the program goes on after each error.
int reportXError(Display* display, XErrorEvent* error)
{
    char text[256] = {0};
    XGetErrorText(display, error->error_code, text, sizeof text - 1);
    // Mesa raises this one for vertical sync under Xvfb at every start; it is harmless.
    if (std::strstr(text, "GLXBadContextTag")) {
        ++gSilencedXErrors;
        return 0;
    }
    // A window destroyed under the engine: every later request on it fails the same way, so it
    // is said once, and the game ends at its next iteration (windowVanished).
    if ((error->error_code == BadWindow || error->error_code == BadDrawable) &&
        error->resourceid != 0) {
        // Later errors for the same vanished window are not printed again.
        if (error->resourceid == gVanishedWindow)
            return 0;
        gVanishedWindow = error->resourceid;
    }
    std::fprintf(stderr, "X error %d (%s), request %d.%d; continuing\n", error->error_code, text,
                 error->request_code, error->minor_code);
    return 0;
}
} // namespace

int silencedXErrorCount()
{
    return gSilencedXErrors;
}

bool windowVanished(IrrlichtDevice* device)
{
    Display* display = nullptr;
    Window window = 0;
    // True only while the engine's current window is the one the server last reported gone.
    return gVanishedWindow != 0 && x11WindowOf(device, display, window) &&
        window == gVanishedWindow;
}

void installXErrorHandler()
{
    // Replaces Xlib's default handler, which would end the process on the first error.
    XSetErrorHandler(&reportXError);
}
#else
// On Windows these do nothing: no error is counted and no window is reported vanished.
DisplayHold::DisplayHold() {} // Windows has no display to reset
DisplayHold::~DisplayHold() {}
int silencedXErrorCount()
{
    return 0;
}
bool windowVanished(IrrlichtDevice*)
{
    return false;
}
void installXErrorHandler() {}
#endif
