/*
 * Runs the intro's timeline. update measures time from the first update after enter and switches
 * from logo 0 to logo 1 once a turn has passed. render draws the current logo centred, with the
 * alpha that logoAlpha derives, and leave frees both logo textures. A key press, a mouse press or
 * the end of the timeline goes to the play state through changeState.
 */
#include "app/IntroState.h"

#include "app/GameApp.h"
#include "ui/SpriteRenderer.h"
#include "ui/UiImageSet.h"

using namespace irr;

float smoothStep(float x, float edge0, float edge1)
{
    if (x < edge0)
        return 0.0f;
    if (x >= edge1)
        return 1.0f;
    // Example: edge0 3000, edge1 4450 and x 3725 give t 0.5, and 0.5 * 0.5 * (3 - 1) = 0.5.
    const float t = (x - edge0) / (edge1 - edge0);
    return t * t * (3.0f - 2.0f * t);
}

bool IntroState::load()
{
    app = GameApp::instance;
    return true;
}

void IntroState::enter(u32)
{
    logo = 0;
    elapsed = 0;
    start = 0;
    scale = 0.8f;
}

void IntroState::leave()
{
    if (!app)
        return;
    app->uiImages.release(UI_BRIMLOK_LOGO, app->driver);
    app->uiImages.release(UI_QUORVANE_LOGO, app->driver);
}

bool IntroState::update(u32 t)
{
    if (start == 0)
        start = t;
    elapsed = t - start;
    // The scale changes once per update, not per millisecond, so how fast a logo grows or shrinks
    // depends on the frame rate.
    scale *= logo == 0 ? 1.001f : 0.999f;
    if (elapsed > kLogoTurnMs && logo == 0) {
        scale = 1.1f;
        logo = 1;
    }
    if (elapsed > kIntroEndMs && app)
        app->changeState(kPlayState);
    return true;
}

u32 IntroState::logoAlpha() const
{
    const float x =
        logo == 0 ? static_cast<float>(elapsed) : static_cast<float>(elapsed - kLogoTurnMs);
    const float a =
        smoothStep(x, static_cast<float>(kFadeStartMs), static_cast<float>(kLogoTurnMs));
    return static_cast<u32>((1.0f - a) * 255.0f);
}

void IntroState::render(IrrlichtDevice* device)
{
    video::IVideoDriver* driver = device->getVideoDriver();
    driver->beginScene(true, true, video::SColor(0));
    if (app && app->spriteRenderer) {
        app->spriteRenderer->beginPass();
        if (Sprite* sprite = app->uiImages.at(logo == 0 ? UI_BRIMLOK_LOGO : UI_QUORVANE_LOGO)) {
            sprite->setScale(scale);
            const u8 rgba[4] = {255, 255, 255, static_cast<u8>(logoAlpha())};
            sprite->setColor(rgba);
            const core::dimension2du screen = app->hudSize(); // centred on what shows
            sprite->draw(BLEND_ALPHA,
                         SF_ALPHA | SF_CENTER_X | SF_CENTER_Y | SF_TRANSFORM | SF_SCALE,
                         static_cast<s32>(screen.Width / 2), static_cast<s32>(screen.Height / 2));
        }
        app->spriteRenderer->endPass();
    }
    if (app)
        app->takeScreenshotIfAsked();
    driver->endScene();
}

bool IntroState::onKeyDown(const SEvent::SKeyInput&)
{
    if (app)
        app->changeState(kPlayState);
    return false;
}

bool IntroState::onMouseDown(const SEvent::SMouseInput&)
{
    if (app)
        app->changeState(kPlayState);
    return false;
}
