#pragma once
// The play state: the sauna in which the player throws the figure. Loading builds the whole
// scene (game/SceneLoading.h, with the figure's visible parts of game/RagdollVisuals.h). A throw
// has three phases: Ready (the figure stands at the spawn point, physics frozen, the pointer
// picks a part), Flying (ten seconds of physics while damage counts) and Finished (physics
// frozen, the final score swells and fades). Each fixed step advances the state clock, steps the
// physics while Flying and runs the throw step (picking, scoring, the end of the throw); each
// frame draws the scene and the HUD: the small logo, the launch button with the countdown, the
// score and the image cursor.
//
// Times are ms on the state's own clock (now), which starts at 0 on the first update after enter.
//
// The code is split by concept: game/ThrowRules.cpp (the reset, the launch, the flight's step of
// every throw, live or replayed, the throw step and the shove), game/SceneLoading.cpp (the
// scene), game/ThrowReplay.cpp (checking and starting replays, the checkpoints it observes at each
// flight step, the end of a throw as a record or a replay's result), game/PlayHud.cpp (the frame,
// its HUD, notices and the damage report's layout), game/ThrowCarry.cpp (a throw carried to a new
// device) and at the top game/PlayState.cpp (load, update, enter, leave and the input events).
#include "app/GameState.h"
#include "game/Replay.h"
#include "ui/Gui.h"

#include <irrlicht.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class GameApp;
class GroundPlane;
class PlayOverlays;
class RagdollBody;
class ReplayVerifier;
class ThrowRecords;
struct DamageReportLayout;
struct DamageReportRow;
struct LightingSettings;

// The numbers are the phase field's values as the game was designed (a 32-bit field, which the
// play viewer prints as a number). They are names only: no code orders them, counts with them or
// keeps them in a file, so their order and gaps mean nothing.
enum class ThrowPhase : irr::s32 { Ready = 4, Flying = 1, Finished = 3 };

// The throw's length (kThrowSteps, kThrowDurationMs) is in game/ThrowLength.h, through Replay.h.
constexpr double kPushForce = 3000.0;  // world force units, horizontal, towards the stove
constexpr double kScoreScale = 1000.0; // score = total damage x 1000
constexpr irr::u32 kHudMargin = 8;     // pixels from the right and bottom edges

// One text of the HUD as the frame draws it.
struct HudText {
    bool visible = false;
    std::string text;
    float x = 0, y = 0; // anchor point, screen pixels
    irr::u32 flags = 0; // sprite alignment flags (SF_CENTER_X ...)
    float scale = 1.0f;
    irr::u8 alpha = 255; // white text with this alpha
};

// Everything the HUD draws in one frame except the button itself, worked out from the state.
struct HudFrame {
    bool showLogo = false; // small logo centred at the top edge
    float logoX = 0, logoY = 0;
    float buttonX = 0, buttonY = 0; // launch button's top-left corner
    HudText countdown;              // textFont, across the button while Flying
    HudText score;                  // numberFont, bottom centre
    HudText swell;                  // numberFont, the final score growing and fading
    bool showCursor = false;        // image cursor (UI image 14)
    float cursorX = 0, cursorY = 0;
    HudText replayMark;           // textFont, top right while a replay plays or has just ended
    HudText best;                 // textFont, beside the score after a throw
    std::vector<HudText> message; // textFont, a short notice (a refused replay), line by line
    HudText paused;               // textFont, PAUSED in the middle of the screen
};

// What the pointer's ray hit on the figure: the part, the world point and the surface's normal
// there. A press shoves this part at this point.
struct PartPick {
    RagdollBody* part = nullptr; // null: nothing to shove (no hit, or the pick was used)
    irr::core::vector3df point, normal;
};

// How a replay first parted from its record.
struct ReplayDivergence {
    bool found = false;
    uint32_t step = 0; // the first checkpoint that differed
    uint64_t recorded = 0, here = 0;
};

// What a new play state needs to go on with the throw of the old one (the display was made
// anew): the phase, the state's clock and the throw so far, whose replay brings the figure back
// to the same step. Made by PlayState::carryThrow, used by PlayState::resumeThrow.
struct ThrowCarry {
    ThrowPhase phase = ThrowPhase::Ready;
    irr::u32 now = 0, launchTime = 0, finishTime = 0, messageUntil = 0;
    irr::u32 flightSteps = 0;
    double physicsClockMs = 0, shownScore = 0;
    bool paused = false, replaying = false;
    Replay recording, playback;
    std::size_t nextShove = 0, nextCheck = 0;
    ReplayDivergence divergence;
    std::string message;
};

class PlayState : public GameState {
public:
    PlayState();
    ~PlayState() override;

