// Bitmap fonts: glyph trimming from font images of every readable format, refused images,
// the character map, text widths, alignment and glyph placement.
#include "support/UiTestSupport.h"

#include "support/NullDeviceTest.h"
#include "ui/Font.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

using namespace irr;
using namespace uitest;
using video::SColor;

namespace {

// A font over recording sprites: glyph i is widths[i] pixels wide (0: no sprite), 16 tall.
class RecordingFont : public GlyphFont {
public:
    // The base gets no renderer, only the name "recording"; the sprites come from buildGlyphs
    // instead of an image. log is only pointed to, so the caller's vector must outlive the font
    // and every sprite built from it.
    RecordingFont(std::vector<u32> widths, std::vector<DrawCall>* log)
        : GlyphFont(nullptr, "recording"), widths_(std::move(widths)), log_(log)
    {
    }
    // destroyGlyphs is called here, in the derived destructor, for the RecordingSprites that
    // buildGlyphs allocates with new.
    ~RecordingFont() override { destroyGlyphs(); }
    // Builds one glyph per entry of widths_, entry i standing for character 32 + i as glyphWidths
    // below reads them; it always reports success.
    bool buildGlyphs() override
    {
        // Without this a second build would push_back after the first build's glyphs and double
        // glyphs_.
        destroyGlyphs();
        for (u32 w : widths_)
            glyphs_.push_back(w ? new RecordingSprite(w, 16, log_) : nullptr);
        // The count includes the null entries, so a width of 0 still takes up a character slot: in
        // {4, 0, 3}, '"' is glyph 2.
        glyphCount_ = u32(glyphs_.size());
        cellHeight_ = 16;
        loaded_ = true;
        return true;
    }

private:
    // One width per glyph, 0 meaning no sprite.
    std::vector<u32> widths_;
    // Not owned; the tests read each glyph draw back from this vector.
    std::vector<DrawCall>* log_;
};

// Space (glyph 0) 4 wide, 'A' (33) 10 wide, 'B' (34) 6 wide, every other glyph 3 wide.
std::vector<u32> asciiWidths()
{
    // 95 glyphs cover ' ' (32) to '~' (126), glyph index being character - 32, so 'A' (65) is
    // glyph 33.
    std::vector<u32> w(95, 3);
    w[0] = 4;
    w[33] = 10;
    w[34] = 6;
    return w;
}

// Bytes are red, green, blue, alpha: the colour {1, 2, 3, 4} below reaches the sprite as SColor(4,
// 1, 2, 3).
const u8 kWhite[4] = {255, 255, 255, 255};

// Each test gets a fresh ImageRenderer over the base fixture's null device; fonts name the image
// they load by the name it was added under.
class FontImageTest : public NullDeviceTest {
protected:
    void SetUp() override
    {
        // A fatal failure in the base setup returns here before the renderer is made, leaving it
        // nullptr, which the delete in TearDown accepts.
        ASSERT_NO_FATAL_FAILURE(NullDeviceTest::SetUp());
        renderer = new ImageRenderer(device);
    }
    void TearDown() override
    {
        // Deleted before the base tears down, the reverse of SetUp's order, since the renderer was
        // made from device.
        delete renderer;
        NullDeviceTest::TearDown();
    }
    // A font image of cells cell x cell pixels, count cells tall (plus extra rows), transparent
    // or black, with the given pixels set in every row of their cell.
    IImage* fontImage(u32 cell, u32 count, u32 extraRows,
                      video::ECOLOR_FORMAT format = video::ECF_A8R8G8B8)
    {
        // Cells are stacked top to bottom, so the image is cell wide and cell * count + extraRows
        // tall; extraRows adds a partial cell at the bottom.
        return makeImage(driver, cell, cell * count + extraRows, SColor(0, 0, 0, 0), format);
    }
    void ink(IImage* image, u32 cellIndex, u32 column, SColor color)
    {
        // Cells are square, so the image's width is also each cell's height: with cell 32,
        // cellIndex 2 covers rows 64 to 95.
        const u32 cell = image->getDimension().Width;
        for (u32 y = 0; y < cell; ++y)
            image->setPixel(column, cellIndex * cell + y, color);
    }
    std::vector<u32> glyphWidths(const GlyphFont& font)
    {
        std::vector<u32> widths;
        for (u32 i = 0; i < font.getGlyphCount(); ++i) {
            // Glyph i is read back as character 32 + i; a cell without sprite counts as width 0.
            Sprite* glyph = font.glyphFor(static_cast<unsigned char>(32 + i));
            widths.push_back(glyph ? glyph->getWidth() : 0);
        }
        return widths;
    }

