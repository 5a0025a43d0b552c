// The settings panel and the key help over the real play state (null device): how they open and
// close, that they hold the throw and take clicks from the figure, that the panel's changes reach
// the application and the player's settings file,.
#include "support/GameFixture.h"
#include "support/InputEvents.h"

#include "app/Startup.h"
#include "app/UserConfig.h"
#include "game/PlayOverlays.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace irr;
namespace fs = std::filesystem;

namespace {
using input::keyPress;

class PlayOverlaysTest : public GameFixture {
protected:
    void SetUp() override
    {
        configHome_ = fs::temp_directory_path() / ("tumblor-overlays-" + std::to_string(getpid()));
        fs::remove_all(configHome_);
        setenv("XDG_CONFIG_HOME", configHome_.c_str(), 1);
        GameFixture::SetUp();
    }
    void TearDown() override
    {
        GameFixture::TearDown();
        fs::remove_all(configHome_);
        unsetenv("XDG_CONFIG_HOME");
    }
    PlayOverlays& overlays() { return state->overlays(); }
    void moveTo(int x, int y)
    {
        SEvent::SMouseInput m{};
        m.Event = EMIE_MOUSE_MOVED;
        m.X = x;
        m.Y = y;
        state->onMouseMove(m);
    }
    bool press()
    {
        SEvent::SMouseInput m{};
        m.Event = EMIE_LMOUSE_PRESSED_DOWN;
        return state->onMouseDown(m);
    }
    StartupConfig stored()
    {
        StartupConfig c;
        io::IAttributes* a = loadStartupConfig(userConfigPath().c_str());
        EXPECT_NE(a, nullptr);
        if (a) {
            applyStartupConfig(a, c);
            a->drop();
        }
        return c;
    }
    fs::path configHome_;
};
} // namespace

