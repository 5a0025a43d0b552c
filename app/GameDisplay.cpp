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

void GameApp::tellDisplayFailure(const std::string& reason)
{
    const std::string text = "display: " + reason + "; the display stays as it was";
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    tellState(text);
}

void GameApp::applyDisplayRequest()
{
    if (!displayRequest.pending || !device)
        return;
    const DisplayRequest request = displayRequest;
    displayRequest.pending = false;

    StartupConfig next = config;
    next.full_screen = request.fullscreen;
    const core::dimension2du size = request.fullscreen ? desktopSize(device) : request.windowSize;
    next.resolution_width = s32(size.Width);
    next.resolution_height = s32(size.Height);
    if (!windowSizeDrawable(next.resolution_width, next.resolution_height)) {
        tellDisplayFailure("no driver draws a window of " + sizeText(size));
        return;
    }
    if (next.full_screen == config.full_screen &&
        next.resolution_width == config.resolution_width &&
        next.resolution_height == config.resolution_height)
        return;

    if (!next.full_screen && !config.full_screen) {
        // A window's size changes in place.
        if (!resizeWindow(device, size.Width, size.Height)) {
            tellDisplayFailure("the window cannot be resized here");
            return;
        }
    } else {
        std::string reason;
        if (!remakeDevice(next, reason)) {
            tellDisplayFailure(reason);
            return;
        }
    }
    config = next;
    if (!next.full_screen)
        windowedSize = size;
    storeDisplay(*this);
}

void GameApp::keepResizedWindow()
{
    if (config.full_screen || windowedSize.Width == 0 ||
        (s32(windowedSize.Width) == config.resolution_width &&
         s32(windowedSize.Height) == config.resolution_height))
        return;
    config.resolution_width = s32(windowedSize.Width);
    config.resolution_height = s32(windowedSize.Height);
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
