// The settings panel and the key help drawn by the play state on OpenGL under Xvfb at 800 x 600,
// the smallest window the game opens: each covers its own area of the frame and nothing else, the
// panel darkens the scene behind it, and a volume change moves only its own row.
#include "app/StartupConfig.h"
#include "game/HeadlessGame.h"
#include "game/PlayOverlays.h"
#include "game/PlayState.h"
#include "support/GameFixture.h"
#include "ui/BackBuffer.h"
#include "ui/Font.h"
#include "ui/SpriteRenderer.h"
#include "ui/UiImageSet.h"

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace irr;

namespace {
// Every pixel loop below walks this whole frame, so each captured image must be at least 800 x
// 600.
constexpr u32 kWidth = 800, kHeight = 600;

// Result of comparing two frames against one area: how many pixels changed in and out of it, plus
// its mean luminance in each frame.
struct Diff {
    u32 inside = 0, outside = 0;
    double brightnessBefore = 0, brightnessAfter = 0; // mean inside the area
};

// How many pixels differ between two frames inside and outside an area.
Diff compare(video::IImage* before, video::IImage* after, const GuiRect& area)
{
    Diff d;
    // Counts every pixel inside the area, changed or not, so the brightness sums become means.
    u32 count = 0;
    for (u32 y = 0; y < kHeight; ++y)
        for (u32 x = 0; x < kWidth; ++x) {
            const video::SColor p = before->getPixel(x, y), q = after->getPixel(x, y);
            // Sum of the absolute red, green and blue differences, so a pixel going from (100, 50,
            // 0) to (103, 52, 0) scores 5.
            const int delta = std::abs(int(p.getRed()) - int(q.getRed())) +
                std::abs(int(p.getGreen()) - int(q.getGreen())) +
                std::abs(int(p.getBlue()) - int(q.getBlue()));
            // The area is half-open: with x = 10 and width 20, column 29 is inside and column 30
            // is not.
            const bool in = float(x) >= area.x && float(y) >= area.y &&
                float(x) < area.x + area.width && float(y) < area.y + area.height;
            // A change of 6 or less is ignored, so the 5 above counts neither inside nor outside.
            if (delta > 6)
                ++(in ? d.inside : d.outside);
            if (in) {
                d.brightnessBefore += p.getLuminance();
                d.brightnessAfter += q.getLuminance();
                ++count;
            }
        }
    // An area with no pixels in the frame leaves both means at 0 rather than dividing by zero.
    if (count) {
        d.brightnessBefore /= count;
        d.brightnessAfter /= count;
    }
    return d;
}
} // namespace

TEST(OverlayFrame, PanelAndHelpCoverOnlyTheirAreas)
{
    if (!gameDataPresent())
        GTEST_SKIP() << "no game data";
    HeadlessGameDef def;
    def.config.disable_steam_particles = true; // identical 3D scene in every frame
    def.gameDir = TUMBLOR_GAME_DIR;
    def.driver = video::EDT_OPENGL;
    def.windowSize = core::dimension2du(kWidth, kHeight);
    HeadlessGame game(def);
    ASSERT_TRUE(game.ok()) << game.error();

    // The fonts and the UI archive below are opened by relative paths under the game directory.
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
    PlayState& state = *game.state;
    // The state's existing button skin is freed before a skin built from the loaded UI images
    // replaces it.
    delete state.buttonSkin;
    state.buttonSkin =
        new ButtonSkin(app.uiImages.at(UI_BUTTON), app.uiImages.at(UI_BUTTON_HOT),
                       app.uiImages.at(UI_BUTTON_HOT), app.uiImages.at(UI_BUTTON_HOT_ACTIVE));
    game.start();
    game.step();

    video::IVideoDriver* driver = game.device->getVideoDriver();
    video::IImage* frame = nullptr;
    // Each render hands its back buffer to frame just before the scene ends; a render that never
    // gets there leaves frame null, which the check on all four captures catches.
    state.setBeforeEndScene([&] { frame = captureBackBuffer(driver); });
    // Optional: when this variable names a directory, each captured frame is also written there as
    // a PNG.
    const char* dir = std::getenv("TUMBLOR_TEST_FRAMES");
    auto draw = [&](PlayOverlays::Shown shown, s32 musicVolume, const char* name) {
        state.overlays().show(shown);
        app.config.music_volume = musicVolume;
        // Cleared so a render that captures nothing returns null rather than the previous frame.
        frame = nullptr;
        state.render(game.device);
        if (frame && dir)
            driver->writeImageToFile(frame, (std::string(dir) + "/" + name + ".png").c_str());
        return frame;
    };
    using Shown = PlayOverlays::Shown;
    // The bare scene is the baseline; the two settings frames differ only in music volume, 10 then
    // 3.
    video::IImage* none = draw(Shown::None, 10, "overlay_none_800x600");
    video::IImage* panel = draw(Shown::Settings, 10, "overlay_settings_800x600");
    video::IImage* quieter = draw(Shown::Settings, 3, "overlay_settings_music3_800x600");
    video::IImage* help = draw(Shown::Help, 10, "overlay_help_800x600");
    ASSERT_TRUE(none && panel && quieter && help);

    const OverlayLayout l = layoutOverlays(kWidth, kHeight);
    const Diff opened = compare(none, panel, l.panel);
    // More than half the panel's pixels must change by more than the threshold.
    EXPECT_GT(opened.inside, u32(l.panel.width * l.panel.height * 0.5f)) << "the panel is drawn";
    EXPECT_EQ(opened.outside, 0u) << "the panel stays in its area";
    // The panel's mean luminance must fall below 60% of the bare scene's.
    EXPECT_LT(opened.brightnessAfter, opened.brightnessBefore * 0.6) << "the scene is darkened";

    // The music row is the first row, 36 pixels tall, across the panel's full width.
    const GuiRect musicRow{l.panel.x, l.rowY[0], l.panel.width, 36};
    const Diff moved = compare(panel, quieter, musicRow);
    EXPECT_GT(moved.inside, 100u) << "the slider's thumb and the number move";
    EXPECT_EQ(moved.outside, 0u) << "only the music row changes";

    // The help is centred and fits the screen; it too covers only its own area, found as the
    // bounding box of what it changed.
    u32 left = kWidth, right = 0, top = kHeight, bottom = 0, changed = 0;
    // Unlike compare, any exact colour difference counts here, with no threshold.
    for (u32 y = 0; y < kHeight; ++y)
        for (u32 x = 0; x < kWidth; ++x)
            if (none->getPixel(x, y) != help->getPixel(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                ++changed;
            }
    ASSERT_GT(changed, 0u);
    EXPECT_GT(right - left, kWidth / 2) << "wide enough to read";
    EXPECT_GT(bottom - top, kHeight / 2);
    // The box's centre must lie within 2 pixels of the frame's: columns 100 to 699 give 399.5
    // against 400.
    EXPECT_NEAR(double(left + right) / 2, kWidth / 2.0, 2.0) << "centred";
    EXPECT_NEAR(double(top + bottom) / 2, kHeight / 2.0, 2.0);
    const Diff helped =
        compare(none, help,
                GuiRect{float(left), float(top), float(right - left + 1), float(bottom - top + 1)});
    EXPECT_GT(helped.inside, (right - left) * (bottom - top) / 2) << "a solid backing";
    EXPECT_LT(helped.brightnessAfter, helped.brightnessBefore);

    // The captured images are released here.
    none->drop();
    panel->drop();
    quieter->drop();
    help->drop();
}
