/*
 * Immediate-mode GUI: each frame calls begin, then the widget functions in a fixed order, then
 * end. Ids come from the caller or from a counter seeded from the scope. updateWidget sets hot
 * (under the mouse), active (pressed on) and keyboard focus, which Tab and back-tab move along the
 * call order, and the skin draws the resulting state. buttonChange queues button edges so each
 * frame takes at most one, and a quick press and release within one frame is not lost.
 */
#include "ui/Gui.h"

#include <cmath>

using namespace irr;

void GuiContext::buttonChange(bool down)
{
    // Compared with the newest queued state, so repeated reports of one state add nothing.
    const bool latest = pendingCount_ > 0 ? pending_[pendingCount_ - 1] : mouseDown_;
    if (down == latest)
        return;
    if (pendingCount_ < kMaxPending)
        pending_[pendingCount_++] = down;
    else
        --pendingCount_; // full: a press and release still to come cancel out
}

void GuiContext::begin(u32 scope, bool drawEnabled)
{
    // The oldest change not yet seen becomes this frame's button state.
    if (pendingCount_ > 0) {
        mouseDown_ = pending_[0];
        // Shifts the queue down one: [down, up] becomes [up], with mouseDown_ now true.
        for (int i = 1; i < pendingCount_; ++i)
            pending_[i - 1] = pending_[i];
        --pendingCount_;
    }
    // The scope fills bits 16-30, so auto ids in scope 3 start at 0x30001, and bit 31 stays clear.
    idCounter_ = (scope & 0x7FFFu) << 16;
    // Rebuilt each frame by the widgets placed under the mouse.
    hot_ = -1;
    drawEnabled_ = drawEnabled;
}

void GuiContext::end()
{
    if (!mouseDown_)
        active_ = -1;
    else if (active_ == -1)
        active_ = -2; // pressed over nothing: block every widget until the release
}

u32 GuiContext::updateWidget(s32 id, WidgetSkin* skin, const GuiRect& area)
{
    const bool hit = skin && skin->hitTest(*this, f32(mouseX_), f32(mouseY_), area);
    if (hit) {
        hot_ = id;
        // A widget turns active only on a frame with the button down over it and no widget already
        // active or blocked.
        if (active_ == -1 && mouseDown_) {
            active_ = id;
            if (focus_ != -1)
                focus_ = id; // a click moves focus only when some widget has it
        }
    }
    u32 state = (hot_ == id ? WIDGET_HOT : 0) | (active_ == id ? WIDGET_ACTIVE : 0);
    // On back-tab, the focused widget, or the first widget reached when none has focus, hands
    // focus to the widget placed just before it. lastWidget_ is not reset in begin, so for the
    // first widget this is the previous frame's last one. Tab gives focus to the widget placed
    // right after the focused one. The key is consumed, so only one widget reacts.
    if ((focus_ == id || focus_ == -1) && key_.code == GUI_KEY_BACKTAB) {
        focus_ = lastWidget_;
        key_.code = GUI_KEY_NONE;
    } else if ((lastWidget_ == focus_ || focus_ == -1) && key_.code == GUI_KEY_TAB) {
        focus_ = id;
        key_.code = GUI_KEY_NONE;
    }
    if (focus_ == id)
        state = (hot_ == id && active_ == id) ? WIDGET_HOT_ACTIVE : WIDGET_ACTIVE;
    lastWidget_ = id;
    return state;
}

s32 GuiContext::placeWidget(s32 id, WidgetSkin* skin, float x, float y, float width, float height)
{
    if (id == -1)
        id = s32(++idCounter_);
    const u32 state = updateWidget(id, skin, GuiRect{x, y, width, height});
    if (skin)
        skin->draw(*this, state, x, y, width, height);
    return id;
}

bool GuiContext::button(float x, float y, s32 id, WidgetSkin* skin, float width, float height)
{
    id = placeWidget(id, skin, x, y, width, height);
    // True on the release frame, when the widget is still hot and active after being pressed over
    // it; end() then clears active.
    bool clicked = !mouseDown_ && hot_ == id && active_ == id;
    if (focus_ == id && key_.code == GUI_KEY_ENTER) {
        key_.code = GUI_KEY_NONE;
        clicked = true;
    }
    return clicked;
}

bool GuiContext::slider(float x, float y, s32 id, WidgetSkin* skin, float width, float height,
                        s32& value, s32 steps)
{
    id = placeWidget(id, skin, x, y, width, height);
    s32 next = value;
    if (!mouseDown_ && hot_ == id && active_ == id && width > 0)
        next = s32(std::lround((f32(mouseX_) - x) / width * f32(steps)));
    if (focus_ == id) {
        const s32 c = key_.character;
        if (key_.code == GUI_KEY_LEFT || c == '-')
            next = value - 1;
        else if (key_.code == GUI_KEY_RIGHT || c == '+' || c == '=')
            next = value + 1;
        if (next != value || key_.code == GUI_KEY_ENTER)
            key_ = GuiKey{}; // taken: Enter must not reach the next widget either
    }
    // Clamped to 0..steps, so keys and clicks past either end change nothing.
    next = next < 0 ? 0 : (next > steps ? steps : next);
    if (next == value)
        return false;
    value = next;
    return true;
}

ButtonSkin::ButtonSkin(Sprite* normal, Sprite* hot, Sprite* active, Sprite* hotActive)
    : images_{normal, hot, active, hotActive}
{
    for (Sprite* image : images_) {
        if (image) {
            // The size comes from the first non-null image; with none, width_ and height_ keep
            // their defaults.
            width_ = image->getWidth();
            height_ = image->getHeight();
            break;
        }
    }
}

bool ButtonSkin::hitTest(const GuiContext&, float mouseX, float mouseY, const GuiRect& area)
{
    const f32 dx = mouseX - area.x, dy = mouseY - area.y;
    f32 w = area.width, h = area.height;
    // With a known sprite size, the hit area is the scaled sprite, not the given area. The right
    // and bottom edges lie outside.
    if (width_ != 0 && height_ != 0) {
        w = f32(width_) * scale;
        h = f32(height_) * scale;
    }
    return dx >= 0.0f && dy >= 0.0f && dx < w && dy < h;
}

void ButtonSkin::draw(const GuiContext& context, u32 state, float x, float y, float, float)
{
    // state indexes the four images directly, so anything past WIDGET_HOT_ACTIVE is skipped.
    if (!context.drawEnabled() || state > WIDGET_HOT_ACTIVE)
        return;
    Sprite* image = images_[state];
    if (!image)
        return;
    image->setScale(scale, scale);
    image->draw(BLEND_ALPHA, SF_TINT | SF_TRANSFORM | SF_SCALE, x, y, tint);
}
