// F12 screenshots: the key, the capture of the frame being drawn and the new file in the user's
// pictures folder, with a notice naming it.
#include "app/Screenshot.h"

#include "app/GameApp.h"
#include "common/PictureFiles.h"
#include "game/PlayState.h"
#include "ui/BackBuffer.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

using namespace irr;

bool encodePng(video::IVideoDriver* driver, io::IFileSystem* files, video::IImage* image,
               std::string& png)
{
    if (!driver || !files || !image)
        return false;
    const core::dimension2du size = image->getDimension();
    if (size.Width == 0 || size.Height == 0)
        return false;
    // Opaque RGB: the back buffer's alpha is whatever the frame left there.
    video::IImage* rgb = driver->createImage(video::ECF_R8G8B8, size);
    if (!rgb)
        return false;
    const u8* from = image->getColorFormat() == video::ECF_A8R8G8B8
        ? static_cast<const u8*>(image->lock())
        : nullptr;
    u8* to = static_cast<u8*>(rgb->lock());
    if (from && to) {
        // The back buffer's own format, row by row (a pixel at a time through the image's
        // interface costs most of a second for a large window).
        for (u32 y = 0; y < size.Height; ++y) {
            const u32* source =
                reinterpret_cast<const u32*>(from + std::size_t(y) * image->getPitch());
            u8* target = to + std::size_t(y) * rgb->getPitch();
            for (u32 x = 0; x < size.Width; ++x, target += 3) {
                const u32 argb = source[x];
                target[0] = u8(argb >> 16);
                target[1] = u8(argb >> 8);
                target[2] = u8(argb);
            }
        }
    } else {
        for (u32 y = 0; y < size.Height; ++y)
            for (u32 x = 0; x < size.Width; ++x) {
                video::SColor c = image->getPixel(x, y);
                c.setAlpha(255);
                rgb->setPixel(x, y, c);
            }
    }
    if (from)
        image->unlock();
    if (to)
        rgb->unlock();
    // Room for the pixels stored uncompressed: deflate's stored blocks, a filter byte a row and
    // the chunks around them fit in the margin.
    const std::size_t room =
        std::size_t(size.Width) * size.Height * 3 + std::size_t(size.Height) * 2 + 65536;
    std::string buffer(room, '\0');
    io::IWriteFile* file =
        files->createMemoryWriteFile(&buffer[0], static_cast<s32>(room), "screenshot.png", false);
    bool ok = file && driver->writeImageToFile(rgb, file);
    if (ok) {
        buffer.resize(static_cast<std::size_t>(file->getPos()));
        png.swap(buffer);
    }
    if (file)
        file->drop();
    rgb->drop();
    return ok && !png.empty();
}

video::IImage* captureFrame(video::IVideoDriver* driver)
{
    if (!driver)
        return nullptr;
    if (video::IImage* image = captureBackBuffer(driver))
        return image;
    return driver->createScreenShot();
}

bool GameApp::screenshotKey(const SEvent& event)
{
    if (event.EventType != EET_KEY_INPUT_EVENT || event.KeyInput.Key != KEY_F12)
        return false;
    if (event.KeyInput.PressedDown)
        screenshotWanted = true;
    return true;
}

namespace {
// Encodes and writes one captured frame (off the main thread): the path written, or the reason.
GameApp::SavedScreenshot saveFrame(video::IVideoDriver* driver, io::IFileSystem* files,
                                   video::IImage* frame, std::tm local)
{
    GameApp::SavedScreenshot saved;
    std::string png;
    if (!encodePng(driver, files, frame, png))
        saved.error = "the picture could not be made into a PNG";
    frame->drop();
    if (saved.error.empty())
        writeNewPicture(picturesFolder(), local, png, saved.path, saved.error);
    return saved;
}
} // namespace

void GameApp::takeScreenshotIfAsked()
{
    PlayState* play = dynamic_cast<PlayState*>(currentState);
    if (screenshotSaving.valid() &&
        screenshotSaving.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        const SavedScreenshot saved = screenshotSaving.get();
        if (!saved.error.empty()) {
            std::fprintf(stderr, "Screenshot not saved: %s\n", saved.error.c_str());
            if (play)
                play->showNotice("SCREENSHOT NOT SAVED: " + saved.error);
        } else {
            std::printf("Screenshot saved: %s\n", saved.path.c_str());
            std::fflush(stdout);
            if (play)
                play->showNotice("SCREENSHOT SAVED: " +
                                 std::filesystem::path(saved.path).filename().string());
        }
    }
    // One at a time: a press while one is being written is taken once that one is done.
    if (!screenshotWanted || !driver || screenshotSaving.valid())
        return;
    screenshotWanted = false;
    video::IImage* frame = captureFrame(driver);
    if (!frame) {
        std::fprintf(stderr, "Screenshot not saved: the driver gave no picture of the frame\n");
        if (play)
            play->showNotice("SCREENSHOT NOT SAVED: THE DRIVER GAVE NO PICTURE");
        return;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    // Compressing a large frame takes a good part of a second: a worker does it, so play goes on.
    screenshotSaving = std::async(std::launch::async, &saveFrame, driver,
                                  device ? device->getFileSystem() : nullptr, frame, local);
}
