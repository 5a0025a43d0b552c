/*
 * Works out where the play state's comfort overlays sit on a screen of a given size and draws them
 * and their key help, each frame inside the play state's GUI frame. layoutOverlays is computed
 * again at each draw and at each mouse press, so hit tests use the same rectangles the buttons
 * were drawn in. Button clicks are acted on in draw, where the GUI reports them, while onKeyDown
 * and onMouseDown only decide which presses the overlays swallow and switch shown_. Every panel
 * action writes app->config and stores that one setting at once; display changes go through
 * requestDisplay.
 */
#include "game/PlayOverlays.h"

#include "app/GameApp.h"
#include "app/KeyTable.h"
#include "audio/SoundSystem.h"
#include "game/GameSound.h"
#include "game/PlayState.h"
#include "ui/Font.h"
#include "ui/UiImageSet.h"

#include <algorithm>
#include <cmath>

using namespace irr;

namespace {
constexpr float kMargin = 8, kSmall = 36, kWide = 96, kRow = 48;
// 72 plus six rows of 48 gives a 360 pixel panel; the last row starts at y+300, and its 36 pixel
// controls end 24 pixels above the panel's bottom.
constexpr float kPanelWidth = 520, kPanelHeight = 72 + 6 * kRow;
constexpr float kTrackWidth = 160, kTrackHeight = 20;
const u8 kWhite[4] = {255, 255, 255, 255};
const u8 kWarm[4] = {255, 214, 150, 255};
const u8 kDim[4] = {255, 255, 255, 110}; // what cannot be used now

// Half-open test: a point at r.x + r.width or r.y + r.height is outside, so two touching
// rectangles never both claim a pixel.
bool inside(const GuiRect& r, const core::position2di& p)
{
    return float(p.X) >= r.x && float(p.Y) >= r.y && float(p.X) < r.x + r.width &&
        float(p.Y) < r.y + r.height;
}
} // namespace

// On 1280 x 720 the panel lands at x = 380, y = 180, its rows at y 240, 288 … 480, and the close
// button at x 854, y 190.
OverlayLayout layoutOverlays(u32 screenWidth, u32 screenHeight)
{
    OverlayLayout l{};
    l.settingsButton = {kMargin, kMargin, kWide, kSmall};
    l.helpButton = {kMargin * 2 + kWide, kMargin, kSmall, kSmall};
    // Clamped at 0: on a screen narrower or shorter than the panel it starts at the edge and runs
    // off the far side instead of going negative.
    const float x = std::max(0.0f, std::floor((float(screenWidth) - kPanelWidth) * 0.5f));
    const float y = std::max(0.0f, std::floor((float(screenHeight) - kPanelHeight) * 0.5f));
    l.panel = {x, y, kPanelWidth, kPanelHeight};
    for (int i = 0; i < 6; ++i)
        l.rowY[i] = y + 60 + kRow * float(i);
    l.labelX = x + 24;
    l.controlX = x + 200;
    l.closeButton = {x + kPanelWidth - kSmall - 10, y + 10, kSmall, kSmall};
    l.windowSmaller = {l.controlX, l.rowY[4], kSmall, kSmall};
    // 36 + 16 + 160 puts this arrow exactly where the volume rows' "+" sits (controlX + 36 + 8 +
    // 160 + 8), so the window row lines up with the rows above.
    l.windowLarger = {l.controlX + kSmall + 16 + kTrackWidth, l.rowY[4], kSmall, kSmall};
    return l;
}

PlayOverlays::PlayOverlays() = default;
PlayOverlays::~PlayOverlays() = default;

// True means the play state must not act on the key. Returning false for Quit in both open cases
// lets the play state's own handler stop the application after the overlay was closed or left
// open.
bool PlayOverlays::onKeyDown(PlayState&, const SEvent::SKeyInput& key)
{
    const KeyAction action = keyAction(key);
    switch (shown_) {
    case Shown::Help:
        // Any key closes the help; Q then quits as it always does.
        show(Shown::None);
        return action != KeyAction::Quit;
    case Shown::Settings:
        if (action == KeyAction::Settings || action == KeyAction::Back)
            show(Shown::None);
        else if (action == KeyAction::Help)
            show(Shown::Help);
        return action != KeyAction::Quit; // Tab, Enter and the arrows already went to the GUI
    case Shown::None:
        if (action == KeyAction::Help || action == KeyAction::Settings) {
            show(action == KeyAction::Help ? Shown::Help : Shown::Settings);
            return true;
        }
        return false;
    }
    return false;
}

