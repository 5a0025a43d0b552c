// Full screen without a mode change: the game's own window covers the monitor. On X11 the
// window manager is asked (_NET_WM_STATE_FULLSCREEN: no frame, the whole monitor, and the
// window's place and size kept for the way back); with no window manager that offers it, the
// window is moved over the screen and back, which is all full screen means there. On Windows
// the window loses its frame and covers its monitor, and gets both back afterwards.
#include "app/GameWindow.h"

#include "app/GameWindowNative.h"

#include <algorithm>

#if !defined(_WIN32)
#include <X11/Xatom.h>
#endif

using namespace irr;

#if !defined(_WIN32)
namespace {
int gProbeFailed = 0; // Xlib's error handler carries no context

int noteProbeError(Display*, XErrorEvent*)
{
    gProbeFailed = 1;
    return 0;
}

// The window property's values (32-bit items), empty when it is not there.
std::vector<unsigned long> propertyOf(Display* display, Window window, Atom property, Atom type)
{
    std::vector<unsigned long> values;
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actualType, &format,
                           &count, &after, &data) == Success &&
        data && actualType == type && format == 32) {
        const unsigned long* items = reinterpret_cast<const unsigned long*>(data);
        values.assign(items, items + count);
    }
    if (data)
        XFree(data);
    return values;
}

// Whether a running window manager (one whose check window still exists) offers full screen.
bool managerOffersFullScreen(Display* display, Atom fullScreen)
{
    const Window root = DefaultRootWindow(display);
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const std::vector<unsigned long> manager = propertyOf(display, root, check, XA_WINDOW);
    if (manager.empty())
        return false;
    // A manager that has gone leaves its properties behind: its check window tells.
    XSync(display, False);
    gProbeFailed = 0;
    XErrorHandler previous = XSetErrorHandler(&noteProbeError);
    const std::vector<unsigned long> self =
        propertyOf(display, Window(manager[0]), check, XA_WINDOW);
    XSync(display, False);
    XSetErrorHandler(previous);
    if (gProbeFailed || self.empty() || self[0] != manager[0])
        return false;
    const std::vector<unsigned long> supported =
        propertyOf(display, root, XInternAtom(display, "_NET_SUPPORTED", False), XA_ATOM);
    return std::find(supported.begin(), supported.end(), fullScreen) != supported.end();
}

// Where the window stood before a full screen without a window manager.
int gWindowX = 0, gWindowY = 0;
} // namespace

bool fullScreenInPlace(video::E_DRIVER_TYPE driver)
{
    return driver == video::EDT_OPENGL; // the driver whose X11 window the engine exposes
}

bool setWindowFullScreen(IrrlichtDevice* device, bool on, core::dimension2du windowed)
{
    Display* display = nullptr;
    Window window = 0;
    if (!x11WindowOf(device, display, window))
        return false;
    const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    if (managerOffersFullScreen(display, fullScreen)) {
        const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
        // A window the manager has not taken up yet reads the property when it does; one it
        // manages takes the request.
        if (on)
            XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&fullScreen), 1);
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = state;
        event.xclient.format = 32;
        event.xclient.data.l[0] = on ? 1 : 0; // _NET_WM_STATE_ADD or _REMOVE
        event.xclient.data.l[1] = long(fullScreen);
        event.xclient.data.l[3] = 1; // asked by an application
        XSendEvent(display, DefaultRootWindow(display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else if (on) {
        XWindowAttributes at{};
        if (XGetWindowAttributes(display, window, &at)) {
            gWindowX = at.x;
            gWindowY = at.y;
        }
        const int screen = DefaultScreen(display);
        XMoveResizeWindow(display, window, 0, 0, u32(DisplayWidth(display, screen)),
                          u32(DisplayHeight(display, screen)));
        XRaiseWindow(display, window);
    } else {
        XMoveResizeWindow(display, window, gWindowX, gWindowY, std::max(windowed.Width, 1u),
                          std::max(windowed.Height, 1u));
    }
    XFlush(display);
    return true;
}
#else
namespace {
// The window's frame and place before full screen, for the way back.
LONG_PTR gWindowStyle = 0;
WINDOWPLACEMENT gPlacement = {};
bool gPlacementKept = false;
} // namespace

bool fullScreenInPlace(video::E_DRIVER_TYPE driver)
{
    return driver != video::EDT_NULL;
}

bool setWindowFullScreen(IrrlichtDevice* device, bool on, core::dimension2du windowed)
{
    HWND window = engineWindowOf(device);
    if (!window)
        return false;
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor))
        return false;
    const RECT& m = monitor.rcMonitor;
    if (on) {
        const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
        if (!(style & WS_POPUP)) { // not already full screen
            gWindowStyle = style;
            gPlacement.length = sizeof gPlacement;
            gPlacementKept = GetWindowPlacement(window, &gPlacement) != FALSE;
        }
        SetWindowLongPtrW(window, GWL_STYLE, (style & ~WS_OVERLAPPEDWINDOW) | WS_POPUP);
        letEngineWindowGrow(window, m.right - m.left, m.bottom - m.top);
        return SetWindowPos(window, HWND_TOP, m.left, m.top, m.right - m.left, m.bottom - m.top,
                            SWP_FRAMECHANGED | SWP_NOOWNERZORDER | SWP_SHOWWINDOW) != FALSE;
    }
    const LONG_PTR style = gWindowStyle
        ? gWindowStyle
        : (GetWindowLongPtrW(window, GWL_STYLE) & ~WS_POPUP) | WS_OVERLAPPEDWINDOW;
    SetWindowLongPtrW(window, GWL_STYLE, style);
    // The window's own size (the size kept for the way back), centred where it was or on the
    // monitor when it started in full screen.
    RECT outer = {0, 0, LONG(std::max(windowed.Width, 1u)), LONG(std::max(windowed.Height, 1u))};
    AdjustWindowRectEx(&outer, static_cast<DWORD>(style), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
    const LONG width = outer.right - outer.left, height = outer.bottom - outer.top;
    LONG x = m.left + std::max(0L, (m.right - m.left - width) / 2);
    LONG y = m.top + std::max(0L, (m.bottom - m.top - height) / 2);
    if (gPlacementKept) {
        x = gPlacement.rcNormalPosition.left;
        y = gPlacement.rcNormalPosition.top;
    }
    letEngineWindowGrow(window, width, height);
    return SetWindowPos(window, HWND_TOP, x, y, width, height,
                        SWP_FRAMECHANGED | SWP_NOOWNERZORDER | SWP_SHOWWINDOW) != FALSE;
}
#endif
