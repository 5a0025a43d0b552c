/*
 * Tests GameApp on a null Irrlicht device by reaching straight into its fields (stateTime,
 * simTime, states, displayRequest) instead of running the main loop. A RecordingState logs every
 * call the application makes into it. The fixture registers that state and makes it current, so
 * the test can check the fixed 60-per-second step clock, clock smoothing, state changes,
 * registration, shutdown and event dispatch against the log. Further tests cover the caption, the
 * full-screen keys, the offered window sizes, window-size tracking and the HUD size.
 */
#include "app/GameApp.h"
#include "app/GameState.h"
#include "support/NullDeviceTest.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>

using namespace irr;

namespace {
// A state that records what the application asks of it.
struct RecordingState : GameState {
    std::vector<u32> updates;
    std::vector<std::string> calls;
    bool loadResult = true;
    bool redrawWanted = true;
    bool handled = false;
    // When set, the destructor bumps this counter, so a test can see that the application deleted
    // a state it owns.
    int* destroyed = nullptr;

    ~RecordingState() override
    {
        if (destroyed)
            ++*destroyed;
    }
    bool load() override
    {
        calls.push_back("load");
        return loadResult;
    }
    void unload() override { calls.push_back("unload"); }
    // The return value is what stepClock reports as "a frame is wanted", so setting redrawWanted
    // false lets a step run without asking for a redraw.
    bool update(u32 t) override
    {
        updates.push_back(t);
        return redrawWanted;
    }
    void render(IrrlichtDevice*) override { calls.push_back("render"); }
    void enter(u32 t) override { calls.push_back("enter " + std::to_string(t)); }
    void leave() override { calls.push_back("leave"); }
    bool onKeyDown(const SEvent::SKeyInput&) override
    {
        calls.push_back("keydown");
        return handled;
    }
    bool onKeyUp(const SEvent::SKeyInput&) override
    {
        calls.push_back("keyup");
        return handled;
    }
    bool onMouseDown(const SEvent::SMouseInput&) override
    {
        calls.push_back("mousedown");
        return handled;
    }
    bool onMouseUp(const SEvent::SMouseInput&) override
    {
        calls.push_back("mouseup");
        return handled;
    }
    bool onMouseMove(const SEvent::SMouseInput&) override
    {
        calls.push_back("move");
        return handled;
    }
    bool onMouseWheel(const SEvent::SMouseInput&) override
    {
        calls.push_back("wheel");
        return handled;
    }
};

class GameAppTest : public NullDeviceTest {
protected:
    GameAppTest() : NullDeviceTest({640, 480}) {}
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(NullDeviceTest::SetUp());
        app = new GameApp(device);
        ASSERT_TRUE(app->initFramework(device));
    }
    void TearDown() override
    {
        delete app;
        NullDeviceTest::TearDown();
    }
    // Puts a recording state at index 1 and makes it current.
    RecordingState* enterState()
    {
        // Slot 0 is filled with nullptr first, so the recording state takes index 1.
        app->states.push_back(nullptr);
        auto* s = new RecordingState;
        app->registerState(s, 1);
        app->changeState(1);
        // Drops the load and enter calls made while setting up, so tests see only what follows.
        s->calls.clear();
        return s;
    }
    GameApp* app = nullptr;
};

SEvent mouseEvent(EMOUSE_INPUT_EVENT kind, s32 x = 0, s32 y = 0)
{
    SEvent e{};
    e.EventType = EET_MOUSE_INPUT_EVENT;
    e.MouseInput.Event = kind;
    e.MouseInput.X = x;
    e.MouseInput.Y = y;
    return e;
}
} // namespace

TEST_F(GameAppTest, InstanceAndHandlesAfterInit)
{
    EXPECT_EQ(GameApp::instance, app);
    EXPECT_EQ(app->driver, device->getVideoDriver());
    EXPECT_EQ(app->sceneManager, device->getSceneManager());
    EXPECT_STREQ(app->title(), "Brimlok - Doded Tumblor (prototype game)");
}

TEST_F(GameAppTest, StepsAtSixtyPerSecondTruncated)
{
    RecordingState* s = enterState();
    // The smoothed clock passes each step time in turn.
    for (u32 t : {1u, 17u, 34u, 51u}) {
        app->stateTime = t;
        app->stepClock();
    }
    EXPECT_EQ(s->updates, (std::vector<u32>{16, 33, 50, 66}));
}

