/*
 * Starts the game binary as a child in its own folder and drives and inspects it through X11,
 * xdotool and ImageMagick's import. makeGameFolder builds the folder with links to the binary and
 * data and an optional config; start forks and execs with output, data and settings kept inside
 * it; running and waitExit reap the child and keep its exit code. The window queries share one
 * lazily opened Display and install a handler that ignores X errors, so a window that goes away
 * mid-query does not end the test process. waitForWindow and dismissBox poll window names until a
 * time-out.
 */
#include "support/GameProcess.h"

#include "common/DataFile.h"
#include "common/UserMessage.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// One connection for the whole test process: opening a connection per query makes many rapid
// connections, which Xvfb occasionally refuses — sometimes the game's own connection.
Display* openDisplay()
{
    // Never closed; a failed open is retried once after 100 ms, and a second failure leaves it
    // null so the next call tries again.
    static Display* display = nullptr;
    if (!display) {
        display = XOpenDisplay(nullptr);
        if (!display) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            display = XOpenDisplay(nullptr);
        }
    }
    return display;
}

// Returning 0 replaces Xlib's default handler, which ends the process on an error such as a bad
// window id.
int ignoreXErrors(Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

std::string GameProcess::makeGameFolder(const std::string& name, const std::string& configXml,
                                        bool linkData)
{
    const fs::path game = TUMBLOR_GAME_DIR;
    const fs::path dir = fs::path(TUMBLOR_BINARY_DIR) / "test-games" / name;
    std::error_code ec;
    // A folder left by an earlier run is removed first; link errors go to ec, so a missing data
    // folder or binary does not throw.
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    fs::create_symlink(game / "tumblor", dir / "tumblor", ec);
    if (linkData && fs::exists(game / "data"))
        fs::create_directory_symlink(game / "data", dir / "data", ec);
    if (!configXml.empty())
        writeWholeFile((dir / "config.xml").string(),
                       ByteBuffer(configXml.begin(), configXml.end()));
    return dir.string();
}

GameProcess::~GameProcess()
{
    // A child still running is killed and reaped so no game outlives the object.
    if (pid > 0 && running()) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

bool GameProcess::start(const std::string& dir, const std::string& binary,
                        const std::vector<std::string>& extraEnv)
{
    folder = dir;
    const std::string out = dir + "/output.txt";
    pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        // A failed chdir or execv ends the child with 127, which the parent reads as its exit
        // code.
        if (chdir(dir.c_str()) != 0)
            _exit(127);
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            // Standard output and error both land in output.txt, which output() and dismissBox
            // read back.
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
        // Records and settings go to folders of this game folder: never the real home, never
        // another test's.
        char here[4096];
        if (getcwd(here, sizeof here)) {
            setenv("XDG_DATA_HOME", (std::string(here) + "/xdg-data").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (std::string(here) + "/xdg-config").c_str(), 1);
        }
        // putenv keeps each pointer itself; the strings of extraEnv stay alive until execv
        // replaces the image.
        for (const std::string& kv : extraEnv)
            putenv(const_cast<char*>(kv.c_str()));
        std::vector<char*> argv{const_cast<char*>(binary.c_str())};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    return true;
}

namespace {
// The named windows under parent: its children with a name, and under a window manager (which
// puts each client window in frames of its own) the named ones inside unnamed children.
void namedWindowsUnder(Display* d, Window parent, int depth, std::vector<unsigned long>& found)
{
    Window root, up, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, parent, &root, &up, &children, &count))
        return;
    // A named child is taken and not searched further; windows() passes 2, so named windows up to
    // three levels below the root are found.
    for (unsigned int i = 0; i < count; ++i) {
        XTextProperty prop;
        if (XGetWMName(d, children[i], &prop) && prop.value) {
            found.push_back(children[i]);
            XFree(prop.value);
        } else if (depth > 0) {
            namedWindowsUnder(d, children[i], depth - 1, found);
        }
    }
    if (children)
        XFree(children);
}
} // namespace

std::vector<unsigned long> GameProcess::windows() const
{
    std::vector<unsigned long> result;
    Display* d = openDisplay();
    if (!d)
        return result;
    XSetErrorHandler(&ignoreXErrors);
    namedWindowsUnder(d, DefaultRootWindow(d), 2, result);
    // XSync makes errors of the queries arrive now, at the ignoring handler.
    XSync(d, False);
    return result;
}

std::string GameProcess::windowName(unsigned long window)
{
    std::string result;
    Display* d = openDisplay();
    if (!d)
        return result;
    XSetErrorHandler(&ignoreXErrors);
    // Prefer the UTF-8 _NET_WM_NAME, fall back to WM_NAME.
    XTextProperty prop;
    if (XGetWMName(d, window, &prop) && prop.value) {
        // The name is taken as its raw bytes, nitems long, in whatever encoding the property has.
        result.assign(reinterpret_cast<char*>(prop.value), prop.nitems);
        XFree(prop.value);
    }
    XSync(d, False);
    return result;
}

