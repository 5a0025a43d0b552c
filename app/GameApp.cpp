/*
 * Runs the game: GameApp owns the engine device, a table of GameState objects and the current
 * state. initFramework binds the device and resets the clock, registerState fills the table, and
 * changeState moves between entries. run is the main loop: it smooths real time into stateTime,
 * calls the state's update at its fixed rate, renders only when an update asks for it, and keeps
 * the window's size and caption current. OnEvent handles the global keys first and passes the
 * remaining input to the current state. The static instance pointer is how states and hooks reach
 * the application.
 */
#include "app/GameApp.h"

#include "app/GameState.h"
#include "app/GameWindow.h"
#include "app/KeyTable.h"
#include "common/FpuPrecision.h"
#include "common/QuitSignal.h"
#include "common/Version.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

using namespace irr;

// Set only when initFramework claims the process; the destructor clears it only if it still points
// at this object.
GameApp* GameApp::instance = nullptr; // global: how the states and hooks reach the application

GameApp::GameApp(IrrlichtDevice* dev) : ownerDevice(dev)
{
    states.reserve(8);
}

// States are unloaded and deleted before releaseGame runs.
GameApp::~GameApp()
{
    shutdown();
    releaseGame();
    if (instance == this)
        instance = nullptr;
}

// Returns false when the device is null or has no driver or scene manager. Only a claiming call
// seeds rand and becomes the instance.
bool GameApp::initFramework(IrrlichtDevice* dev, bool claimProcess)
{
    if (claimProcess)
        instance = this;
    device = dev;
    driver = dev ? dev->getVideoDriver() : nullptr;
    sceneManager = dev ? dev->getSceneManager() : nullptr;
    if (!driver || !sceneManager)
        return false;
    simTime = 0.0;
    stateStart = device->getTimer()->getRealTime();
    stateTime = 0;
    if (claimProcess)
        std::srand(static_cast<unsigned>(std::time(nullptr)));
    setFpuDoublePrecision();
    return true;
}

// initGame runs only if the framework step succeeded.
bool GameApp::init(IrrlichtDevice* dev)
{
    return initFramework(dev) && initGame();
}

// Takes ownership of state. An index equal to the table's size appends; a smaller one replaces the
// entry there and deletes the old one. Any failure (null, index out of range, load() false)
// deletes the state and clears statesOk for good, so every later call is ignored.
void GameApp::registerState(GameState* state, s32 index)
{
    if (!statesOk)
        return;
    if (!state || index < 0 || static_cast<size_t>(index) > states.size() || !state->load()) {
        statesOk = false;
        delete state;
        return;
    }
    if (static_cast<size_t>(index) == states.size()) {
        // Grow by the table's own length when full (capacity 8, 16, 32, ...).
        if (states.size() == states.capacity())
            states.reserve(states.capacity() ? states.capacity() * 2 : 8);
        states.push_back(state);
    } else {
        delete states[index];
        states[index] = state;
    }
}

GameState* GameApp::stateAt(s32 index) const
{
    if (index < 0 || static_cast<size_t>(index) >= states.size())
        return nullptr;
    return states[index];
}

// enter receives stateTime before it is reset, that is, the time spent in the state being left. An
// index with no state leaves currentState null, and the loop then neither updates nor draws.
void GameApp::changeState(s32 index)
{
    if (currentState)
        currentState->leave();
    stateIndex = index;
    currentState = stateAt(index);
    if (currentState)
        currentState->enter(stateTime);
    simTime = 0.0;
    stateStart = device ? device->getTimer()->getRealTime() : 0;
    stateTime = 0;
    redraw = false;
}

// Runs fixed steps of 1000/updateRate ms, at most 3 per call, so a stall is caught up over several
// iterations. At 60 per second with simTime 0 and stateTime 50, it steps to 16.67, 33.33 and 50.
// At stateTime 100 it stops at 50 and leaves the rest. Returns true if any update asked for a
// redraw.
bool GameApp::stepClock()
{
    double t = static_cast<double>(stateTime);
    if (simTime > t)
        return false;
    if (!currentState) {
        simTime = t;
        return false;
    }
    bool result = false;
    int steps = 0;
    while (t > simTime && steps < 3) {
        simTime += 1000.0 / static_cast<double>(currentState->updateRate);
        result |= currentState->update(static_cast<u32>(simTime));
        ++steps;
        t = static_cast<double>(stateTime);
    }
    return result;
}