    ImageRenderer* renderer = nullptr;
};

TEST_F(FontImageTest, GlyphsAreTrimmedToTheirInkedColumns)
{
    IImage* image = fontImage(32, 5, 0);
    ink(image, 1, 7, SColor(255, 255, 255, 255)); // one inked column
    ink(image, 2, 3, SColor(255, 255, 255, 255));
    ink(image, 2, 12, SColor(17, 0, 0, 0));      // alpha 17 is ink, colour does not matter
    ink(image, 3, 5, SColor(16, 255, 255, 255)); // alpha 16 is not
    image->setPixel(31, 4 * 32 + 31, SColor(255, 255, 0, 0)); // a single corner pixel
    renderer->add("font.png", image);
    BitmapFont font(renderer, "font.png");
    ASSERT_TRUE(font.load());
    EXPECT_TRUE(font.isLoaded());
    EXPECT_EQ(font.getHeight(), 32u);
    EXPECT_FLOAT_EQ(font.getScaledHeight(1.5f), 48.0f);
    // Cell 1 is one column wide; cell 2 spans columns 3 to 12, ten columns; cell 4 has only its
    // corner pixel, one column; the empty cells 0 and 3 (alpha 16 is not ink) get 10.
    EXPECT_EQ(glyphWidths(font), (std::vector<u32>{10, 1, 10, 10, 1}));
    // Every glyph draws from the font's one texture, registered as "glyphs_<file name>", each
    // from its own tile: a one-pixel frame around each glyph's rectangle is no other's.
    video::ITexture* sheet = driver->findTexture("glyphs_font.png");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(driver->findTexture("0_font.png"), nullptr);
    // The null driver's textures have no size: one texel is a glyph's span over its width.
    std::vector<core::rectf> tiles;
    for (unsigned char c = 32; c < 37; ++c) {
        const auto* glyph = dynamic_cast<const TexturedSprite*>(font.glyphFor(c));
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(glyph->getTexture(), sheet);
        const SpriteTexCoords& at = glyph->getTexCoords();
        // One texel in u is the glyph's u span over its pixel width: a 10-pixel glyph spanning 0.1
        // has 0.01 per texel.
        const float texelU = (at.uMax - at.uMin) / float(glyph->getWidth());
        const float texelV = (at.vMax - at.vMin) / float(glyph->getHeight());
        // The frame reaches 0.99 of a texel past each side, so a glyph exactly one texel from the
        // sheet's edge still passes the strict > 0 and < 1 test below, while two glyphs only one
        // texel apart overlap.
        const core::rectf tile(at.uMin - texelU * 0.99f, at.vMin - texelV * 0.99f,
                               at.uMax + texelU * 0.99f, at.vMax + texelV * 0.99f);
        EXPECT_TRUE(tile.UpperLeftCorner.X > 0 && tile.UpperLeftCorner.Y > 0 &&
                    tile.LowerRightCorner.X < 1 && tile.LowerRightCorner.Y < 1)
            << "glyph " << int(c);
        // Compared with every earlier glyph's frame, so no two frames share area.
        for (const core::rectf& other : tiles)
            EXPECT_FALSE(tile.isRectCollided(other)) << "glyph " << int(c);
        tiles.push_back(tile);
    }
}

TEST_F(FontImageTest, EveryReadableFormatFindsTheSameInk)
{
    // r8g8b8 inks with red 1 and r5g6b5 with blue 8, the smallest non-zero values those channels
    // keep: five blue bits drop the low three of eight, so 8 stays 1 while anything below becomes
    // 0.
    struct Case {
        const char* name;
        video::ECOLOR_FORMAT format;
        SColor inkColor, background;
        bool unlockable;
    } cases[] = {
        {"a8r8g8b8", video::ECF_A8R8G8B8, SColor(255, 0, 0, 0), SColor(0, 255, 255, 255), false},
        {"a1r5g5b5", video::ECF_A1R5G5B5, SColor(255, 0, 0, 0), SColor(0, 255, 255, 255), false},
        // Without alpha channel every pixel that is not pure black is ink.
        {"r8g8b8", video::ECF_R8G8B8, SColor(255, 1, 0, 0), SColor(255, 0, 0, 0), false},
        {"r5g6b5", video::ECF_R5G6B5, SColor(255, 0, 0, 8), SColor(255, 0, 0, 0), false},
        {"locked out", video::ECF_A8R8G8B8, SColor(255, 0, 0, 0), SColor(0, 255, 255, 255), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 16 wide and 32 tall: two cells. Columns 2 and 9 make cell 0 eight wide; the empty cell 1
        // gets 5.
        IImage* image = makeImage(driver, 16, 32, c.background, c.format);
        ink(image, 0, 2, c.inkColor);
        ink(image, 0, 9, c.inkColor);
        // Wrapped after inking; the same two widths are expected as for the plain a8r8g8b8 case.
        if (c.unlockable)
            image = new UnlockableImage(image);
        renderer->add(c.name, image);
        BitmapFont font(renderer, c.name);
        ASSERT_TRUE(font.load());
        EXPECT_EQ(glyphWidths(font), (std::vector<u32>{8, 5}));
    }
}

TEST_F(FontImageTest, RowsBelowTheLastWholeCellAreIgnored)
{
    // Three 32-pixel cells and 4 more rows, 100 in all; row 99 lies in the partial fourth cell, so
    // its full ink reaches no glyph and all three stay empty at 10.
    IImage* image = fontImage(32, 3, 4);
    for (u32 x = 0; x < 32; ++x)
        image->setPixel(x, 99, SColor(255, 255, 255, 255));
    renderer->add("tall.png", image);
    BitmapFont font(renderer, "tall.png");
    ASSERT_TRUE(font.load());
    EXPECT_EQ(font.getGlyphCount(), 3u);
    EXPECT_EQ(glyphWidths(font), (std::vector<u32>{10, 10, 10}));
}

TEST_F(FontImageTest, UnusableImagesAreRefused)
{
    // empty has no columns; short's 31 rows cannot hold one 32-pixel cell; too many cells has 257
    // one-pixel cells, one over the 256 accepted below; float uses R16F.
    renderer->add("empty", makeImage(driver, 0, 32, SColor(0)));
    renderer->add("short", makeImage(driver, 32, 31, SColor(0)));
    renderer->add("too many cells", makeImage(driver, 1, 257, SColor(0)));
    renderer->add("float",
                  new UnlockableImage(makeImage(driver, 4, 8, SColor(0)), video::ECF_R16F));
    for (const char* name : {"missing.png", "empty", "short", "too many cells", "float"}) {
        BitmapFont font(renderer, name);
        EXPECT_FALSE(font.load()) << name;
        EXPECT_FALSE(font.isLoaded()) << name;
        EXPECT_EQ(font.getGlyphCount(), 0u) << name;
        EXPECT_EQ(font.getTextWidth("abc", 1.0f), 0.0f) << name;
        // The overload without scale; with no glyphs it must return without drawing.
        font.drawText(0, 0, "abc", 0, kWhite); // nothing to draw, no crash
    }
    // 256 one-pixel cells are still a font.
    renderer->add("256 cells", makeImage(driver, 1, 256, SColor(0)));
    BitmapFont most(renderer, "256 cells");
    EXPECT_TRUE(most.load());
}

TEST_F(FontImageTest, NarrowEmptyCellsGiveNoGlyphAndAreSkipped)
{
    // A 2-pixel cell: an empty cell would be 0 wide, so its sprite cannot be made.
    IImage* image = fontImage(2, 2, 0);
    // Cell 0 stays empty and gets no sprite; cell 1's column 1 makes '!' one pixel wide.
    ink(image, 1, 1, SColor(255, 255, 255, 255));
    renderer->add("tiny", image);
    BitmapFont font(renderer, "tiny");
    ASSERT_TRUE(font.load());
    EXPECT_EQ(font.glyphFor(' '), nullptr);
    ASSERT_NE(font.glyphFor('!'), nullptr);
    font.setSpacing(0);
    // With spacing 0, "! !" is 1 + 0 + 1: the missing space adds neither width nor spacing.
    EXPECT_EQ(font.getTextWidth("! !", 1.0f), 2.0f);
}

TEST_F(FontImageTest, LoadsPngThroughTheFileSystemAndReloads)
{
    // The font is named by its file path, so the texture below is "glyphs_" followed by the whole
    // path.
    const std::string path = std::string(TUMBLOR_BINARY_DIR) + "/ui_test_font.png";
    IImage* image = fontImage(16, 95, 0);
    // Cell 33 is 'A'; columns 4 to 11 give it 8 pixels.
    ink(image, 33, 4, SColor(255, 255, 255, 255));
    ink(image, 33, 11, SColor(255, 255, 255, 255));
    ASSERT_TRUE(driver->writeImageToFile(image, path.c_str()));
    // Nothing is added to the renderer under this path, so the font has only the file on disk to
    // read.
    image->drop();
    BitmapFont font(renderer, path.c_str());
    ASSERT_TRUE(font.load());
    EXPECT_EQ(font.getGlyphCount(), 95u);
    EXPECT_EQ(font.glyphFor('A')->getWidth(), 8u);
    EXPECT_NE(driver->findTexture((std::string("glyphs_") + path).c_str()), nullptr);
    ASSERT_TRUE(font.load()); // a second load rebuilds the glyphs
    // Still 95, not 190: the rebuild replaces the glyphs.
    EXPECT_EQ(font.getGlyphCount(), 95u);
}

TEST(FontText, CharacterMap)
{
    std::vector<DrawCall> log;
    RecordingFont font(asciiWidths(), &log);
    // Every byte outside ' ' to '~', newline, 0, 127 and 200 included, maps to glyph 0, the space.
    const std::pair<int, int> cases[] = {{' ', 0},  {'!', 1}, {'A', 33}, {'~', 94},
                                         {'\n', 0}, {0, 0},   {127, 0},  {200, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(font.mapCharacter(u8(c.first)), c.second) << c.first;
}

TEST(FontText, WidthsWithSpacingAndScale)
{
    std::vector<DrawCall> log;
    RecordingFont font(asciiWidths(), &log);
    ASSERT_TRUE(font.load());
    EXPECT_EQ(font.getSpacing(), 1);
    EXPECT_FLOAT_EQ(font.getTextWidth("AB", 1.0f), 18.0f); // (10 + 1) + (6 + 1)
    EXPECT_FLOAT_EQ(font.getTextWidth("AB", 2.0f), 36.0f);
    EXPECT_FLOAT_EQ(font.getTextWidth("A\xC8", 1.0f), 16.0f); // byte 200 is a space
    EXPECT_EQ(font.getTextWidth("AB"), 18);
    EXPECT_FLOAT_EQ(font.getTextWidth(nullptr, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(font.getTextWidth("", 1.0f), 0.0f);
    font.setSpacing(-1);
    // Each glyph adds its width plus the spacing: (10 - 1) + (6 - 1) = 14.
    EXPECT_FLOAT_EQ(font.getTextWidth("AB", 1.0f), 14.0f);
    font.setSpacing(-8); // more negative than a glyph is wide: a step back, not a wrap-around
    EXPECT_FLOAT_EQ(font.getTextWidth("B", 1.0f), -2.0f);
}

TEST(FontText, MissingGlyphsAreSkipped)
{
    std::vector<DrawCall> log;
    RecordingFont font({4, 0, 3}, &log); // three cells, '!' without sprite
    ASSERT_TRUE(font.load());
    // ' ' gives 4 + 1; 'A' is glyph 33, past the three cells, and '!' has no sprite, so both add
    // nothing; '"' gives 3 + 1.
    EXPECT_FLOAT_EQ(font.getTextWidth(" A!\"", 1.0f), 5.0f + 4.0f);
    font.drawText(0, 0, " A!\"", 0, kWhite);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].x, 0.0f);
    // Only ' ' and '"' draw, the second at 5, right after the space and its spacing.
    EXPECT_EQ(log[1].x, 5.0f);
}

TEST(FontText, UnscaledTextSnapsToWholePixels)
{
    std::vector<DrawCall> log;
    RecordingFont font(asciiWidths(), &log);
    ASSERT_TRUE(font.load());
    const u8 color[4] = {1, 2, 3, 4};
    // 10.7 and 20.2 drop to 10 and 20.
    font.drawText(10.7f, 20.2f, "AB", 0, 1.0f, color);
    ASSERT_EQ(log.size(), 2u);
    for (const DrawCall& d : log) {
        EXPECT_TRUE(d.intPosition);
        EXPECT_EQ(d.flags, SF_TINT | SF_ALPHA);
        EXPECT_EQ(d.mode, BLEND_ALPHA);
        EXPECT_EQ(d.y, 20.0f);
        EXPECT_EQ(d.scaleX, 1.0f);
        EXPECT_EQ(d.color.color, SColor(4, 1, 2, 3).color);
    }
    EXPECT_EQ(log[0].x, 10.0f);
    // 10 + 10 + 1: the first glyph's width and the spacing.
    EXPECT_EQ(log[1].x, 21.0f);
    log.clear();
    font.setSpacing(-1); // each glyph starts one pixel before the previous one's right edge
    font.drawText(0, 0, "AB", 0, color);
    // 0 + 10 - 1.
    EXPECT_EQ(log[1].x, 9.0f);
}

TEST(FontText, ScaledTextIsNotSnapped)
{
    std::vector<DrawCall> log;
    RecordingFont font(asciiWidths(), &log);
    ASSERT_TRUE(font.load());
    font.drawText(10.5f, 20.25f, "AB", 0, 2.0f, kWhite);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_FALSE(log[0].intPosition);
    EXPECT_EQ(log[0].flags, 0x10503u);
    EXPECT_EQ(log[0].scaleX, 2.0f);
    EXPECT_EQ(log[0].scaleY, 2.0f);
    EXPECT_EQ(log[0].x, 10.5f);
    EXPECT_EQ(log[0].y, 20.25f);
    // 10.5 + (10 + 1) * 2: the spacing scales with the glyph.
    EXPECT_EQ(log[1].x, 32.5f);
}

TEST(FontText, AlignmentFlags)
{
    std::vector<DrawCall> log;
    RecordingFont font(asciiWidths(), &log);
    ASSERT_TRUE(font.load());
    // "AB" is 18 wide and 16 tall at scale 1. Centring subtracts half, right and bottom the whole;
    // with both flags of an axis the centring wins. At scale 1.5 the width is 27, so x = 100 -
    // 13.5 = 86.5, and the height 24, so y = 50 - 24 = 26.
    struct Case {
        u32 flags;
        float scale, x, y;
    } cases[] = {
        {0, 1, 100, 50},
        {SF_CENTER_X, 1, 91, 50}, // centred on 18, which includes the last spacing
        {SF_RIGHT, 1, 82, 50},
        {SF_CENTER_X | SF_RIGHT, 1, 91, 50},
        {SF_CENTER_Y, 1, 100, 42},
        {SF_BOTTOM, 1, 100, 34},
        {SF_CENTER_Y | SF_BOTTOM, 1, 100, 42},
        {SF_CENTER_X | SF_CENTER_Y, 2, 82, 34},
        {SF_CENTER_X | SF_BOTTOM, 1.5f, 86.5f, 26},
    };
    for (const Case& c : cases) {
        log.clear();
        font.drawText(100.0f, 50.0f, "AB", c.flags, c.scale, kWhite);
        ASSERT_EQ(log.size(), 2u);
        EXPECT_FLOAT_EQ(log[0].x, c.x) << c.flags;
        EXPECT_FLOAT_EQ(log[0].y, c.y) << c.flags;
    }
    log.clear();
    // A null text draws nothing, also through the overload without scale.
    font.drawText(0, 0, nullptr, 0, kWhite);
    EXPECT_TRUE(log.empty());
}

} // namespace
