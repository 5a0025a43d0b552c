#include "game/PlayState.h"

#include "app/GameApp.h"
#include "app/KeyTable.h"
#include "game/DamageReport.h"
#include "game/OrbitCamera.h"
#include "game/PlayOverlays.h"
#include "game/Records.h"
#include "game/SceneLoading.h"
#include "physics/PhysicsSystem.h"
#include "scene/LightingFile.h"
#include "throw/RecordCheck.h"

using namespace irr;

PlayState::PlayState(PlayStateDef def)
    : def_(std::move(def)), world_(std::make_shared<const ThrowWorld>()), throw_(world_),
      overlays_(std::make_unique<PlayOverlays>())
{
    updateRate = kStepsPerSecond;
}

PlayState::~PlayState()
{
    // The check runs on its own copy of the world; it is stopped and waited for here.
    bestCheck_.reset();
    delete lighting;
    delete buttonSkin;
}

bool PlayState::load()
{
    if (!app) // a game beside the application's own is given its own
        app = GameApp::instance;
    auto world = std::make_shared<ThrowWorld>();
    if (!app || !loadPlayScene(*this, *world))
        return false;
    world_ = std::move(world);
    throw_ = Throw(world_);
    // The records are checked against the loaded figure and room: what this game cannot play is
    // set aside now, not refused at every replay. (The records compare the data themselves.)
    useRecords(std::make_unique<ThrowRecords>(
        def_.keepRecords ? ThrowRecords::defaultFolder() : std::string(), world_->dataHash));
    return true;
}

void PlayState::useRecords(std::unique_ptr<ThrowRecords> records)
{
    bestCheck_.reset();
    records_ = std::move(records);
    const std::shared_ptr<const ThrowWorld> world = world_;
    records_->load([world](const Replay& replay, std::string& error) {
        return checkPlayable(*world, replay, error);
    });
    // The best is played again on a worker while the player starts: an edited score or path is
    // found out then, and until it is BEST does not show its number.
    checkBest();
}

void PlayState::enter(u32)
{
    now = start = heldMs_ = 0;
    paused_ = false;
    reset();
    damageScore = shownScore = 0.0;
    phase = ThrowPhase::Ready;
    // A player without settings of their own is told where the keys are, once a game.
    static bool hintGiven = false; // global: one hint per process, however often play is entered
    if (app && app->firstStart && !hintGiven) {
        overlays_->hintUntil = PlayOverlays::kHintMs;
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
    if (overlays_->onKeyDown(*this, key))
        return true;

    switch (keyAction(key)) {
    case KeyAction::Quit:
    case KeyAction::Back: // nothing is open (the overlays took it otherwise)
        // The state may be driven before it was loaded; the application is still the one.
        if (GameApp* owner = app ? app : GameApp::instance)
            owner->running = false;
        return true;
    case KeyAction::Pause: togglePause(); return true;
    case KeyAction::CameraHome: cameraHome(); return true;
    default: break;
    }
    // A paused game keeps its throw: nothing starts, resets or replaces it behind the pause.
    if (paused_)
        return false;
    switch (keyAction(key)) {
    case KeyAction::ReplayLast:
    case KeyAction::ReplayBest: replayKey(keyAction(key) == KeyAction::ReplayBest); return true;
    case KeyAction::Launch:
        if (phase == ThrowPhase::Ready)
            startThrow();
        else
            reset();
        return false;
    default: return false;
    }
}

bool PlayState::onMouseDown(const SEvent::SMouseInput&)
{
    // A press that closes the key help does nothing else; one on the panel or a corner button
    // goes to the GUI only.
    const bool help = overlays_->shown() == PlayOverlays::Shown::Help;
    const bool forOverlay = overlays_->onMouseDown(*this);
    if (help)
        return true;
    // A click on a paused game resumes it and does nothing else (no shove, no camera drag).
    if (paused_ && !forOverlay) {
        paused_ = false;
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
    const core::position2di at = hudMouse();
    gui.mouseMove(at.X, at.Y);
    return gui.active() >= 0;
}

core::position2di PlayState::hudMouse() const
{
    const float scale = app && app->driver ? app->hudScale() : 1.0f;
    return {s32(float(mouse.X) / scale), s32(float(mouse.Y) / scale)};
}

void PlayState::togglePause()
{
    paused_ = !paused_;
}

bool PlayState::held() const
{
    return paused_ || overlays_->shown() != PlayOverlays::Shown::None;
}

void PlayState::focusLost()
{
    paused_ = true;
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

namespace {
// What a play state made on a new device takes over: the throw (a value) and the state's clock
// and notice around it.
struct CarriedPlay {
    Throw carried;
    ThrowPhase phase = ThrowPhase::Ready;
    u32 now = 0, launchTime = 0, finishTime = 0, messageUntil = 0;
    double shownScore = 0;
    bool paused = false, scoredOnce = false;
    std::string message;
};
} // namespace

std::any PlayState::carryOver() const
{
    return CarriedPlay{throw_,        phase,      now,     launchTime,  finishTime,
                       messageUntil_, shownScore, paused_, scoredOnce_, message_};
}

void PlayState::takeOver(const std::any& carried)
{
    const CarriedPlay* c = std::any_cast<CarriedPlay>(&carried);
    if (!c || !app)
        return;
    std::string error;
    // The throw so far is flown again in this state's physics, built from the same data.
    if (!c->carried.restore(app->physics, error)) {
        reset();
        showMessage("THE THROW COULD NOT GO ON: " + error);
        return;
    }
    throw_ = c->carried;
    phase = c->phase;
    if (phase != ThrowPhase::Ready) {
        pick_ = PartPick{};
        if (pickMarker)
            pickMarker->setVisible(false);
        if (phase == ThrowPhase::Finished)
            report_ = rankDamage(partDamage(app->physics));
    }
    // The state's clock goes on from where it stood (heldMs_ is what the clock is behind the
    // update times; the first update after enter then gives now = c->now).
    now = c->now;
    start = 0;
    heldMs_ = 0u - c->now;
    launchTime = c->launchTime;
    finishTime = c->finishTime;
    message_ = c->message;
    messageUntil_ = c->messageUntil;
    paused_ = c->paused;
    scoredOnce_ = c->scoredOnce;
    shownScore = c->shownScore;
}
