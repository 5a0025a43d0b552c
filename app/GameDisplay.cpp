// Display changes in play: full screen on and off (F11, Alt+Enter, the settings panel) and the
// window's size. Irrlicht 1.8 cannot switch a device between window and full screen, so such a
// change closes the device and makes a new one the way start-up does; the play state then goes
// on with the throw it had (GameState::carryOver, takeOver).
#include "app/GameApp.h"

#include "app/GameState.h"
#include "app/GameWindow.h"
#include "app/Startup.h"
#include "app/UserConfig.h"

#include <algorithm>
#include <cstdio>

using namespace irr;

namespace {
std::string sizeText(core::dimension2du size)
{
    return std::to_string(size.Width) + " x " + std::to_string(size.Height);
}

// Past the point of no return (the old device is gone): the game ends with the message.
void tellFatal(UserMessage message)
{
    message.fatal = true;
    GameApp::instance->tell(message);
}

void storeDisplay(GameApp& app)
{
    const StartupConfig& c = app.config;
    std::string error;
    if (!storeUserSettings(app.settings,
                           {{"full_screen", c.full_screen ? "true" : "false"},
                            {"resolution_width", std::to_string(c.resolution_width)},
                            {"resolution_height", std::to_string(c.resolution_height)}},
                           error)) {
        std::fprintf(stderr, "config.xml: the display mode was not stored: %s\n", error.c_str());
        std::fflush(stderr);
    }
}
} // namespace

void GameApp::requestDisplay(bool fullscreen, core::dimension2du size)
{
    displayRequest.pending = true;
    displayRequest.fullscreen = fullscreen;
    displayRequest.windowSize = size;
}

std::vector<core::dimension2du> GameApp::windowSizesForScreen() const
{
    static const core::dimension2du kCommon[] = {
        {800, 600},   {1024, 576},  {1024, 768},  {1280, 720},  {1280, 800},
        {1280, 1024}, {1366, 768},  {1440, 900},  {1600, 900},  {1680, 1050},
        {1920, 1080}, {1920, 1200}, {2560, 1440}, {2560, 1600}, {3840, 2160}};
    const core::dimension2du desktop = desktopSize(device);
    std::vector<core::dimension2du> sizes(std::begin(kCommon), std::end(kCommon));
    if (video::IVideoModeList* modes = device ? device->getVideoModeList() : nullptr)
        for (s32 i = 0; i < modes->getVideoModeCount(); ++i)
            sizes.push_back(modes->getVideoModeResolution(i));
    if (!config.full_screen)
        sizes.push_back(windowedSize);
    const auto unfit = [desktop](const core::dimension2du& s) {
        return s.Width < 640 || s.Height < 480 ||
            (desktop.Width > 0 && (s.Width > desktop.Width || s.Height > desktop.Height));
    };
    sizes.erase(std::remove_if(sizes.begin(), sizes.end(), unfit), sizes.end());
    std::sort(sizes.begin(), sizes.end(),
              [](const core::dimension2du& a, const core::dimension2du& b) {
                  return a.Width != b.Width ? a.Width < b.Width : a.Height < b.Height;
              });
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    return sizes;
}

core::dimension2du GameApp::defaultWindowSize() const
{
    const core::dimension2du fallback(1280, 720);
    const core::dimension2du desktop = desktopSize(device);
    if (desktop.Width == 0 ||
        (fallback.Width <= desktop.Width && fallback.Height <= desktop.Height))
        return fallback;
    // The largest that fits, a little smaller than the desktop so its frame fits too.
    core::dimension2du best(800, 600);
    for (const core::dimension2du& size : windowSizesForScreen())
        if (size.Width < desktop.Width && size.Height < desktop.Height &&
            size.getArea() > best.getArea())
            best = size;
    return best;
}

void GameApp::tellDisplayFailure(const std::string& reason, const std::string& words)
{
    // The engine's and the window system's own words on stderr; the player's on screen.
    std::fprintf(stderr, "display: %s; the display stays as it was\n", reason.c_str());
    std::fflush(stderr);
    tellState(words);
}

void GameApp::enterStoredDisplay()
{
    // The stored size is the window's; in the engine's own full screen it is the screen's, and
    // a full screen stored that way (or a window as large as the desktop) comes back to the
    // default window.
    const core::dimension2du stored(u32(config.resolution_width), u32(config.resolution_height));
    const core::dimension2du desktop = desktopSize(ownerDevice);
    const bool inPlace = fullScreenInPlace(config.video_driver);
    const bool coversDesktop =
        desktop.Width > 0 && stored.Width >= desktop.Width && stored.Height >= desktop.Height;
    windowedSize = config.full_screen && (!inPlace || coversDesktop) ? defaultWindowSize() : stored;
    if (!ownerDevice->isFullscreen())
        makeWindowResizable(ownerDevice);
    if (!config.full_screen || !inPlace)
        return;
    config.resolution_width = s32(windowedSize.Width);
    config.resolution_height = s32(windowedSize.Height);
    if (!setWindowFullScreen(ownerDevice, true, windowedSize)) {
        config.full_screen = false;
        tellDisplayFailure("the window system gave no window to make full screen",
                           "FULL SCREEN IS NOT POSSIBLE HERE: PLAYING IN A WINDOW");
    }
}