// With stateTime 100 and 140 ms measured, (300 + 140) >> 2 gives 110. The subtraction is unsigned,
// so it stays correct across the timer wrapping.
void GameApp::smoothClock(u32 nowMs)
{
    // A quarter of the way to the measured time each iteration (unsigned, shift by 2).
    stateTime = (3u * stateTime + (nowMs - stateStart)) >> 2;
}

core::stringw GameApp::composeCaption() const
{
    core::stringw caption(title());
    caption += L" v";
    caption += TUMBLOR_VERSION;
    caption += L" [";
    if (driver && driver->getName())
        caption += driver->getName();
    caption += L"] FPS: ";
    caption += driver ? driver->getFPS() : 0;
    return caption;
}

// The visible part is clipped to the screen; a zero visible part means the whole screen counts.
core::dimension2du GameApp::hudSize() const
{
    const core::dimension2du screen = driver ? driver->getScreenSize() : core::dimension2du();
    if (visiblePart.Width == 0 || visiblePart.Height == 0)
        return screen;
    return {std::min(screen.Width, visiblePart.Width), std::min(screen.Height, visiblePart.Height)};
}

// A positive hud_scale is a percentage; otherwise the scale is height/720, but never below 1. At
// 1080 high that gives 1.5, and at 600 it gives 1.
float GameApp::hudScale() const
{
    if (config.hud_scale > 0)
        return float(config.hud_scale) / 100.0f;
    const float byHeight = float(hudSize().Height) / 720.0f;
    return byHeight > 1.0f ? byHeight : 1.0f;
}

// The layout size is in unscaled units: 1920x1080 at scale 1.5 gives 1280x720.
core::dimension2du GameApp::hudLayoutSize() const
{
    const core::dimension2du size = hudSize();
    const float scale = hudScale();
    return {u32(float(size.Width) / scale), u32(float(size.Height) / scale)};
}

// visiblePart is refreshed on every call, the rest only when the screen size changes. A zero size
// is ignored, which also keeps the aspect division below from dividing by zero.
void GameApp::updateWindowPart()
{
    if (!device || !driver)
        return;
    visiblePart = visibleWindowPart(device);
    const core::dimension2du screen = driver->getScreenSize();
    if (screen == windowSize || screen.Width == 0 || screen.Height == 0)
        return;
    windowSize = screen;
    // In full screen the size change leaves windowedSize and the config alone, so F11 returns to
    // the window's own size.
    if (!config.full_screen && screen != windowedSize) {
        // The window's real size (a window manager may have trimmed or the player resized it):
        // what F11 comes back to, what the settings show, and what is stored at the end.
        windowedSize = screen;
        config.resolution_width = s32(screen.Width);
        config.resolution_height = s32(screen.Height);
        windowSizeUnstored = true;
    }
    // The engine keeps a camera's aspect from when it was made; a resized window needs it anew.
    if (scene::ICameraSceneNode* camera = sceneManager->getActiveCamera())
        camera->setAspectRatio(float(screen.Width) / float(screen.Height));
}