// The overlays' buttons act in draw, not here; this only says whether the press is theirs, so the
// play state skips its shove. Without a driver the layout is made for a zero-sized screen, which
// puts the panel at 0, 0.
bool PlayOverlays::onMouseDown(PlayState& play)
{
    if (shown_ == Shown::Help) {
        show(Shown::None);
        return true;
    }
    const core::dimension2du screen =
        play.app && play.app->driver ? play.app->hudLayoutSize() : core::dimension2du();
    const OverlayLayout l = layoutOverlays(screen.Width, screen.Height);
    const core::position2di pointer = play.hudMouse();
    if (shown_ == Shown::Settings) {
        // A press beside the panel closes it (and does nothing else); the corner buttons keep
        // their own press.
        if (!inside(l.panel, pointer) && !inside(l.settingsButton, pointer) &&
            !inside(l.helpButton, pointer))
            show(Shown::None);
        // Any press while the panel is open is swallowed, whether or not it closed the panel.
        return true;
    }
    return inside(l.settingsButton, pointer) || inside(l.helpButton, pointer);
}

// Skins are made once; small_ doubles as the flag for all three, since they are made together.
// Each skin takes four consecutive UI images starting at the given index.
void PlayOverlays::makeSkins(PlayState& play)
{
    if (small_ || !play.app)
        return;
    const UiImageSet& u = play.app->uiImages;
    auto skin = [&u](unsigned first) {
        return std::make_unique<ButtonSkin>(u.at(first), u.at(first + 1), u.at(first + 2),
                                            u.at(first + 3));
    };
    small_ = skin(UI_SMALL_BUTTON);
    wide_ = skin(UI_WIDE_BUTTON);
    slider_ = skin(UI_SLIDER);
}

// Nothing is drawn when there is no text font or the GUI's drawing is off; the colour falls back
// to white.
void PlayOverlays::label(PlayState& play, const std::string& text, float x, float y, u32 flags,
                         float scale, const u8* colour)
{
    Font* font = play.app ? play.app->textFont : nullptr;
    if (font && play.gui.drawEnabled())
        font->drawText(x, y, text.c_str(), flags, scale, colour ? colour : kWhite);
}

// The label is centred on the button and raised one pixel; the click comes from the GUI, not from
// the label.
bool PlayOverlays::smallButton(PlayState& play, const GuiRect& at, const char* text)
{
    const bool clicked = play.gui.button(at.x, at.y, -1, small_.get(), at.width, at.height);
    label(play, text, at.x + at.width * 0.5f, at.y + at.height * 0.5f - 1,
          SF_CENTER_X | SF_CENTER_Y);
    return clicked;
}

bool PlayOverlays::wideButton(PlayState& play, const GuiRect& at, const char* text, float scale)
{
    const bool clicked = play.gui.button(at.x, at.y, -1, wide_.get(), at.width, at.height);
    label(play, text, at.x + at.width * 0.5f, at.y + at.height * 0.5f - 1,
          SF_CENTER_X | SF_CENTER_Y, scale);
    return clicked;
}

// The one panel sprite is resized to each area before drawing, so the settings panel and the help
// share it.
void PlayOverlays::drawBacking(PlayState& play, const GuiRect& area)
{
    Sprite* panel = play.app ? play.app->uiImages.at(UI_PANEL) : nullptr;
    if (!panel || !play.gui.drawEnabled())
        return;
    panel->setSize(area.width, area.height);
    panel->draw(BLEND_ALPHA, 0, area.x, area.y);
}

