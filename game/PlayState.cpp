#include "game/PlayState.h"

#include "app/GameApp.h"
#include "audio/SoundSystem.h"
#include "game/DamageReport.h"
#include "game/GameSound.h"
#include "game/PlayOverlays.h"
#include "game/OrbitCamera.h"
#include "game/Records.h"
#include "game/ReplayVerifier.h"
#include "game/SceneLoading.h"
#include "physics/PhysicsObject.h"
#include "scene/LightingFile.h"

using namespace irr;

PlayState::PlayState() : overlays(std::make_unique<PlayOverlays>())
{
    updateRate = 60;
}

PlayState::~PlayState()
{
    delete lighting;
    delete buttonSkin;
    if (groundPlane) {
        // Once the physics has shut down, the space has already destroyed the plane's geom.
        // A game beside the application's own asks its own (alive while its states are).
        GameApp* owner = GameApp::instance;
        if (owner && app && app != owner)
            owner = app;
        if (!owner || !owner->physics.world)
            groundPlane->physics.geom = nullptr;
        delete groundPlane;
    }
}

bool PlayState::load()
{
    if (!app) // a game beside the application's own is given its own
        app = GameApp::instance;
    // The working directory is the game folder while states load.
    dataHash = dataIdentity(".");
    records = std::make_unique<ThrowRecords>(
        keepRecords ? ThrowRecords::defaultFolder() : std::string(), dataHash);
    if (!loadPlayScene(*this))
        return false;
    // The records are checked against the loaded figure and room: what this game cannot play is
    // set aside now, not refused at every replay. (The records compare the data themselves.)
    measureRoom();
    records->load(
        [this](const Replay& replay, std::string& error) { return checkPlayable(replay, error); });
    // The best is played again without a window while the player starts: an edited score or
    // path is found out then, and until it is BEST does not show its number.
    checkBest();
    return true;
}

bool PlayState::update(u32 timeMs)
{
    if (start == 0)
        start = timeMs;
    pollBestCheck();
    if (paused || heldByOverlay) {
        // The clock stands still: the time held is taken out of it, so a held throw goes on
        // with the same steps, countdown and swell as if there had been no hold.
        heldMs = timeMs - start - now;
        return true;
    }
    now = timeMs - start - heldMs;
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
    now = start = heldMs = 0;
    paused = false;
    reset();
    damageScore = shownScore = 0.0;
    phase = ThrowPhase::Ready;
    // A player without settings of their own is told where the keys are, once a game.
    static bool hintGiven = false; // global: one hint per process, however often play is entered
    if (app && app->firstStart && !hintGiven) {
        overlays->hintUntil = PlayOverlays::kHintMs;
        hintGiven = true;
    }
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
    if (overlays->onKeyDown(*this, key))
        return true;

    if (key.Key == KEY_KEY_Q || key.Key == KEY_ESCAPE) {
        // The state may be driven before it was loaded; the application is still the one.
        if (GameApp* owner = app ? app : GameApp::instance)
            owner->running = false;
        return true;
    }
    if (key.Key == KEY_KEY_P) {
        togglePause();
        return true;
    }
    if (key.Key == KEY_HOME) {
        cameraHome();
        return true;
    }
    // A paused game keeps its throw: nothing starts, resets or replaces it behind the pause.
    if (paused)
        return false;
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
    // A press that closes the key help does nothing else; one on the panel or a corner button
    // goes to the GUI only.
    const bool help = overlays->shown() == PlayOverlays::Shown::Help;
    const bool forOverlay = overlays->onMouseDown(*this);
    if (help)
        return true;
    // A click on a paused game resumes it and does nothing else (no shove, no camera drag).
    if (paused && !forOverlay) {
        paused = false;
        return true;
    }
    if (!forOverlay)
        push();
    gui.mouseDown();
    // A press on the launch button is the button's alone: the camera does not start a drag.
    return forOverlay || gui.active() >= 0 || overLaunchButton();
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

void PlayState::togglePause()
{
    paused = !paused;
}

void PlayState::focusLost()
{
    paused = true;
}

void PlayState::cameraHome()
{
    scene::ICameraSceneNode* camera = app ? app->sceneManager->getActiveCamera() : nullptr;
    if (!camera)
        return;
    for (scene::ISceneNodeAnimator* animator : camera->getAnimators())
        if (animator->getType() == scene::ESNAT_CAMERA_MAYA)
            static_cast<OrbitCameraAnimator*>(animator)->goHome(camera);
}