// Both countdowns start at 1, so the first iteration already updates the window part and the
// caption. The loop ends when the device stops, running is cleared, a quit signal arrives or the
// window vanishes; any size the player resized to is then kept.
void GameApp::run()
{
    const core::dimension2du screen = driver->getScreenSize();
    mouse =
        core::position2di(static_cast<s32>(screen.Width / 2), static_cast<s32>(screen.Height / 2));
    mouseAtFrame = mouse;
    if (gui::ICursorControl* cursor = device->getCursorControl())
        cursor->setPosition(mouse.X, mouse.Y);
    int captionCountdown = 1;
    int windowCountdown = 1;
    bool hadFocus = windowHasFocus(device);

    while (device->run() && running && !quitSignal()) {
        if (windowVanished(device)) {
            // Destroyed from outside rather than closed: the game ends as a close ends it.
            std::fprintf(stderr, "The game's window is gone; the game ends.\n");
            std::fflush(stderr);
            break;
        }
        setFpuDoublePrecision();
        if (displayRequest.pending) {
            applyDisplayRequest(); // may make the device anew
            // The device may be new, so its focus is read again and the window part is refreshed
            // on this iteration.
            hadFocus = windowHasFocus(device);
            windowCountdown = 1;
        }
        ITimer* timer = device->getTimer();
        // Only a focus the window had and lost counts: a window that never got it (no window
        // manager) is not paused for ever.
        const bool focused = windowHasFocus(device);
        if (hadFocus && !focused && currentState)
            currentState->focusLost();
        hadFocus = focused;
        // The timer is fetched after the display request is handled, for the same reason.
        const u32 now = timer->getRealTime();
        smoothClock(now);

        // Where the window is, twice a second or at once when its size changed.
        if (--windowCountdown == 0 || driver->getScreenSize() != windowSize) {
            updateWindowPart();
            windowCountdown = 30;
        }

        // mouseAtFrame follows mouse only on drawn frames, so it holds the position at the last
        // frame shown.
        redraw = false;
        redraw = stepClock();
        if (redraw) {
            if (currentState)
                currentState->render(device);
            afterRender();
            mouseAtFrame = mouse;
        }

        // An iteration that took no measurable time sleeps 2 ms; otherwise the loop only yields.
        if (timer->getRealTime() == now)
            device->sleep(2, false);
        else
            device->yield();

        // The caption, FPS included, is renewed every 60 iterations.
        if (--captionCountdown == 0) {
            device->setWindowCaption(composeCaption().c_str());
            captionCountdown = 60;
        }
    }
    keepResizedWindow();
}

// Returns true when the key is consumed. Screenshot consumes both press and release; full screen
// toggles on the press, coming back to windowedSize; mute needs a current state.
bool GameApp::globalKey(const SEvent::SKeyInput& key)
{
    // The engine's key record carries no Alt flag: the Alt keys' own presses tell.
    if (key.Key == KEY_MENU || key.Key == KEY_LMENU || key.Key == KEY_RMENU) {
        altDown = key.PressedDown;
        return false;
    }
    switch (keyAction(key, altDown)) {
    case KeyAction::Screenshot:
        // The next drawn frame is saved; the release is taken too.
        if (key.PressedDown)
            screenshotWanted = true;
        return true;
    case KeyAction::FullScreen:
        if (!key.PressedDown)
            return false;
        requestDisplay(!config.full_screen, windowedSize);
        return true;
    case KeyAction::Mute:
        if (!key.PressedDown || !currentState)
            return false;
        toggleMute();
        return true;
    default: return false;
    }
}

// Global keys win over the state's handling. With no state, every other event goes unhandled. A
// mouse move updates mouse before the state sees it.
bool GameApp::OnEvent(const SEvent& event)
{
    if (event.EventType == EET_KEY_INPUT_EVENT && globalKey(event.KeyInput))
        return true;
    if (!currentState)
        return false;
    switch (event.EventType) {
    case EET_MOUSE_INPUT_EVENT: {
        const SEvent::SMouseInput& m = event.MouseInput;
        switch (m.Event) {
        case EMIE_LMOUSE_PRESSED_DOWN:
        case EMIE_RMOUSE_PRESSED_DOWN:
        case EMIE_MMOUSE_PRESSED_DOWN: return currentState->onMouseDown(m);
        case EMIE_LMOUSE_LEFT_UP:
        case EMIE_RMOUSE_LEFT_UP:
        case EMIE_MMOUSE_LEFT_UP: return currentState->onMouseUp(m);
        case EMIE_MOUSE_MOVED:
            mouse = core::position2di(m.X, m.Y);
            return currentState->onMouseMove(m);
        case EMIE_MOUSE_WHEEL: return currentState->onMouseWheel(m);
        default: return false;
        }
    }
    case EET_KEY_INPUT_EVENT:
        return event.KeyInput.PressedDown ? currentState->onKeyDown(event.KeyInput)
                                          : currentState->onKeyUp(event.KeyInput);
    default: return false;
    }
}

// A second call finds the table empty; statesOk is left as it was.
void GameApp::shutdown()
{
    for (GameState*& state : states) {
        if (state) {
            state->unload();
            delete state;
            state = nullptr;
        }
    }
    states.clear();
    currentState = nullptr;
}
