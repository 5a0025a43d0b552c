// The whole game end to end: the real binary from the built game folder under Xvfb, driven with
// xdotool and checked on captured frames, the caption and the exit code.
#include "support/GameProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {
using Clock = std::chrono::steady_clock;

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string shotDir()
{
    const std::string dir = std::string(TUMBLOR_BINARY_DIR) + "/test-shots";
    fs::create_directories(dir);
    return dir;
}

// Captures the window into build/test-shots/<name>.png and reads it back.
PixelFrame grab(unsigned long window, const std::string& name)
{
    PixelFrame frame;
    const std::string path = shotDir() + "/" + name + ".png";
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (GameProcess::capture(window, path) && frame.load(path))
            break;
        sleepMs(100);
    }
    return frame;
}

bool isBlack(const PixelFrame& f, int x, int y)
{
    return (f.at(x, y) & 0xffffff) == 0;
}

// The splash: a vertical grey gradient from 72 at the top to 28 at the bottom.
bool looksLikeSplash(const PixelFrame& f)
{
    if (f.width == 0)
        return false;
    double top[3], bottom[3];
    f.meanColor(0, 0, 8, 8, top);
    f.meanColor(0, f.height - 8, 8, f.height, bottom);
    return std::abs(top[0] - 72) < 6 && std::abs(bottom[0] - 28) < 6 && std::abs(top[1] - 72) < 6;
}

// The intro: a black screen with a logo in the middle.
bool looksLikeIntro(const PixelFrame& f)
{
    if (f.width == 0)
        return false;
    double centre[3];
    f.meanColor(f.width / 2 - 100, f.height / 2 - 40, f.width / 2 + 100, f.height / 2 + 40, centre);
    return isBlack(f, 2, 2) && isBlack(f, f.width - 3, f.height - 3) &&
        isBlack(f, 2, f.height - 3) && centre[0] + centre[1] + centre[2] > 30;
}

// The sauna: the room fills the frame, so the corners are not black.
bool looksLikeSauna(const PixelFrame& f)
{
    if (f.width == 0)
        return false;
    int lit = 0;
    for (auto [x, y] :
         {std::pair{4, 4}, {f.width - 5, 4}, {4, f.height / 2}, {f.width - 5, f.height / 2}})
        lit += isBlack(f, x, y) ? 0 : 1;
    return lit >= 3;
}

template <typename Pred>
PixelFrame waitForFrame(unsigned long window, const std::string& name, int timeoutMs, Pred pred)
{
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    PixelFrame f;
    do {
        f = grab(window, name);
        if (pred(f))
            return f;
        sleepMs(150);
    } while (Clock::now() < end);
    return PixelFrame();
}

void xdo(unsigned long, const std::string& args)
{
    GameProcess::xdo(args);
}

struct RunningGame {
    GameProcess process;
    unsigned long window = 0;
};

// Starts the shipped game with a dummy sound device (no message box) and waits for its window.
bool startGame(RunningGame& g, const std::string& name)
{
    const std::string folder = GameProcess::makeGameFolder(name, GameProcess::shippedConfig());
    if (!g.process.start(folder, "./tumblor", {"SDL_AUDIODRIVER=dummy"}))
        return false;
    g.window = g.process.waitForWindow("Loading...", 20000);
    if (!g.window)
        g.window = g.process.waitForWindow("Brimlok", 1000);
    return g.window != 0;
}
} // namespace

