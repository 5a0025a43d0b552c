#pragma once
// The frame being drawn on an OpenGL driver as a PixelFrame, read from the back buffer through
// the game's own reader (ui/BackBuffer.h): the front buffer stays black under a virtual X
// server. Call between beginScene and endScene.
#include "support/PixelFrame.h"

// Every pixel opaque, as the frame is shown; empty on drivers other than OpenGL.
PixelFrame grabBackBuffer(irr::video::IVideoDriver* driver);
