// A stand-in for the display switching: the choice is stored for the next start, and the sizes
// offered are the engine's video modes that fit the desktop.
#include "app/GameApp.h"

#include <algorithm>
#include <string>

using namespace irr;

// Writes the choice into the in-memory config and hands the same three values, as text, to
// storeSettings.
void GameApp::requestDisplay(bool fullscreen, core::dimension2du windowSize)
{
    config.full_screen = fullscreen;
    config.resolution_width = static_cast<s32>(windowSize.Width);
    config.resolution_height = static_cast<s32>(windowSize.Height);
    storeSettings({{"full_screen", fullscreen ? "true" : "false"},
                   {"resolution_width", std::to_string(windowSize.Width)},
                   {"resolution_height", std::to_string(windowSize.Height)}});
}

// Offers every engine video mode of at least 640x480 that fits the desktop, plus the current
// screen size, so the size in use is always listed. With no device the mode list is skipped and
// only the driver's size, if any, remains.
std::vector<core::dimension2du> GameApp::windowSizesForScreen() const
{
    std::vector<core::dimension2du> sizes;
    video::IVideoModeList* modes = device ? device->getVideoModeList() : nullptr;
    const core::dimension2du desktop = modes ? modes->getDesktopResolution() : core::dimension2du();
    for (s32 i = 0; modes && i < modes->getVideoModeCount(); ++i) {
        const core::dimension2du size = modes->getVideoModeResolution(i);
        if (size.Width >= 640 && size.Height >= 480 && size.Width <= desktop.Width &&
            size.Height <= desktop.Height)
            sizes.push_back(size);
    }
    if (driver)
        sizes.push_back(driver->getScreenSize());
    // Sorts by width, then height, so 800x600 comes before 1024x600 and 1024x768.
    std::sort(sizes.begin(), sizes.end(),
              [](const core::dimension2du& a, const core::dimension2du& b) {
                  return a.Width != b.Width ? a.Width < b.Width : a.Height < b.Height;
              });
    // The sort puts equal sizes next to each other, so a current size that is also a video mode
    // appears once.
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    return sizes;
}
