// The immediate-mode GUI: the button's state machine across frames, keyboard focus and the
// image skin's hit test and drawing.
#include "support/UiTestSupport.h"

#include "ui/Gui.h"

#include <gtest/gtest.h>

using namespace irr;
using namespace uitest;

namespace {

// One launch button at (100, 50) with 128 x 64 state images that record their draws.
class GuiTest : public ::testing::Test {
protected:
    GuiTest()
        : normal(128, 64, &log), hot(128, 64, &log), active(128, 64, &log),
          hotActive(128, 64, &log), skin(&normal, &hot, &active, &hotActive)
    {
    }

    // One drawn frame; returns whether the button was clicked.
    bool frame()
    {
        log.clear();
        gui.begin(0, true);
        const bool clicked = gui.button(100, 50, -1, &skin, 0, 0);
        gui.end();
        return clicked;
    }
    // The state the button was drawn in this frame (-1: not drawn).
    int drawnState() const
    {
        if (log.size() != 1)
            return -1;
        const Sprite* images[4] = {&normal, &hot, &active, &hotActive};
        for (int i = 0; i < 4; ++i)
            if (log[0].sprite == images[i])
                return i;
        return -1;
    }
    void key(s32 code)
    {
        GuiKey k;
        k.code = code;
        gui.keyInput(k);
    }
    void over() { gui.mouseMove(150, 80); }
    void away() { gui.mouseMove(10, 10); }

