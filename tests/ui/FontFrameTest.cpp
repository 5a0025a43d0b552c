// Text on OpenGL under a virtual X server against frames kept in tests/data/fonts: unscaled,
// snapped, scaled up and down, tinted and aligned, from a font whose glyphs have soft, coloured
// edges of different widths, so that any change in how glyphs are sampled shows. Set
// TUMBLOR_RECORD_FRAMES=1 to write the frames anew (after a deliberate change of the drawing).
#include "support/UiTestSupport.h"

#include "ui/BackBuffer.h"
#include "ui/Font.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace irr;
using namespace uitest;

namespace {
const SColor kBackground(255, 30, 40, 90);
constexpr u32 kCell = 20;

// Glyph i is inked over 4 to 16 columns from column 0 or 3..6 and on rows 3..16 (some from row
// 0 or down to the cell's last row), with alpha rising from its left and right edges, holes,
// and a colour that changes with the glyph, the column and the row.
IImage* makeSoftFont(video::IVideoDriver* driver)
{
    IImage* image = makeImage(driver, kCell, kCell * 95, SColor(0, 0, 0, 0));
    for (u32 i = 0; i < 95; ++i) {
        const u32 first = i % 4 == 0 ? 0 : 2 + i % 5;
        const u32 last = std::min(first + 3 + i % 13, kCell - 1);
        const u32 top = i % 7 == 0 ? 0 : 3, bottom = i % 11 == 0 ? kCell - 1 : 16;
        for (u32 y = top; y <= bottom; ++y)
            for (u32 x = first; x <= last; ++x) {
                const u32 fromEdge = std::min(x - first, last - x);
                const u32 alpha = std::min(255u, 60 + 70 * fromEdge + (y * 5) % 40);
                if ((x + y + i) % 9 == 0)
                    continue; // holes inside the ink
                image->setPixel(x, i * kCell + y,
                                SColor(alpha, 255 - (i * 7) % 120, 150 + (y * 6) % 100,
                                       100 + (i * 13 + x * 11) % 155));
            }
    }
    return image;
}

bool sameFrame(IImage* a, IImage* b, std::string& why)
{
    if (a->getDimension() != b->getDimension()) {
        why = "different sizes";
        return false;
    }
    int differ = 0, worst = 0;
    for (u32 y = 0; y < a->getDimension().Height; ++y)
        for (u32 x = 0; x < a->getDimension().Width; ++x) {
            const SColor p = a->getPixel(x, y), q = b->getPixel(x, y);
            const int d = std::max({std::abs(int(p.getRed()) - int(q.getRed())),
                                    std::abs(int(p.getGreen()) - int(q.getGreen())),
                                    std::abs(int(p.getBlue()) - int(q.getBlue()))});
            differ += d > 0;
            worst = std::max(worst, d);
            if (d > 0 && differ == 1)
                why = "first at " + std::to_string(x) + "," + std::to_string(y);
        }
    why += "; " + std::to_string(differ) + " pixels differ, by up to " + std::to_string(worst);
    return differ == 0;
}
} // namespace

TEST(FontFrame, TextIsDrawnAsInTheKeptFrames)
{
    IrrlichtDevice* device = nullptr;
    for (int attempt = 0; attempt < 2 && !device; ++attempt) // X connections occasionally fail
        device = createDevice(video::EDT_OPENGL, core::dimension2d<u32>(640, 480), 32);
    ASSERT_NE(device, nullptr) << "no OpenGL device";
    video::IVideoDriver* driver = device->getVideoDriver();
    {
        ImageRenderer renderer(device);
        renderer.add("soft", makeSoftFont(driver));
        BitmapFont font(&renderer, "soft");
        ASSERT_TRUE(font.load());
        const char* text = "Sauna 0123456789 !?#@ AbCdEfGhIjKlMnOpQrStUvWxYz ~{|}";
        const u8 white[4] = {255, 255, 255, 255}, tint[4] = {255, 200, 80, 200};
        struct Line {
            float x, y, scale;
            u32 flags;
            const u8* colour;
        } lines[] = {
            {8, 8, 1.0f, 0, white},
            {8.6f, 34.4f, 1.0f, 0, tint},
            {632, 60, 1.0f, SF_RIGHT, white},
            {10.25f, 90.5f, 1.5f, 0, white},
            {320, 150, 0.75f, SF_CENTER_X | SF_CENTER_Y, tint},
            {4.3f, 170.7f, 2.0f, 0, white},
            {636, 470, 2.5f, SF_RIGHT | SF_BOTTOM, tint},
        };
        {
            const char* frameName = "text";
            driver->beginScene(true, true, kBackground);
            renderer.beginPass();
            for (const Line& line : lines)
                font.drawText(line.x, line.y, text, line.flags, line.scale, line.colour);
            renderer.endPass();
            IImage* frame = captureBackBuffer(driver);
            driver->endScene();
            ASSERT_NE(frame, nullptr);
            const std::string kept =
                std::string(TUMBLOR_SOURCE_DIR) + "/tests/data/fonts/" + frameName + ".png";
            const std::string drawn =
                std::string(TUMBLOR_BINARY_DIR) + "/font_frame_" + frameName + ".png";
            driver->writeImageToFile(frame, drawn.c_str());
            const char* record = std::getenv("TUMBLOR_RECORD_FRAMES");
            if (record && *record == '1') {
                ASSERT_TRUE(driver->writeImageToFile(frame, kept.c_str())) << kept;
            }
            IImage* want = driver->createImageFromFile(kept.c_str());
            ASSERT_NE(want, nullptr) << kept;
            std::string why;
            EXPECT_TRUE(sameFrame(frame, want, why))
                << frameName << ": " << why << "; see " << drawn;
            want->drop();
            frame->drop();
        }
    }
    device->drop();
}