void PlayOverlays::draw(PlayState& play, u32 screenWidth, u32 screenHeight)
{
    makeSkins(play);
    const OverlayLayout l = layoutOverlays(screenWidth, screenHeight);
    // The open panel first: Tab starts among its buttons.
    if (shown_ == Shown::Settings)
        drawSettings(play, l);
    // The settings button toggles, so pressing it while the panel is open closes it.
    if (wideButton(play, l.settingsButton, "SETTINGS", 0.62f))
        show(shown_ == Shown::Settings ? Shown::None : Shown::Settings);
    if (smallButton(play, l.helpButton, "?"))
        show(Shown::Help);
    // Key names go one pixel under the corner buttons: 8 + 36 + 1 = 45.
    const float keyY = l.settingsButton.y + l.settingsButton.height + 1;
    label(play, "F2", l.settingsButton.x + l.settingsButton.width * 0.5f, keyY, SF_CENTER_X, 0.55f,
          kWarm);
    label(play, "F1", l.helpButton.x + l.helpButton.width * 0.5f, keyY, SF_CENTER_X, 0.55f, kWarm);
    // hintUntil is in state time, so the hint counts down only as play.now advances, and it hides
    // while an overlay is open.
    if (play.now < hintUntil && shown_ == Shown::None)
        label(play, kHint, l.helpButton.x + l.helpButton.width + 12, l.helpButton.y + 18,
              SF_CENTER_Y, 0.8f);
    if (shown_ == Shown::Help)
        drawHelp(play, screenWidth, screenHeight);
}

void PlayOverlays::drawSettings(PlayState& play, const OverlayLayout& l)
{
    GameApp* app = play.app;
    if (!app)
        return;
    drawBacking(play, l.panel);
    label(play, "SETTINGS", l.panel.x + 24, l.panel.y + 28, SF_CENTER_Y, 1.0f, kWarm);
    if (smallButton(play, l.closeButton, "X"))
        show(Shown::None);
    const char* const names[6] = {"MUSIC",       "EFFECTS", "MUTE (M)",
                                  "FULL SCREEN", "WINDOW",  "HUD SIZE"};
    for (int i = 0; i < 6; ++i)
        label(play, names[i], l.labelX, l.rowY[i] + kSmall * 0.5f, SF_CENTER_Y);

    for (int row = 0; row < 2; ++row) {
        const bool music = row == 0;
        const float y = l.rowY[row];
        if (smallButton(play, {l.controlX, y, kSmall, kSmall}, "-"))
            changeVolume(play, music, -1);
        const GuiRect track{l.controlX + kSmall + 8, y + (kSmall - kTrackHeight) * 0.5f,
                            kTrackWidth, kTrackHeight};
        // The slider edits this local copy; setVolume then clamps it, applies it and stores it.
        s32 level = music ? app->config.music_volume : app->config.sfx_volume;
        if (play.gui.slider(track.x, track.y, -1, slider_.get(), track.width, track.height, level,
                            kVolumeSteps))
            setVolume(play, music, level);
        // Read again after the slider and buttons, so the thumb and number show the value actually
        // applied this frame.
        const s32 step = music ? app->config.music_volume : app->config.sfx_volume;
        if (Sprite* thumb = app->uiImages.at(UI_SLIDER_THUMB); thumb && play.gui.drawEnabled()) {
            // The thumb travels over the track's width less its own, so at step 0 its left edge is
            // at track.x and at kVolumeSteps its right edge meets the track's end.
            const float room = track.width - float(thumb->getWidth());
            thumb->draw(BLEND_ALPHA, 0, track.x + room * float(step) / float(kVolumeSteps),
                        y + (kSmall - float(thumb->getHeight())) * 0.5f);
        }
        const float plusX = track.x + track.width + 8;
        if (smallButton(play, {plusX, y, kSmall, kSmall}, "+"))
            changeVolume(play, music, +1);
        label(play, std::to_string(step), plusX + kSmall + 10, y + kSmall * 0.5f, SF_CENTER_Y);
    }
    // The button shows whether mute is on, not the action a press would take.
    if (wideButton(play, {l.controlX, l.rowY[2], kWide, kSmall}, app->config.muted ? "ON" : "OFF"))
        app->toggleMute();
    if (wideButton(play, {l.controlX, l.rowY[3], kWide, kSmall},
                   app->config.full_screen ? "ON" : "OFF"))
        toggleFullScreen(play);
    // The window's size; in full screen the size it comes back to, which cannot be changed
    // there (its arrows are dimmed and take no press).
    const float y = l.rowY[4];
    const bool windowed = !app->config.full_screen;
    if (windowed) {
        if (smallButton(play, l.windowSmaller, "<"))
            stepWindowSize(play, -1);
        if (smallButton(play, l.windowLarger, ">"))
            stepWindowSize(play, +1);
    } else {
        inactiveButton(play, l.windowSmaller, "<");
        inactiveButton(play, l.windowLarger, ">");
    }
    // Windowed, the configured resolution is shown; in full screen it is the size the window will
    // return to, dimmed.
    const core::dimension2du shown = windowed
        ? core::dimension2du(u32(app->config.resolution_width), u32(app->config.resolution_height))
        : app->windowedSize;
    label(play, std::to_string(shown.Width) + " x " + std::to_string(shown.Height),
          l.controlX + kSmall + 8 + kTrackWidth * 0.5f, y + kSmall * 0.5f,
          SF_CENTER_X | SF_CENTER_Y, 0.8f, windowed ? nullptr : kDim);

    // The HUD's size: by the window's height, or a size of the player's.
    const s32 hud = app->config.hud_scale;
    const std::string hudText = hud == 0 ? "AUTO" : std::to_string(hud) + "%";
    if (wideButton(play, {l.controlX, l.rowY[5], kWide, kSmall}, hudText.c_str()))
        stepHudScale(play);
}

