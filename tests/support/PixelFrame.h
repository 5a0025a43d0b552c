#pragma once
// The pixels of a drawn or captured frame, for checks on what shows where: width x height
// A8R8G8B8 words (the engine's SColor layout), rows top to bottom. Read from the driver's back
// buffer (support/BackBuffer.h) or from a PNG file, written to PNG for a look.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace irr::video {
class IImage;
class IVideoDriver;
} // namespace irr::video

struct PixelFrame {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;

    bool empty() const { return width <= 0 || height <= 0; }
    uint32_t at(int x, int y) const { return argb[static_cast<size_t>(y) * width + x]; }
    // Mean red, green, blue of the rectangle [x0, x1) x [y0, y1), clipped to the frame.
    void meanColor(int x0, int y0, int x1, int y1, double rgb[3]) const;
    // Mean absolute channel difference (red, green, blue) against a frame of the same size over
    // a rectangle; 255 for frames of different sizes.
    double difference(const PixelFrame& other, int x0, int y0, int x1, int y1) const;

    // A copy of an engine image's pixels; empty for none.
    static PixelFrame fromImage(const irr::video::IImage* image);
    // Reads a PNG file through driver (a quiet null device of its own when none); false, and an
    // empty frame, when it cannot be read.
    bool load(const std::string& pngPath, irr::video::IVideoDriver* driver = nullptr);
    // Writes the frame as a PNG file through driver (a quiet null device when none).
    bool save(const std::string& pngPath, irr::video::IVideoDriver* driver = nullptr) const;
};
