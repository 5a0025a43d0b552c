// The frame of the play state: the scene, then the HUD (score, BEST, the damage report, the
// launch button, notices) laid out by composeHud and composeReport; the notices themselves.
#include "game/PlayState.h"

#include "app/GameApp.h"
#include "game/DamageReport.h"
#include "game/PlayOverlays.h"
#include "game/Records.h"
#include "game/ShadowDepthClamp.h"
#include "physics/PhysicsSystem.h"
#include "physics/Ragdoll.h"
#include "physics/RagdollModel.h"
#include "scene/LightingFile.h"
#include "ui/Font.h"
#include "ui/SpriteRenderer.h"
#include "ui/UiImageSet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace irr;

namespace {
constexpr u32 kMessageMs = 4000; // how long a notice shows

// Text broken at spaces into lines no wider than room (a single longer word stays whole), and
// at every '\n'.
template <typename WidthOf>
std::vector<std::string> wrapWords(const std::string& text, float room, const WidthOf& widthOf)
{
    std::vector<std::string> lines;
    std::string word;
    bool newLine = false; // the next word starts a line
    for (size_t i = 0; i <= text.size(); ++i) {
        const bool breakHere = i < text.size() && text[i] == '\n';
        if (i < text.size() && text[i] != ' ' && !breakHere) {
            word += text[i];
            continue;
        }
        if (!word.empty()) {
            if (!lines.empty() && !newLine && widthOf(lines.back() + " " + word) <= room)
                lines.back() += " " + word;
            else
                lines.push_back(word);
            newLine = false;
            word.clear();
        }
        newLine = newLine || breakHere;
    }
    return lines;
}
} // namespace

void PlayState::showMessage(const std::string& text, const std::string& detail)
{
    if (def_.printNotices)
        std::fprintf(stderr, "%s\n", detail.empty() ? text.c_str() : detail.c_str());
    showNotice(text);
}

void PlayState::showNotice(const std::string& text)
{
    message_ = text;
    messageUntil_ = now + kMessageMs;
}

DamageReportLayout PlayState::composeReport(u32, u32 screenHeight, u32, u32 buttonHeight) const
{
    if (phase != ThrowPhase::Finished || report_.empty() || !app || !app->textFont)
        return {};
    // Above the button's top edge and above the score's cell, whichever is higher.
    const float buttonTop = float(screenHeight) - float(buttonHeight) - float(kHudMargin);
    const float scoreTop = float(screenHeight) - float(kHudMargin) -
        (app->numberFont ? float(app->numberFont->getHeight()) : 0.0f);
    Font* font = app->textFont;
    return layoutDamageReport(
        report_, buttonTop < scoreTop ? buttonTop : scoreTop, float(font->getHeight()),
        [font](const std::string& text) { return font->getTextWidth(text.c_str(), 1.0f); },
        kOverlayCornerBottom);
}

