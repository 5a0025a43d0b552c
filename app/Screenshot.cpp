// F12 screenshots: the key, the capture of the frame being drawn and the new file in the user's
// pictures folder, with a notice naming it.
#include "app/Screenshot.h"

#include "app/GameApp.h"
#include "common/PictureFiles.h"
#include "common/UserFolders.h"
#include "app/GameState.h"
#include "ui/BackBuffer.h"

#include <png.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

using namespace irr;

bool rgbFrameOf(video::IImage* image, RgbFrame& frame)
{
    frame = RgbFrame{};
    if (!image)
        return false;
    const core::dimension2du size = image->getDimension();
    if (size.Width == 0 || size.Height == 0)
        return false;
    frame.width = size.Width;
    frame.height = size.Height;
    frame.rgb.resize(std::size_t(size.Width) * size.Height * 3);
    const u8* from = image->getColorFormat() == video::ECF_A8R8G8B8
        ? static_cast<const u8*>(image->lock())
        : nullptr;
    u8* to = frame.rgb.data();
    if (from) {
        // The back buffer's own format, row by row (a pixel at a time through the image's
        // interface costs most of a second for a large window).
        for (u32 y = 0; y < size.Height; ++y) {
            const u32* source =
                reinterpret_cast<const u32*>(from + std::size_t(y) * image->getPitch());
            for (u32 x = 0; x < size.Width; ++x, to += 3) {
                const u32 argb = source[x];
                to[0] = u8(argb >> 16);
                to[1] = u8(argb >> 8);
                to[2] = u8(argb);
            }
        }
        image->unlock();
    } else {
        for (u32 y = 0; y < size.Height; ++y)
            for (u32 x = 0; x < size.Width; ++x, to += 3) {
                const video::SColor c = image->getPixel(x, y);
                to[0] = u8(c.getRed());
                to[1] = u8(c.getGreen());
                to[2] = u8(c.getBlue());
            }
    }
    return true;
}

bool encodePng(const RgbFrame& frame, std::string& png)
{
    if (frame.width == 0 || frame.height == 0 ||
        frame.rgb.size() != std::size_t(frame.width) * frame.height * 3)
        return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = frame.width;
    image.height = frame.height;
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    const png_int_32 stride = png_int_32(frame.width * 3);
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, frame.rgb.data(), stride, nullptr))
        return false;
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&image, &bytes[0], &size, 0, frame.rgb.data(), stride, nullptr))
        return false;
    bytes.resize(size);
    png.swap(bytes);
    return true;
}

video::IImage* captureFrame(video::IVideoDriver* driver)
{
    if (!driver)
        return nullptr;
    if (video::IImage* image = captureBackBuffer(driver))
        return image;
    return driver->createScreenShot();
}

namespace {
// Encodes and writes one captured frame (off the main thread, from its own copy): the path
// written, or the reason.
GameApp::SavedScreenshot saveFrame(RgbFrame frame, std::tm local)
{
    GameApp::SavedScreenshot saved;
    std::string png;
    if (!encodePng(frame, png))
        saved.error = "the picture could not be made into a PNG";
    else
        writeNewPicture(userPicturesFolder(), local, png, saved.path, saved.error);
    return saved;
}
} // namespace

void GameApp::takeScreenshotIfAsked()
{
    if (screenshotSaving.valid() &&
        screenshotSaving.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        const SavedScreenshot saved = screenshotSaving.get();
        if (!saved.error.empty()) {
            std::fprintf(stderr, "Screenshot not saved: %s\n", saved.error.c_str());
            tellState("SCREENSHOT NOT SAVED: " + saved.error);
        } else {
            std::printf("Screenshot saved: %s\n", saved.path.c_str());
            std::fflush(stdout);
            const std::filesystem::path path(saved.path);
            tellState("SCREENSHOT SAVED IN " + path.parent_path().string() + ": " +
                      path.filename().string());
        }
    }
    // One at a time: a press while one is being written is taken once that one is done.
    if (!screenshotWanted || !driver || screenshotSaving.valid())
        return;
    screenshotWanted = false;
    video::IImage* captured = captureFrame(driver);
    RgbFrame frame;
    const bool copied = rgbFrameOf(captured, frame);
    if (captured)
        captured->drop();
    if (!copied) {
        std::fprintf(stderr, "Screenshot not saved: the driver gave no picture of the frame\n");
        tellState("SCREENSHOT NOT SAVED: THE DRIVER GAVE NO PICTURE");
        return;
    }
    const std::tm local = localTimeNow();
    // Compressing a large frame takes a good part of a second: a worker does it, so play goes on.
    // It owns all it uses, so a device made anew meanwhile (F11) takes nothing from under it.
    screenshotSaving = std::async(std::launch::async, &saveFrame, std::move(frame), local);
}
