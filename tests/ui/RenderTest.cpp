// Drawing on OpenGL under a virtual X server: sprites, blend modes, the button in its states and
// text, checked on pixels of the frame read back from the back buffer.
#include "support/UiTestSupport.h"

#include "ui/BackBuffer.h"
#include "ui/Font.h"
#include "ui/Gui.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace irr;
using namespace uitest;
using video::SColor;

namespace {

// Opaque blue that each frame is cleared to; a pixel outside every shape must equal it.
const SColor kBackground(255, 0, 0, 255);

// 640 x 480, 32-bit, windowed, with no stencil buffer and no vsync; after two failed attempts it
// returns null.
irr::IrrlichtDevice* createGlDevice()
{
    for (int attempt = 0; attempt < 2; ++attempt) { // X connections occasionally fail once
        irr::IrrlichtDevice* device = irr::createDevice(
            video::EDT_OPENGL, core::dimension2d<u32>(640, 480), 32, false, false, false);
        if (device)
            return device;
    }
    return nullptr;
}

class RenderTest : public ::testing::Test {
protected:
    // The device is a real OpenGL one per test, not the null device the other tests use.
    void SetUp() override
    {
        device = createGlDevice();
        // The assertion shows DISPLAY so a missing X server is easy to spot; on failure the body
        // is skipped and TearDown copes with the null members.
        ASSERT_NE(device, nullptr)
            << "no OpenGL device (DISPLAY=" << (getenv("DISPLAY") ? getenv("DISPLAY") : "") << ")";
        driver = device->getVideoDriver();
        renderer = new ImageRenderer(device);
    }
    void TearDown() override
    {
        // Release order is frame, renderer, device, because the renderer was built on the device.
        if (frame)
            frame->drop();
        delete renderer;
        if (device)
            device->drop();
    }
    // A single-colour sprite with no region; flags default to 0.
    Sprite* solid(const char* name, u32 w, u32 h, SColor color, u32 flags = 0)
    {
        return renderer->createSprite(name, makeImage(driver, w, h, color), true, flags, nullptr);
    }
    // Draws one frame and keeps what it showed.
    template <typename Draw> void capture(Draw draw, const char* pngName)
    {
        // Each capture clears to kBackground, so untouched pixels are known.
        driver->beginScene(true, true, kBackground);
        renderer->beginPass();
        draw();
        renderer->endPass();
        // The frame is read before endScene, while the back buffer still holds what was drawn.
        frame = captureBackBuffer(driver);
        driver->endScene();
        // Only ends capture itself; the frame is also written to the build directory as a PNG for
        // inspection.
        ASSERT_NE(frame, nullptr);
        driver->writeImageToFile(frame, (std::string(TUMBLOR_BINARY_DIR) + "/" + pngName).c_str());
    }
    // Only red, green and blue are compared. Exact edges use tolerance 0, and blended colours keep
    // the default 3 for rounding.
    void expectPixel(s32 x, s32 y, SColor want, int tolerance = 3)
    {
        const SColor got = frame->getPixel(u32(x), u32(y));
        EXPECT_NEAR(int(got.getRed()), int(want.getRed()), tolerance) << "at " << x << "," << y;
        EXPECT_NEAR(int(got.getGreen()), int(want.getGreen()), tolerance) << "at " << x << "," << y;
        EXPECT_NEAR(int(got.getBlue()), int(want.getBlue()), tolerance) << "at " << x << "," << y;
    }

