// The whole HUD at 800 x 600, the size every fallback attempt opens at, drawn by the play state
// on OpenGL under Xvfb: after a throw, with the widest score and best score, the damage panel,
// the REPLAY mark and the longest notice at once, no two of them share a pixel, and none of them
// touches the score or the launch button.
#include "app/StartupConfig.h"
#include "game/DamageReport.h"
#include "game/HeadlessGame.h"
#include "game/PlayState.h"
#include "game/RagdollVisuals.h"
#include "game/Records.h"
#include "physics/PhysicsSystem.h"
#include "physics/Ragdoll.h"
#include "physics/RagdollModel.h"
#include "support/GameFixture.h"
#include "support/PlayStateProbe.h"
#include "ui/BackBuffer.h"
#include "ui/Font.h"
#include "ui/Gui.h"
#include "ui/SpriteFlags.h"
#include "ui/SpriteRenderer.h"
#include "ui/UiImageSet.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace irr;

namespace {
constexpr u32 kWidth = 800, kHeight = 600;

// Pixels where two frames differ, as a mask.
std::vector<bool> differing(video::IImage* a, video::IImage* b)
{
    std::vector<bool> mask(kWidth * kHeight);
    for (u32 y = 0; y < kHeight; ++y)
        for (u32 x = 0; x < kWidth; ++x) {
            const video::SColor p = a->getPixel(x, y), q = b->getPixel(x, y);
            mask[y * kWidth + x] = std::abs(int(p.getRed()) - int(q.getRed())) +
                    std::abs(int(p.getGreen()) - int(q.getGreen())) +
                    std::abs(int(p.getBlue()) - int(q.getBlue())) >
                6;
        }
    return mask;
}

u32 countOf(const std::vector<bool>& mask)
{
    u32 n = 0;
    for (bool b : mask)
        n += b;
    return n;
}

u32 inRect(const std::vector<bool>& mask, const core::rectf& r)
{
    u32 n = 0;
    for (u32 y = 0; y < kHeight; ++y)
        for (u32 x = 0; x < kWidth; ++x)
            n += mask[y * kWidth + x] && r.isPointInside(core::vector2df(float(x), float(y)));
    return n;
}
HeadlessGameDef hudGameDef(u32 width = kWidth, u32 height = kHeight)
{
    HeadlessGameDef def;
    def.config.disable_steam_particles = true; // identical 3D scene in every frame
    def.gameDir = TUMBLOR_GAME_DIR;
    def.driver = video::EDT_OPENGL;
    def.windowSize = core::dimension2du(width, height);
    return def;
}

// The interface the application loads: sprites, images, fonts and the launch button.
void loadInterface(HeadlessGame& game)
{
    std::filesystem::current_path(TUMBLOR_GAME_DIR);
    GameApp& app = *game.app;
    app.spriteRenderer = new SpriteRenderer(game.device);
    ASSERT_TRUE(
        game.device->getFileSystem()->addFileArchive("data/ui.zip", true, true, io::EFAT_ZIP));
    ASSERT_TRUE(loadUiImages(app.spriteRenderer, app.uiImages));
    app.textFont = new BitmapFont(app.spriteRenderer, "data/font.png");
    app.numberFont = new BitmapFont(app.spriteRenderer, "data/fontbignum.png");
    ASSERT_TRUE(app.textFont->load() && app.numberFont->load());
    app.textFont->setSpacing(-1);
    app.textFont->addFinerImages({2, 3});
    app.numberFont->addFinerImages({2, 3});
    PlayState& state = *game.state;
    delete state.buttonSkin;
    state.buttonSkin =
        new ButtonSkin(app.uiImages.at(UI_BUTTON), app.uiImages.at(UI_BUTTON_HOT),
                       app.uiImages.at(UI_BUTTON_HOT), app.uiImages.at(UI_BUTTON_HOT_ACTIVE));
}

// The bounding box of a mask's set pixels.
core::recti boundsOf(const std::vector<bool>& mask)
{
    core::recti r(s32(kWidth), s32(kHeight), -1, -1);
    for (u32 y = 0; y < kHeight; ++y)
        for (u32 x = 0; x < kWidth; ++x)
            if (mask[y * kWidth + x]) {
                r.UpperLeftCorner.X = std::min(r.UpperLeftCorner.X, s32(x));
                r.UpperLeftCorner.Y = std::min(r.UpperLeftCorner.Y, s32(y));
                r.LowerRightCorner.X = std::max(r.LowerRightCorner.X, s32(x));
                r.LowerRightCorner.Y = std::max(r.LowerRightCorner.Y, s32(y));
            }
    return r;
}
} // namespace