void PlayOverlays::stepHudScale(PlayState& play)
{
    GameApp* app = play.app;
    if (!app)
        return;
    // The next size of the list after the one set (a size of the player's own goes to AUTO).
    const s32* at = std::find(std::begin(kHudScales), std::end(kHudScales), app->config.hud_scale);
    // A value not in kHudScales, or the last one, wraps to kHudScales[0].
    const s32 next =
        at == std::end(kHudScales) || at + 1 == std::end(kHudScales) ? kHudScales[0] : *(at + 1);
    app->config.hud_scale = next;
    app->storeSettings({{"hud_scale", std::to_string(next)}});
}

void PlayOverlays::inactiveButton(PlayState& play, const GuiRect& at, const char* text)
{
    if (small_ && play.gui.drawEnabled())
        small_->draw(play.gui, WIDGET_NORMAL, at.x, at.y, at.width, at.height);
    label(play, text, at.x + at.width * 0.5f, at.y + at.height * 0.5f - 1,
          SF_CENTER_X | SF_CENTER_Y, 0.8f, kDim);
}

void PlayOverlays::drawHelp(PlayState& play, u32 screenWidth, u32 screenHeight)
{
    Font* font = play.app ? play.app->textFont : nullptr;
    if (!font)
        return;
    const char* const title = "KEYS AND MOUSE";
    const char* const footer = "Any key or click closes this help.";
    constexpr float kPad = 24, kGap = 28;
    // Starting actionWidth at the footer's width minus kGap makes the content width at least the
    // footer's, since the footer runs across both columns from the left pad.
    float keysWidth = 0, actionWidth = font->getTextWidth(footer, 1.0f) - kGap;
    for (const KeyRow& row : kKeyTable) {
        keysWidth = std::max(keysWidth, font->getTextWidth(row.keys, 1.0f));
        actionWidth = std::max(actionWidth, font->getTextWidth(row.help, 1.0f));
    }
    const float lineHeight = float(font->getHeight()) * 0.85f;
    const float rows = float(std::size(kKeyTable)) + 3; // title, the rows, a gap and the footer
    // 0.7 of the font's size, smaller when the screen is too small for it.
    float scale = 0.7f;
    // The help scales down so the panel keeps 8 pixels clear of each screen edge. Example: a 640
    // pixel screen with 1000 pixels of content gives (640 − 16 − 48) / 1000 = 0.576.
    scale =
        std::min(scale, (float(screenWidth) - 16 - 2 * kPad) / (keysWidth + kGap + actionWidth));
    scale = std::min(scale, (float(screenHeight) - 16 - 2 * kPad) / (rows * lineHeight));
    const float width = (keysWidth + kGap + actionWidth) * scale + 2 * kPad;
    const float height = rows * lineHeight * scale + 2 * kPad;
    const GuiRect area{std::floor((float(screenWidth) - width) * 0.5f),
                       std::floor((float(screenHeight) - height) * 0.5f), width, height};
    drawBacking(play, area);
    const float line = lineHeight * scale;
    float y = area.y + kPad;
    // The title is drawn a little larger, and the first row starts 1.3 lines below it.
    label(play, title, area.x + kPad, y, 0, scale * 1.15f, kWarm);
    y += line * 1.3f;
    for (const KeyRow& row : kKeyTable) {
        label(play, row.keys, area.x + kPad, y, 0, scale, kWarm);
        label(play, row.help, area.x + kPad + (keysWidth + kGap) * scale, y, 0, scale);
        y += line;
    }
    label(play, footer, area.x + kPad, y + line * 0.7f, 0, scale);
}

