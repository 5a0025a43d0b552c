#pragma once
// The frame as a PNG file. The frame is copied into opaque RGB rows of the game's own on the
// main thread (a window has no alpha to keep); everything after that, the PNG (libpng) and the
// file, is done from that copy alone, so the worker that writes it needs nothing of the device.
#include <irrlicht.h>

#include <cstdint>
#include <string>
#include <vector>

struct RgbFrame {
    irr::u32 width = 0, height = 0;
    std::vector<std::uint8_t> rgb; // row after row, three bytes a pixel
};

// The image's pixels as opaque RGB; false for none or an empty image.
bool rgbFrameOf(irr::video::IImage* image, RgbFrame& frame);

// PNG bytes of the frame; false when it is empty or libpng refuses it.
bool encodePng(const RgbFrame& frame, std::string& png);

// The frame being drawn (call before endScene): the OpenGL back buffer, else the driver's own
// screenshot. The caller drops it; none when the driver gives nothing.
irr::video::IImage* captureFrame(irr::video::IVideoDriver* driver);
