#pragma once
// Application state 1: two logos, one after the other, in the middle of a black screen — the
// product logo slowly growing, then the brand logo slowly shrinking — each fading out at the end
// of its 4.45-second turn; then the play state. Any key or mouse button press skips to it.
#include "app/GameState.h"

class GameApp;

// 0 below edge0, 1 from edge1 on, the cubic ease t * t * (3 - 2t) between.
float smoothStep(float x, float edge0, float edge1);

class IntroState : public GameState {
public:
    static constexpr irr::u32 kLogoTurnMs = 4450;  // one logo's turn
    static constexpr irr::u32 kFadeStartMs = 3000; // opaque until here into a turn
    static constexpr irr::u32 kIntroEndMs = 8900;

    bool load() override;
    void enter(irr::u32 stateTime) override;
    // The logos show only here and the intro comes once: their textures leave with it.
    void leave() override;
    bool update(irr::u32 timeMs) override;
    void render(irr::IrrlichtDevice* device) override;
    bool onKeyDown(const irr::SEvent::SKeyInput&) override;
    bool onMouseDown(const irr::SEvent::SMouseInput&) override;

    // The shown logo's alpha (0-255) for the current elapsed time.
    irr::u32 logoAlpha() const;

    GameApp* app = nullptr;
    irr::s32 logo = 0;    // 0: product logo, 1: brand logo
    irr::u32 elapsed = 0; // ms since the first update after enter
    irr::u32 start = 0;   // time of that first update (0: not yet seen)
    float scale = 0.8f;   // the shown logo's scale factor
};
