// Interface images, splash and bitmap fonts: names, geometry and the layout the game relies on.
#include "support/ContentFixture.h"

#include "tools/content/Content2DFonts.h"
#include "tools/content/Content2DImages.h"

#include <gtest/gtest.h>

namespace {
// Smallest power of two >= v.
int pow2(int v)
{
    // Example: a width of 98 plus a 2-pixel border is 100, which rounds up to 128.
    int p = 1;
    while (p < v)
        p *= 2;
    return p;
}

bool columnClear(const RgbaImage& img, int x, int y0, int rows)
{
    for (int y = y0; y < y0 + rows; ++y)
        if (img.at(x, y)[3] != 0)
            return false;
    return true;
}
} // namespace

TEST(ContentImages, UiArchiveHoldsTheFifteenImagesInLoadOrder)
{
    // Position matters here. Other tests pick entries by index, such as 8 to 10 for one button's
    // states.
    const char* const names[24] = {"slider.png",
                                   "slider-hot.png",
                                   "slider-active.png",
                                   "slider-hot-active.png",
                                   "slider-thumb.png",
                                   "slider-thumb-hot.png",
                                   "slider-thumb-active.png",
                                   "slider-thumb-hot-active.png",
                                   "button-tumblor.png",
                                   "button-tumblor-hot.png",
                                   "button-tumblor-hot-active.png",
                                   "quorvane_small.png",
                                   "brimlok-logo.png",
                                   "quorvane-logo.png",
                                   "mousecursor.png",
                                   "button-small.png",
                                   "button-small-hot.png",
                                   "button-small-active.png",
                                   "button-small-hot-active.png",
                                   "button-wide.png",
                                   "button-wide-hot.png",
                                   "button-wide-active.png",
                                   "button-wide-hot-active.png",
                                   "panel.png"};
    const std::vector<ZipEntry> entries = readZipEntries(generatedContentDir() + "/ui.zip");
    ASSERT_EQ(entries.size(), 24u);
    for (size_t i = 0; i < 24; ++i) {
        EXPECT_EQ(entries[i].name, names[i]);
        const RgbaImage img = decodePng(entries[i].data);
        ASSERT_GT(img.width, 0) << names[i];
        // Soft edges: some pixels fully transparent, some partly.
        int clear = 0, partial = 0;
        // Alpha is every fourth byte, starting at index 3.
        for (size_t p = 3; p < img.pixels.size(); p += 4) {
            clear += img.pixels[p] == 0;
            partial += img.pixels[p] > 0 && img.pixels[p] < 255;
        }
        // The panel's colour is stretched under a panel: see-through everywhere, no edge.
        EXPECT_EQ(clear > 0, std::string(names[i]) != "panel.png") << names[i];
        EXPECT_GT(partial, 0) << names[i];
        // With the loader's one-pixel border the texture stays within 1024 x 512, and at the
        // intro's largest scale (1.1) every image fits an 800 x 600 screen.
        EXPECT_LE(pow2(img.width + 2), 1024) << names[i];
        EXPECT_LE(pow2(img.height + 2), 512) << names[i];
        // 800 / 1.1 is about 727, so widths up to 727 pass.
        EXPECT_LE(img.width * 1.1, 800.0) << names[i];
    }
}

TEST(ContentImages, ButtonStatesShareOneSize)
{
    const std::vector<ZipEntry> entries = readZipEntries(generatedContentDir() + "/ui.zip");
    ASSERT_EQ(entries.size(), 24u);
    // Entries 8, 9 and 10 are button-tumblor.png in its normal, hot and hot-active states, in that
    // order.
    const RgbaImage normal = decodePng(entries[8].data), hot = decodePng(entries[9].data),
                    pressed = decodePng(entries[10].data);
    EXPECT_EQ(normal.width, hot.width);
    EXPECT_EQ(normal.height, hot.height);
    EXPECT_EQ(normal.width, pressed.width);
    EXPECT_EQ(normal.height, pressed.height);
    // The states must share a size but not their pixels, so none of them is a plain copy of
    // another.
    EXPECT_NE(normal.pixels, hot.pixels);
    EXPECT_NE(hot.pixels, pressed.pixels);
}

TEST(ContentImages, CursorTipSitsOnTheHotSpot)
{
    const RgbaImage cursor = makeMouseCursor();
    // The arrow's fill starts at the hot spot: nothing solid above or left of it.
    int minX = cursor.width, minY = cursor.height;
    // Alpha above 200 counts as solid. minX and minY are tracked separately, so they can come from
    // different pixels.
    for (int y = 0; y < cursor.height; ++y)
        for (int x = 0; x < cursor.width; ++x)
            if (cursor.at(x, y)[3] > 200) {
                minX = std::min(minX, x);
                minY = std::min(minY, y);
            }
    EXPECT_NEAR(minX, kCursorHotX, 1);
    EXPECT_NEAR(minY, kCursorHotY, 1);
    // A pixel just right of and below the hot spot must be solid, which shows the fill really
    // starts at the spot.
    EXPECT_GT(cursor.at(kCursorHotX + 1, kCursorHotY + 3)[3], 200);
}