TEST(GameFlow, SplashIntroSaunaThrowScoreResetQuit)
{
    RunningGame g;
    ASSERT_TRUE(startGame(g, "flow")) << g.process.output();
    xdo(g.window, "windowfocus --sync " + std::to_string(g.window));

    const PixelFrame splash = waitForFrame(g.window, "flow-01-splash", 5000, looksLikeSplash);
    EXPECT_TRUE(looksLikeSplash(splash)) << "no splash frame";

    const PixelFrame intro = waitForFrame(g.window, "flow-02-intro", 20000, looksLikeIntro);
    ASSERT_TRUE(looksLikeIntro(intro)) << g.process.output();
    const auto introSeen = Clock::now();

    // Not skipped: the sauna follows on its own after the two logos.
    const PixelFrame ready = waitForFrame(g.window, "flow-03-sauna", 15000, looksLikeSauna);
    ASSERT_TRUE(looksLikeSauna(ready)) << g.process.output();
    EXPECT_GT(Clock::now() - introSeen, std::chrono::milliseconds(7000));

    const std::string caption = GameProcess::windowName(g.window);
    EXPECT_TRUE(std::regex_match(
        caption,
        std::regex(
            R"(Brimlok - Doded Tumblor \(prototype game\) v0\.5\.1 \[[^\]]*\] FPS: [0-9]+)")))
        << caption;

    // Aim: search the middle of the screen for the figure; over it, the small logo appears at
    // the top edge.
    const int w = ready.width, h = ready.height;
    const PixelFrame before = grab(g.window, "flow-04-before-aim");
    bool found = false;
    int aimX = 0, aimY = 0;
    for (int ring = 0; ring < 6 && !found; ++ring) {
        for (int dy = -ring; dy <= ring && !found; ++dy) {
            for (int dx = -ring; dx <= ring && !found; ++dx) {
                if (std::max(std::abs(dx), std::abs(dy)) != ring)
                    continue;
                aimX = w / 2 + dx * w / 16;
                aimY = h / 2 + dy * h / 12;
                xdo(g.window,
                    "mousemove --window " + std::to_string(g.window) + " " + std::to_string(aimX) +
                        " " + std::to_string(aimY));
                sleepMs(120);
                const PixelFrame f = grab(g.window, "flow-05-aim");
                found = f.difference(before, w / 2 - 40, 0, w / 2 + 40, 30) > 8.0;
            }
        }
    }
    ASSERT_TRUE(found) << "no part of the figure under the pointer anywhere near the middle";

    // A click shoves the figure and starts the countdown on the launch button.
    const PixelFrame aimed = grab(g.window, "flow-05-aim");
    xdo(g.window, "click 1");
    const auto launched = Clock::now();
    sleepMs(1500);
    const PixelFrame flying = grab(g.window, "flow-06-throw");
    EXPECT_GT(flying.difference(aimed, w - 260, h - 160, w, h), 1.0)
        << "no countdown on the button";
    EXPECT_GT(flying.difference(aimed, 0, 0, w, h), 2.0) << "the figure did not move";

    // After ten seconds of game time the countdown vanishes from the button and the final score
    // swells over the plain one, then fades. (Game time runs behind the wall clock when the
    // machine is busy, so watch the button rather than a timer.)
    std::this_thread::sleep_until(launched + std::chrono::milliseconds(9000));
    PixelFrame finished;
    auto lastCountdownAt = Clock::now();
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    for (;;) {
        finished = grab(g.window, "flow-07-final-score");
        if (finished.difference(aimed, w - 260, h - 160, w, h) < 1.0 || Clock::now() > deadline)
            break;
        lastCountdownAt = Clock::now();
    }
    const auto finishSeenAfter = Clock::now() - lastCountdownAt;
    EXPECT_LT(finished.difference(aimed, w - 260, h - 160, w, h), 1.0)
        << "the countdown never ended";
    EXPECT_GT(Clock::now() - launched, std::chrono::milliseconds(9900));
    sleepMs(2000);
    const PixelFrame settled = grab(g.window, "flow-08-score");
    // The swelling copy lasts one second; judge it only when the capture came soon enough.
    if (finishSeenAfter < std::chrono::milliseconds(600)) {
        EXPECT_GT(finished.difference(settled, w / 2 - 300, h - 300, w / 2 + 300, h), 0.2)
            << "no swelling final score";
    }
    EXPECT_LT(settled.difference(finished, w - 260, h - 160, w, h), 1.0);

    // Space resets: the figure stands at the spawn point again.
    xdo(g.window, "key --window " + std::to_string(g.window) + " space");
    sleepMs(1500);
    const PixelFrame reset = grab(g.window, "flow-09-reset");
    EXPECT_LT(reset.difference(before, 0, 0, w, h - 200),
              settled.difference(before, 0, 0, w, h - 200) + 0.01);

    xdo(g.window, "key --window " + std::to_string(g.window) + " q");
    EXPECT_EQ(g.process.waitExit(10000), 0) << g.process.output();
}

// Which intro logo a frame shows: the product logo is warm (red above blue), the brand logo
// cool (blue above red). Only meaningful for frames that look like the intro.
bool showsBrandLogo(const PixelFrame& f)
{
    double centre[3];
    f.meanColor(f.width / 2 - 200, f.height / 2 - 80, f.width / 2 + 200, f.height / 2 + 80, centre);
    return centre[2] > centre[0];
}