void GameApp::applyDisplayRequest()
{
    if (!displayRequest.pending || !device)
        return;
    const DisplayRequest request = displayRequest;
    displayRequest.pending = false;

    if (request.fullscreen != config.full_screen && fullScreenInPlace(config.video_driver)) {
        // The window covers the monitor, or comes back to its own size; the stored size stays
        // the window's.
        if (!setWindowFullScreen(device, request.fullscreen, windowedSize)) {
            tellDisplayFailure("the window system gave no window to make full screen",
                               "FULL SCREEN COULD NOT BE SET: THE DISPLAY STAYS AS IT WAS");
            return;
        }
        config.full_screen = request.fullscreen;
        config.resolution_width = s32(windowedSize.Width);
        config.resolution_height = s32(windowedSize.Height);
        windowSizeUnstored = false;
        storeDisplay(*this);
        return;
    }
    StartupConfig next = config;
    next.full_screen = request.fullscreen;
    const core::dimension2du size = request.fullscreen ? desktopSize(device) : request.windowSize;
    next.resolution_width = s32(size.Width);
    next.resolution_height = s32(size.Height);
    if (!windowSizeDrawable(next.resolution_width, next.resolution_height)) {
        tellDisplayFailure("no driver draws a window of " + sizeText(size),
                           "THE WINDOW CANNOT BE " + sizeText(size) + ": IT STAYS AS IT WAS");
        return;
    }
    if (next.full_screen == config.full_screen &&
        next.resolution_width == config.resolution_width &&
        next.resolution_height == config.resolution_height)
        return;

    if (!next.full_screen && !config.full_screen) {
        // A window's size changes in place.
        if (!resizeWindow(device, size.Width, size.Height)) {
            tellDisplayFailure("the window cannot be resized here",
                               "THE WINDOW CANNOT BE RESIZED HERE");
            return;
        }
    } else {
        std::string reason;
        if (!remakeDevice(next, reason)) {
            tellDisplayFailure(
                reason,
                request.fullscreen
                    ? "FULL SCREEN COULD NOT BE SET: THE DISPLAY STAYS AS IT WAS"
                    : "THE WINDOW COULD NOT BE MADE AGAIN: THE DISPLAY STAYS AS IT WAS");
            return;
        }
    }
    config = next;
    if (!next.full_screen)
        windowedSize = size;
    windowSizeUnstored = false;
    storeDisplay(*this);
}

void GameApp::keepResizedWindow()
{
    if (!windowSizeUnstored)
        return;
    windowSizeUnstored = false;
    storeDisplay(*this);
}

bool GameApp::remakeDevice(const StartupConfig& next, std::string& reason)
{
    // What the play state needs to go on where it stood on the new device (its throw).
    const GameState* play = stateAt(kPlayState);
    const std::any carried = play ? play->carryOver() : std::any();

    // Everything made on the old device goes with it.
    shutdown();
    releaseGame();
    ownerDevice->setEventReceiver(nullptr);
    ownerDevice->closeDevice();
    ownerDevice->run(); // lets the window close before the device goes
    ownerDevice->drop();
    device = ownerDevice = nullptr;

    IrrlichtDevice* fresh = createConfiguredDevice(next, reason);
    if (!fresh) {
        // Back to the mode that worked, or whatever start-up would find.
        StartupConfig old = config;
        fresh = createDeviceWithFallbacks(old, false, &createConfiguredDevice, presenter);
        if (!fresh)
            tellFatal(
                formatUserMessage("Error!", "Couldn't initialize game using default settings."));
        config = old;
    }
    ownerDevice = fresh;
    u32 unused = 0;
    if (!initFramework(fresh) || !loadGame(false, unused))
        tellFatal(formatUserMessage("Error!", "Couldn't initialize game app..."));
    fresh->setEventReceiver(this);
    fresh->setWindowCaption(composeCaption().c_str());
    makeWindowResizable(fresh);
    visiblePart = windowSize = core::dimension2du(0, 0);
    altDown = false;

    changeState(kPlayState);
    if (GameState* fresh = stateAt(kPlayState))
        fresh->takeOver(carried);
    return reason.empty();
}