    IrrlichtDevice* device = nullptr;
    video::IVideoDriver* driver = nullptr;
    ImageRenderer* renderer = nullptr;
    IImage* frame = nullptr;
};

TEST_F(RenderTest, SpriteEdgesAndBlendModes)
{
    const SColor red(255, 255, 0, 0);
    Sprite* box = solid("box", 64, 32, red);
    Sprite* glass = solid("glass", 32, 32, SColor(128, 255, 255, 255));
    Sprite* additive = solid("additive", 32, 32, red);
    Sprite* grey = solid("grey", 32, 32, SColor(255, 128, 128, 128));
    // The only sprite with bilinear filtering and a border; it is used for the tint and alpha
    // draws.
    Sprite* white = solid("white", 32, 32, SColor(255, 255, 255, 255), SF_BILINEAR | SF_BORDER);
    // Red with its left eight columns green, to see which way a rotation turns.
    IImage* markedImage = makeImage(driver, 64, 32, red);
    for (u32 y = 0; y < 32; ++y)
        for (u32 x = 0; x < 8; ++x)
            markedImage->setPixel(x, y, SColor(255, 0, 255, 0));
    Sprite* marked = renderer->createSprite("marked", markedImage, true, 0, nullptr);
    ASSERT_TRUE(box && glass && additive && grey && white && marked);
    const u8 green[4] = {0, 255, 0, 255};
    const u8 halfWhite[4] = {255, 255, 255, 64};
    capture(
        [&] {
            box->draw(BLEND_ALPHA, SF_CENTER_X | SF_BOTTOM, 100, 50); // x 68..131, y 18..49
            // The scale stays on box; only the second draw asks for SF_SCALE, so only it is
            // doubled.
            box->setScale(2.0f);
            box->draw(BLEND_ALPHA, SF_TRANSFORM | SF_SCALE, 100, 200); // x 100..227, y 200..263
            // Each blend square is 32 x 32 at y 100..131, and the checks below sample at (x + 15,
            // 115).
            glass->draw(BLEND_ALPHA, 0, 200, 100);
            additive->draw(BLEND_ADD, 0, 250, 100);
            grey->draw(BLEND_MULTIPLY, 0, 300, 100);
            white->draw(BLEND_ALPHA, SF_TINT, 350, 100, green);
            white->draw(BLEND_ALPHA, SF_ALPHA, 400, 100, halfWhite);
            // A quarter turn about the centre: x 484..515, y 268..331, the left edge on top.
            marked->setRotation(core::HALF_PI);
            marked->draw(BLEND_ALPHA, SF_TRANSFORM | SF_ROTATE | SF_CENTER_X | SF_CENTER_Y, 500,
                         300);
        },
        "ui_render_sprites.png");

    // The green columns of marked now form the top rows, 268..275.
    expectPixel(500, 270, SColor(255, 0, 255, 0), 0);
    expectPixel(500, 325, red, 0);
    // Inner pixels at the left and right edges are red; one step past each edge, further down, is
    // background.
    expectPixel(486, 300, red, 0);
    expectPixel(513, 300, red, 0);
    expectPixel(481, 300, kBackground, 0);
    expectPixel(518, 300, kBackground, 0);
    expectPixel(500, 265, kBackground, 0);
    expectPixel(500, 334, kBackground, 0);

    // Box corners and the pixels just outside them are exact, which catches off-by-one placement;
    // the second box is 128 x 64 from (100, 200).
    expectPixel(68, 18, red, 0);
    expectPixel(131, 49, red, 0);
    expectPixel(67, 30, kBackground, 0);
    expectPixel(132, 30, kBackground, 0);
    expectPixel(100, 17, kBackground, 0);
    expectPixel(100, 50, kBackground, 0);
    expectPixel(100, 200, red, 0);
    expectPixel(227, 263, red, 0);
    expectPixel(228, 230, kBackground, 0);
    expectPixel(150, 264, kBackground, 0);

    // Half white over blue is 255 * 128 / 255, about 128, for red and green, with blue kept at
    // 255.
    expectPixel(215, 115, SColor(255, 128, 128, 255)); // half white over blue
    expectPixel(265, 115, SColor(255, 255, 0, 255));   // red added to blue
    expectPixel(315, 115, SColor(255, 0, 0, 128));     // blue times grey
    expectPixel(365, 115, SColor(255, 0, 255, 0));     // white tinted green
    // Alpha 64 gives 64 for red and green while blue stays near full.
    expectPixel(415, 115, SColor(255, 64, 64, 255));   // a quarter of white
    // Sprites are deleted by the test; the renderer goes in TearDown.
    delete box;
    delete glass;
    delete additive;
    delete grey;
    delete white;
    delete marked;
}

TEST_F(RenderTest, ButtonStatesAndText)
{
    const SColor normalColor(255, 64, 64, 64), hotColor(255, 0, 200, 0),
        pressedColor(255, 200, 200, 0);
    Sprite* normal = solid("button", 128, 64, normalColor, SF_DEFAULT);
    Sprite* hot = solid("button-hot", 128, 64, hotColor, SF_DEFAULT);
    Sprite* pressed = solid("button-hot-active", 128, 64, pressedColor, SF_DEFAULT);
    ASSERT_TRUE(normal && hot && pressed);
    // The second and third states share the hot sprite.
    ButtonSkin skin(normal, hot, hot, pressed);

    // Every glyph is inked in columns 2..9 of its 16-pixel cell: 8 wide.
    IImage* fontImage = makeImage(driver, 16, 16 * 95, SColor(0, 0, 0, 0));
    for (u32 y = 0; y < 16 * 95; ++y)
        for (u32 x = 2; x < 10; ++x)
            fontImage->setPixel(x, y, SColor(255, 255, 255, 255));
    // Registered under "font", so the font below loads this image instead of reading a file.
    renderer->add("font", fontImage);
    BitmapFont font(renderer, "font");
    ASSERT_TRUE(font.load());

    // Each context has its own mouse: away from every button, over the second button (200..327),
    // and held down on the third (350..477).
    GuiContext away, over, held;
    away.mouseMove(0, 0);
    over.mouseMove(250, 330);
    held.mouseMove(400, 330);
    held.mouseDown();
    bool clicked = false;
    const u8 white[4] = {255, 255, 255, 255};
    const u8 red[4] = {255, 0, 0, 255};
    capture(
        [&] {
            GuiContext* contexts[3] = {&away, &over, &held};
            for (int i = 0; i < 3; ++i) {
                contexts[i]->begin(0, true);
                // The call comes before the ||, so every button is drawn even after one reports a
                // click.
                clicked = contexts[i]->button(50.0f + 150.0f * i, 300, -1, &skin, 0, 0) || clicked;
                contexts[i]->end();
            }
            font.drawText(400, 50, "AAA", 0, white);
            font.drawText(400.6f, 80.2f, "AB", 0, 1.0f, red);
            font.drawText(400.0f, 150.0f, "AA", SF_CENTER_X | SF_BOTTOM, 2.0f, white);
        },
        "ui_render_button_text.png");
    // The held button is pressed but never released, so no click is reported.
    EXPECT_FALSE(clicked);

    // Button centres are at x = 50 + 150 * i + 64 and y = 300 + 32.
    expectPixel(114, 332, normalColor);
    expectPixel(264, 332, hotColor);
    expectPixel(414, 332, pressedColor);
    expectPixel(50, 300, normalColor);  // top-left corner of the button
    expectPixel(177, 363, normalColor); // bottom-right corner
    // 178 is one past the right edge (50 + 128) and 364 one past the bottom.
    expectPixel(178, 332, kBackground);
    expectPixel(114, 364, kBackground);

    // "AAA": glyphs at 400..407, 409..416, 418..425 (spacing 1), rows 50..65.
    for (s32 x : {400, 407, 409, 416, 418, 425})
        expectPixel(x, 58, SColor(255, 255, 255, 255), 0);
    // The gap columns between and around the glyphs stay background.
    for (s32 x : {399, 408, 417, 426})
        expectPixel(x, 58, kBackground, 0);
    // Row 66 is the first row below the 16 rows of glyphs.
    expectPixel(403, 50, SColor(255, 255, 255, 255), 0);
    expectPixel(403, 66, kBackground, 0);
    // Tinted text snapped to (400, 80).
    expectPixel(400, 80, SColor(255, 255, 0, 0), 0);
    // 408 is the column just past the first glyph's ink.
    expectPixel(408, 85, kBackground, 0);
    // Scaled text: 2 x 18 = 36 wide, centred on 400, bottom at 150: x 382..397 and 400..415.
    expectPixel(389, 142, SColor(255, 255, 255, 255));
    // At scale 2 the glyphs are 32 tall with the bottom at 150, so rows 118..149; 398 lies in the
    // gap and 151 below the text.
    expectPixel(407, 120, SColor(255, 255, 255, 255));
    expectPixel(398, 142, kBackground);
    expectPixel(389, 151, kBackground);
    delete normal;
    delete hot;
    delete pressed;
}

} // namespace