    std::vector<DrawCall> log;
    RecordingSprite normal, hot, active, hotActive;
    ButtonSkin skin;
    GuiContext gui;
};

TEST_F(GuiTest, PressAndReleaseOverTheButtonClicksOnce)
{
    away();
    EXPECT_FALSE(frame());
    EXPECT_EQ(drawnState(), int(WIDGET_NORMAL));
    over();
    EXPECT_FALSE(frame());
    EXPECT_EQ(drawnState(), int(WIDGET_HOT));
    EXPECT_EQ(gui.hot(), 1);
    gui.mouseDown();
    EXPECT_FALSE(frame());
    EXPECT_EQ(drawnState(), int(WIDGET_HOT_ACTIVE));
    EXPECT_EQ(gui.active(), 1);
    gui.mouseUp();
    EXPECT_TRUE(frame());
    EXPECT_EQ(gui.active(), -1);
    EXPECT_FALSE(frame());
    EXPECT_EQ(gui.focus(), -1); // a click without focus does not take it
}

TEST_F(GuiTest, PressThenMoveOffNeverClicks)
{
    over();
    gui.mouseDown();
    EXPECT_FALSE(frame());
    away();
    EXPECT_FALSE(frame());
    EXPECT_EQ(drawnState(), int(WIDGET_ACTIVE));
    gui.mouseUp();
    EXPECT_FALSE(frame()); // active until this frame's end
    EXPECT_EQ(gui.active(), -1);
    EXPECT_FALSE(frame());
    EXPECT_EQ(drawnState(), int(WIDGET_NORMAL));
    over();
    EXPECT_FALSE(frame());
}

TEST_F(GuiTest, PressOutsideThenMoveOnNeverActivates)
{
    away();
    gui.mouseDown();
    EXPECT_FALSE(frame());
    EXPECT_EQ(gui.active(), -2);
    over();
    EXPECT_FALSE(frame());
    EXPECT_EQ(drawnState(), int(WIDGET_HOT));
    EXPECT_EQ(gui.active(), -2);
    gui.mouseUp();
    EXPECT_FALSE(frame());
    EXPECT_EQ(gui.active(), -1);
}

// Button changes that come between two frames: each press is seen down by one frame and up by
// a later one, so no click is lost however quick it was.
TEST_F(GuiTest, QuickClicksBetweenFramesAreNotLost)
{
    struct Case {
        const char* name;
        bool onButton;
        int clicksBetweenFrames; // press and release pairs before the first frame
        int expectedClicks;
    };
    const Case cases[] = {
        {"one quick click", true, 1, 1},
        {"a double click", true, 2, 2},
        {"a burst longer than the latch", true, 20, 4},
        {"a quick click beside the button", false, 1, 0},
    };
    for (const Case& c : cases) {
        GuiContext fresh;
        gui = fresh;
        c.onButton ? over() : away();
        EXPECT_FALSE(frame()) << c.name;
        for (int i = 0; i < c.clicksBetweenFrames; ++i) {
            gui.mouseDown();
            gui.mouseUp();
        }
        int clicks = 0;
        for (int i = 0; i < 50; ++i)
            clicks += frame() ? 1 : 0;
        EXPECT_EQ(clicks, c.expectedClicks) << c.name;
        EXPECT_EQ(gui.active(), -1) << c.name << ": the button is left released";
    }
}

TEST_F(GuiTest, ReleaseAndNewPressBetweenFramesClickOnceAndHoldAgain)
{
    over();
    gui.mouseDown();
    EXPECT_FALSE(frame());
    gui.mouseUp();
    gui.mouseDown();
    EXPECT_TRUE(frame());  // the release is seen first
    EXPECT_FALSE(frame()); // then the new press holds the button
    EXPECT_EQ(drawnState(), int(WIDGET_HOT_ACTIVE));
    gui.mouseUp();
    EXPECT_TRUE(frame());
}

TEST_F(GuiTest, TabFocusesAndEnterClicksOnce)
{
    away();
    frame();
    key(GUI_KEY_TAB);
    EXPECT_FALSE(frame());
    EXPECT_EQ(gui.focus(), 1);
    EXPECT_EQ(drawnState(), int(WIDGET_ACTIVE));
    EXPECT_EQ(gui.key().code, GUI_KEY_NONE);
    over();
    gui.mouseDown();
    frame();
    EXPECT_EQ(drawnState(), int(WIDGET_HOT_ACTIVE));
    gui.mouseUp();
    EXPECT_TRUE(frame()); // the click still counts with focus
    key(GUI_KEY_ENTER);
    EXPECT_TRUE(frame());
    EXPECT_EQ(gui.key().code, GUI_KEY_NONE);
    EXPECT_FALSE(frame());
    key(GUI_KEY_LEFT); // not consumed by buttons
    frame();
    EXPECT_EQ(gui.key().code, GUI_KEY_LEFT);
}

TEST_F(GuiTest, TabAndBackTabMoveBetweenTwoButtons)
{
    std::vector<s32> focus;
    auto twoButtons = [&] {
        gui.begin(0, false);
        gui.button(0, 0, -1, &skin, 0, 0);
        gui.button(300, 0, -1, &skin, 0, 0);
        gui.end();
        focus.push_back(gui.focus());
    };
    away();
    twoButtons();
    key(GUI_KEY_TAB);
    twoButtons();
    key(GUI_KEY_TAB);
    twoButtons();
    key(GUI_KEY_BACKTAB);
    twoButtons();
    EXPECT_EQ(focus, (std::vector<s32>{-1, 1, 2, 1}));
    EXPECT_TRUE(log.empty()); // drawing disabled
}

TEST_F(GuiTest, ClickMovesFocusOnlyWhenSomeWidgetHasIt)
{
    gui.begin(0, false);
    gui.button(0, 0, 7, nullptr, 10, 10); // keyboard-only widget holding the focus
    key(GUI_KEY_TAB);
    gui.button(0, 0, 7, nullptr, 10, 10);
    gui.end();
    ASSERT_EQ(gui.focus(), 7);
    over();
    gui.mouseDown();
    frame();
    EXPECT_EQ(gui.focus(), 1);
}

TEST_F(GuiTest, ButtonWithoutSkinIsNeverHotButClicksByKeyboard)
{
    over();
    gui.mouseDown();
    gui.begin(0, true);
    EXPECT_FALSE(gui.button(100, 50, -1, nullptr, 128, 64));
    gui.end();
    EXPECT_EQ(gui.hot(), -1);
    EXPECT_EQ(gui.active(), -2);
    gui.mouseUp();
    key(GUI_KEY_TAB);
    gui.begin(0, true);
    gui.button(100, 50, -1, nullptr, 128, 64);
    gui.end();
    key(GUI_KEY_ENTER);
    gui.begin(0, true);
    EXPECT_TRUE(gui.button(100, 50, -1, nullptr, 128, 64));
    gui.end();
}

TEST_F(GuiTest, AutomaticIdsFollowTheScope)
{
    over();
    gui.begin(3, true);
    gui.button(100, 50, -1, &skin, 0, 0);
    EXPECT_EQ(gui.hot(), 3 * 65536 + 1);
    gui.end();
}

TEST_F(GuiTest, HitTestEdges)
{
    const GuiRect area{100, 50, 0, 0};
    struct Case {
        float x, y, scale;
        bool hit;
    } cases[] = {
        {227, 113, 1, true},   {228, 113, 1, false},   {227, 114, 1, false}, {100, 50, 1, true},
        {99.9f, 50, 1, false}, {100, 49.9f, 1, false}, {355, 177, 2, true},  {356, 100, 2, false},
    };
    for (const Case& c : cases) {
        skin.scale = c.scale;
        EXPECT_EQ(skin.hitTest(gui, c.x, c.y, area), c.hit) << c.x << "," << c.y;
    }
    // Without images the area's own size counts.
    ButtonSkin bare(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(bare.width(), 0u);
    EXPECT_TRUE(bare.hitTest(gui, 109, 59, GuiRect{100, 50, 10, 10}));
    EXPECT_FALSE(bare.hitTest(gui, 110, 59, GuiRect{100, 50, 10, 10}));
}

TEST_F(GuiTest, SkinSizeComesFromTheFirstImagePresent)
{
    RecordingSprite small(20, 10, &log);
    ButtonSkin partial(nullptr, &small, nullptr, nullptr);
    EXPECT_EQ(partial.width(), 20u);
    EXPECT_EQ(partial.height(), 10u);
}

TEST_F(GuiTest, SkinDrawsScaledTintedImageAtTheCorner)
{
    skin.scale = 1.5f;
    skin.tint[0] = 10;
    skin.tint[1] = 20;
    skin.tint[2] = 30;
    skin.tint[3] = 40;
    away();
    frame();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].mode, BLEND_ALPHA);
    EXPECT_EQ(log[0].flags, 0x501u);
    EXPECT_EQ(log[0].x, 100.0f);
    EXPECT_EQ(log[0].y, 50.0f);
    EXPECT_EQ(log[0].scaleX, 1.5f);
    EXPECT_EQ(log[0].color.color, video::SColor(40, 10, 20, 30).color);
    // A missing state image draws nothing.
    ButtonSkin partial(&normal, nullptr, nullptr, nullptr);
    log.clear();
    over();
    gui.begin(0, true);
    gui.button(100, 50, -1, &partial, 0, 0);
    gui.end();
    EXPECT_TRUE(log.empty());
}

} // namespace

