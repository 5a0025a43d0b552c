#pragma once
// Immediate-mode GUI: a widget is drawn and asked for its click in one call every drawn frame,
// between begin and end of a GuiContext. The context remembers from frame to frame which widget
// is hot (under the mouse), which is active (pressed) and which holds keyboard focus. A skin
// decides whether the mouse is on a widget and draws it in its state. Ids: -1 is no widget
// (and, passed to a widget, asks for the next automatic id); -2 as active means the mouse went
// down over no widget and nothing may become active until it is released.
#include "ui/Sprite.h"

#include <irrlicht.h>

// Key codes handed to GuiContext::keyInput.
constexpr irr::s32 GUI_KEY_NONE = 0;
constexpr irr::s32 GUI_KEY_TAB = 2;
constexpr irr::s32 GUI_KEY_BACKTAB = 3;
constexpr irr::s32 GUI_KEY_LEFT = 4;
constexpr irr::s32 GUI_KEY_RIGHT = 5;
constexpr irr::s32 GUI_KEY_UP = 6;
constexpr irr::s32 GUI_KEY_DOWN = 7;
constexpr irr::s32 GUI_KEY_ENTER = 8;

// Widget states passed to WidgetSkin::draw.
constexpr irr::u32 WIDGET_NORMAL = 0;
constexpr irr::u32 WIDGET_HOT = 1;
constexpr irr::u32 WIDGET_ACTIVE = 2;
constexpr irr::u32 WIDGET_HOT_ACTIVE = 3;

struct GuiKey {
    irr::s32 code = GUI_KEY_NONE;
    irr::s32 character = 0;
    bool shift = false;
    bool control = false;
};

// A widget's area in pixels: top-left corner and size.
struct GuiRect {
    float x, y, width, height;
};

class GuiContext;

class WidgetSkin {
public:
    virtual ~WidgetSkin() = default;
    virtual bool hitTest(const GuiContext& context, float mouseX, float mouseY,
                         const GuiRect& area) = 0;
    virtual void draw(const GuiContext& context, irr::u32 state, float x, float y, float width,
                      float height) = 0;
};

class GuiContext {
public:
    // Starts a frame: automatic ids of this frame are (scope & 0x7FFF) * 65536 + 1, + 2, ...
    void begin(irr::u32 scope, bool drawEnabled);
    void end();
    // A push button with its top-left corner at (x, y); width and height count only when the
    // skin has no size of its own. True on the frame it is clicked.
    bool button(float x, float y, irr::s32 id, WidgetSkin* skin, float width, float height);
    // A slider over the positions 0 .. steps, its track's top-left corner at (x, y): a click on
    // the track sets the position under the mouse, and while it has the keyboard focus Left and
    // Right (or - and +) move it one step; Enter does nothing to it. The skin draws the track.
    // True on the frame value changes (kept within 0 .. steps).
    bool slider(float x, float y, irr::s32 id, WidgetSkin* skin, float width, float height,
                irr::s32& value, irr::s32 steps);

    // Button presses and releases are latched: a frame sees at most one change of the button,
    // so a press and release that both come between two frames are seen by one frame as a
    // press and by the next as the release (a quick click is never lost).
    void mouseMove(irr::s32 x, irr::s32 y)
    {
        mouseX_ = x;
        mouseY_ = y;
    }
    void mouseDown() { buttonChange(true); }
    void mouseUp() { buttonChange(false); }
    void keyInput(const GuiKey& key) { key_ = key; }

    bool drawEnabled() const { return drawEnabled_; }
    irr::s32 hot() const { return hot_; }
    irr::s32 active() const { return active_; }
    irr::s32 focus() const { return focus_; }
    irr::s32 lastWidget() const { return lastWidget_; }
    const GuiKey& key() const { return key_; }

private:
    // Hot/active/focus bookkeeping of one widget; returns its state for this frame.
    irr::u32 updateWidget(irr::s32 id, WidgetSkin* skin, const GuiRect& area);
    // What every widget does first: its id (a new one for -1), its state this frame, its skin
    // drawn in that state. Returns the id.
    irr::s32 placeWidget(irr::s32 id, WidgetSkin* skin, float x, float y, float width,
                         float height);
    void buttonChange(bool down);

    static constexpr int kMaxPending = 8; // button changes kept for the coming frames
    bool pending_[kMaxPending] = {};
    int pendingCount_ = 0;
    irr::u32 idCounter_ = 0;
    irr::s32 mouseX_ = 0, mouseY_ = 0; // screen pixels
    bool mouseDown_ = false;
    irr::s32 lastWidget_ = -1;
    irr::s32 hot_ = -1;
    irr::s32 active_ = -1;
    irr::s32 focus_ = -1;
    bool drawEnabled_ = false;
    GuiKey key_;
};

// A skin of four state images (normal, hot, active, hot-active), drawn at the widget's top-left
// corner, scaled about it and tinted. The images are not owned.
class ButtonSkin : public WidgetSkin {
public:
    ButtonSkin(Sprite* normal, Sprite* hot, Sprite* active, Sprite* hotActive);

    bool hitTest(const GuiContext& context, float mouseX, float mouseY,
                 const GuiRect& area) override;
    void draw(const GuiContext& context, irr::u32 state, float x, float y, float width,
              float height) override;

    float scale = 1.0f;
    irr::u8 tint[4] = {255, 255, 255, 255}; // red, green, blue, alpha (alpha unused)

    irr::u32 width() const { return width_; } // pixels at scale 1; 0 without images
    irr::u32 height() const { return height_; }

private:
    Sprite* images_[4];
    irr::u32 width_ = 0, height_ = 0;
};