bool GameProcess::windowSize(unsigned long window, int& width, int& height)
{
    Display* d = openDisplay();
    if (!d)
        return false;
    XSetErrorHandler(&ignoreXErrors);
    XWindowAttributes attributes;
    const bool ok = XGetWindowAttributes(d, window, &attributes) != 0;
    if (ok) {
        width = attributes.width;
        height = attributes.height;
    }
    XSync(d, False);
    return ok;
}

std::vector<unsigned long> GameProcess::windowIcon(unsigned long window)
{
    std::vector<unsigned long> icon;
    Display* d = openDisplay();
    if (!d)
        return icon;
    XSetErrorHandler(&ignoreXErrors);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Up to 1 << 22 items; only a CARDINAL property of format 32 is taken, items as stored, by
    // EWMH width, height, then pixels per icon.
    if (XGetWindowProperty(d, window, XInternAtom(d, "_NET_WM_ICON", False), 0, 1 << 22, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data && type == XA_CARDINAL && format == 32) {
        // Format 32 items arrive as longs.
        const unsigned long* items = reinterpret_cast<const unsigned long*>(data);
        icon.assign(items, items + count);
    }
    if (data)
        XFree(data);
    return icon;
}

bool GameProcess::screenSize(int& width, int& height)
{
    Display* d = openDisplay();
    if (!d)
        return false;
    width = DisplayWidth(d, DefaultScreen(d));
    height = DisplayHeight(d, DefaultScreen(d));
    return true;
}

unsigned long GameProcess::waitForWindow(const std::string& prefix, int timeoutMs) const
{
    // At least one pass is made even with a zero time-out; 0 means no window name started with
    // prefix.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        for (unsigned long w : windows())
            if (windowName(w).compare(0, prefix.size(), prefix) == 0)
                return w;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < end);
    return 0;
}

void GameProcess::requestClose(unsigned long window)
{
    Display* d = openDisplay();
    if (!d)
        return;
    XSetErrorHandler(&ignoreXErrors);
    XEvent ev;
    std::memset(&ev, 0, sizeof ev);
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    // Passing True returns None when WM_PROTOCOLS does not exist yet; the message asks the client
    // to close as a window manager would.
    ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", True);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, window, False, NoEventMask, &ev);
    XFlush(d);
    XSync(d, False);
}

bool GameProcess::running()
{
    if (pid <= 0)
        return false;
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
        // Once reaped, pid becomes -1 and exitCode keeps the code, or 128 plus the signal: 137
        // after SIGKILL.
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        pid = -1;
        return false;
    }
    return r == 0;
}

int GameProcess::waitExit(int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // A child still running at the time-out is killed and reaped, and -1 is returned instead of an
    // exit code.
    while (running()) {
        if (std::chrono::steady_clock::now() >= end) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = -1;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return exitCode;
}

std::string GameProcess::output() const
{
    ByteBuffer bytes;
    readWholeFile(folder + "/output.txt", bytes);
    return std::string(bytes.begin(), bytes.end());
}

bool GameProcess::run(const std::string& command)
{
    // The command runs through the shell, so callers quote arguments for it; true only for exit
    // status 0.
    return std::system(command.c_str()) == 0;
}

void GameProcess::xdo(const std::string& args)
{
    run("xdotool " + args + " >/dev/null 2>&1");
}

void GameProcess::keys(unsigned long window, const std::string& keys)
{
    // --sync waits until the window has focus before the keys are sent.
    xdo("windowfocus --sync " + std::to_string(window) + " key " + keys);
}

bool GameProcess::dismissBox(const std::string& caption, int timeoutMs) const
{
    // The game says on standard error when its box call failed: no box will come, so fail now
    // and name the cause instead of waiting out the time-out.
    unsigned long box = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Each pass first scans output.txt for kMessageBoxNotShown, then waits up to 200 ms for a
    // window whose name starts with caption.
    while (!box && std::chrono::steady_clock::now() < end) {
        const std::string out = output();
        const size_t failed = out.find(kMessageBoxNotShown);
        if (failed != std::string::npos) {
            std::fprintf(
                stderr, "message box \"%s\" did not appear: the box call returned an error: %s\n",
                caption.c_str(), out.substr(failed, out.find('\n', failed) - failed).c_str());
            return false;
        }
        box = waitForWindow(caption, 200);
    }
    if (!box)
        return false;
    const std::string id = std::to_string(box);
    // Return is pressed up to 60 times, 100 ms apart, while the box is still found; true only when
    // it is gone afterwards.
    for (int i = 0; i < 60 && waitForWindow(caption, 50); ++i) {
        run("xdotool windowfocus " + id + " key Return >/dev/null 2>&1");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return !waitForWindow(caption, 50);
}

std::string GameProcess::shippedConfig()
{
    ByteBuffer bytes;
    readWholeFile(std::string(TUMBLOR_GAME_DIR) + "/config.xml", bytes);
    return std::string(bytes.begin(), bytes.end());
}

bool GameProcess::capture(unsigned long window, const std::string& pngPath)
{
    // True when import exits with 0 after writing the window to pngPath.
    return run("import -window " + std::to_string(window) + " " + pngPath + " 2>/dev/null");
}
