/*
 * Tests IntroState, which shows two logos in turn for 4450 ms each. Each logo fades out with
 * smoothStep from 3000 to 4450 ms into its turn and scales up, then down. The intro hands over to
 * the play state after 8900 ms, or at once on a key or button press. The fixture registers the
 * intro and a StubState at kIntroState and kPlayState, then enters the intro. stepTo feeds update
 * the truncated 60-per-second times the application's clock would, and the render tests count
 * primitives the null driver drew.
 */
#include "app/GameApp.h"
#include "app/IntroState.h"
#include "support/NullDeviceTest.h"
#include "ui/SpriteRenderer.h"
#include "ui/UiImageSet.h"

#include <gtest/gtest.h>

using namespace irr;

namespace {
struct StubState : GameState {
    int entered = 0;
    bool update(u32) override { return false; }
    void render(IrrlichtDevice*) override {}
    void enter(u32) override { ++entered; }
};

class IntroTest : public NullDeviceTest {
protected:
    IntroTest() : NullDeviceTest({640, 480}) {}
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(NullDeviceTest::SetUp());
        app = new GameApp(device);
        ASSERT_TRUE(app->initFramework(device));
        app->states.push_back(nullptr);
        intro = new IntroState;
        play = new StubState;
        app->registerState(intro, kIntroState);
        app->registerState(play, kPlayState);
        app->changeState(kIntroState);
    }
    void TearDown() override
    {
        delete app;
        NullDeviceTest::TearDown();
    }
    // Runs steps at the 60 Hz step times until elapsed reaches ms (first step at 16 ms).
    void stepTo(u32 ms)
    {
        // start 0 means no update has run yet, so the loop continues until the intro has started,
        // reached ms, or handed over.
        while (app->currentState == intro && (intro->start == 0 || intro->elapsed < ms)) {
            sim += 1000.0 / 60.0;
            intro->update(static_cast<u32>(sim));
        }
    }
    // Primitives the driver drew in one intro frame (the clear draws none).
    u32 primitivesOfOneFrame()
    {
        intro->render(device);
        return driver->getPrimitiveCountDrawn();
    }
    // A plain 8 x 8 logo image at the set's index, as the application loads it.
    void giveLogo(UiImage index)
    {
        // The set is sized to every image index first, so any slot can be filled on its own.
        app->uiImages.sprites.resize(UI_IMAGE_COUNT, nullptr);
        video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(8, 8));
        image->fill(video::SColor(0xFFFFFFFF));
        app->uiImages.sprites[index] = app->spriteRenderer->createSprite(
            kUiImageFiles[index], image, true, SF_DEFAULT, nullptr);
        ASSERT_NE(app->uiImages.at(index), nullptr);
    }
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
    // The curve is x * x * (3 - 2 * x): at 0.25 that is 0.1875 - 0.03125 = 0.15625.
    EXPECT_FLOAT_EQ(smoothStep(0.25f, 0.0f, 1.0f), 0.15625f);
}

