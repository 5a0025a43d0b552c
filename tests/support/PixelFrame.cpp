/*
 * Implements the frame's pixel statistics and its PNG round trip. meanColor and difference walk a
 * rectangle clipped to the frame and split each A8R8G8B8 word into red, green and blue bytes,
 * ignoring alpha. load and save go through withDriver, which uses the caller's driver or a null
 * device opened for the one call and dropped after it.
 */
#include "support/PixelFrame.h"

#include "support/NullDevice.h"

#include <algorithm>
#include <cstdlib>

using namespace irr;

namespace {
// Runs use(driver) on the given driver, or on a quiet null device made for the call.
template <typename Use> bool withDriver(video::IVideoDriver* driver, Use use)
{
    if (driver)
        return use(driver);
    // The device exists only for this call, so anything use keeps from its driver is gone after
    // the drop.
    IrrlichtDevice* device = openNullDevice();
    if (!device)
        return false;
    const bool ok = use(device->getVideoDriver());
    device->drop();
    return ok;
}
} // namespace

void PixelFrame::meanColor(int x0, int y0, int x1, int y1, double rgb[3]) const
{
    rgb[0] = rgb[1] = rgb[2] = 0.0;
    long count = 0;
    // Clipping to [0, width) x [0, height) keeps at() in range; for [-5, 2) x [0, 1) only x = 0
    // and 1 are read.
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(width, x1); ++x) {
            const uint32_t c = at(x, y);
            rgb[0] += (c >> 16) & 0xff;
            rgb[1] += (c >> 8) & 0xff;
            rgb[2] += c & 0xff;
            ++count;
        }
    // A rectangle that clips to nothing leaves count at 0 and the result at black instead of
    // dividing by zero.
    if (count)
        for (int i = 0; i < 3; ++i)
            rgb[i] /= static_cast<double>(count);
}

double PixelFrame::difference(const PixelFrame& other, int x0, int y0, int x1, int y1) const
{
    if (other.width != width || other.height != height)
        return 255.0;
    double sum = 0.0;
    long count = 0;
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(width, x1); ++x) {
            const uint32_t a = at(x, y), b = other.at(x, y);
            // Shifts 0, 8 and 16 pick blue, green and red, e.g. 0xFF102030 against 0xFF0F2535
            // gives 5 + 5 + 1 = 11 over 3 channels, about 3.67.
            for (int shift = 0; shift < 24; shift += 8)
                sum += std::abs(static_cast<int>((a >> shift) & 0xff) -
                                static_cast<int>((b >> shift) & 0xff));
            count += 3;
        }
    // An empty rectangle reads as 0, the same as matching frames.
    return count ? sum / static_cast<double>(count) : 0.0;
}

PixelFrame PixelFrame::fromImage(const video::IImage* image)
{
    PixelFrame frame;
    if (!image)
        return frame;
    const core::dimension2du size = image->getDimension();
    frame.width = static_cast<int>(size.Width);
    frame.height = static_cast<int>(size.Height);
    frame.argb.resize(static_cast<size_t>(size.Width) * size.Height);
    for (u32 y = 0; y < size.Height; ++y)
        for (u32 x = 0; x < size.Width; ++x)
            frame.argb[static_cast<size_t>(y) * size.Width + x] = image->getPixel(x, y).color;
    return frame;
}

bool PixelFrame::load(const std::string& pngPath, video::IVideoDriver* driver)
{
    *this = PixelFrame();
    return withDriver(driver, [&](video::IVideoDriver* d) {
        video::IImage* image = d->createImageFromFile(pngPath.c_str());
        *this = fromImage(image);
        if (image)
            image->drop();
        // A file that cannot be read leaves fromImage's empty frame, so this reports false.
        return !empty();
    });
}

bool PixelFrame::save(const std::string& pngPath, video::IVideoDriver* driver) const
{
    // Checked before withDriver, so an empty frame never opens a device.
    if (empty())
        return false;
    return withDriver(driver, [&](video::IVideoDriver* d) {
        // The engine copies the words (it never writes through the pointer when it owns none).
        video::IImage* image =
            d->createImageFromData(video::ECF_A8R8G8B8, core::dimension2du(width, height),
                                   const_cast<uint32_t*>(argb.data()), false, false);
        if (!image)
            return false;
        const bool ok = d->writeImageToFile(image, pngPath.c_str());
        image->drop();
        return ok;
    });
}