// A slider of 0 .. 10 over a 200-pixel track: a click sets the position under the mouse; with
// the focus the arrows and - and + move it one step within its range; Enter leaves it alone.
TEST_F(GuiTest, SliderTakesClicksArrowsAndSignsButNotEnter)
{
    s32 value = 5;
    auto sliderFrame = [&] {
        gui.begin(0, false);
        const bool changed = gui.slider(100, 50, -1, &skin, 200, 20, value, 10);
        gui.end();
        return changed;
    };
    auto type = [&](s32 code, s32 character) {
        GuiKey k;
        k.code = code;
        k.character = character;
        gui.keyInput(k);
    };
    gui.mouseMove(100 + 120, 60); // three fifths along (inside the skin's 128-pixel image)
    gui.mouseDown();
    EXPECT_FALSE(sliderFrame()) << "a press alone";
    gui.mouseUp();
    EXPECT_TRUE(sliderFrame());
    EXPECT_EQ(value, 6);
    gui.mouseMove(10, 10);
    sliderFrame();
    type(GUI_KEY_TAB, 0);
    sliderFrame();
    ASSERT_EQ(gui.focus(), 1);
    const struct {
        s32 code, character, after;
    } keys[] = {
        {GUI_KEY_LEFT, 0, 5},   {GUI_KEY_RIGHT, 0, 6},    {GUI_KEY_NONE, '-', 5},
        {GUI_KEY_NONE, '+', 6}, {GUI_KEY_ENTER, '\r', 6}, {GUI_KEY_RIGHT, 0, 7},
        {GUI_KEY_RIGHT, 0, 8},  {GUI_KEY_RIGHT, 0, 9},    {GUI_KEY_RIGHT, 0, 10},
        {GUI_KEY_RIGHT, 0, 10}, // the top stays the top
    };
    for (const auto& k : keys) {
        type(k.code, k.character);
        sliderFrame();
        EXPECT_EQ(value, k.after) << k.code << " " << k.character;
        if (k.code == GUI_KEY_ENTER) {
            EXPECT_EQ(gui.key().code, GUI_KEY_NONE) << "Enter is the slider's, and does nothing";
        }
    }
}