    bool load() override;
    void unload() override {}
    bool update(irr::u32 timeMs) override;
    void render(irr::IrrlichtDevice* device) override;
    void enter(irr::u32 stateTime) override;
    void leave() override;
    bool onKeyDown(const irr::SEvent::SKeyInput& key) override;
    bool onKeyUp(const irr::SEvent::SKeyInput&) override { return false; }
    bool onMouseDown(const irr::SEvent::SMouseInput& mouseInput) override;
    bool onMouseUp(const irr::SEvent::SMouseInput& mouseInput) override;
    bool onMouseMove(const irr::SEvent::SMouseInput& mouseInput) override;
    bool onMouseWheel(const irr::SEvent::SMouseInput&) override { return false; }

    // Physics rebuilt at the spawn point with its clock at now; no pick, marker hidden; phase
    // Ready. The scores are left to drain through the smoothing. (Virtual, as the game's design
    // gives the play state this one operation of its own.)
    virtual void reset();
    // Select sound, scores cleared, launchTime = now, phase Flying.
    void startThrow();

    // The flight's step of one update while Flying, the one step of every throw, live or
    // replayed: a replay's shoves recorded for this step land first (its playback), then the
    // physics steps (a throw when its clock is due, a replay at every update), counted in
    // flightSteps, and the step is observed (flightStepTaken).
    void stepFlight();
    // The throw step of one update (after the clock): scoring, the end of a throw, picking.
    // True when the throw ended in this step (the caller then records it).
    bool throwStep();
    // A mouse press: shoves the part under the pointer (picked afresh), at most once a step.
    // Any phase but Finished, any button.
    void push();
    // Casts the pointer's ray: the part hit becomes pick (and pickedBody) and the marker shows
    // on it; without a hit there is no pick and the marker hides.
    void pickAtPointer();
    // Whether the pointer is on the launch button.
    bool overLaunchButton() const;
    // Shoves part at point (world) towards the stove with kPushForce, plays a hit sound, uses up
    // the pick (the marker hides) and launches the throw when Ready. Nothing without a stove.
    void pushPartAt(RagdollBody* part, const irr::core::vector3df& point);
    // The HUD of this frame for a screen and a launch button of the given pixel sizes.
    HudFrame composeHud(irr::u32 screenWidth, irr::u32 screenHeight, irr::u32 buttonWidth,
                        irr::u32 buttonHeight) const;

    GameApp* app = nullptr;
    irr::u32 now = 0;   // ms since the first update after enter, less the time held
    irr::u32 start = 0; // update time of that first update (0: not yet seen)
    // While either holds the state, its clock stands still: no physics step, no countdown, no
    // swell, no notice runs out. P and a lost window focus pause; a click or P resumes. An
    // overlay (settings, help) holds the state while it is open.
    bool paused = false;
    bool heldByOverlay = false;
    irr::u32 heldMs = 0; // state time spent held since the first update
    // P: pauses, or resumes a paused game.
    void togglePause();
    // The window lost the keyboard focus: the game pauses (and stays paused when it gets it back).
    void focusLost() override;
    // Home: the camera back where the scene placed it.
    void cameraHome();

    // The throw as it stands, for a play state made on a new device (game/ThrowCarry.cpp).
    ThrowCarry carryThrow() const;
    // Goes on with a carried throw in this freshly entered state: the throw so far is replayed,
    // silently and without drawing, to the step it had reached, then its clock, notice and
    // pause are taken over. False (with the reason, and the state reset) when it cannot be.
    bool resumeThrow(const ThrowCarry& carry, std::string& error);
    GuiContext gui;
    ThrowPhase phase = ThrowPhase::Ready; // and again at every enter
    LightingSettings* lighting = nullptr; // owned; from "data/scene.dat", made at load
    irr::scene::IMeshSceneNode* ground = nullptr;
    GroundPlane* groundPlane = nullptr; // owned; the physics floor made at load
    irr::scene::IBillboardSceneNode* pickMarker = nullptr;
    RagdollBody* pickedBody = nullptr;  // the part under the pointer at the last step
    irr::core::position2di mouse{0, 0}; // latest mouse-move position, pixels
    ButtonSkin* buttonSkin = nullptr;   // owned; the launch button's images
    double damageScore = 0.0;           // total damage x 1000 at the last update
    double shownScore = 0.0;            // the smoothed score on screen
    irr::u32 launchTime = 0;            // now at the launch
    irr::u32 finishTime = 0;            // now at the finish
    bool printThrowScores = true;       // "Throw over: score N" on stdout at each finish
    bool printNotices = true;           // showMessage's notices on stderr too

    // What a press shoves now; none once used, or while nothing is under the pointer. The pick
    // marker only shows it.
    PartPick pick;
    // The node "kiuas", found once the scene has loaded: every shove aims at it.
    irr::scene::ISceneNode* stove = nullptr;

