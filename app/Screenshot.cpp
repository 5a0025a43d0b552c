// F12 screenshots: the key, the capture of the frame being drawn and the new file in the user's
// pictures folder, with a notice naming it.
#include "app/Screenshot.h"

#include "app/GameApp.h"
#include "common/PictureFiles.h"
#include "game/PlayState.h"
#include "ui/BackBuffer.h"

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
    for (u32 y = 0; y < size.Height; ++y)
        for (u32 x = 0; x < size.Width; ++x) {
            video::SColor c = image->getPixel(x, y);
            c.setAlpha(255);
            rgb->setPixel(x, y, c);
        }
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

void GameApp::takeScreenshotIfAsked()
{
    if (!screenshotWanted || !driver)
        return;
    screenshotWanted = false;
    PlayState* play = dynamic_cast<PlayState*>(currentState);
    std::string png, path, error;
    video::IImage* frame = captureFrame(driver);
    if (!frame)
        error = "the driver gave no picture of the frame";
    else if (!encodePng(driver, device ? device->getFileSystem() : nullptr, frame, png))
        error = "the picture could not be made into a PNG";
    if (frame)
        frame->drop();
    if (error.empty()) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
#ifdef _WIN32
        localtime_s(&local, &now);
#else
        localtime_r(&now, &local);
#endif
        writeNewPicture(picturesFolder(), local, png, path, error);
    }
    if (!error.empty()) {
        std::fprintf(stderr, "Screenshot not saved: %s\n", error.c_str());
        if (play)
            play->showNotice("SCREENSHOT NOT SAVED: " + error);
        return;
    }
    std::printf("Screenshot saved: %s\n", path.c_str());
    std::fflush(stdout);
    if (play)
        play->showNotice("SCREENSHOT SAVED: " + std::filesystem::path(path).filename().string());
}
