#pragma once
// The engine's window and the screen it is on, the one home of the window system's code (X11 and
// Win32): its icon, its size, its focus, and the screen's size.
//
// The icon: on Windows the exe's icon resource (kWindowIconResource),
// which the engine's Win32 window class does not take by itself; on Linux it is the
// _NET_WM_ICON property of the engine's X11 window (the engine has no icon call), made from the
// icon images in data/. Drivers that expose no window keep the default icon.
#include <irrlicht.h>

#include <vector>

class SpriteRenderer;

// Sides of the images in data/ ("data/icon-N.png") that go into _NET_WM_ICON: from what a title
// bar shows to what a task switcher shows.
constexpr int kWindowIconSides[] = {16, 32, 48, 64, 128};
// The icon's resource id in the Windows resource script.
constexpr int kWindowIconResource = 1;

// _NET_WM_ICON's data for these images: per image its width, its height, then its pixels row by
// row as 0xAARRGGBB. Empty or non-square images and sides above 256 are left out.
std::vector<unsigned long> netWmIconData(const std::vector<irr::video::IImage*>& images);

// Sets the window's icon; true when it was set.
bool setWindowIcon(irr::IrrlichtDevice* device, SpriteRenderer* images);

// Windows shrinks a new window to what the screen can hold (its largest tracking size), so a
// stored window larger than the screen would open smaller than stored. This lets the engine's
// window grow to the stored client size and sizes it so; the engine picks the new size up at
// its next run(). Nothing happens elsewhere, for full screen or when the window is as large.
void keepStoredWindowSize(irr::IrrlichtDevice* device, irr::s32 width, irr::s32 height);

// How much of the window's drawing area the screen shows, as the right and bottom edges of that
// part in window pixels: less than the window when it reaches past the screen's right or bottom
// edge (on Windows, past the work area the task bar leaves). The whole window for full screen,
// when the window lies wholly off the screen and when the driver exposes no window.
irr::core::dimension2du visibleWindowPart(irr::IrrlichtDevice* device);

// Asks the window system for a drawing area of this size (windowed devices only); the engine
// takes the new size up at a later run(). False when the window cannot be reached.
bool resizeWindow(irr::IrrlichtDevice* device, irr::u32 width, irr::u32 height);

// Full screen in place (app/FullScreen.cpp): the window covers its monitor with no frame and no
// change of the display's mode, and comes back to the given windowed size afterwards. True when
// the window system was asked; the engine takes the new size up at a later run().
// fullScreenInPlace says whether a driver's window can be reached for it (on X11 the OpenGL
// driver's; on Windows any driver's); with the others full screen is the engine's own.
bool fullScreenInPlace(irr::video::E_DRIVER_TYPE driver);
bool setWindowFullScreen(irr::IrrlichtDevice* device, bool on, irr::core::dimension2du windowed);

// Lets the player resize a window. The engine's X11 window already can be (it is created with no
// size limits), and its setResizable would unmap and map the window, which loses the focus and
// makes the window blink; so only Windows, whose engine window has a fixed frame, is changed.
void makeWindowResizable(irr::IrrlichtDevice* device);

// Whether the window has the keyboard focus. On X11 the focus window itself is asked: the
// engine's own flag also drops while another program briefly grabs the keyboard (a screenshot
// tool does), which is not the player leaving the game.
bool windowHasFocus(irr::IrrlichtDevice* device);

// The size of the screen the device's window is on, as the window system gives it; 0 x 0 for
// the null device or when it cannot be asked.
irr::core::dimension2du screenSize(irr::IrrlichtDevice* device);
// The desktop's size: the engine's idea of it (its video modes), else screenSize.
irr::core::dimension2du desktopSize(irr::IrrlichtDevice* device);

// Holds a connection of the game's own to the display while devices are tried: an X server whose
// last client leaves resets itself (Xvfb does, and so does a bare server with no desktop), and a
// connection made during the reset is dropped, so the attempt after a failed one would read
// "Could not open display" although the display works. Nothing on Windows.
class DisplayHold {
public:
    DisplayHold();
    ~DisplayHold();
    DisplayHold(const DisplayHold&) = delete;
    DisplayHold& operator=(const DisplayHold&) = delete;

private:
    void* display_ = nullptr;
};

// Reports X protocol errors on standard error instead of letting Xlib end the process. The one
// Mesa raises for vertical sync under Xvfb (GLXBadContextTag) is harmless and only counted.
// Safe to call more than once; a no-op off X11.
void installXErrorHandler();
// How many of those harmless X errors were counted without a word.
int silencedXErrorCount();
// Whether the X server has said that the device's window is gone (destroyed from outside, not
// closed through the window manager): the game then ends as a close would. False elsewhere.
bool windowVanished(irr::IrrlichtDevice* device);
