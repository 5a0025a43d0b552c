#pragma once
// The one application object. Its framework half holds the engine device, a table of states and
// the fixed-step main loop: each iteration pumps the engine, smooths the state clock, runs up to
// three fixed steps of the current state, draws a frame only when a step asked for one, and
// sleeps or yields. Input events arrive through OnEvent and go to the current state.
// Everything else reaches the device, the scene manager and the game's resources through
// GameApp::instance.
#include "app/MessagePresenter.h"
#include "app/StartupConfig.h"
#include "app/UserConfig.h"
#include "physics/PhysicsSystem.h"
#include "ui/UiImageSet.h"

#include <irrlicht.h>

#include <future>
#include <string>
#include <utility>
#include <vector>

class GameState;
class SpriteRenderer;
class BitmapFont;

// Ends the splash wait on a left click or Space. Stays the device's receiver until the
// application object takes over.
class SplashSkipReceiver : public irr::IEventReceiver {
public:
    bool OnEvent(const irr::SEvent& event) override;
    // The keys that work in every state, before the state sees them (app/KeyTable.h): F12 asks
    // for a screenshot of the next frame, F11 and Alt+Enter switch full screen, M mutes (once a
    // state runs). True when the key was taken.
    bool globalKey(const irr::SEvent::SKeyInput& key);
    bool skip = false;
};

// The state table's slots: 0 stays empty, then the intro and the play state.
constexpr irr::s32 kIntroState = 1;
constexpr irr::s32 kPlayState = 2;

class GameApp : public irr::IEventReceiver {
public:
    // --- display (app/GameDisplay.cpp) ---
    // Asks for full screen (at the desktop's size) or a window of windowSize. Applied between
    // two iterations of the main loop: a window changes its size in place; a change to or from
    // full screen makes the device anew the way start-up does, keeping the settings, the
    // records, the state and the throw in flight. Stored in the per-user configuration on
    // success; on failure the old mode stays and the reason shows as a notice and on stderr.
    void requestDisplay(bool fullscreen, irr::core::dimension2du windowSize);
    // The window sizes the screen can show, smallest first (common sizes and the engine's video
    // modes that fit the desktop).
    std::vector<irr::core::dimension2du> windowSizesForScreen() const;
    // Applies a requested display change (the main loop calls it between iterations).
    void applyDisplayRequest();
    // The window size a game started in full screen goes back to: 1280 x 720 when it fits the
    // desktop, else the largest size that does.
    irr::core::dimension2du defaultWindowSize() const;
    // Closes the device and makes one for next, then loads the game on it again and lets the
    // play state go on with its throw. When next cannot be made, the old mode is made again and
    // the reason returned (false); when nothing can be made, the game ends with the message.
    bool remakeDevice(const StartupConfig& next, std::string& reason);
    // A window resized from outside (the player, the window manager) is stored at its new size
    // for the next start; the main loop calls it at the end.
    void keepResizedWindow();
    // Shows a display failure: the reason on stderr, and the player's words as the play state's
    // notice when it runs.
    void tellDisplayFailure(const std::string& reason, const std::string& words);
    // At start-up: the window size to come back to from full screen, the window made resizable,
    // and a stored full screen entered (over the window, where the window system allows it).
    void enterStoredDisplay();
    struct DisplayRequest {
        bool pending = false;
        bool fullscreen = false;
        irr::core::dimension2du windowSize;
    } displayRequest;
    irr::core::dimension2du windowedSize{1280, 720}; // the window's size when not full screen
    bool windowSizeUnstored = false; // the window's size changed since it was last stored
    bool altDown = false;            // Alt is held (the engine reports no Alt flag)

    explicit GameApp(irr::IrrlichtDevice* device);
    ~GameApp() override;

    bool OnEvent(const irr::SEvent& event) override;
    // The keys that work in every state, before the state sees them (app/KeyTable.h): F12 asks
    // for a screenshot of the next frame, F11 and Alt+Enter switch full screen, M mutes (once a
    // state runs). True when the key was taken.
    bool globalKey(const irr::SEvent::SKeyInput& key);
    // The application's virtual operations, in their fixed slot order; nothing overrides them.
    // Framework initialisation, then the game's start-up sequence. False ends the program.
    virtual bool init(irr::IrrlichtDevice* device);
    // The main loop; returns when the device closes or running becomes false.
    virtual void run();
    virtual void afterRender() {} // after every drawn frame; nothing to do
    virtual void changeState(irr::s32 index);
    virtual GameState* stateAt(irr::s32 index) const; // none beyond the table
    // Runs the due fixed steps of the current state (at most 3); true when one asked for a frame.
    virtual bool stepClock();
    virtual const char* title() const { return "Brimlok - Doded Tumblor (prototype game)"; }
    // First step of destruction: unload and destroy every state, then empty the table.
    virtual void shutdown();

    // Loads the state and stores it at index (appended when index equals the table's length);
    // a failed load destroys it and clears statesOk. Nothing happens once statesOk is false.
    void registerState(GameState* state, irr::s32 index);
    // Framework half of init: instance, device handles, clocks, rand seed, FPU precision. An
    // application beside the process's own (claimProcess false) leaves instance and the seed.
    bool initFramework(irr::IrrlichtDevice* device, bool claimProcess = true);
    // The caption text composed by the main loop every 60 iterations.
    irr::core::stringw composeCaption() const;
    // One smoothing step of the state clock towards the real time nowMs.
    void smoothClock(irr::u32 nowMs);

