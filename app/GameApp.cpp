#include "app/GameApp.h"

#include "app/GameState.h"
#include "common/QuitSignal.h"

#include <cstdlib>
#include <ctime>

#if defined(_WIN32)
#include <float.h>
#elif defined(__i386__) || defined(__x86_64__)
#include <fpu_control.h>
#endif

using namespace irr;

GameApp* GameApp::instance = nullptr;

void setFpuDoublePrecision()
{
#if defined(_WIN32) && !defined(_WIN64)
    _controlfp(_PC_53, _MCW_PC);
#elif (defined(__i386__) || defined(__x86_64__)) && !defined(_WIN32)
    fpu_control_t cw;
    _FPU_GETCW(cw);
    const fpu_control_t want = static_cast<fpu_control_t>((cw & ~_FPU_EXTENDED) | _FPU_DOUBLE);
    if (want != cw)
        _FPU_SETCW(want);
#endif
}

GameApp::GameApp(IrrlichtDevice* dev) : ownerDevice(dev)
{
    states.reserve(8);
}

GameApp::~GameApp()
{
    shutdown();
    releaseGame();
    if (instance == this)
        instance = nullptr;
}

bool GameApp::initFramework(IrrlichtDevice* dev)
{
    instance = this;
    device = dev;
    driver = dev ? dev->getVideoDriver() : nullptr;
    sceneManager = dev ? dev->getSceneManager() : nullptr;
    if (!driver || !sceneManager)
        return false;
    simTime = 0.0;
    stateStart = device->getTimer()->getRealTime();
    stateTime = 0;
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    setFpuDoublePrecision();
    return true;
}

bool GameApp::init(IrrlichtDevice* dev)
{
    return initFramework(dev) && initGame();
}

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

void GameApp::smoothClock(u32 nowMs)
{
    // A quarter of the way to the measured time each iteration (unsigned, shift by 2).
    stateTime = (3u * stateTime + (nowMs - stateStart)) >> 2;
}

core::stringw GameApp::composeCaption() const
{
    core::stringw caption(title());
    caption += L" v";
    caption += L"0.5.1";
    caption += L" [";
    if (driver && driver->getName())
        caption += driver->getName();
    caption += L"] FPS: ";
    caption += driver ? driver->getFPS() : 0;
    return caption;
}

void GameApp::run()
{
    const core::dimension2du screen = driver->getScreenSize();
    mouse =
        core::position2di(static_cast<s32>(screen.Width / 2), static_cast<s32>(screen.Height / 2));
    mouseAtFrame = mouse;
    if (gui::ICursorControl* cursor = device->getCursorControl())
        cursor->setPosition(mouse.X, mouse.Y);
    int captionCountdown = 1;

    ITimer* timer = device->getTimer();
    while (device->run() && running && !quitSignal()) {
        setFpuDoublePrecision();
        const u32 now = timer->getRealTime();
        smoothClock(now);

        redraw = false;
        redraw = stepClock();
        if (redraw) {
            if (currentState)
                currentState->render(device);
            afterRender();
            mouseAtFrame = mouse;
        }

        if (timer->getRealTime() == now)
            device->sleep(2, false);
        else
            device->yield();

        if (--captionCountdown == 0) {
            device->setWindowCaption(composeCaption().c_str());
            captionCountdown = 60;
        }
    }
}

bool GameApp::OnEvent(const SEvent& event)
{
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
