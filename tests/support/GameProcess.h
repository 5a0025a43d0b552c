#pragma once
// Drives the real game binary in a test: runs it in a game folder of its own, finds its X
// windows by caption, sends input through xdotool, closes windows the way a window manager
// would (WM_DELETE_WINDOW), captures frames with ImageMagick's import (PixelFrame::load reads
// them back) and reads the exit code.
// Needs a DISPLAY (tests using it run under tests/support/with-xvfb.sh).
#include "common/DataFile.h"
#include "support/PixelFrame.h"

#include <string>
#include <vector>

struct GameProcess {
    // Makes a fresh folder under the build tree that links the built binary and data/ and has
    // the given config.xml text (none when empty). Returns its path.
    static std::string makeGameFolder(const std::string& name, const std::string& configXml,
                                      bool linkData = true);

    ~GameProcess();
    // Starts "./tumblor" (or binary) in folder; output goes to folder/output.txt. XDG_DATA_HOME
    // is folder/xdg-data and XDG_CONFIG_HOME folder/xdg-config (the records and the player's
    // settings stay in the folder) unless extraEnv sets them.
    bool start(const std::string& folder, const std::string& binary = "./tumblor",
               const std::vector<std::string>& extraEnv = {});
    // The first top-level window whose caption starts with prefix, or 0 after timeoutMs.
    unsigned long waitForWindow(const std::string& prefix, int timeoutMs) const;
    std::vector<unsigned long> windows() const; // every named top-level window
    static std::string windowName(unsigned long window);
    static bool windowSize(unsigned long window, int& width, int& height);
    static bool screenSize(int& width, int& height); // of the display's default screen
    // The window's _NET_WM_ICON items (per image: width, height, ARGB pixels); empty for none.
    static std::vector<unsigned long> windowIcon(unsigned long window);
    // Asks the window to close as a window manager would.
    static void requestClose(unsigned long window);
    // Exit code, or -1 when the process is still running after timeoutMs (it is then killed).
    int waitExit(int timeoutMs);
    bool running();
    std::string output() const;                  // standard output and error so far
    static bool run(const std::string& command); // a shell command (xdotool, import ...)
    // xdotool with these arguments, its output dropped.
    static void xdo(const std::string& args);
    // Focuses the window (and waits for it) and presses keys ("space", "F12 F11", "alt+Return").
    static void keys(unsigned long window, const std::string& keys);
    // Presses Return in the message box with this caption until it is gone; false when no such
    // box appeared within timeoutMs or it would not close, and at once (with the reason on
    // standard error) when the game reported that its box call failed.
    bool dismissBox(const std::string& caption, int timeoutMs) const;
    // The config.xml the built game folder ships with.
    static std::string shippedConfig();
    // Captures the window into a PNG file; true on success.
    static bool capture(unsigned long window, const std::string& pngPath);

    std::vector<std::string> arguments; // passed to the binary by start
    int pid = -1;
    std::string folder;
    int exitCode = -1;
};
