/*
 * Paints ARGB images through the video driver for the UI demo: a font sheet rasterised with
 * FreeType, a soft disc, a checker board and rounded button faces. Each function creates a fresh
 * image with createImage and returns it, so the caller holds that reference and drops it. The
 * functions share no state.
 */
#include "tools/uidemo/DemoImages.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

using namespace irr;
using video::SColor;

video::IImage* makeFontImage(video::IVideoDriver* driver, const char* fontFile, u32 cell)
{
    FT_Library library;
    // Every failure path releases whatever was opened before it, and a missing or unreadable font
    // file yields null.
    if (FT_Init_FreeType(&library))
        return nullptr;
    FT_Face face;
    if (FT_New_Face(library, fontFile, 0, &face)) {
        FT_Done_FreeType(library);
        return nullptr;
    }
    // Glyphs are sized to three quarters of the cell and the baseline sits at four fifths of it;
    // for cell 24 that is an 18-pixel size and a baseline at row 19 (96 / 5 = 19).
    FT_Set_Pixel_Sizes(face, 0, cell * 3 / 4);
    const s32 baseline = s32(cell) * 4 / 5;
    video::IImage* image =
        driver->createImage(video::ECF_A8R8G8B8, core::dimension2d<u32>(cell, cell * 95));
    // The sheet starts as fully transparent white, so empty cells and uncovered glyph pixels are
    // invisible.
    image->fill(SColor(0, 255, 255, 255));
    // The cells hold the 95 printable ASCII characters from space (32) on, with cell i starting at
    // row i * cell; a character that fails to load leaves its cell empty.
    for (u32 i = 0; i < 95; ++i) {
        if (FT_Load_Char(face, 32 + i, FT_LOAD_RENDER))
            continue;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        // A negative left bearing is clamped to 0, and one pixel of margin is added on the left.
        const s32 left = std::max(0, face->glyph->bitmap_left) + 1;
        const s32 top = baseline - face->glyph->bitmap_top;
        for (u32 row = 0; row < bitmap.rows; ++row) {
            for (u32 col = 0; col < bitmap.width; ++col) {
                const s32 x = left + s32(col), y = top + s32(row);
                // Pixels that would fall outside the cell are dropped rather than spilling into
                // the neighbouring cell.
                if (x < 0 || y < 0 || x >= s32(cell) || y >= s32(cell))
                    continue;
                // Rows are stepped by pitch, the stored row length, which can differ from the
                // width.
                const u8 coverage = bitmap.buffer[row * bitmap.pitch + col];
                image->setPixel(u32(x), i * cell + u32(y), SColor(coverage, 255, 255, 255));
            }
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return image;
}

video::IImage* makeSoftDisc(video::IVideoDriver* driver, u32 size, SColor color)
{
    video::IImage* image =
        driver->createImage(video::ECF_A8R8G8B8, core::dimension2d<u32>(size, size));
    const f32 r = f32(size) * 0.5f;
    for (u32 y = 0; y < size; ++y) {
        for (u32 x = 0; x < size; ++x) {
            const f32 dx = f32(x) + 0.5f - r, dy = f32(y) + 0.5f - r;
            // d is the distance from the centre in radii, and alpha is 1 - d^2: 255 at the centre,
            // about 191 halfway out (0.75 * 255), and 0 at and beyond the rim, which leaves the
            // corners transparent.
            const f32 d = std::sqrt(dx * dx + dy * dy) / r;
            const f32 a = std::clamp(1.0f - d * d, 0.0f, 1.0f);
            image->setPixel(
                x, y, SColor(u32(a * 255.0f), color.getRed(), color.getGreen(), color.getBlue()));
        }
    }
    return image;
}

video::IImage* makeChecker(video::IVideoDriver* driver, u32 size, u32 square)
{
    video::IImage* image =
        driver->createImage(video::ECF_A8R8G8B8, core::dimension2d<u32>(size, size));
    for (u32 y = 0; y < size; ++y)
        for (u32 x = 0; x < size; ++x)
            image->setPixel(x, y,
                            ((x / square + y / square) & 1) ? SColor(255, 230, 200, 60)
                                                            : SColor(255, 60, 90, 160));
    return image;
}

video::IImage* makeButtonFace(video::IVideoDriver* driver, u32 w, u32 h, SColor face, bool pressed)
{
    video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, core::dimension2d<u32>(w, h));
    // Pixels outside the rounded shape keep the face colour at zero alpha.
    image->fill(SColor(0, face.getRed(), face.getGreen(), face.getBlue()));
    const f32 radius = f32(h) * 0.3f;
    for (u32 y = 0; y < h; ++y) {
        for (u32 x = 0; x < w; ++x) {
            // Distance outside the rounded rectangle's inner box, for the corners.
            const f32 cx = std::clamp(f32(x) + 0.5f, radius, f32(w) - radius);
            const f32 cy = std::clamp(f32(y) + 0.5f, radius, f32(h) - radius);
            // Inside the inner box, cx and cy equal the pixel centre and d is 0; d grows only in
            // the corners, within radius of two edges at once.
            const f32 dx = f32(x) + 0.5f - cx, dy = f32(y) + 0.5f - cy;
            const f32 d = std::sqrt(dx * dx + dy * dy);
            if (d > radius)
                continue;
            // Alpha falls from 1 to 0 over the last pixel before the rounded edge.
            const f32 edge = std::min(1.0f, radius - d); // soft outer edge
            // The rim is a 3-pixel band along the rounded corners and the straight sides.
            const bool rim = d > radius - 3.0f || x < 3 || y < 3 || x + 3 >= w || y + 3 >= h;
            // Unpressed faces fade from 1.15 times the colour at the top to 0.75 at the bottom,
            // pressed faces rise from 0.6 to 1.0, and the rim is flat at 1.5 or 0.5.
            f32 shade = pressed ? 0.6f + 0.4f * f32(y) / f32(h) : 1.15f - 0.4f * f32(y) / f32(h);
            if (rim)
                shade = pressed ? 0.5f : 1.5f;
            // Each channel is clamped, so the 1.5 rim saturates a bright channel at 255.
            auto channel = [&](u32 c) { return u32(std::clamp(f32(c) * shade, 0.0f, 255.0f)); };
            image->setPixel(x, y,
                            SColor(u32(edge * 255.0f), channel(face.getRed()),
                                   channel(face.getGreen()), channel(face.getBlue())));
        }
    }
    return image;
}