TEST_F(GameAppTest, NothingDueMeansNoStepAndNoRedraw)
{
    RecordingState* s = enterState();
    app->stateTime = 0; // right after a change: nothing is due yet
    EXPECT_FALSE(app->stepClock());
    app->stateTime = 5;
    EXPECT_TRUE(app->stepClock());  // first step, time 16
    EXPECT_FALSE(app->stepClock()); // simTime 16.67 is ahead of stateTime 5
    EXPECT_EQ(s->updates, (std::vector<u32>{16}));
    s->redrawWanted = false;
    app->stateTime = 20;
    EXPECT_FALSE(app->stepClock()); // a step ran but did not ask for a frame
    EXPECT_EQ(s->updates.size(), 2u);
}

TEST_F(GameAppTest, StallIsWorkedOffThreeStepsPerIterationNoneSkipped)
{
    RecordingState* s = enterState();
    // One second of lag is about 60 steps; stepClock runs at most three per call until simTime
    // passes stateTime, and the last call runs none.
    app->stateTime = 1000; // a one-second stall
    std::vector<size_t> perCall;
    for (int i = 0; i < 40; ++i) {
        const size_t before = s->updates.size();
        app->stepClock();
        perCall.push_back(s->updates.size() - before);
        if (perCall.back() == 0)
            break;
    }
    ASSERT_EQ(perCall.back(), 0u);
    perCall.pop_back();
    for (size_t i = 0; i + 1 < perCall.size(); ++i)
        EXPECT_EQ(perCall[i], 3u) << "call " << i;
    // Every step time 16, 33, 50 ... up to the stall's end, none missing.
    ASSERT_GE(s->updates.size(), 60u);
    // 60 or 61, because the accumulated double may land just under or just over 1000 at the
    // sixtieth step.
    ASSERT_LE(s->updates.size(), 61u);
    double sum = 0.0;
    for (size_t i = 0; i < s->updates.size(); ++i) {
        // The expected times are rebuilt with the same double accumulation, so truncation matches
        // step for step.
        sum += 1000.0 / 60.0;
        EXPECT_EQ(s->updates[i], static_cast<u32>(sum)) << "step " << i;
    }
    EXPECT_GE(app->simTime, 1000.0);
}

TEST_F(GameAppTest, NoCurrentStateCatchesUpSilently)
{
    app->stateTime = 500;
    // With no state to update, simTime jumps straight to stateTime and no frame is asked for.
    EXPECT_FALSE(app->stepClock());
    EXPECT_DOUBLE_EQ(app->simTime, 500.0);
}

TEST_F(GameAppTest, ClockSmoothingMovesAQuarterOfTheWay)
{
    app->stateStart = 1000;
    app->stateTime = 0;
    // stateTime becomes (3 * stateTime + (now - stateStart)) >> 2. Here that is (0 + 400) >> 2 =
    // 100, then (300 + 400) >> 2 = 175.
    app->smoothClock(1400);
    EXPECT_EQ(app->stateTime, 100u);
    app->smoothClock(1400);
    EXPECT_EQ(app->stateTime, 175u); // (300 + 400) >> 2
}

TEST_F(GameAppTest, ChangeStateLeavesEntersAndResetsClocks)
{
    app->states.push_back(nullptr);
    auto* a = new RecordingState;
    auto* b = new RecordingState;
    app->registerState(a, 1);
    app->registerState(b, 2);
    app->changeState(1);
    app->stateTime = 123;
    app->simTime = 130;
    app->redraw = true;
    // The outgoing state's time (123) is what the new state's enter receives, after which both
    // clocks and the redraw flag restart.
    app->changeState(2);
    EXPECT_EQ(a->calls.back(), "leave");
    EXPECT_EQ(b->calls.back(), "enter 123");
    EXPECT_EQ(app->currentState, b);
    EXPECT_EQ(app->stateTime, 0u);
    EXPECT_EQ(app->simTime, 0.0);
    EXPECT_FALSE(app->redraw);
    // An index past the table, or a negative one, gives no state rather than a failure.
    app->changeState(7); // beyond the table: no current state
    EXPECT_EQ(app->currentState, nullptr);
    EXPECT_EQ(app->stateAt(7), nullptr);
    EXPECT_EQ(app->stateAt(-1), nullptr);
}

TEST_F(GameAppTest, StateTableGrowsByItsLengthAndFailedLoadStopsRegistration)
{
    // The table starts with room for 8 and doubles when the ninth entry goes in.
    EXPECT_EQ(app->states.capacity(), 8u);
    app->states.push_back(nullptr);
    for (s32 i = 1; i <= 8; ++i)
        app->registerState(new RecordingState, i);
    EXPECT_EQ(app->states.size(), 9u);
    EXPECT_EQ(app->states.capacity(), 16u);
    EXPECT_TRUE(app->statesOk);

    int destroyed = 0;
    auto* bad = new RecordingState;
    bad->loadResult = false;
    bad->destroyed = &destroyed;
    // A state whose load fails is deleted by the application and clears statesOk.
    app->registerState(bad, 9);
    EXPECT_FALSE(app->statesOk);
    EXPECT_EQ(destroyed, 1);
    auto* later = new RecordingState;
    app->registerState(later, 9); // not loaded, not stored once a state failed
    EXPECT_TRUE(later->calls.empty());
    EXPECT_EQ(app->states.size(), 9u);
    // The application never took this state, so the test deletes it itself.
    delete later;
}