HudFrame PlayState::composeHud(u32 screenWidth, u32 screenHeight, u32 buttonWidth,
                               u32 buttonHeight) const
{
    HudFrame hud;
    hud.showLogo = pickMarker && pickMarker->isVisible();
    hud.logoX = float(screenWidth / 2);
    hud.logoY = 0;
    hud.buttonX = float(screenWidth - buttonWidth - kHudMargin);
    hud.buttonY = float(screenHeight - buttonHeight - kHudMargin);

    const std::string score = formatScore(shownScore);
    if (phase == ThrowPhase::Flying) {
        const double remaining =
            double(kThrowDurationMs) / 1000.0 - double(now - launchTime) * 0.001;
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", remaining);
        hud.countdown.visible = true;
        hud.countdown.text = text;
        hud.countdown.x = hud.buttonX + float(buttonWidth >> 1);
        hud.countdown.y = hud.buttonY + 0.7f * float(buttonHeight);
        hud.countdown.flags = SF_CENTER_X | SF_CENTER_Y;
    }
    hud.score.visible = true;
    hud.score.text = score;
    hud.score.x = float(screenWidth) * 0.5f;
    hud.score.y = float(screenHeight - kHudMargin);
    hud.score.flags = SF_CENTER_X | SF_BOTTOM;
    if (phase == ThrowPhase::Finished) {
        const float from = float(finishTime) * 0.001f;
        float r = (float(now) * 0.001f - from) / ((from + 1.0f) - from);
        r = r < 0 ? 0 : (r > 1 ? 1 : r);
        hud.swell = hud.score;
        hud.swell.scale = 1.0f + 2.0f * r;
        hud.swell.alpha = static_cast<u8>((1.0f - r) * 255.0f);
    }
    hud.showCursor = app && app->config.image_mouse_cursor && app->uiImages.at(UI_MOUSE_CURSOR);
    const core::position2di pointer = hudMouse();
    hud.cursorX = float(pointer.X - 2);
    hud.cursorY = float(pointer.Y - 4);

    auto textAt = [](HudText& t, std::string text, float x, float y, u32 flags) {
        t.visible = true;
        t.text = std::move(text);
        t.x = x;
        t.y = y;
        t.flags = flags;
    };
    if (throw_.replaying())
        textAt(hud.replayMark, "REPLAY", float(screenWidth - kHudMargin), float(kHudMargin),
               SF_RIGHT);
    Font* textFont = app ? app->textFont : nullptr;
    auto widthOf = [textFont](const std::string& text) {
        return textFont ? textFont->getTextWidth(text.c_str(), 1.0f) : 0.0f;
    };
    if (records_ && records_->hasBest) {
        // To the right of the score at its full size, so the two never overlap; to its left
        // when the right side would run under the launch button (a narrow window, 800 x 600).
        const float scoreWidth =
            app && app->numberFont ? app->numberFont->getTextWidth(score.c_str(), 1.0f) : 0.0f;
        // A best read from disk shows its number only once its replay has reproduced it (a
        // second or two after the start): an edited score is never on screen, not even briefly.
        // One of another simulation (an older game's) cannot be checked and says so where there
        // is room (not beside the widest scores in a narrow window).
        const std::string number = records_->bestTrust == BestTrust::Pending
            ? std::string("?")
            : formatScore(records_->best.score);
        std::string best = "BEST " + number;
        constexpr float kGap = 24.0f;
        const float right = hud.score.x + scoreWidth * 0.5f + kGap;
        const float left = hud.score.x - scoreWidth * 0.5f - kGap;
        const float rightRoom = hud.buttonX - float(kHudMargin) - right;
        if (records_->bestTrust == BestTrust::OtherSimulation &&
            widthOf("OLD " + best) <= std::max(rightRoom, left))
            best = "OLD " + best;
        if (widthOf(best) <= rightRoom)
            textAt(hud.best, best, right, hud.score.y, SF_BOTTOM);
        else
            textAt(hud.best, best, left, hud.score.y, SF_RIGHT | SF_BOTTOM);
    }
    if (paused_) {
        textAt(hud.paused, "PAUSED", float(screenWidth) * 0.5f, float(screenHeight) * 0.5f,
               SF_CENTER_X | SF_CENTER_Y);
        hud.paused.scale = 2.0f;
        const float pausedHeight = textFont ? 2.0f * float(textFont->getHeight()) : 0.0f;
        textAt(hud.resume, kResumeHint, hud.paused.x, hud.paused.y + pausedHeight * 0.5f + 4.0f,
               SF_CENTER_X);
    }
    composeHint(hud, screenWidth, screenHeight, buttonWidth, buttonHeight);
    if (noticeShown()) {
        // A third down the screen, centred; beside the damage panel when it would cover it, and
        // broken into lines that fit the room it has.
        float left = float(kHudMargin), right = float(screenWidth - kHudMargin);
        const DamageReportLayout report =
            composeReport(screenWidth, screenHeight, buttonWidth, buttonHeight);
        const float top = float(screenHeight / 3);
        if (report.visible && top < report.panelY + report.panelHeight)
            left = report.panelX + report.panelWidth + float(kHudMargin);
        const float room = right > left ? right - left : 1.0f;
        const float lineHeight = textFont ? float(textFont->getHeight()) : 0.0f;
        const std::vector<std::string> lines = wrapWords(message_, room, widthOf);
        for (const std::string& line : lines) {
            HudText text;
            textAt(text, line, (left + right) * 0.5f, top + lineHeight * float(hud.message.size()),
                   SF_CENTER_X);
            // A single word wider than the room is drawn smaller.
            const float width = widthOf(line);
            if (width > room)
                text.scale = room / width;
            hud.message.push_back(text);
        }
    }
    return hud;
}