    bool shovedThisStep_ = false; // a shove since the last step's picking

    // Replays and records (game/ThrowReplay.cpp). A replay resets and becomes the flight's
    // playback: stepFlight repeats the recorded shoves at the same physics steps and throwStep
    // ends it after the same number of steps, so its damage equals the original's bit for bit.
    // False (with the reason) when it is refused.
    bool startReplay(const Replay& replay, std::string& error);
    // Whether this game can play the replay: made on its data (checkReplayData), and playable.
    bool checkReplay(const Replay& replay, std::string& error) const;
    // Whether this figure and room can play a replay made on this game's data: every part known,
    // every shove point inside roomBox, no score or damage beyond what a throw of its length can
    // reach. Records that fail it are set aside when they load.
    bool checkPlayable(const Replay& replay, std::string& error) const;
    // roomBox from the room's boxes as loaded, grown generously on every side.
    void measureRoom();
    // Whether every part of the figure is inside roomBox, in finite numbers. A replay whose
    // figure leaves it is stopped (reset, with a notice) before the next physics step.
    bool figureInRoom() const;
    // R (false) replays the last throw, B (true) the best; a refusal shows on screen and stderr.
    // A record of this simulation that does not replay as recorded is set aside.
    void replayKey(bool best);
    // After a replay ended: empty when it came out as recorded (score and every checkpoint),
    // otherwise how it differs ("the path differs from the record from step 30 ...").
    std::string replayDifference() const;
    // Starts playing the best without a window when it is not yet trusted (read from disk) and
    // no check of it runs; pollBestCheck (each update) hands the outcome to the records.
    void checkBest();
    void pollBestCheck();
    // Plays a replay file someone shared (the command line's). A file that cannot be read or
    // played is refused with its reason on screen and stderr, and the game goes on.
    void openReplay(const std::string& path);
    // The observer of every physics step of a flight (after stepFlight counted it): a replay
    // whose figure left the room is stopped, and every kReplayCheckInterval steps a checkpoint.
    void flightStepTaken();
    // The pose hash at this step of the flight: kept in the recording, or, in a replay, compared
    // with the recorded one (the first difference is shown and kept in divergence).
    void checkpoint();
    // The end of a throw: the throw kept as the last (and maybe best) one, the damage report.
    void throwFinished();

    // Notices and the damage report's panel (game/PlayHud.cpp).
    // The shown notice for a few seconds, and on stderr.
    void showMessage(const std::string& text);
    // The shown notice only (what it tells is already on stderr).
    void showNotice(const std::string& text);
    // The damage report's panel of this frame (invisible unless a throw has just ended).
    DamageReportLayout composeReport(irr::u32 screenWidth, irr::u32 screenHeight,
                                     irr::u32 buttonWidth, irr::u32 buttonHeight) const;
    // Per-part damage of the current flight, in the part table's order.
    std::vector<std::pair<std::string, float>> partDamage() const;

    bool keepRecords = false;              // write the records to the user's data folder
    uint64_t dataHash = 0;                 // identity of the loaded game data (game/Replay.h)
    std::unique_ptr<ThrowRecords> records; // last and best throw; made at load
    irr::core::aabbox3df roomBox;          // where a replay's shoves may land (measureRoom)
    Replay recording;                      // the throw in flight (or just finished)
    Replay playback;                       // the replay being played
    bool replaying = false;                // the throw in flight (or just finished) is a replay
    enum class PlayedRecord { None, Best, Last };
    PlayedRecord playedRecord = PlayedRecord::None; // which record the replay is, if one
    std::unique_ptr<ReplayVerifier> bestCheck;      // the best's replay without a window
    std::string replayToOpen;            // a replay file to play at the first update (once)
    bool watchingFile = false;           // the replay playing came from openReplay
    std::size_t nextShove = 0;           // playback's next shove
    std::size_t nextCheck = 0;           // playback's next checkpoint
    bool replayStalled = false;          // the physics would not step: the replay ends
    ReplayDivergence divergence;         // of the replay in flight (or just finished)
    irr::u32 flightSteps = 0;            // physics steps since the launch
    std::vector<DamageReportRow> report; // the finished throw's damaged parts
    std::string message;
    irr::u32 messageUntil = 0;

    // The corner buttons, the settings panel, the key help and the first start's hint
    // (game/PlayOverlays.h).
    std::unique_ptr<PlayOverlays> overlays;

    // Called at the end of every drawn frame, just before endScene (screenshots, tests).
    std::function<void()> beforeEndScene;
};

// The navigation code the GUI gets for an engine key (Tab 2 or 3 with Shift, Enter 8, arrows
// 4 to 7, anything else 0).
irr::s32 guiKeyCode(irr::EKEY_CODE key, bool shift);