TEST_F(PlayOverlaysTest, KeysOpenAndCloseAndTheThrowIsHeldMeanwhile)
{
    ASSERT_TRUE(loaded);
    enterAndStart();
    using Shown = PlayOverlays::Shown;
    struct Step {
        EKEY_CODE key;
        Shown before, after;
        bool taken;
    };
    const Step steps[] = {
        {KEY_F1, Shown::None, Shown::Help, true},
        {KEY_KEY_X, Shown::Help, Shown::None, true}, // any key closes the help
        {KEY_F2, Shown::None, Shown::Settings, true},
        {KEY_SPACE, Shown::Settings, Shown::Settings, true}, // no launch under the panel
        {KEY_KEY_R, Shown::Settings, Shown::Settings, true},
        {KEY_F1, Shown::Settings, Shown::Help, true},
        {KEY_KEY_M, Shown::Help, Shown::None, true},
        {KEY_F2, Shown::None, Shown::Settings, true},
        {KEY_F2, Shown::Settings, Shown::None, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(int(s.key));
        ASSERT_EQ(overlays().shown(), s.before);
        EXPECT_EQ(state->onKeyDown(keyPress(s.key)), s.taken);
        EXPECT_EQ(overlays().shown(), s.after);
        EXPECT_EQ(state->held(), s.after != Shown::None);
        EXPECT_EQ(state->phase, ThrowPhase::Ready);
        EXPECT_TRUE(app->running);
    }
    // Escape closes what is open first and quits only when nothing is; Q always quits.
    for (EKEY_CODE open : {KEY_F1, KEY_F2}) {
        SCOPED_TRACE(int(open));
        state->onKeyDown(keyPress(open));
        EXPECT_TRUE(state->onKeyDown(keyPress(KEY_ESCAPE)));
        EXPECT_EQ(overlays().shown(), Shown::None);
        EXPECT_TRUE(app->running);
        state->onKeyDown(keyPress(open));
        state->onKeyDown(keyPress(KEY_KEY_Q));
        EXPECT_FALSE(app->running);
        app->running = true;
        overlays().show(Shown::None);
    }
    state->onKeyDown(keyPress(KEY_ESCAPE));
    EXPECT_FALSE(app->running) << "Escape with nothing open quits";
    app->running = true;
}

TEST_F(PlayOverlaysTest, ClicksForTheOverlaysNeverShove)
{
    ASSERT_TRUE(loaded);
    enterAndStart();
    // Over the figure a press shoves; with the help up the same press only closes it, with the
    // panel up it goes to the panel, and on a corner button it goes to the button.
    pointAt(partPosition("Thorax"));
    const core::position2di figure = state->mouse;
    state->onKeyDown(keyPress(KEY_F1));
    EXPECT_TRUE(press());
    EXPECT_EQ(overlays().shown(), PlayOverlays::Shown::None);
    EXPECT_EQ(state->phase, ThrowPhase::Ready);
    state->onKeyDown(keyPress(KEY_F2));
    EXPECT_TRUE(press());
    EXPECT_EQ(state->phase, ThrowPhase::Ready);
    state->onKeyDown(keyPress(KEY_F2));
    const OverlayLayout l = layoutOverlays(1280, 720);
    moveTo(int(l.helpButton.x) + 4, int(l.helpButton.y) + 4);
    EXPECT_TRUE(press());
    EXPECT_EQ(state->phase, ThrowPhase::Ready);
    moveTo(figure.X, figure.Y);
    runUpdates(1);
    press();
    EXPECT_EQ(state->phase, ThrowPhase::Flying) << "the figure still takes a shove";
}

// A press beside the open settings panel closes it and does nothing else; in full screen the
// window size's arrows take no press.
TEST_F(PlayOverlaysTest, APressBesideThePanelClosesItAndFullScreenHoldsTheWindowSize)
{
    ASSERT_TRUE(loaded);
    enterAndStart();
    const OverlayLayout l = layoutOverlays(1280, 720);
    auto click = [this](const GuiRect& at) { // a press and release there, as frames run them
        moveTo(int(at.x + at.width / 2), int(at.y + at.height / 2));
        const bool taken = press();
        for (int frame = 0; frame < 2; ++frame) {
            state->gui.begin(0, false);
            overlays().draw(*state, 1280, 720);
            state->gui.end();
            if (frame == 0)
                state->onMouseUp(SEvent::SMouseInput{});
        }
        return taken;
    };
    state->onKeyDown(keyPress(KEY_F2));
    EXPECT_TRUE(click({1200, 400, 1, 1}));
    EXPECT_EQ(overlays().shown(), PlayOverlays::Shown::None);
    EXPECT_EQ(state->phase, ThrowPhase::Ready);

    const std::vector<core::dimension2du> sizes = app->windowSizesForScreen();
    ASSERT_GE(sizes.size(), 2u);
    app->windowedSize = sizes[0];
    for (const bool full : {true, false}) {
        SCOPED_TRACE(full ? "full screen" : "windowed");
        app->config.full_screen = full;
        app->displayRequest = {};
        state->onKeyDown(keyPress(KEY_F2));
        EXPECT_TRUE(click(l.windowLarger));
        EXPECT_EQ(overlays().shown(), PlayOverlays::Shown::Settings) << "the panel stays";
        EXPECT_EQ(app->displayRequest.pending, !full);
        EXPECT_EQ(app->windowedSize, sizes[0]);
        overlays().show(PlayOverlays::Shown::None);
    }
    app->config.full_screen = false;
    app->displayRequest = {};
}

// The volume sliders by keyboard: Tab reaches the music slider, Left and Right move it one step
// (stored), and Enter on it changes nothing, wherever the pointer is.
TEST_F(PlayOverlaysTest, SlidersMoveByTheArrowsAndIgnoreEnter)
{
    ASSERT_TRUE(loaded);
    enterAndStart();
    auto panelFrame = [this] { // the panel's widgets, as a frame runs them (nothing drawn)
        state->gui.begin(0, false);
        overlays().draw(*state, 1280, 720);
        state->gui.end();
    };
    moveTo(1, 700); // far left of every track
    state->onKeyDown(keyPress(KEY_F2));
    panelFrame();
    for (int tab = 0; tab < 3; ++tab) { // the close button, the music's "-", its slider
        state->onKeyDown(keyPress(KEY_TAB));
        panelFrame();
    }
    ASSERT_EQ(app->config.music_volume, 10);
    const struct {
        EKEY_CODE key;
        int after;
    } keys[] = {{KEY_LEFT, 9}, {KEY_LEFT, 8}, {KEY_RIGHT, 9}, {KEY_RETURN, 9}};
    for (const auto& k : keys) {
        state->onKeyDown(keyPress(k.key));
        panelFrame();
        EXPECT_EQ(app->config.music_volume, k.after) << int(k.key);
    }
    EXPECT_EQ(stored().music_volume, 9);
    EXPECT_EQ(app->config.sfx_volume, 10) << "the other slider stays";
}

TEST_F(PlayOverlaysTest, PanelChangesApplyAndAreStored)
{
    ASSERT_TRUE(loaded);
    enterAndStart();
    PlayOverlays& o = overlays();
    o.changeVolume(*state, true, -3);
    EXPECT_EQ(app->config.music_volume, 7);
    o.changeVolume(*state, false, +5); // clamped at the top: unchanged, nothing stored
    EXPECT_EQ(app->config.sfx_volume, 10);
    EXPECT_FALSE(fs::exists(userConfigPath()) && stored().sfx_volume != 10);
    o.setVolume(*state, false, -4);
    EXPECT_EQ(app->config.sfx_volume, 0);
    app->toggleMute();
    const StartupConfig c = stored();
    EXPECT_EQ(c.music_volume, 7);
    EXPECT_EQ(c.sfx_volume, 0);
    EXPECT_TRUE(c.muted);
    EXPECT_TRUE(app->config.muted);
    // The window size steps through the sizes the screen can show; the panel asks for the
    // change, which the main loop applies between two frames.
    const std::vector<core::dimension2du> sizes = app->windowSizesForScreen();
    if (sizes.size() >= 2) {
        app->windowedSize = sizes[0];
        o.stepWindowSize(*state, +1);
        EXPECT_TRUE(app->displayRequest.pending);
        EXPECT_FALSE(app->displayRequest.fullscreen);
        EXPECT_EQ(app->displayRequest.windowSize, sizes[1]);
        o.stepWindowSize(*state, -1);
        EXPECT_EQ(app->displayRequest.windowSize, sizes[0]);
    }
    // The HUD's size steps through AUTO and the fixed sizes, each stored.
    for (const s32 next : {100, 150, 200, 300, 0}) {
        o.stepHudScale(*state);
        EXPECT_EQ(app->config.hud_scale, next);
        EXPECT_EQ(stored().hud_scale, next);
    }
    app->displayRequest = {};
    o.toggleFullScreen(*state);
    EXPECT_TRUE(app->displayRequest.pending);
    EXPECT_TRUE(app->displayRequest.fullscreen);
    EXPECT_EQ(app->displayRequest.windowSize, app->windowedSize);
    app->displayRequest = {};
}

// With the HUD drawn twice its size, a press lands on what is drawn under it: the corner
// button at twice its place opens the settings; the place it has at its own size does not.
TEST_F(PlayOverlaysTest, AtTwiceTheSizeAPressFindsTheWidgetDrawnUnderIt)
{
    ASSERT_TRUE(loaded);
    enterAndStart();
    app->config.hud_scale = 200;
    const core::dimension2du layout = app->hudLayoutSize();
    ASSERT_EQ(layout.Width * 2, app->hudSize().Width);
    const OverlayLayout l = layoutOverlays(layout.Width, layout.Height);
    const GuiRect& button = l.settingsButton;
    auto clickAt = [this, layout](int x, int y) {
        moveTo(x, y);
        press();
        for (int frame = 0; frame < 2; ++frame) {
            state->gui.begin(0, false);
            overlays().draw(*state, layout.Width, layout.Height);
            state->gui.end();
            if (frame == 0)
                state->onMouseUp(SEvent::SMouseInput{});
        }
    };
    // Right of the button at its own size, inside it at twice the size.
    clickAt(int(button.x + button.width + 4), int(button.y + button.height / 2));
    EXPECT_EQ(overlays().shown(), PlayOverlays::Shown::Settings);
    overlays().show(PlayOverlays::Shown::None);
    clickAt(int(2 * (button.x + button.width) + 4), int(button.y + button.height / 2));
    EXPECT_EQ(overlays().shown(), PlayOverlays::Shown::None);
    app->config.hud_scale = 0;
}

// A display change that cannot be made leaves the window as it was and says so in the player's
// words; the technical reason goes to standard error only.
TEST_F(PlayOverlaysTest, ADisplayChangeThatCannotBeMadeSaysSoInThePlayersWords)
{
    ASSERT_TRUE(loaded);
    enterAndStart();
    app->currentState = state;
    const StartupConfig before = app->config;
    testing::internal::CaptureStderr();
    app->requestDisplay(false, core::dimension2du(20000, 20000));
    app->applyDisplayRequest();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(state->notice(), "THE WINDOW CANNOT BE 20000 x 20000: IT STAYS AS IT WAS");
    EXPECT_NE(said.find("display: no driver draws a window of 20000 x 20000"), std::string::npos)
        << said;
    EXPECT_EQ(app->config.resolution_width, before.resolution_width);
    EXPECT_FALSE(app->displayRequest.pending);
}
