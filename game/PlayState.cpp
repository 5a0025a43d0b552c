#include "game/PlayState.h"

#include "app/GameApp.h"
#include "audio/SoundSystem.h"
#include "game/DamageReport.h"
#include "game/GameSound.h"
#include "game/Records.h"
#include "game/SceneLoading.h"
#include "physics/PhysicsObject.h"
#include "scene/LightingFile.h"

using namespace irr;

PlayState::PlayState()
{
    updateRate = 60;
}

PlayState::~PlayState()
{
    delete lighting;
    delete buttonSkin;
    if (groundPlane) {
        // Once the physics has shut down, the space has already destroyed the plane's geom.
        GameApp* owner = GameApp::instance;
        if (!owner || !owner->physics.world)
            groundPlane->physics.geom = nullptr;
        delete groundPlane;
    }
}

bool PlayState::load()
{
    app = GameApp::instance;
    // The working directory is the game folder while states load.
    dataHash = dataIdentity(".");
    records = std::make_unique<ThrowRecords>(
        keepRecords ? ThrowRecords::defaultFolder() : std::string(), dataHash);
    if (!loadPlayScene(*this))
        return false;
    // The records are checked against the loaded figure and room: what this game cannot play is
    // set aside now, not refused at every replay.
    measureRoom();
    records->load(
        [this](const Replay& replay, std::string& error) { return checkReplay(replay, error); });
    return true;
}

bool PlayState::update(u32 timeMs)
{
    if (start == 0)
        start = timeMs;
    now = timeMs - start;
    if (!replayToOpen.empty()) {
        // Once, when the sauna is ready: a replay is never a record, whatever the file's name.
        const std::string path = std::move(replayToOpen);
        replayToOpen.clear();
        openReplay(path);
    }
    if (phase == ThrowPhase::Flying && app)
        stepFlight();
    if (throwStep())
        throwFinished(); // the record of the throw, or the end of its replay
    return true;
}

void PlayState::enter(u32)
{
    now = start = 0;
    reset();
    damageScore = shownScore = 0.0;
    phase = ThrowPhase::Ready;
}

void PlayState::leave()
{
    delete lighting;
    lighting = nullptr;
}

s32 guiKeyCode(EKEY_CODE key, bool shift)
{
    switch (key) {
    case KEY_TAB: return shift ? GUI_KEY_BACKTAB : GUI_KEY_TAB;
    case KEY_RETURN: return GUI_KEY_ENTER;
    case KEY_LEFT: return GUI_KEY_LEFT;
    case KEY_RIGHT: return GUI_KEY_RIGHT;
    case KEY_UP: return GUI_KEY_UP;
    case KEY_DOWN: return GUI_KEY_DOWN;
    default: return GUI_KEY_NONE;
    }
}

bool PlayState::onKeyDown(const SEvent::SKeyInput& key)
{
    GuiKey guiKey;
    guiKey.code = guiKeyCode(key.Key, key.Shift);
    guiKey.character = static_cast<u16>(key.Char);
    guiKey.shift = key.Shift;
    guiKey.control = key.Control;
    gui.keyInput(guiKey);

    if (key.Key == KEY_KEY_Q || key.Key == KEY_ESCAPE) {
        // The state may be driven before it was loaded; the application is still the one.
        if (GameApp* owner = app ? app : GameApp::instance)
            owner->running = false;
        return true;
    }
    if (key.Key == KEY_KEY_R || key.Key == KEY_KEY_B) {
        replayKey(key.Key == KEY_KEY_B);
        return true;
    }
    if (key.Key == KEY_SPACE) {
        if (phase == ThrowPhase::Ready)
            startThrow();
        else
            reset();
    }
    return false;
}

bool PlayState::onMouseDown(const SEvent::SMouseInput&)
{
    push();
    gui.mouseDown();
    // A press on the launch button is the button's alone: the camera does not start a drag.
    return gui.active() >= 0 || overLaunchButton();
}

bool PlayState::onMouseUp(const SEvent::SMouseInput&)
{
    gui.mouseUp();
    return false;
}

bool PlayState::onMouseMove(const SEvent::SMouseInput& mouseInput)
{
    mouse.X = mouseInput.X;
    mouse.Y = mouseInput.Y;
    gui.mouseMove(mouseInput.X, mouseInput.Y);
    return gui.active() >= 0;
}
