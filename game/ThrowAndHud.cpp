// The throw step of every update, the shove of a mouse press and the frame with its HUD.
#include "game/PlayState.h"

#include "app/GameApp.h"
#include "audio/SoundSystem.h"
#include "game/DamageReport.h"
#include "game/GameSound.h"
#include "game/Records.h"
#include "game/ShadowDepthClamp.h"
#include "physics/PhysicsSystem.h"
#include "physics/Ragdoll.h"
#include "physics/RagdollModel.h"
#include "scene/LightingFile.h"
#include "ui/Font.h"
#include "ui/SpriteRenderer.h"
#include "ui/UiImageSet.h"

#include <cmath>
#include <cstdio>

using namespace irr;

namespace {
// Rounded and clamped (roundedScore): whatever a record holds shows as a number in range.
std::string formatScore(double shownScore)
{
    return std::to_string(roundedScore(shownScore));
}
} // namespace

void PlayState::throwStep()
{
    shovedThisStep_ = false;
    const RagdollModel* model = app ? app->physics.model : nullptr;
    // The score is the model's total damage times kScoreScale, and 0 when there is no model, so a
    // state without physics shows nothing scored.
    damageScore = static_cast<double>(model ? totalDamage(model) : 0.0f) * kScoreScale;
    // The shown score closes a quarter of the gap to the damage score each step. With a shown
    // score of 0 and a damage score of 100 it reads 25, then 43.75, then 57.8, so the HUD number
    // climbs smoothly instead of jumping.
    shownScore = (shownScore * 3.0 + damageScore) * 0.25;

    // A throw ends after its ten seconds of physics steps (a second more of the state's clock
    // ends one whose physics stalled), a replay after the original's number of steps: both are
    // exact whatever the frame times.
    const bool over = replaying
        ? flightSteps >= playback.steps || replayStalled
        : flightSteps >= kThrowSteps || now >= launchTime + kThrowDurationMs + 1000;
    // Only a flying throw can finish, and the phase then becomes Finished, so the marker hiding,
    // the printed line and throwFinished happen once per throw.
    if (phase == ThrowPhase::Flying && over) {
        phase = ThrowPhase::Finished;
        if (pickMarker)
            pickMarker->setVisible(false);
        // finishTime is where composeHud starts the one-second swell of the final score.
        finishTime = now;
        // One line per throw, so a session run from a terminal (or a script) can read the result.
        if (printThrowScores) {
            std::printf("Throw over: score %s\n", formatScore(damageScore).c_str());
            std::fflush(stdout);
        }
        throwFinished();
    }
    // After a throw, and without an app or a model, nothing is picked any more, so the marker
    // stays hidden until a reset.
    if (phase == ThrowPhase::Finished || !app || !model)
        return;
    pickAtPointer();
}

void PlayState::pickAtPointer()
{
    const RagdollModel* model = app ? app->physics.model : nullptr;
    scene::ISceneManager* smgr = app ? app->sceneManager : nullptr;
    scene::ICameraSceneNode* camera = smgr ? smgr->getActiveCamera() : nullptr;
    if (!camera || !model)
        return;
    const core::line3df ray =
        smgr->getSceneCollisionManager()->getRayFromScreenCoordinates(mouse, camera);
    core::vector3df hit, normal;
    float distance = 0;
    // On a miss only the marker is hidden and pickedBody keeps its old part. Callers therefore
    // treat the marker's visibility, not pickedBody, as the sign of a current hit.
    if (RagdollBody* part = pickPart(model, ray, hit, normal, distance)) {
        pickedBody = part;
        if (pickMarker) {
            pickMarker->setPosition(hit);
            pickMarker->setVisible(true);
        }
    } else if (pickMarker) {
        pickMarker->setVisible(false);
    }
}

void PlayState::push()
{
    // Picked afresh where the press is, against the view on screen: a press that follows a
    // move before any step has picked there still shoves what is under it. One shove a step,
    // as the marker hides until the next step shows it again.
    if (phase == ThrowPhase::Finished || shovedThisStep_ ||
        (replaying && phase == ThrowPhase::Flying))
        return;
    pickAtPointer();
    // The marker is visible only when the pick just made hit a part, so an older pickedBody is
    // never shoved.
    if (!pickMarker || !pickMarker->isVisible() || !pickedBody)
        return;
    pushPartAt(pickedBody, pickMarker->getPosition());
    shovedThisStep_ = true;
}

