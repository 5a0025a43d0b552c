#pragma once
// The play state: the sauna in which the player throws the figure. Loading builds the whole
// scene (game/SceneLoading.h, with the figure's visible parts of game/RagdollVisuals.h) and,
// from it, the throw's world (throw/ThrowWorld.h). A throw has three phases: Ready (the figure
// stands at the spawn point, physics frozen, the pointer picks a part), Flying (ten seconds of
// physics while damage counts) and Finished (physics frozen, the final score swells and fades).
//
// The state plays: it turns input into shoves and launches of its Throw (throw/Throw.h), which
// steps the application's physics and answers in events; the state turns those into sounds,
// notices and the phase, and the throw into a HUD. Each fixed step advances the state clock,
// updates the throw and scores; each frame draws the scene and the HUD.
//
// Times are ms on the state's own clock (now), which starts at 0 on the first update after enter.
//
// The code is split by concept: game/PlayState.cpp (load, enter, leave, input, pause and carrying
// a throw to a new device), game/PlayThrow.cpp (the update's throw step, the reset, the launch,
// the shove, the throw's events, replays and records), game/PlayHud.cpp (the frame, its HUD and
// notices) and game/PlayOverlays.cpp (the corner buttons, settings and key help).
#include "app/GameState.h"
#include "game/PlayHud.h"
#include "throw/Throw.h"
#include "ui/Gui.h"

#include <irrlicht.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class GameApp;
class PlayOverlays;
class RagdollBody;
class RecordCheck;
class ThrowRecords;
struct DamageReportLayout;
struct DamageReportRow;
struct LightingSettings;

// The numbers are the phase field's values as the game was designed (a 32-bit field, which the
// play viewer prints as a number). They are names only: no code orders them, counts with them or
// keeps them in a file, so their order and gaps mean nothing.
enum class ThrowPhase : irr::s32 { Ready = 4, Flying = 1, Finished = 3 };

// How the application sets the state up when it registers it.
struct PlayStateDef {
    bool keepRecords = false;     // the player's last and best throws in the user's data folder
    std::string replayToOpen;     // a replay file to play once the sauna is ready
    bool printThrowScores = true; // "Throw over: score N" on stdout at each finish
    bool printNotices = true;     // notices on stderr too
    // Called at the end of every drawn frame, just before endScene (screenshots, tests).
    std::function<void()> beforeEndScene;
};

// What the pointer's ray hit on the figure: the part, the world point and the surface's normal
// there. A press shoves this part at this point.
struct PartPick {
    RagdollBody* part = nullptr; // null: nothing to shove (no hit, or the pick was used)
    irr::core::vector3df point, normal;
};

class PlayState : public GameState {
public:
    explicit PlayState(PlayStateDef def = {});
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
    // The window lost the keyboard focus: the game pauses (and stays paused when it gets it back).
    void focusLost() override;
    // A notice from the application (display, settings, screenshots): on screen for a while.
    void showNotice(const std::string& text) override;
    // The throw as it stands, for a play state made on a new device, and taking it over there:
    // the throw so far is replayed, silently and without drawing, to the step it had reached,
    // then its clock, notice and pause go on. A throw that cannot go on says so.
    std::any carryOver() const override;
    void takeOver(const std::any& carried) override;

    // Physics rebuilt at the spawn point with its clock at now; no pick, marker hidden; phase
    // Ready. The scores are left to drain through the smoothing. (Virtual, as the game's design
    // gives the play state this one operation of its own.)
    virtual void reset();
    // Launches the throw without a shove: select sound, scores cleared, launchTime = now, phase
    // Flying.
    void startThrow();

    // --- the fields of the game's design ---
    GameApp* app = nullptr;
    irr::u32 now = 0;   // ms since the first update after enter, less the time held
    irr::u32 start = 0; // update time of that first update (0: not yet seen)
    GuiContext gui;
    ThrowPhase phase = ThrowPhase::Ready; // and again at every enter
    LightingSettings* lighting = nullptr; // owned; from "data/scene.dat", made at load
    irr::scene::IMeshSceneNode* ground = nullptr;
    irr::scene::IBillboardSceneNode* pickMarker = nullptr;
    RagdollBody* pickedBody = nullptr;  // the part under the pointer at the last step
    irr::core::position2di mouse{0, 0}; // latest mouse-move position, pixels
    // The pointer in the HUD's pixels (GameApp::hudScale): what the HUD's widgets are hit by.
    irr::core::position2di hudMouse() const;
    ButtonSkin* buttonSkin = nullptr; // owned; the launch button's images
    double damageScore = 0.0;         // total damage x 1000 at the last update
    double shownScore = 0.0;          // the smoothed score on screen
    irr::u32 launchTime = 0;          // now at the launch
    irr::u32 finishTime = 0;          // now at the finish

