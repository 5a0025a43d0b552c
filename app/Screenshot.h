#pragma once
// The frame as a PNG file: the image in memory becomes the file's bytes through the engine's
// own image writer, with the alpha channel dropped (a window has none to keep).
#include <irrlicht.h>

#include <string>

// PNG bytes of image. False when the engine would not write it.
bool encodePng(irr::video::IVideoDriver* driver, irr::io::IFileSystem* files,
               irr::video::IImage* image, std::string& png);

// The frame being drawn (call before endScene): the OpenGL back buffer, else the driver's own
// screenshot. The caller drops it; none when the driver gives nothing.
irr::video::IImage* captureFrame(irr::video::IVideoDriver* driver);
