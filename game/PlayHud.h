#pragma once
// What the play state's HUD draws in a frame, worked out as data from the state (composeHud,
// composeReport), so that its layout can be checked without drawing.
#include <irrlicht.h>

#include <string>
#include <vector>

constexpr irr::u32 kHudMargin = 8; // pixels from the right and bottom edges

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
    HudText resume;               // textFont, how to resume, under PAUSED
    std::vector<HudText> hint;    // textFont, what to do now, above the score, line by line
};

// The hint's words ('\n' breaks a line): the goal until a throw has scored, and how to go again
// after one.
inline constexpr const char* kGoalHint =
    "CLICK HIM TO SHOVE HIM ONTO THE STOVE\nBURNT PARTS SCORE - A THROW LASTS 10 SECONDS";
inline constexpr const char* kAgainHint = "SPACE OR LAUNCH: STAND HIM UP AGAIN";
inline constexpr const char* kNothingBurntHint = "NOTHING BURNT, NO SCORE";
constexpr float kHintScale = 0.8f;
inline constexpr const char* kResumeHint = "P OR CLICK TO RESUME";
