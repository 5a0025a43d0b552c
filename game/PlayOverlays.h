#pragma once
// What the play state draws over the game for the player's comfort: two small buttons in the
// top-left corner (settings, F2; key help, F1), the settings panel (music and effects volume,
// mute, full screen, window size, the HUD's size) and the key help; and, on the first start, a
// short hint. While the panel or the help is open the play state is held (PlayState::held): the
// throw waits, and no click shoves. The help's rows are the key table's (app/KeyTable.h).
#include "ui/Gui.h"

#include <irrlicht.h>

#include <memory>
#include <string>

class PlayState;
class Font;

// Below the corner buttons and their key labels: where other panels of the corner begin.
inline constexpr float kOverlayCornerBottom = 68.0f;

// Where the overlays' widgets are on a screen (pixels).
struct OverlayLayout {
    GuiRect settingsButton, helpButton; // the corner buttons
    GuiRect panel;                      // the settings panel
    float rowY[6];          // its rows: music, effects, mute, full screen, window, HUD size
    float labelX, controlX; // its label column and its controls
    GuiRect closeButton;
    GuiRect windowSmaller, windowLarger; // the window size's arrows
};
OverlayLayout layoutOverlays(irr::u32 screenWidth, irr::u32 screenHeight);

class PlayOverlays {
public:
    enum class Shown { None, Settings, Help };

    PlayOverlays();
    ~PlayOverlays();

    Shown shown() const { return shown_; }
    void show(Shown what) { shown_ = what; }
    // A key press: true when the overlays took it (F1, F2; any key while the help shows; all
    // but Q and the GUI's own keys while the panel shows).
    bool onKeyDown(PlayState& play, const irr::SEvent::SKeyInput& key);
    // A button press: true when the overlays took it (any press while one shows, or a press on
    // a corner button); a shove must not follow. A press beside the settings panel closes it.
    bool onMouseDown(PlayState& play);
    // The corner buttons, the hint and the open overlay, inside the play state's GUI frame.
    void draw(PlayState& play, irr::u32 screenWidth, irr::u32 screenHeight);

    // The panel's actions, each applied at once and stored in the player's settings.
    void changeVolume(PlayState& play, bool music, int delta);
    void setVolume(PlayState& play, bool music, int step);
    void toggleFullScreen(PlayState& play);
    void stepWindowSize(PlayState& play, int delta);
    void stepHudScale(PlayState& play); // AUTO, 100 %, 150 % ... and round again

    irr::u32 hintUntil = 0; // state time until which the first start's hint shows
    static constexpr irr::u32 kHintMs = 6000;
    static constexpr const char* kHint = "F1: keys";

private:
    void makeSkins(PlayState& play);
    void drawSettings(PlayState& play, const OverlayLayout& l);
    void drawHelp(PlayState& play, irr::u32 screenWidth, irr::u32 screenHeight);
    void drawBacking(PlayState& play, const GuiRect& area);
    void label(PlayState& play, const std::string& text, float x, float y, irr::u32 flags,
               float scale = 0.8f, const irr::u8* colour = nullptr);
    bool smallButton(PlayState& play, const GuiRect& at, const char* text);
    bool wideButton(PlayState& play, const GuiRect& at, const char* text, float scale = 0.7f);
    void inactiveButton(PlayState& play, const GuiRect& at, const char* text);

    Shown shown_ = Shown::None;
    std::unique_ptr<ButtonSkin> small_, wide_, slider_;
};