    // The size the HUD and panels are laid out in: the part of the window the screen shows
    // (the whole window when it fits, and on devices without a window).
    irr::core::dimension2du hudSize() const;
    // How much larger than its own pixels the HUD is drawn: the player's choice (hud_scale), or
    // by default the window's height over 720, never below 1 (smaller windows keep the HUD's own
    // size, and so does 1280 x 720).
    float hudScale() const;
    // The size the HUD is laid out in: hudSize() over hudScale().
    irr::core::dimension2du hudLayoutSize() const;
    // Asks the window system again where the window is (moved, resized, re-created) and keeps
    // the camera's aspect in step with the window.
    void updateWindowPart();

    static GameApp* instance;

    // --- framework fields ---
    irr::s32 stateIndex = 0;
    irr::IrrlichtDevice* device = nullptr;
    irr::video::IVideoDriver* driver = nullptr;
    irr::scene::ISceneManager* sceneManager = nullptr;
    bool running = true;     // the loop ends when false (Q / Escape)
    irr::u32 stateTime = 0;  // smoothed ms since the current state was entered
    irr::u32 stateStart = 0; // timer's real time (ms) when the state was entered
    double simTime = 0.0;    // ms of state time covered by fixed steps
    bool redraw = false;     // a step of this iteration asked for a frame
    GameState* currentState = nullptr;
    irr::core::position2di mouse{0, 0};        // latest mouse-move position
    irr::core::position2di mouseAtFrame{0, 0}; // pointer position when the last frame was drawn
    std::vector<GameState*> states;            // index 0 stays empty; 1 intro, 2 play
    bool statesOk = true;
    irr::core::dimension2du visiblePart{0, 0}; // of the window, as updateWindowPart last found it
    irr::core::dimension2du windowSize{0, 0};  // the driver's screen size at that time

    // --- game fields ---
    StartupConfig config;      // as read from config.xml and the device made
    SettingsDocument settings; // the settings file as start-up read it; stores write it back
    MessagePresenter presenter = &showModalBox; // how the player is told; tests replace it
    // Where the play state's effects go (a sample category each); null: the sound system.
    void (*sounds)(int category) = nullptr;
    UiImageSet uiImages;                        // the interface images
    PhysicsSystem physics;                      // a member, not a pointer
    irr::IrrlichtDevice* ownerDevice = nullptr; // the device passed at construction
    SpriteRenderer* spriteRenderer = nullptr;   // owned
    BitmapFont* textFont = nullptr;             // "data/font.png", owned
    BitmapFont* numberFont = nullptr;           // "data/fontbignum.png", owned
    std::string replayFile; // from the command line: the play state plays it when ready

    // The game's start-up sequence after the framework initialisation.
    bool initGame();
    // The part of it that a new device needs again: physics, interface resources and states
    // (with the splash frame shown first when splash is set; splashTime is when).
    bool loadGame(bool splash, irr::u32& splashTime);
    // Shows the splash frame; returns the timer's virtual time at which it was shown.
    irr::u32 showSplash();
    // Pumps the engine until three seconds after splashTime, or a skip press (splashSkip is the
    // device's receiver meanwhile).
    void waitSplash(irr::u32 splashTime);
    SplashSkipReceiver splashSkip;
    // Releases the game's resources (fonts, renderer, physics, interface images).
    void releaseGame();
    // Shows a message from below (nothing when empty); a fatal one then ends the program with
    // exit code 1 at once.
    void tell(const UserMessage& message);
    // Tells the current state a short notice (GameState::showNotice), the one way the display,
    // the settings and the screenshots reach it.
    void tellState(const std::string& text);
    // --- the player's settings (app/GameAppSettings.cpp) ---
    bool firstStart = false; // the game started without the player's own settings file
    // config's sound settings handed to the sound system.
    void applySoundSettings();
    // M: all sound off or on again, kept in the player's settings.
    void toggleMute();
    // Stores settings in the player's file from the settings in memory (app/UserConfig.h); a
    // failure is told on standard error and as a notice of the current state. False on failure.
    bool storeSettings(const std::vector<std::pair<std::string, std::string>>& changed);
    // --- screenshots (app/Screenshot.cpp) ---
    bool screenshotWanted = false; // F12 was pressed: the next drawn frame is saved
    struct SavedScreenshot {
        std::string path, error; // the file written, or why none was
    };
    std::future<SavedScreenshot> screenshotSaving; // the frame being written, on a worker
    // The states call it just before endScene: captures the frame when one was asked for (a
    // worker writes it) and tells where the last one went once it is written.
    void takeScreenshotIfAsked();
    // Whether the frame being drawn will be saved: its notices stay out of the picture.
    bool screenshotThisFrame() const { return screenshotWanted && !screenshotSaving.valid(); }

    // The physics failure handler the game installs: shows the message through the instance's
    // presenter, then ends the process at once with exit code 1.
    [[noreturn]] static void endOnPhysicsFailure(const UserMessage& message);
};