void PlayState::pushPartAt(RagdollBody* part, const core::vector3df& point)
{
    scene::ISceneManager* smgr = app ? app->sceneManager : nullptr;
    scene::ISceneNode* stove = smgr ? smgr->getSceneNodeFromName("kiuas") : nullptr;
    if (!stove || !part)
        return;
    const core::vector3df k = stove->getPosition();
    // The shove is horizontal, from the pressed point towards the stove. With the stove at (0, y,
    // 0) and the point at (3, y, 4), d is (-3, 0, -4), normalized to (-0.6, 0, -0.8).
    core::vector3d<dReal> d(dReal(k.X) - dReal(point.X), 0, dReal(k.Z) - dReal(point.Z));
    // A point straight above or below the stove gives a zero d, which is left unnormalized, so the
    // force is zero but the sound and the launch still happen.
    if (d.getLengthSQ() > 0)
        d.normalize();
    const core::vector3d<dReal> force = d * dReal(kPushForce);
    // The force is applied at the picked point rather than the body's centre, so an off-centre
    // shove also turns the part.
    applyForceAt(part->handle(), force.X, force.Y, force.Z, point.X, point.Y, point.Z);
    GameSound::play(SoundSystem::SC_HIT);
    if (pickMarker)
        pickMarker->setVisible(false);
    // A shove in the Ready phase is what launches the throw. The check is made before startThrow
    // changes the phase.
    const bool launches = phase == ThrowPhase::Ready;
    if (launches)
        startThrow();
    // Only a live throw is recorded. The shove's step index, part name and point let a replay
    // apply it again at the same physics step.
    if (phase == ThrowPhase::Flying && !replaying) {
        recording.launchedByShove = recording.launchedByShove || launches;
        recording.shoves.push_back({flightSteps, part->fileName, point.X, point.Y, point.Z});
    }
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
        // The seconds left since launch, counted from the state's clock: 2300 ms after launch it
        // reads "7.7".
        const double remaining = 10.0 - double(now - launchTime) * 0.001;
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", remaining);
        hud.countdown.visible = true;
        hud.countdown.text = text;
        // The countdown is centred on the button horizontally and sits 70% of the way down it.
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
        // The divisor is one second, so r is the time since the finish in seconds, held between 0
        // and 1.
        float r = (float(now) * 0.001f - from) / ((from + 1.0f) - from);
        r = r < 0 ? 0 : (r > 1 ? 1 : r);
        hud.swell = hud.score;
        // Over that second the copy grows from one to three times the score's size and fades out.
        // At 500 ms it is drawn at scale 2 with alpha 127.
        hud.swell.scale = 1.0f + 2.0f * r;
        hud.swell.alpha = static_cast<u8>((1.0f - r) * 255.0f);
    }
    hud.showCursor = app && app->config.image_mouse_cursor && app->uiImages.at(UI_MOUSE_CURSOR);
    // The cursor image is drawn 2 pixels left of and 4 pixels above the pointer position.
    hud.cursorX = float(mouse.X - 2);
    hud.cursorY = float(mouse.Y - 4);

    auto textAt = [](HudText& t, std::string text, float x, float y, u32 flags) {
        t.visible = true;
        t.text = std::move(text);
        t.x = x;
        t.y = y;
        t.flags = flags;
    };
    if (replaying)
        textAt(hud.replayMark, "REPLAY", float(screenWidth - kHudMargin), float(kHudMargin),
               SF_RIGHT);
    Font* textFont = app ? app->textFont : nullptr;
    auto widthOf = [textFont](const std::string& text) {
        return textFont ? textFont->getTextWidth(text.c_str(), 1.0f) : 0.0f;
    };
    if (phase == ThrowPhase::Finished && records && records->hasBest) {
        // To the right of the score at its full size, so the two never overlap; to its left
        // when the right side would run under the launch button (a narrow window, 800 x 600).
        const float scoreWidth =
            app && app->numberFont ? app->numberFont->getTextWidth(score.c_str(), 1.0f) : 0.0f;
        const std::string best = "BEST " + formatScore(records->best.score);
        constexpr float kGap = 24.0f;
        const float right = hud.score.x + scoreWidth * 0.5f + kGap;
        // The best score goes on the right only if it ends before the button's left edge less a
        // margin. Otherwise it is right-aligned on the score's left side.
        if (right + widthOf(best) <= hud.buttonX - float(kHudMargin))
            textAt(hud.best, best, right, hud.score.y, SF_BOTTOM);
        else
            textAt(hud.best, best, hud.score.x - scoreWidth * 0.5f - kGap, hud.score.y,
                   SF_RIGHT | SF_BOTTOM);
    }
    // A message shows until messageUntil on the state's clock and is then simply not composed.
    if (!message.empty() && now < messageUntil) {
        // A third down the screen, centred; beside the damage panel when it would cover it, and
        // broken into lines that fit the room it has.
        float left = float(kHudMargin), right = float(screenWidth - kHudMargin);
        const DamageReportLayout report =
            composeReport(screenWidth, screenHeight, buttonWidth, buttonHeight);
        const float top = float(screenHeight / 3);
        // The panel is avoided only when it reaches below the message's top. The message's left
        // edge then starts a margin past the panel's right side.
        if (report.visible && top < report.panelY + report.panelHeight)
            left = report.panelX + report.panelWidth + float(kHudMargin);
        // Room is at least 1, so the scale below never divides by zero or goes negative when the
        // panel leaves no space.
        const float room = right > left ? right - left : 1.0f;
        const float lineHeight = textFont ? float(textFont->getHeight()) : 0.0f;
        std::vector<std::string> lines;
        std::string word;
        // The loop runs one index past the end, so the last word is flushed. Repeated spaces yield
        // empty words, which are skipped.
        for (size_t i = 0; i <= message.size(); ++i) {
            if (i < message.size() && message[i] != ' ') {
                word += message[i];
                continue;
            }
            if (word.empty())
                continue;
            // The wrapping is greedy: a word joins the last line if the line with a space and the
            // word still fits the room, and otherwise starts a new line.
            if (!lines.empty() && widthOf(lines.back() + " " + word) <= room)
                lines.back() += " " + word;
            else
                lines.push_back(word);
            word.clear();
        }
        for (const std::string& line : lines) {
            HudText text;
            // Each line sits one font height below the one before, using the number of lines
            // already added as its index.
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

bool PlayState::overLaunchButton() const
{
    Sprite* button = app ? app->uiImages.at(UI_BUTTON) : nullptr;
    if (!button || !buttonSkin || !app->driver)
        return false;
    const core::dimension2du screen = app->driver->getScreenSize();
    // The button's place is taken from the same layout that render draws, so the hit test matches
    // what is on screen.
    const HudFrame hud =
        composeHud(screen.Width, screen.Height, button->getWidth(), button->getHeight());
    return buttonSkin->hitTest(gui, float(mouse.X), float(mouse.Y),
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
    // The back buffer is cleared only when there is no sky texture. The clear colour is the fog
    // colour when fog is on, and transparent black otherwise.
    driver->beginScene(lighting->skyTexture.empty(), true, clearColour);
    smgr->drawAll();
    // Undone straight after the 3D scene, so the panel, sprites and text below are drawn without
    // the shadow hook's clip plane, projection or depth clamp.
    endShadowDepthClamp(smgr);

    SpriteRenderer* sprites = app->spriteRenderer;
    Sprite* buttonImage = app->uiImages.at(UI_BUTTON);
    const core::dimension2du screenSize = driver->getScreenSize();
    const DamageReportLayout report = composeReport(screenSize.Width, screenSize.Height,
                                                    buttonImage ? buttonImage->getWidth() : 0,
                                                    buttonImage ? buttonImage->getHeight() : 0);
    if (report.visible)
        driver->draw2DRectangle(video::SColor(150, 0, 0, 0),
                                core::recti(s32(report.panelX), s32(report.panelY),
                                            s32(report.panelX + report.panelWidth),
                                            s32(report.panelY + report.panelHeight)));
    // Without a sprite renderer only the 3D scene and the damage panel are drawn, but the frame is
    // still ended properly.
    if (!sprites) {
        if (beforeEndScene)
            beforeEndScene();
        driver->endScene();
        return;
    }
    sprites->beginPass();
    Sprite* button = app->uiImages.at(UI_BUTTON);
    const u32 w8 = button ? button->getWidth() : 0;
    const u32 h8 = button ? button->getHeight() : 0;
    const core::dimension2du screen = driver->getScreenSize();

    HudFrame hud = composeHud(screen.Width, screen.Height, w8, h8);
    if (hud.showLogo)
        if (Sprite* logo = app->uiImages.at(UI_SMALL_LOGO))
            logo->draw(BLEND_ALPHA, SF_CENTER_X, hud.logoX, hud.logoY);

    gui.begin(0, true);
    // The button launches a ready throw and resets in any other phase.
    if (gui.button(hud.buttonX, hud.buttonY, -1, buttonSkin, 0, 0)) {
        if (phase == ThrowPhase::Ready)
            startThrow();
        else
            reset();
        // The layout is composed again because the phase just changed, so the countdown, swell and
        // best text match the new state in this same frame.
        hud = composeHud(screen.Width, screen.Height, w8, h8);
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
    gui.end();

    // The cursor is drawn last, so it lies above every other HUD element.
    if (hud.showCursor)
        app->uiImages.at(UI_MOUSE_CURSOR)->draw(hud.cursorX, hud.cursorY);
    sprites->endPass();
    // beforeEndScene runs after all drawing but before the frame is presented.
    if (beforeEndScene)
        beforeEndScene();
    driver->endScene();
}