    // --- input ---
    // A mouse press: shoves the part under the pointer (picked afresh), at most once a step.
    // Any phase but Finished, any button; not while a replay flies.
    void push();
    // Shoves part at point (world) as a press does: the throw's shove, a hit sound, the pick
    // used up, and the launch when Ready. Nothing without a stove or a part.
    void pushPartAt(RagdollBody* part, const irr::core::vector3df& point);
    // Casts the pointer's ray: the part hit becomes the pick (and pickedBody) and the marker
    // shows on it; without a hit there is no pick and the marker hides.
    void pickAtPointer();
    const PartPick& pick() const { return pick_; }
    // Whether the pointer is on the launch button.
    bool overLaunchButton() const;
    // P: pauses, or resumes a paused game.
    void togglePause();
    bool paused() const { return paused_; }
    // Whether the clock stands still: paused, or an overlay (settings, help) is open.
    bool held() const;
    // Home: the camera back where the scene placed it.
    void cameraHome();

    // --- replays and records (game/PlayThrow.cpp) ---
    // Plays a replay: the throw resets and plays it (its shoves at their steps, its length), so
    // its damage equals the original's bit for bit. False (with the reason) when it is refused.
    bool startReplay(const Replay& replay, std::string& error);
    // R (false) replays the last throw, B (true) the best; a refusal shows on screen and stderr.
    // A record of this simulation that does not replay as recorded is set aside.
    void replayKey(bool best);
    // Plays a replay file someone shared (the command line's). A file that cannot be read or
    // played is refused with its reason on screen and stderr, and the game goes on.
    void openReplay(const std::string& path);
    // Starts checking the best on a worker when it is not yet trusted (read from disk) and no
    // check of it runs; pollBestCheck (each update) hands the outcome to the records.
    void checkBest();
    void pollBestCheck();
    bool checkingBest() const { return bestCheck_ != nullptr; }

    const Throw& currentThrow() const { return throw_; }
    const ThrowWorld& world() const { return *world_; }
    ThrowRecords* records() const { return records_.get(); }
    // Replaces the records (tests keep them in a folder of their own); loads them as load does.
    void useRecords(std::unique_ptr<ThrowRecords> records);

    // --- HUD (game/PlayHud.cpp) ---
    // The shown notice for a few seconds, and on stderr (detail there instead, when given: the
    // technical line behind the player's words).
    void showMessage(const std::string& text, const std::string& detail = {});
    const std::string& notice() const { return message_; }
    bool noticeShown() const { return !message_.empty() && now < messageUntil_; }
    // The HUD of this frame for a screen and a launch button of the given pixel sizes.
    HudFrame composeHud(irr::u32 screenWidth, irr::u32 screenHeight, irr::u32 buttonWidth,
                        irr::u32 buttonHeight) const;
    // The damage report's panel of this frame (invisible unless a throw has just ended).
    DamageReportLayout composeReport(irr::u32 screenWidth, irr::u32 screenHeight,
                                     irr::u32 buttonWidth, irr::u32 buttonHeight) const;
    const std::vector<DamageReportRow>& report() const { return report_; }
    // Whether the player has seen a throw score (this game, or a best on disk): until then the
    // ready screen says what to do.
    bool knowsTheGoal() const;

    // Called at the end of every drawn frame, just before endScene (PlayStateDef::beforeEndScene).
    void setBeforeEndScene(std::function<void()> hook) { def_.beforeEndScene = std::move(hook); }

    // The corner buttons, the settings panel, the key help and the first start's hint.
    PlayOverlays& overlays() { return *overlays_; }

private:
    friend struct PlayStateProbe; // the tests' window into the state's own fields (tests/support)
    enum class PlayedRecord { None, Best, Last };

    // The throw's events of one call, as sounds, notices and the phase.
    void handle(const ThrowEvents& events);
    // The end of a throw: the report, and the throw kept as the last (and maybe best) record,
    // or a replay's result judged and shown.
    void throwFinished();
    void replayStopped(uint32_t step);
    // A record played with R or B judged by how it came out.
    void judgePlayedRecord(bool reproduced, const std::string& why);
    void tellRecordsFailure();
    // The hint above the score: the goal, or how to go again after a throw.
    void composeHint(HudFrame& hud, irr::u32 screenWidth, irr::u32 screenHeight,
                     irr::u32 buttonWidth, irr::u32 buttonHeight) const;

    PlayStateDef def_;
    std::shared_ptr<const ThrowWorld> world_;
    Throw throw_;
    PartPick pick_;
    bool shovedThisStep_ = false; // a shove since the last step's picking
    bool paused_ = false;
    bool scoredOnce_ = false; // a throw of the player's own has scored in this game
    irr::u32 heldMs_ = 0;     // state time spent held since the first update
    std::unique_ptr<ThrowRecords> records_;
    std::unique_ptr<RecordCheck> bestCheck_;
    PlayedRecord playedRecord_ = PlayedRecord::None;
    bool watchingFile_ = false; // the replay playing came from openReplay
    std::vector<DamageReportRow> report_;
    std::string message_;
    irr::u32 messageUntil_ = 0;
    std::unique_ptr<PlayOverlays> overlays_;
};

// The navigation code the GUI gets for an engine key (Tab 2 or 3 with Shift, Enter 8, arrows
// 4 to 7, anything else 0).
irr::s32 guiKeyCode(irr::EKEY_CODE key, bool shift);