bool PlayState::knowsTheGoal() const
{
    return scoredOnce_ || (records_ && records_->hasBest && records_->best.score > 0);
}

void PlayState::composeHint(HudFrame& hud, u32 screenWidth, u32 screenHeight, u32 buttonWidth,
                            u32 buttonHeight) const
{
    Font* font = app ? app->textFont : nullptr;
    std::string text;
    if (phase == ThrowPhase::Ready && !throw_.replaying() && !knowsTheGoal())
        text = kGoalHint;
    else if (phase == ThrowPhase::Finished)
        text = report_.empty() ? std::string(kNothingBurntHint) + "\n" + kAgainHint : kAgainHint;
    if (text.empty())
        return;
    // Above the score, centred on the screen where there is room: clear of the launch button
    // and of the damage panel, and broken into lines that fit between them.
    const float lineHeight = font ? float(font->getHeight()) * kHintScale : 0.0f;
    const float bottom =
        hud.score.y - (app && app->numberFont ? float(app->numberFont->getHeight()) : 0.0f) - 4.0f;
    float left = float(kHudMargin), right = float(screenWidth - kHudMargin);
    if (bottom > hud.buttonY)
        right = std::min(right, hud.buttonX - float(kHudMargin));
    const DamageReportLayout report =
        composeReport(screenWidth, screenHeight, buttonWidth, buttonHeight);
    if (report.visible)
        left = std::max(left, report.panelX + report.panelWidth + float(kHudMargin));
    const float room = right > left ? right - left : 1.0f;
    const auto widthOf = [font](const std::string& line) {
        return font ? font->getTextWidth(line.c_str(), kHintScale) : 0.0f;
    };
    const std::vector<std::string> lines = wrapWords(text, room, widthOf);
    for (size_t i = 0; i < lines.size(); ++i) {
        HudText line;
        line.visible = true;
        line.text = lines[i];
        const float width = widthOf(lines[i]);
        line.scale = width > room ? kHintScale * room / width : kHintScale;
        const float half = std::min(width, room) * 0.5f;
        line.x =
            std::clamp(float(screenWidth) * 0.5f, left + half, std::max(left + half, right - half));
        line.y = bottom - lineHeight * float(lines.size() - 1 - i);
        line.flags = SF_CENTER_X | SF_BOTTOM;
        hud.hint.push_back(line);
    }
}

bool PlayState::overLaunchButton() const
{
    Sprite* button = app ? app->uiImages.at(UI_BUTTON) : nullptr;
    if (!button || !buttonSkin || !app->driver)
        return false;
    const core::dimension2du screen = app->hudLayoutSize();
    const HudFrame hud =
        composeHud(screen.Width, screen.Height, button->getWidth(), button->getHeight());
    const core::position2di pointer = hudMouse();
    return buttonSkin->hitTest(gui, float(pointer.X), float(pointer.Y),
                               GuiRect{hud.buttonX, hud.buttonY, 0, 0});
}

namespace {
void drawHudText(Font* font, const HudText& text)
{
    if (!font || !text.visible)
        return;
    const u8 colour[4] = {255, 255, 255, text.alpha};
    font->drawText(text.x, text.y, text.text.c_str(), text.flags, text.scale, colour);
}
} // namespace