TEST(HudFrame, EverythingStaysClearAt800x600)
{
    if (!gameDataPresent())
        GTEST_SKIP() << "no game data";
    HeadlessGame game(hudGameDef());
    ASSERT_TRUE(game.ok()) << game.error();
    ASSERT_EQ(game.device->getVideoDriver()->getScreenSize(), core::dimension2du(kWidth, kHeight));
    ASSERT_NO_FATAL_FAILURE(loadInterface(game));
    GameApp& app = *game.app;
    PlayState& state = *game.state;

    // A finished throw that burnt many parts (a long panel), long past the score's swell.
    game.start();
    RagdollBody* neck = findPart(game.physics().model, "Neck");
    const dReal* at = dGeomGetPosition(neck->physics.geom);
    state.pushPartAt(neck, core::vector3df(float(at[0]), float(at[1]), float(at[2])));
    while (state.phase == ThrowPhase::Flying)
        game.step();
    for (int i = 0; i < 120; ++i)
        game.step();
    std::vector<DamageReportRow> rows;
    for (const PartVisual& part : kPartVisuals)
        rows.push_back({part.part, 0.9999f, 1.0 / kPartVisualCount});
    ASSERT_GE(rows.size(), 12u);
    // The widest texts: six-digit scores, a best of an older simulation, the longest notice.
    state.shownScore = 888888;
    state.useRecords(std::make_unique<ThrowRecords>("", 0));
    state.records()->best.score = 888888;
    state.records()->best.simulation = 1;
    state.records()->bestTrust = BestTrust::OtherSimulation;
    const std::string notice = "REPLAY REFUSED: THE BEST THROW WAS MADE ON OTHER GAME DATA";

    video::IVideoDriver* driver = game.device->getVideoDriver();
    video::IImage* frame = nullptr;
    state.setBeforeEndScene([&] { frame = captureBackBuffer(driver); });
    struct Shown {
        bool best, replay, message, panel;
    };
    // The same throw as a replay, flown in a physics of its own: the state's figure stays put.
    const Throw live = state.currentThrow();
    Throw replayed(live.world());
    PhysicsSystem side;
    ASSERT_TRUE(buildThrowPhysics(state.world(), side));
    std::string error;
    ASSERT_TRUE(playReplay(replayed, side, live.recording(), error)) << error;
    auto draw = [&](Shown s) {
        state.records()->hasBest = s.best;
        PlayStateProbe::throwOf(state) = s.replay ? replayed : live;
        state.showNotice(s.message ? notice : "");
        PlayStateProbe::noticeUntil(state) = s.message ? state.now + 100000 : 0;
        PlayStateProbe::report(state) = s.panel ? rows : std::vector<DamageReportRow>();
        frame = nullptr;
        state.render(game.device);
        return frame;
    };
    video::IImage* all = draw({true, true, true, true});
    ASSERT_NE(all, nullptr);
    if (const char* dir = std::getenv("TUMBLOR_TEST_FRAMES"))
        driver->writeImageToFile(all, (std::string(dir) + "/hud_800x600.png").c_str());

    const HudFrame hud = state.composeHud(kWidth, kHeight, app.uiImages.at(UI_BUTTON)->getWidth(),
                                          app.uiImages.at(UI_BUTTON)->getHeight());
    const float scoreWidth = app.numberFont->getTextWidth(hud.score.text.c_str(), 1.0f);
    const core::rectf score(hud.score.x - scoreWidth / 2,
                            hud.score.y - float(app.numberFont->getHeight()),
                            hud.score.x + scoreWidth / 2, hud.score.y);
    const core::rectf button(hud.buttonX, hud.buttonY,
                             hud.buttonX + float(app.uiImages.at(UI_BUTTON)->getWidth()),
                             hud.buttonY + float(app.uiImages.at(UI_BUTTON)->getHeight()));

    // The hint (how to go again) stands above the score, clear of the button and the panel.
    ASSERT_FALSE(hud.hint.empty());
    const DamageReportLayout panel =
        state.composeReport(kWidth, kHeight, app.uiImages.at(UI_BUTTON)->getWidth(),
                            app.uiImages.at(UI_BUTTON)->getHeight());
    ASSERT_TRUE(panel.visible);
    const core::rectf panelRect(panel.panelX, panel.panelY, panel.panelX + panel.panelWidth,
                                panel.panelY + panel.panelHeight);
    std::vector<core::rectf> hintRects;
    for (const HudText& line : hud.hint) {
        const float width = app.textFont->getTextWidth(line.text.c_str(), line.scale);
        const core::rectf r(line.x - width / 2,
                            line.y - float(app.textFont->getHeight()) * line.scale,
                            line.x + width / 2, line.y);
        SCOPED_TRACE(line.text);
        EXPECT_FALSE(r.isRectCollided(score));
        EXPECT_FALSE(r.isRectCollided(button));
        EXPECT_FALSE(r.isRectCollided(panelRect));
        EXPECT_GE(r.UpperLeftCorner.X, 0.0f);
        EXPECT_LE(r.LowerRightCorner.X, float(kWidth));
        hintRects.push_back(r);
    }

    // Each item's pixels: what it adds to the frame with the panel alone (the notice makes way
    // for the panel), and the panel's what it adds to a frame with nothing.
    struct Item {
        const char* name;
        std::vector<bool> mask;
    };
    std::vector<Item> items;
    video::IImage* none = draw({false, false, false, false});
    video::IImage* panelOnly = draw({false, false, false, true});
    ASSERT_NE(none, nullptr);
    ASSERT_NE(panelOnly, nullptr);
    items.push_back({"panel", differing(panelOnly, none)});
    for (const auto& [name, with] : {std::make_pair("BEST", Shown{true, false, false, true}),
                                     std::make_pair("REPLAY", Shown{false, true, false, true}),
                                     std::make_pair("notice", Shown{false, false, true, true})}) {
        video::IImage* frameWith = draw(with);
        ASSERT_NE(frameWith, nullptr) << name;
        items.push_back({name, differing(frameWith, panelOnly)});
        frameWith->drop();
    }
    none->drop();
    panelOnly->drop();
    all->drop();
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(items[i].name);
        EXPECT_GT(countOf(items[i].mask), 50u) << "drawn";
        EXPECT_EQ(inRect(items[i].mask, score), 0u) << "clear of the score";
        EXPECT_EQ(inRect(items[i].mask, button), 0u) << "clear of the launch button";
        for (const core::rectf& r : hintRects) {
            if (i > 0) { // the panel's own mask holds the hint's change of words
                EXPECT_EQ(inRect(items[i].mask, r), 0u) << "clear of the hint";
            }
        }
        for (size_t j = i + 1; j < items.size(); ++j) {
            u32 shared = 0;
            for (size_t k = 0; k < items[i].mask.size(); ++k)
                shared += items[i].mask[k] && items[j].mask[k];
            EXPECT_EQ(shared, 0u) << "shares pixels with " << items[j].name;
        }
    }
    EXPECT_LE(score.LowerRightCorner.X, button.UpperLeftCorner.X);
    EXPECT_EQ(hud.best.text, "BEST 888888") << "no room for the label beside this score";
    const float bestWidth = app.textFont->getTextWidth(hud.best.text.c_str(), 1.0f);
    EXPECT_GE((hud.best.flags & SF_RIGHT) ? hud.best.x - bestWidth : hud.best.x, 0.0f)
        << "inside the screen";
}