void PlayOverlays::setVolume(PlayState& play, bool music, int step)
{
    GameApp* app = play.app;
    if (!app)
        return;
    // Clamped to 0…kVolumeSteps. An unchanged value returns before any sound or store, so "-" at
    // zero does nothing.
    step = std::clamp(step, 0, int(kVolumeSteps));
    s32& value = music ? app->config.music_volume : app->config.sfx_volume;
    if (value == step)
        return;
    value = step;
    app->applySoundSettings();
    // The sound plays after applySoundSettings, so the player hears the new effects level.
    if (!music)
        GameSound::play(SoundSystem::SC_SELECT); // the new level, heard at once
    app->storeSettings({{music ? "music_volume" : "sfx_volume", std::to_string(step)}});
}

// The delta is added to the stored level, and setVolume does the clamping.
void PlayOverlays::changeVolume(PlayState& play, bool music, int delta)
{
    if (play.app)
        setVolume(play, music,
                  (music ? play.app->config.music_volume : play.app->config.sfx_volume) + delta);
}

// Asks for the opposite mode, handing on windowedSize as the size for windowed mode.
void PlayOverlays::toggleFullScreen(PlayState& play)
{
    if (GameApp* app = play.app)
        app->requestDisplay(!app->config.full_screen, app->windowedSize);
}

// The step counts from the pending request when there is one, so two presses before the display
// changes go two sizes on, not one.
void PlayOverlays::stepWindowSize(PlayState& play, int delta)
{
    GameApp* app = play.app;
    if (!app || delta == 0)
        return;
    const std::vector<core::dimension2du> sizes = app->windowSizesForScreen();
    if (sizes.empty())
        return;
    // From the size already asked for (it applies between two frames), else the window's.
    const core::dimension2du now =
        app->displayRequest.pending ? app->displayRequest.windowSize : app->windowedSize;
    auto area = [](const core::dimension2du& d) { return u64(d.Width) * d.Height; };
    // The next size up (or down) from the current one, which need not be in the list.
    const core::dimension2du* next = nullptr;
    // Up picks the smallest area strictly above the current one, down the largest strictly below;
    // among equal areas the first listed wins. From 1280 x 720 with 1024 x 768, 1600 x 900 and
    // 1920 x 1080 listed, up gives 1600 x 900 and down gives 1024 x 768.
    for (const core::dimension2du& size : sizes) {
        const bool beyond = delta > 0 ? area(size) > area(now) : area(size) < area(now);
        if (beyond && (!next || (delta > 0) == (area(size) < area(*next))))
            next = &size;
    }
    // Already at the smallest or largest listed size: nothing changes.
    if (!next)
        return;
    if (app->config.full_screen)
        app->windowedSize = *next; // the window to come back to when full screen ends
    else
        app->requestDisplay(false, *next);
}
