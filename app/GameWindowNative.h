#pragma once
// The window system's handles of the engine's window, for the platform files of the window
// (GameWindow.cpp, FullScreen.cpp) only: nothing else includes the window system's headers.
#include <irrlicht.h>

#if defined(_WIN32)
#include <windows.h>

// The engine's window (its class is the engine's own, and it belongs to this thread); null for
// the null device or when there is none.
HWND engineWindowOf(irr::IrrlichtDevice* device);
// Lets the window grow to at least this outer size, past what the screen holds.
void letEngineWindowGrow(HWND window, LONG width, LONG height);
#else
#include <X11/Xlib.h>

// The X display and window of an OpenGL device; false for other drivers or without a window.
bool x11WindowOf(irr::IrrlichtDevice* device, Display*& display, Window& window);
#endif