// PAUSED in the middle of the screen, over a throw in flight; nothing else of the frame changes.
// And with a window of which the screen shows only the top-left part, the launch button and the
// score are drawn inside that part.
TEST(HudFrame, PausedShowsInTheMiddleAndTheHudKeepsToTheVisiblePart)
{
    if (!gameDataPresent())
        GTEST_SKIP() << "no game data";
    HeadlessGame game(hudGameDef());
    ASSERT_TRUE(game.ok()) << game.error();
    ASSERT_NO_FATAL_FAILURE(loadInterface(game));
    PlayState& state = *game.state;
    video::IVideoDriver* driver = game.device->getVideoDriver();
    game.start();
    state.startThrow();
    for (int i = 0; i < 90; ++i)
        game.step();

    video::IImage* frame = nullptr;
    state.setBeforeEndScene([&] { frame = captureBackBuffer(driver); });
    auto draw = [&](bool paused) {
        if (state.paused() != paused)
            state.togglePause();
        frame = nullptr;
        state.render(game.device);
        return frame;
    };
    video::IImage* running = draw(false);
    video::IImage* paused = draw(true);
    ASSERT_NE(running, nullptr);
    ASSERT_NE(paused, nullptr);
    if (const char* dir = std::getenv("TUMBLOR_TEST_FRAMES"))
        driver->writeImageToFile(paused, (std::string(dir) + "/hud_paused.png").c_str());
    // PAUSED, and under it how to resume.
    const Sprite* launch = game.app->uiImages.at(UI_BUTTON);
    const HudFrame pausedHud =
        state.composeHud(kWidth, kHeight, launch->getWidth(), launch->getHeight());
    ASSERT_TRUE(pausedHud.resume.visible);
    const std::vector<bool> changed = differing(paused, running);
    std::vector<bool> word = changed, resume = changed;
    for (u32 i = 0; i < changed.size(); ++i)
        (float(i / kWidth) < pausedHud.resume.y ? resume : word)[i] = false;
    EXPECT_GT(countOf(word), 200u) << "PAUSED is drawn";
    const core::recti box = boundsOf(word);
    EXPECT_NEAR(box.getCenter().X, s32(kWidth / 2), 4);
    EXPECT_NEAR(box.getCenter().Y, s32(kHeight / 2),
                10); // the line box is centred, not the capitals
    EXPECT_LT(box.getWidth(), s32(kWidth / 2));
    EXPECT_GT(countOf(resume), 100u) << "the resume hint is drawn";
    const core::recti resumeBox = boundsOf(resume);
    EXPECT_NEAR(resumeBox.getCenter().X, s32(kWidth / 2), 4);
    EXPECT_LT(resumeBox.getHeight(), 30) << "one line, right under PAUSED";
    running->drop();
    paused->drop();

    // The screen shows 640 x 480 of the window: the HUD keeps inside it.
    if (state.paused())
        state.togglePause();
    game.app->visiblePart = core::dimension2du(640, 480);
    ASSERT_EQ(game.app->hudSize(), core::dimension2du(640, 480));
    video::IImage* clipped = draw(false);
    game.app->visiblePart = core::dimension2du(0, 0);
    video::IImage* whole = draw(false);
    ASSERT_NE(clipped, nullptr);
    ASSERT_NE(whole, nullptr);
    if (const char* dir = std::getenv("TUMBLOR_TEST_FRAMES"))
        driver->writeImageToFile(clipped, (std::string(dir) + "/hud_visible_640x480.png").c_str());
    const std::vector<bool> moved = differing(clipped, whole);
    const Sprite* button = game.app->uiImages.at(UI_BUTTON);
    const HudFrame hud = state.composeHud(640, 480, button->getWidth(), button->getHeight());
    EXPECT_LE(hud.buttonX + float(button->getWidth()), 640.0f);
    EXPECT_LE(hud.buttonY + float(button->getHeight()), 480.0f);
    EXPECT_LE(hud.score.y, 480.0f);
    // Where the HUD stood before, the scene shows again; where it stands now, it differs.
    EXPECT_GT(countOf(moved), 500u);
    const core::recti now(s32(hud.buttonX), s32(hud.buttonY),
                          s32(hud.buttonX) + s32(button->getWidth()),
                          s32(hud.buttonY) + s32(button->getHeight()));
    u32 inButton = 0;
    for (s32 y = now.UpperLeftCorner.Y; y < now.LowerRightCorner.Y; ++y)
        for (s32 x = now.UpperLeftCorner.X; x < now.LowerRightCorner.X; ++x)
            inButton += moved[u32(y) * kWidth + u32(x)];
    EXPECT_GT(inButton, u32(button->getWidth() * button->getHeight() / 4))
        << "the button is drawn there";
    clipped->drop();
    whole->drop();
}