TEST_F(GameAppTest, ShutdownUnloadsAndDestroysEveryState)
{
    int destroyed = 0;
    app->states.push_back(nullptr);
    for (s32 i = 1; i <= 2; ++i) {
        auto* s = new RecordingState;
        s->destroyed = &destroyed;
        app->registerState(s, i);
    }
    // Shutdown unloads each state, deletes it and empties the table.
    app->shutdown();
    EXPECT_EQ(destroyed, 2);
    EXPECT_TRUE(app->states.empty());
}

TEST_F(GameAppTest, DispatchTable)
{
    RecordingState* s = enterState();
    struct Case {
        SEvent event;
        const char* call;
    };
    SEvent key{};
    key.EventType = EET_KEY_INPUT_EVENT;
    key.KeyInput.Key = KEY_SPACE;
    key.KeyInput.PressedDown = true;
    SEvent keyUp = key;
    keyUp.KeyInput.PressedDown = false;
    const Case cases[] = {
        {mouseEvent(EMIE_LMOUSE_PRESSED_DOWN), "mousedown"},
        {mouseEvent(EMIE_RMOUSE_PRESSED_DOWN), "mousedown"},
        {mouseEvent(EMIE_MMOUSE_PRESSED_DOWN), "mousedown"},
        {mouseEvent(EMIE_LMOUSE_LEFT_UP), "mouseup"},
        {mouseEvent(EMIE_RMOUSE_LEFT_UP), "mouseup"},
        {mouseEvent(EMIE_MMOUSE_LEFT_UP), "mouseup"},
        {mouseEvent(EMIE_MOUSE_MOVED, 3, 4), "move"},
        {mouseEvent(EMIE_MOUSE_WHEEL), "wheel"},
        {key, "keydown"},
        {keyUp, "keyup"},
    };
    for (bool handled : {false, true}) {
        s->handled = handled;
        for (const Case& c : cases) {
            s->calls.clear();
            // OnEvent returns whatever the state's handler returned, and each event reaches
            // exactly one handler.
            EXPECT_EQ(app->OnEvent(c.event), handled) << c.call;
            ASSERT_EQ(s->calls.size(), 1u) << c.call;
            EXPECT_EQ(s->calls[0], c.call);
        }
    }
    // A move updates the application's pointer even when the state ignores it.
    s->handled = false;
    // The pointer position is stored before the state is asked, so it holds whether or not the
    // state handles the move.
    app->OnEvent(mouseEvent(EMIE_MOUSE_MOVED, 321, 123));
    EXPECT_EQ(app->mouse, core::position2di(321, 123));

    // GUI and log events never reach the state.
    s->calls.clear();
    SEvent gui{};
    gui.EventType = EET_GUI_EVENT;
    SEvent log{};
    log.EventType = EET_LOG_TEXT_EVENT;
    EXPECT_FALSE(app->OnEvent(gui));
    EXPECT_FALSE(app->OnEvent(log));
    EXPECT_TRUE(s->calls.empty());
}

TEST_F(GameAppTest, NoCurrentStateDispatchesNothing)
{
    EXPECT_FALSE(app->OnEvent(mouseEvent(EMIE_MOUSE_MOVED, 5, 6)));
    // With no current state, even the pointer position stays at its initial (0, 0).
    EXPECT_EQ(app->mouse, core::position2di(0, 0));
}

TEST_F(GameAppTest, CaptionFormat)
{
    const core::stringc caption(app->composeCaption().c_str());
    const std::string text = caption.c_str();
    const std::string prefix = "Brimlok - Doded Tumblor (prototype game) v0.5.1 [";
    ASSERT_EQ(text.compare(0, prefix.size(), prefix), 0) << text;
    const size_t fps = text.find("] FPS: ");
    ASSERT_NE(fps, std::string::npos) << text;
    // A driver that reports no name leaves the brackets empty.
    EXPECT_EQ(text.substr(prefix.size(), fps - prefix.size()),
              device->getVideoDriver()->getName()
                  ? core::stringc(device->getVideoDriver()->getName()).c_str()
                  : "");
    // The 7 skips "] FPS: "; what is left must be digits only.
    const std::string number = text.substr(fps + 7);
    ASSERT_FALSE(number.empty());
    EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << text;
}