TEST_F(IntroTest, AlphaOverALogosTurn)
{
    struct Case {
        s32 logo;
        u32 elapsed;
        u32 alpha;
    };
    // Alpha is 255 times one minus smoothStep over the logo's own turn. The midpoint gives 127.5,
    // truncated to 127, and the second turn is offset by 4450.
    const Case cases[] = {
        {0, 0, 255},           {0, 3000, 255},        {0, 3725, 127},      {0, 4450, 0},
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
    // The first update multiplies the starting 0.8 by 1.001.
    EXPECT_FLOAT_EQ(intro->scale, 0.8f * 1.001f);

    intro->update(16 + 4450);
    EXPECT_EQ(intro->logo, 0); // at 4450 exactly the first logo is still shown
    intro->update(16 + 4451);
    // The switch comes once elapsed passes 4450, and it resets the scale to 1.1; later steps
    // multiply it by 0.999.
    EXPECT_EQ(intro->logo, 1);
    EXPECT_FLOAT_EQ(intro->scale, 1.1f);
    intro->update(16 + 4452);
    EXPECT_FLOAT_EQ(intro->scale, 1.1f * 0.999f);
}

TEST_F(IntroTest, LogosGrowThenShrink)
{
    stepTo(4450);
    // About 267 steps in each turn: 0.8 * 1.001^267 is near 1.045, and 1.1 * 0.999^267 is near
    // 0.84.
    EXPECT_NEAR(intro->scale, 1.045f, 0.01f);
    stepTo(8890);
    EXPECT_NEAR(intro->scale, 0.84f, 0.01f);
}

TEST_F(IntroTest, HandsOverAfter8900Ms)
{
    stepTo(8900);
    EXPECT_EQ(app->currentState, intro); // not yet at 8900
    sim += 1000.0 / 60.0;
    // The step past 8900 returns true, asking for a frame, and enters the play state exactly once.
    EXPECT_TRUE(intro->update(static_cast<u32>(sim)));
    EXPECT_EQ(app->currentState, play);
    EXPECT_EQ(play->entered, 1);
}

TEST_F(IntroTest, KeyOrButtonPressSkipsButNotReleaseMoveOrWheel)
{
    const EMOUSE_INPUT_EVENT ignored[] = {EMIE_LMOUSE_LEFT_UP, EMIE_RMOUSE_LEFT_UP,
                                          EMIE_MOUSE_MOVED, EMIE_MOUSE_WHEEL};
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
        app->changeState(kIntroState);
        SEvent press{};
        if (which == 0) {
            press.EventType = EET_KEY_INPUT_EVENT;
            press.KeyInput.Key = KEY_KEY_A;
            press.KeyInput.PressedDown = true;
        } else {
            press.EventType = EET_MOUSE_INPUT_EVENT;
            press.MouseInput.Event =
                which == 1 ? EMIE_LMOUSE_PRESSED_DOWN : EMIE_RMOUSE_PRESSED_DOWN;
        }
        // A skipping press still reports the event as not handled.
        EXPECT_FALSE(app->OnEvent(press));
        EXPECT_EQ(app->currentState, play) << which;
    }
}

// A logo whose image failed to load leaves an empty black frame: nothing reaches the driver,
// with or without the sprite renderer, for either logo's turn.
TEST_F(IntroTest, RenderWithoutImagesDrawsNothing)
{
    intro->update(16);
    ASSERT_EQ(app->spriteRenderer, nullptr); // the framework alone makes none
    for (s32 logo : {0, 1}) {
        intro->logo = logo;
        EXPECT_EQ(primitivesOfOneFrame(), 0u) << "no sprite renderer, logo " << logo;
    }
    app->spriteRenderer = new SpriteRenderer(device); // the application owns it
    ASSERT_EQ(app->uiImages.at(UI_BRIMLOK_LOGO), nullptr);
    ASSERT_EQ(app->uiImages.at(UI_QUORVANE_LOGO), nullptr);
    for (s32 logo : {0, 1}) {
        intro->logo = logo;
        EXPECT_EQ(primitivesOfOneFrame(), 0u) << "no images, logo " << logo;
    }
    // Only the brand logo's image: its turn draws, the product logo's turn still draws nothing.
    giveLogo(UI_QUORVANE_LOGO);
    intro->logo = 0;
    EXPECT_EQ(primitivesOfOneFrame(), 0u) << "product logo missing";
    intro->logo = 1;
    // Logo 1's turn draws one quad, which is two triangles.
    EXPECT_EQ(primitivesOfOneFrame(), 2u) << "the brand logo's quad";
}

TEST_F(IntroTest, LeavingTakesTheLogosAndTheirTexturesAway)
{
    app->spriteRenderer = new SpriteRenderer(device); // the application owns it
    giveLogo(UI_BRIMLOK_LOGO);
    giveLogo(UI_QUORVANE_LOGO);
    giveLogo(UI_SMALL_LOGO); // the play state's, which stays
    // Texture count before leaving, so exactly the two intro logos' textures must be gone
    // afterwards.
    const u32 textures = driver->getTextureCount();
    app->changeState(kPlayState);
    EXPECT_EQ(app->uiImages.at(UI_BRIMLOK_LOGO), nullptr);
    EXPECT_EQ(app->uiImages.at(UI_QUORVANE_LOGO), nullptr);
    EXPECT_NE(app->uiImages.at(UI_SMALL_LOGO), nullptr);
    EXPECT_EQ(driver->getTextureCount(), textures - 2);
}