void PlayState::render(IrrlichtDevice* device)
{
    // A state that was left has no lighting until it is loaded again: draw nothing.
    if (!lighting || !app || !device)
        return;
    video::IVideoDriver* driver = device->getVideoDriver();
    scene::ISceneManager* smgr = device->getSceneManager();
    const video::SColor clearColour = lighting->fogEnabled ? lighting->fogColor : video::SColor(0);
    driver->beginScene(lighting->skyTexture.empty(), true, clearColour);
    smgr->drawAll();
    endShadowDepthClamp(smgr);

    // The HUD is laid out in its own pixels, hudScale screen pixels each; the fonts draw from
    // their finer images when it is drawn larger.
    SpriteRenderer* sprites = app->spriteRenderer;
    const float scale = app->hudScale();
    for (BitmapFont* font : {app->textFont, app->numberFont})
        if (font)
            font->useScale(scale);
    Sprite* buttonImage = app->uiImages.at(UI_BUTTON);
    const core::dimension2du screenSize = app->hudLayoutSize();
    const DamageReportLayout report = composeReport(screenSize.Width, screenSize.Height,
                                                    buttonImage ? buttonImage->getWidth() : 0,
                                                    buttonImage ? buttonImage->getHeight() : 0);
    if (report.visible)
        driver->draw2DRectangle(video::SColor(150, 0, 0, 0),
                                core::recti(s32(report.panelX * scale), s32(report.panelY * scale),
                                            s32((report.panelX + report.panelWidth) * scale),
                                            s32((report.panelY + report.panelHeight) * scale)));
    if (!sprites) {
        if (def_.beforeEndScene)
            def_.beforeEndScene();
        driver->endScene();
        return;
    }
    sprites->beginPass(scale);
    Sprite* button = app->uiImages.at(UI_BUTTON);
    const u32 w8 = button ? button->getWidth() : 0;
    const u32 h8 = button ? button->getHeight() : 0;
    const core::dimension2du screen = screenSize;

    // A frame that is saved is a picture of the game, not of what the game says (a screenshot's
    // own notice, say): it leaves the notices out.
    const bool picture = app->screenshotThisFrame();
    const auto compose = [&] {
        HudFrame frame = composeHud(screen.Width, screen.Height, w8, h8);
        if (picture)
            frame.message.clear();
        return frame;
    };
    HudFrame hud = compose();
    if (hud.showLogo)
        if (Sprite* logo = app->uiImages.at(UI_SMALL_LOGO))
            logo->draw(BLEND_ALPHA, SF_CENTER_X, hud.logoX, hud.logoY);

    gui.begin(0, true);
    if (overlays_->shown() != PlayOverlays::Shown::None) {
        if (buttonSkin) // under the open overlay, out of its reach
            buttonSkin->draw(gui, WIDGET_NORMAL, hud.buttonX, hud.buttonY, 0, 0);
    } else if (gui.button(hud.buttonX, hud.buttonY, -1, buttonSkin, 0, 0)) {
        if (phase == ThrowPhase::Ready)
            startThrow();
        else
            reset();
        hud = compose();
    }
    drawHudText(app->textFont, hud.countdown);
    drawHudText(app->numberFont, hud.score);
    drawHudText(app->numberFont, hud.swell);
    drawHudText(app->textFont, hud.replayMark);
    drawHudText(app->textFont, hud.best);
    for (const HudText& line : hud.message)
        drawHudText(app->textFont, line);
    for (const HudText& text : report.texts)
        drawHudText(app->textFont, text);
    drawHudText(app->textFont, hud.paused);
    drawHudText(app->textFont, hud.resume);
    for (const HudText& line : hud.hint)
        drawHudText(app->textFont, line);
    overlays_->draw(*this, screen.Width, screen.Height);
    gui.end();

    if (hud.showCursor)
        app->uiImages.at(UI_MOUSE_CURSOR)->draw(hud.cursorX, hud.cursorY);
    sprites->endPass();
    if (def_.beforeEndScene)
        def_.beforeEndScene();
    driver->endScene();
}