namespace {
SEvent keyEvent(EKEY_CODE key, bool down)
{
    SEvent e{};
    e.EventType = EET_KEY_INPUT_EVENT;
    e.KeyInput.Key = key;
    e.KeyInput.PressedDown = down;
    return e;
}
} // namespace

// F11 and Alt+Enter ask for the other mode before the state sees the key (the switch itself
// waits for the main loop); Enter alone and other keys go to the state.
TEST_F(GameAppTest, F11AndAltEnterAskForTheOtherModeAndNeverReachTheState)
{
    RecordingState* s = enterState();
    struct Press {
        std::vector<std::pair<EKEY_CODE, bool>> keys;
        bool asks;
    };
    // Alt pressed and then released before Enter must not count, so the release has to clear
    // altDown. A released F11 asks for nothing either.
    const Press presses[] = {
        {{{KEY_F11, true}}, true},
        {{{KEY_LMENU, true}, {KEY_RETURN, true}}, true},
        {{{KEY_MENU, true}, {KEY_MENU, false}, {KEY_RETURN, true}}, false},
        {{{KEY_RETURN, true}}, false},
        {{{KEY_F11, false}}, false},
        {{{KEY_KEY_P, true}}, false},
    };
    for (const Press& p : presses) {
        // Request and Alt state are reset so no case inherits the previous one's keys.
        app->displayRequest = {};
        app->altDown = false;
        s->calls.clear();
        bool toState = false; // the last key reached the state
        for (const auto& [k, down] : p.keys) {
            s->calls.clear();
            app->OnEvent(keyEvent(k, down));
            toState = !s->calls.empty();
        }
        EXPECT_EQ(app->displayRequest.pending, p.asks) << int(p.keys.back().first);
        if (p.asks) {
            // The request names the windowed size, so the mode can come back to it later.
            EXPECT_TRUE(app->displayRequest.fullscreen) << "the game starts in a window";
            EXPECT_EQ(app->displayRequest.windowSize, app->windowedSize);
            EXPECT_FALSE(toState);
        }
    }
}

TEST_F(GameAppTest, WindowSizesAreDistinctSortedAndNoSmallerThan640x480)
{
    const std::vector<core::dimension2du> sizes = app->windowSizesForScreen();
    ASSERT_FALSE(sizes.empty());
    for (size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_GE(sizes[i].Width, 640u);
        EXPECT_GE(sizes[i].Height, 480u);
        if (i > 0) {
            EXPECT_TRUE(
                sizes[i - 1].Width < sizes[i].Width ||
                (sizes[i - 1].Width == sizes[i].Width && sizes[i - 1].Height < sizes[i].Height));
        }
    }
    // 1280 x 720 must always be offered, and it is above the 640 x 480 floor.
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), core::dimension2du(1280, 720)), sizes.end());
}

// A window whose size changed from outside (a window manager trimmed it, the player dragged its
// edge) is what the settings show at once and what is stored at the end.
TEST_F(GameAppTest, TheWindowsRealSizeIsTheConfiguredOne)
{
    app->config.full_screen = false;
    // The first call records the window's starting 640 x 480, so the resize that follows is seen
    // as a change.
    app->updateWindowPart();
    device->getVideoDriver()->OnResize(core::dimension2du(1022, 700));
    app->updateWindowPart();
    EXPECT_EQ(app->config.resolution_width, 1022);
    EXPECT_EQ(app->config.resolution_height, 700);
    EXPECT_EQ(app->windowedSize, core::dimension2du(1022, 700));
    EXPECT_TRUE(app->windowSizeUnstored);

    // In full screen the window's size is the one to come back to, and stays.
    app->config.full_screen = true;
    app->config.resolution_width = 1280;
    device->getVideoDriver()->OnResize(core::dimension2du(1280, 1024));
    // In full screen the config's resolution is left alone and windowedSize keeps the last window
    // size.
    app->updateWindowPart();
    EXPECT_EQ(app->config.resolution_width, 1280);
    EXPECT_EQ(app->windowedSize, core::dimension2du(1022, 700));
}

// The HUD's size is the window's, cut to the part the screen shows.
TEST_F(GameAppTest, HudSizeIsTheVisiblePartOfTheWindow)
{
    // The result is the smaller of window and visible part on each axis: 900 x 400 against a 640 x
    // 480 window gives 640 x 400.
    EXPECT_EQ(app->hudSize(), core::dimension2du(640, 480)) << "nothing known: the whole window";
    app->visiblePart = {600, 400};
    EXPECT_EQ(app->hudSize(), core::dimension2du(600, 400));
    app->visiblePart = {900, 400};
    EXPECT_EQ(app->hudSize(), core::dimension2du(640, 400));
}