// The HUD scales with the window's height: at 3840 x 2160 the goal line is as tall, relative to
// the window, as at 1280 x 720 (three times the pixels), drawn from the fonts' images made three
// times as large; 1280 x 720 keeps the HUD's own pixels.
TEST(HudFrame, TheHudScalesWithTheWindowsHeightFromFinerFonts)
{
    if (!gameDataPresent())
        GTEST_SKIP() << "no game data";
    struct Measured {
        float scale = 0;
        int factor = 0;
        int hintHeight = 0; // rows the goal line's pixels span
    };
    auto measure = [](u32 width, u32 height) {
        Measured m;
        HeadlessGame game(hudGameDef(width, height));
        EXPECT_TRUE(game.ok()) << game.error();
        if (!game.ok())
            return m;
        loadInterface(game);
        PlayState& state = *game.state;
        game.start();
        video::IVideoDriver* driver = game.device->getVideoDriver();
        video::IImage* frame = nullptr;
        state.setBeforeEndScene([&] { frame = captureBackBuffer(driver); });
        state.useRecords(std::make_unique<ThrowRecords>("", 0));
        auto draw = [&](bool goalKnown) {
            state.records()->hasBest = goalKnown;
            state.records()->best.score = goalKnown ? 100 : 0;
            frame = nullptr;
            state.render(game.device);
            return frame;
        };
        video::IImage* with = draw(false);
        video::IImage* without = draw(true);
        m.scale = game.app->hudScale();
        m.factor = game.app->textFont->activeFactor();
        if (!with || !without)
            return m;
        if (const char* dir = std::getenv("TUMBLOR_TEST_FRAMES"))
            driver->writeImageToFile(with,
                                     (std::string(dir) + "/hud_" + std::to_string(width) + "x" +
                                      std::to_string(height) + ".png")
                                         .c_str());
        // The goal line: what differs above the score, in the middle of the screen (BEST shows
        // beside the score in the other frame).
        int top = -1, bottom = -1;
        for (u32 y = 0; y < height * 9 / 10; ++y)
            for (u32 x = width / 4; x < width * 3 / 4; ++x) {
                const video::SColor p = with->getPixel(x, y), q = without->getPixel(x, y);
                if (std::abs(int(p.getRed()) - int(q.getRed())) +
                        std::abs(int(p.getGreen()) - int(q.getGreen())) >
                    60) {
                    top = top < 0 ? int(y) : top;
                    bottom = int(y);
                }
            }
        m.hintHeight = top < 0 ? 0 : bottom - top + 1;
        with->drop();
        without->drop();
        return m;
    };
    const Measured small = measure(1280, 720);
    const Measured large = measure(3840, 2160);
    EXPECT_FLOAT_EQ(small.scale, 1.0f);
    EXPECT_EQ(small.factor, 1) << "1280 x 720 draws from the fonts' own images";
    EXPECT_FLOAT_EQ(large.scale, 3.0f);
    EXPECT_EQ(large.factor, 3) << "drawn from the images three times as large";
    ASSERT_GT(small.hintHeight, 20);
    EXPECT_GE(float(large.hintHeight) / 2160.0f, 0.97f * float(small.hintHeight) / 720.0f)
        << small.hintHeight << " rows at 720, " << large.hintHeight << " at 2160";
}
