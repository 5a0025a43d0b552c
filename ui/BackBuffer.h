#pragma once
// Reads the frame being drawn (the OpenGL back buffer) into an engine image, for the screenshots
// of the UI demo and the rendering tests: the engine's own screenshot reads the front buffer,
// which stays black under a virtual X server. Call between beginScene and endScene.
#include <irrlicht.h>

// A new A8R8G8B8 image of the current screen size, rows top to bottom; the caller drops it.
// None on drivers other than OpenGL.
irr::video::IImage* captureBackBuffer(irr::video::IVideoDriver* driver);
