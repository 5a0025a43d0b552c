#pragma once
// Driving the real binary under Xvfb for the display tests: start it to the sauna, send keys,
// capture frames and read files, with the shipped settings at a size and driver of the test's.
#include "support/GameProcess.h"
#include "support/PixelFrame.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace display_test {
using Clock = std::chrono::steady_clock;
inline const char* const kCaption = "Brimlok - Doded Tumblor (prototype game) v";

inline void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

inline std::string shot(const std::string& name)
{
    const std::string dir = std::string(TUMBLOR_BINARY_DIR) + "/test-shots";
    std::filesystem::create_directories(dir);
    return dir + "/" + name + ".png";
}

// Captures a window (or the whole screen for "root") into build/test-shots/<name>.png.
inline PixelFrame grab(const std::string& window, const std::string& name)
{
    PixelFrame frame;
    for (int attempt = 0; attempt < 3 && frame.empty(); ++attempt) {
        if (!GameProcess::run("import -window " + window + " " + shot(name) + " 2>/dev/null") ||
            !frame.load(shot(name)))
            sleepMs(100);
    }
    return frame;
}

inline PixelFrame grab(unsigned long window, const std::string& name)
{
    return grab(std::to_string(window), name);
}

inline void xdo(const std::string& args)
{
    GameProcess::xdo(args);
}

inline void key(unsigned long window, const std::string& keys)
{
    GameProcess::keys(window, keys);
}

// The shipped configuration with steam off (a still scene while the game stands still), the
// given window size and driver.
inline std::string configWith(int width, int height, const std::string& driver = "OpenGL")
{
    std::string text = GameProcess::shippedConfig();
    text = std::regex_replace(text, std::regex("video_driver\" value=\"[A-Za-z0-9_]+"),
                              "video_driver\" value=\"" + driver);
    text = std::regex_replace(text, std::regex("resolution_width\" value=\"[0-9]+"),
                              "resolution_width\" value=\"" + std::to_string(width));
    text = std::regex_replace(text, std::regex("resolution_height\" value=\"[0-9]+"),
                              "resolution_height\" value=\"" + std::to_string(height));
    // Without shadows the frames come faster on a busy machine; nothing here is about them.
    text = std::regex_replace(text, std::regex("stencil_buffer\" value=\"true"),
                              "stencil_buffer\" value=\"false");
    return std::regex_replace(text, std::regex("disable_steam_particles\" value=\"false"),
                              "disable_steam_particles\" value=\"true");
}

// The sauna fills the frame: its corners are not black (the intro's are).
inline bool looksLikeSauna(const PixelFrame& f)
{
    if (f.empty())
        return false;
    int lit = 0;
    for (auto [x, y] : {std::pair{4, 4}, {f.width - 5, 4}, {4, f.height / 2}})
        lit += (f.at(x, y) & 0xffffff) != 0;
    return lit >= 2;
}

// Starts the game and skips the splash and the intro with Home (which in play only puts the
// camera home); returns the main window once the sauna shows, 0 on failure.
inline unsigned long startToSauna(GameProcess& game, const std::string& name,
                                  const std::string& config, std::vector<std::string> env = {})
{
    env.push_back("SDL_AUDIODRIVER=dummy");
    if (!game.start(GameProcess::makeGameFolder(name, config), "./tumblor", env))
        return 0;
    const unsigned long window = game.waitForWindow(kCaption, 40000);
    if (!window)
        return 0;
    const auto end = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < end) {
        key(window, "Home");
        if (looksLikeSauna(grab(window, name + "-start")))
            return window;
        sleepMs(300);
    }
    return 0;
}

inline std::string fileText(const std::string& path)
{
    ByteBuffer bytes;
    readWholeFile(path, bytes);
    return std::string(bytes.begin(), bytes.end());
}
} // namespace display_test
