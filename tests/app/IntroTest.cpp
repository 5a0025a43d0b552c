#include "app/GameApp.h"
#include "app/IntroState.h"

#include <gtest/gtest.h>

using namespace irr;

namespace {
struct StubState : GameState {
    int entered = 0;
    bool update(u32) override { return false; }
    void render(IrrlichtDevice*) override {}
    void enter(u32) override { ++entered; }
};

class IntroTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = createDevice(video::EDT_NULL, core::dimension2du(640, 480));
        app = new GameApp(device);
        ASSERT_TRUE(app->initFramework(device));
        app->states.push_back(nullptr);
        intro = new IntroState;
        play = new StubState;
        app->registerState(intro, 1);
        app->registerState(play, 2);
        app->changeState(1);
    }
    void TearDown() override
    {
        delete app;
        device->drop();
    }
    // Runs steps at the 60 Hz step times until elapsed reaches ms (first step at 16 ms).
    void stepTo(u32 ms)
    {
        while (app->currentState == intro && (intro->start == 0 || intro->elapsed < ms)) {
            sim += 1000.0 / 60.0;
            intro->update(static_cast<u32>(sim));
        }
    }
    IrrlichtDevice* device = nullptr;
    GameApp* app = nullptr;
    IntroState* intro = nullptr;
    StubState* play = nullptr;
    double sim = 0.0;
};
} // namespace

TEST(SmoothStep, EdgesAndMidpoint)
{
    EXPECT_EQ(smoothStep(2999.0f, 3000.0f, 4450.0f), 0.0f);
    EXPECT_EQ(smoothStep(4450.0f, 3000.0f, 4450.0f), 1.0f);
    EXPECT_FLOAT_EQ(smoothStep(3725.0f, 3000.0f, 4450.0f), 0.5f);
    EXPECT_FLOAT_EQ(smoothStep(0.25f, 0.0f, 1.0f), 0.15625f);
}

TEST_F(IntroTest, AlphaOverALogosTurn)
{
    struct Case { s32 logo; u32 elapsed; u32 alpha; };
    const Case cases[] = {
        {0, 0, 255}, {0, 3000, 255}, {0, 3725, 127}, {0, 4450, 0},
        {1, 4450 + 3000, 255}, {1, 4450 + 3725, 127}, {1, 4450 + 4450, 0},
    };
    for (const Case& c : cases) {
        intro->logo = c.logo;
        intro->elapsed = c.elapsed;
        EXPECT_EQ(intro->logoAlpha(), c.alpha) << "logo " << c.logo << " at " << c.elapsed;
    }
}

TEST_F(IntroTest, FirstUpdateSetsStartAndLogoSwitchesJustAfterItsTurn)
{
    intro->update(16);
    EXPECT_EQ(intro->start, 16u);
    EXPECT_EQ(intro->elapsed, 0u);
    EXPECT_FLOAT_EQ(intro->scale, 0.8f * 1.001f);

    intro->update(16 + 4450);
    EXPECT_EQ(intro->logo, 0); // at 4450 exactly the first logo is still shown
    intro->update(16 + 4451);
    EXPECT_EQ(intro->logo, 1);
    EXPECT_FLOAT_EQ(intro->scale, 1.1f);
    intro->update(16 + 4452);
    EXPECT_FLOAT_EQ(intro->scale, 1.1f * 0.999f);
}

TEST_F(IntroTest, LogosGrowThenShrink)
{
    stepTo(4450);
    EXPECT_NEAR(intro->scale, 1.045f, 0.01f);
    stepTo(8890);
    EXPECT_NEAR(intro->scale, 0.84f, 0.01f);
}

TEST_F(IntroTest, HandsOverAfter8900Ms)
{
    stepTo(8900);
    EXPECT_EQ(app->currentState, intro); // not yet at 8900
    sim += 1000.0 / 60.0;
    EXPECT_TRUE(intro->update(static_cast<u32>(sim)));
    EXPECT_EQ(app->currentState, play);
    EXPECT_EQ(play->entered, 1);
}

TEST_F(IntroTest, KeyOrButtonPressSkipsButNotReleaseMoveOrWheel)
{
    const EMOUSE_INPUT_EVENT ignored[] = {EMIE_LMOUSE_LEFT_UP, EMIE_RMOUSE_LEFT_UP, EMIE_MOUSE_MOVED, EMIE_MOUSE_WHEEL};
    for (EMOUSE_INPUT_EVENT kind : ignored) {
        SEvent e{};
        e.EventType = EET_MOUSE_INPUT_EVENT;
        e.MouseInput.Event = kind;
        app->OnEvent(e);
        EXPECT_EQ(app->currentState, intro) << kind;
    }
    SEvent up{};
    up.EventType = EET_KEY_INPUT_EVENT;
    up.KeyInput.Key = KEY_KEY_A;
    up.KeyInput.PressedDown = false;
    app->OnEvent(up);
    EXPECT_EQ(app->currentState, intro);

    for (int which = 0; which < 3; ++which) {
        app->changeState(1);
        SEvent press{};
        if (which == 0) {
            press.EventType = EET_KEY_INPUT_EVENT;
            press.KeyInput.Key = KEY_KEY_A;
            press.KeyInput.PressedDown = true;
        } else {
            press.EventType = EET_MOUSE_INPUT_EVENT;
            press.MouseInput.Event = which == 1 ? EMIE_LMOUSE_PRESSED_DOWN : EMIE_RMOUSE_PRESSED_DOWN;
        }
        EXPECT_FALSE(app->OnEvent(press));
        EXPECT_EQ(app->currentState, play) << which;
    }
}

TEST_F(IntroTest, RenderWithoutImagesDrawsNothingHarmful)
{
    intro->update(16);
    intro->render(device); // no sprite renderer, no images: an empty black frame
    SUCCEED();
}