TEST(GameFlow, SplashAndIntroCanBeSkipped)
{
    RunningGame g;
    ASSERT_TRUE(startGame(g, "skip")) << g.process.output();
    // One Space during the splash ends its wait early (any further key would skip the intro
    // too); then a click in the intro skips to the sauna.
    const PixelFrame splash = waitForFrame(g.window, "skip-00-splash", 10000, looksLikeSplash);
    EXPECT_TRUE(looksLikeSplash(splash));
    xdo(g.window, "key --window " + std::to_string(g.window) + " space");
    const PixelFrame intro = waitForFrame(g.window, "skip-01-intro", 30000, looksLikeIntro);
    ASSERT_TRUE(looksLikeIntro(intro)) << g.process.output();
    const bool clickedDuringFirstLogo = !showsBrandLogo(intro);
    xdo(g.window, "mousemove --window " + std::to_string(g.window) + " 100 100");
    sleepMs(100);
    xdo(g.window, "click 1");

    // Had the click been ignored, the brand logo would follow before the sauna.
    bool brandLogoSeen = false;
    PixelFrame f;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
        f = grab(g.window, "skip-02-sauna");
        if (looksLikeSauna(f))
            break;
        if (looksLikeIntro(f) && showsBrandLogo(f))
            brandLogoSeen = true;
    }
    EXPECT_TRUE(looksLikeSauna(f));
    if (clickedDuringFirstLogo) {
        EXPECT_FALSE(brandLogoSeen) << "the click did not skip the intro";
    }
    xdo(g.window, "key --window " + std::to_string(g.window) + " Escape");
    EXPECT_EQ(g.process.waitExit(10000), 0) << g.process.output();
}

namespace {
// Renders the ready scene with the play viewer (same size as the shipped config, no intro) into
// dir/ready.png: the view the scene's markers set, as the game's first frame must show it.
bool renderReadyScene(const std::string& dir)
{
    fs::create_directories(dir);
    const std::string viewer = std::string(TUMBLOR_BINARY_DIR) + "/tools/playview/tumblor-playview";
    return GameProcess::run("cd " + dir + " && " + viewer + " --game-dir " + TUMBLOR_GAME_DIR +
                            " --out " + dir + " >/dev/null 2>&1") &&
        fs::exists(dir + "/ready.png");
}

// Whether the launch button carries the countdown: the plate across the lower part of the
// button (opaque, so a moved view behind it does not count) differs from the ready frame's.
bool countdownShown(const PixelFrame& f, const PixelFrame& ready)
{
    return f.difference(ready, f.width - 150, f.height - 55, f.width - 50, f.height - 28) > 4.0;
}
} // namespace

