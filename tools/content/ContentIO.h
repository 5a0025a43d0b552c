#pragma once
// Writers the content tool shares: RGBA images encoded as PNG (libpng) and zip archives
// (libzip) with fixed timestamps, so that the same content gives the same bytes on every run.
#include "common/DataFile.h"

#include <cstdint>
#include <string>
#include <vector>

// 8-bit RGBA pixels, rows top to bottom.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // width * height * 4

    RgbaImage() = default;
    RgbaImage(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4, 0) {}
    uint8_t* at(int x, int y) { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
    const uint8_t* at(int x, int y) const
    {
        return &pixels[(static_cast<size_t>(y) * width + x) * 4];
    }
};

// PNG bytes of the image (colour type RGBA, or RGB when withAlpha is false); empty on failure.
ByteBuffer encodePng(const RgbaImage& image, bool withAlpha = true);
bool writePng(const std::string& path, const RgbaImage& image, bool withAlpha = true);

struct ZipEntry {
    std::string name; // path inside the archive
    ByteBuffer data;
};
// Writes a new archive at path (replacing any old one), entries deflated, in the given order.
bool writeZip(const std::string& path, const std::vector<ZipEntry>& entries);

// Text as bytes, for archive entries and plain files.
inline ByteBuffer toBytes(const std::string& text)
{
    return ByteBuffer(text.begin(), text.end());
}