TEST(ContentImages, SplashIsAPlainPngWithAlpha)
{
    const RgbaImage splash = decodePng(readGenerated("splash_qz.png"));
    ASSERT_GT(splash.width, 0);
    // With the border added, the splash fits within 512 x 256.
    EXPECT_LE(pow2(splash.width + 2), 512);
    EXPECT_LE(pow2(splash.height + 2), 256);
    EXPECT_EQ(splash.at(0, 0)[3], 0); // rounded corner shows the gradient behind it
}

TEST(ContentImages, FontsHave95CellsWithClearSidesAndAnEmptySpace)
{
    const struct {
        const char* file;
        int cell;
    } fonts[] = {{"font.png", 32}, {"fontbignum.png", 96}};
    for (const auto& f : fonts) {
        SCOPED_TRACE(f.file);
        const RgbaImage img = decodePng(readGenerated(f.file));
        ASSERT_EQ(img.width, f.cell);
        ASSERT_EQ(img.height, f.cell * kFontGlyphCount);
        for (int i = 0; i < kFontGlyphCount; ++i) {
            const int y0 = i * f.cell;
            int inked = 0; // pixels above the reader's alpha threshold
            for (int y = y0; y < y0 + f.cell; ++y)
                for (int x = 0; x < f.cell; ++x)
                    inked += img.at(x, y)[3] > 16;
            // Cell 0 is the space character.
            if (i == 0) {
                EXPECT_EQ(inked, 0) << "space cell must be empty";
                continue;
            }
            EXPECT_GT(inked, 0) << "glyph " << char(32 + i);
            // A glyph's ink must not touch the first or last column of its cell.
            EXPECT_TRUE(columnClear(img, 0, y0, f.cell)) << "glyph " << char(32 + i);
            EXPECT_TRUE(columnClear(img, f.cell - 1, y0, f.cell)) << "glyph " << char(32 + i);
            // No glyph is cut off at the top or bottom of its cell.
            bool topClear = true, bottomClear = true;
            for (int x = 0; x < f.cell; ++x) {
                // This uses the same threshold of 16 as the inked count, so faint antialiasing is
                // allowed but ink is not.
                topClear = topClear && img.at(x, y0)[3] <= 16;
                bottomClear = bottomClear && img.at(x, y0 + f.cell - 1)[3] <= 16;
            }
            EXPECT_TRUE(topClear && bottomClear) << "glyph " << char(32 + i);
        }
    }
}

TEST(ContentImages, GlyphsAreWhiteWithADarkRim)
{
    const RgbaImage img = decodePng(readGenerated("font.png"));
    ASSERT_EQ(img.width, 32);
    int white = 0, dark = 0;
    // 'H' is 72, which is glyph index 40, so this covers rows 1280 to 1311.
    for (int y = 32 * ('H' - 32); y < 32 * ('H' - 31); ++y)
        for (int x = 0; x < 32; ++x) {
            const uint8_t* p = img.at(x, y);
            // White means fully opaque pure white. Dark means mostly opaque with a red value below
            // 64.
            if (p[3] == 255 && p[0] == 255 && p[1] == 255 && p[2] == 255)
                ++white;
            if (p[3] > 128 && p[0] < 64)
                ++dark;
        }
    EXPECT_GT(white, 40);
    EXPECT_GT(dark, 40);
}

TEST(ContentImages, IconAtEverySizeShowsTheFigureAndTheStove)
{
    for (int size : kIconSizes) {
        const std::string name = "icon-" + std::to_string(size) + ".png";
        SCOPED_TRACE(name);
        const RgbaImage icon = decodePng(readGenerated(name));
        ASSERT_EQ(icon.width, size);
        ASSERT_EQ(icon.height, size);
        // A rounded tile: clear corners, solid middle.
        EXPECT_EQ(icon.at(0, 0)[3], 0);
        EXPECT_EQ(icon.at(size - 1, size - 1)[3], 0);
        EXPECT_EQ(icon.at(size / 2, size / 2)[3], 255);
        // Even at 16 pixels the figure's skin and the black stove each cover a share of it.
        int skin = 0, stove = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const uint8_t* p = icon.at(x, y);
                // Skin is a band of warm light colours. Stove is near-black and fully opaque.
                skin += p[0] > 215 && p[1] > 150 && p[1] < 215 && p[2] > 110 && p[2] < 175;
                stove += p[0] < 60 && p[1] < 60 && p[2] < 70 && p[3] == 255;
            }
        // At 16 pixels, 256 / 25 is 10 and 256 / 40 is 6, so the icon needs more than 10 skin
        // pixels and more than 6 stove pixels.
        EXPECT_GT(skin, size * size / 25);
        EXPECT_GT(stove, size * size / 40);
    }
}