TEST(GameFlow, CameraKeepsThePlacedViewDragsWithEachButtonAndQuickClicksWork)
{
    PixelFrame placed;
    ASSERT_TRUE(renderReadyScene(shotDir() + "/camera-reference") &&
                placed.load(shotDir() + "/camera-reference/ready.png"));

    RunningGame g;
    ASSERT_TRUE(startGame(g, "camera")) << g.process.output();
    xdo(g.window, "windowfocus --sync " + std::to_string(g.window));
    const std::string win = std::to_string(g.window);
    xdo(g.window, "mousemove --window " + win + " 2 2"); // off the figure: no marker, no logo
    ASSERT_TRUE(looksLikeIntro(waitForFrame(g.window, "camera-00-intro", 60000, looksLikeIntro)));
    const PixelFrame first =
        waitForFrame(g.window, "camera-01-first", 60000,
                     [](const PixelFrame& f) { return looksLikeSauna(f) && !looksLikeSplash(f); });
    ASSERT_TRUE(looksLikeSauna(first)) << g.process.output();
    const int w = first.width, h = first.height;
    ASSERT_EQ(w, placed.width);
    ASSERT_EQ(h, placed.height);
    // Only the steam differs from the placed view; a camera moved by a degree differs by far more.
    EXPECT_LT(first.difference(placed, 0, 0, w, h), 2.0) << "the first frame left the placed view";

    // A zero-length click on the figure shoves it and launches: search the middle of the view
    // for it (the small logo shows at the top over a part), then click there in one move.
    const PixelFrame idle = first;
    bool found = false;
    int aimX = 0, aimY = 0;
    for (int ring = 0; ring < 7 && !found; ++ring)
        for (int dy = -ring; dy <= ring && !found; ++dy)
            for (int dx = -ring; dx <= ring && !found; ++dx) {
                if (std::max(std::abs(dx), std::abs(dy)) != ring)
                    continue;
                aimX = w / 2 + dx * w / 16;
                aimY = h / 2 + dy * h / 12;
                xdo(g.window,
                    "mousemove --window " + win + " " + std::to_string(aimX) + " " +
                        std::to_string(aimY));
                sleepMs(150);
                found = grab(g.window, "camera-09-aim")
                            .difference(idle, w / 2 - 40, 0, w / 2 + 40, 30) > 8.0;
            }
    ASSERT_TRUE(found) << "no part of the figure under the pointer near the middle";
    xdo(g.window, "mousemove --window " + win + " 2 2");
    sleepMs(500);
    xdo(g.window,
        "mousemove --window " + win + " " + std::to_string(aimX) + " " + std::to_string(aimY) +
            " click 1");
    PixelFrame f = waitForFrame(g.window, "camera-10-shoved", 20000, [&](const PixelFrame& fr) {
        return fr.width && countdownShown(fr, first);
    });
    EXPECT_GT(f.width, 0) << "a quick click on the figure did not shove it";

    xdo(g.window, "mousemove --window " + win + " 2 2");
    xdo(g.window, "key --window " + win + " space");
    f = waitForFrame(g.window, "camera-11-shove-reset", 20000,
                     [&](const PixelFrame& fr) { return fr.width && !countdownShown(fr, first); });
    ASSERT_GT(f.width, 0) << "Space did not reset after the shove";
    sleepMs(1500); // the figure back at the spawn point

    // A drag from empty wall with each button moves the view, and it stays moved after the
    // release. (Held until a frame shows the change, however slow the frames come.)
    PixelFrame previous = first;
    const struct {
        int button;
        const char* name;
    } drags[] = {{1, "rotate"}, {2, "zoom"}, {3, "pan"}};
    for (const auto& d : drags) {
        const std::string b = std::to_string(d.button);
        xdo(g.window, "mousemove --window " + win + " 200 150");
        sleepMs(300);
        xdo(g.window, "mousedown " + b);
        sleepMs(300);
        for (int step = 1; step <= 4; ++step) {
            xdo(g.window,
                "mousemove --window " + win + " " + std::to_string(200 + 30 * step) + " " +
                    std::to_string(150 + 8 * step));
            sleepMs(100);
        }
        const PixelFrame held = waitForFrame(
            g.window, std::string("camera-02-held-") + d.name, 20000, [&](const PixelFrame& f) {
                return f.width && f.difference(previous, 0, 0, w, h - 200) > 3.0;
            });
        EXPECT_GT(held.width, 0) << d.name << ": the held drag did not move the view";
        xdo(g.window, "mouseup " + b);
        sleepMs(500);
        const PixelFrame after = grab(g.window, std::string("camera-03-after-") + d.name);
        EXPECT_GT(after.difference(previous, 0, 0, w, h - 200), 3.0) << d.name;
        EXPECT_FALSE(countdownShown(after, first)) << d.name << ": a drag on the wall launched";
        previous = after;
    }
    // The wheel zooms: three notches closer change the view, three back bring it back.
    xdo(g.window, "mousemove --window " + win + " 200 150 click --repeat 3 --delay 150 4");
    const PixelFrame nearer =
        waitForFrame(g.window, "camera-05-wheel-in", 20000, [&](const PixelFrame& f) {
            return f.width && f.difference(previous, 0, 0, w, h - 200) > 3.0;
        });
    EXPECT_GT(nearer.width, 0) << "the wheel did not zoom";
    xdo(g.window, "click --repeat 3 --delay 150 5");
    const PixelFrame back =
        waitForFrame(g.window, "camera-06-wheel-out", 20000, [&](const PixelFrame& f) {
            return f.width && f.difference(previous, 0, 0, w, h - 200) < 1.0;
        });
    EXPECT_GT(back.width, 0) << "three notches back did not return to the view";

    // A zero-length click on the launch button launches (the countdown shows); another resets.
    const std::string button = std::to_string(w - 80) + " " + std::to_string(h - 40);
    xdo(g.window, "mousemove --window " + win + " " + button + " click 1");
    f = waitForFrame(g.window, "camera-04-launched", 20000,
                     [&](const PixelFrame& fr) { return fr.width && countdownShown(fr, first); });
    EXPECT_GT(f.width, 0) << "a quick click on the button did not launch";
    xdo(g.window, "mousemove --window " + win + " 2 2");
    sleepMs(300);
    xdo(g.window, "mousemove --window " + win + " " + button + " click 1");
    sleepMs(1000);
    xdo(g.window, "mousemove --window " + win + " 2 2"); // the button's hot image would differ
    f = waitForFrame(g.window, "camera-05-reset", 20000,
                     [&](const PixelFrame& fr) { return fr.width && !countdownShown(fr, first); });
    EXPECT_GT(f.width, 0) << "a quick click on the button did not reset";

    // Space launches and resets as before.
    xdo(g.window, "key --window " + win + " space");
    f = waitForFrame(g.window, "camera-06-space", 20000,
                     [&](const PixelFrame& fr) { return fr.width && countdownShown(fr, first); });
    EXPECT_GT(f.width, 0) << "Space did not launch";
    xdo(g.window, "key --window " + win + " space");
    f = waitForFrame(g.window, "camera-07-space-reset", 20000,
                     [&](const PixelFrame& fr) { return fr.width && !countdownShown(fr, first); });
    EXPECT_GT(f.width, 0) << "Space did not reset";

    xdo(g.window, "key --window " + win + " q");
    EXPECT_EQ(g.process.waitExit(10000), 0) << g.process.output();
}
