/*
 * Wraps a FreeType library and one face, stored as untyped pointers. open creates both, and the
 * destructor releases whichever of them exists. A single layout routine walks the text one byte at
 * a time, adds kerning and extra spacing, renders each glyph and passes its bitmap and offset to a
 * callback. advance, ink and draw are each a different callback over that routine, and drawCentred
 * places the text with ink before drawing it. The metric and layout calls read the face, so open
 * must have succeeded first.
 */
#include "tools/content/Content2DText.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

const char* const kDejaVuDir = "/usr/share/fonts/truetype/dejavu/";

namespace {
FT_Library lib(void* p)
{
    return static_cast<FT_Library>(p);
}
FT_Face face(void* p)
{
    return static_cast<FT_Face>(p);
}
} // namespace

TextFace::TextFace() = default;

TextFace::~TextFace()
{
    if (face_)
        FT_Done_Face(face(face_));
    if (library_)
        FT_Done_FreeType(lib(library_));
}

bool TextFace::open(const std::string& fontFile, int pixelSize)
{
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) {
        std::fprintf(stderr, "tumblor-content: FreeType cannot start\n");
        return false;
    }
    // The library handle is stored before the font is tried, so the destructor frees it if a later
    // step fails.
    library_ = l;
    const std::string path = std::string(kDejaVuDir) + fontFile;
    FT_Face f = nullptr;
    if (FT_New_Face(l, path.c_str(), 0, &f) != 0) {
        std::fprintf(stderr, "tumblor-content: cannot open font %s (install fonts-dejavu-core)\n",
                     path.c_str());
        return false;
    }
    // The face is kept even if setting the size fails, so the destructor still releases it.
    face_ = f;
    if (FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        std::fprintf(stderr, "tumblor-content: font %s has no size %d\n", path.c_str(), pixelSize);
        return false;
    }
    return true;
}

int TextFace::ascender() const
{
    // Size metrics are 26.6 fixed point, and the shift drops the 64ths, for example 1920 becomes
    // 30.
    return static_cast<int>(face(face_)->size->metrics.ascender >> 6);
}
int TextFace::descender() const
{
    return static_cast<int>(-(face(face_)->size->metrics.descender >> 6));
}

// Calls perGlyph(bitmap, x, y) for each rendered glyph, x/y the bitmap's top-left relative to
// pen start and baseline (y down).
template <typename F>
float TextFace::layout(const std::string& text, float letterSpacing, F&& perGlyph) const
{
    FT_Face f = face(face_);
    float pen = 0.0f;
    FT_UInt previous = 0;
    // Each byte is looked up as its own character code, so a multi-byte UTF-8 character becomes
    // several lookups.
    for (unsigned char c : text) {
        const FT_UInt index = FT_Get_Char_Index(f, c);
        // Kerning is applied only between two found glyphs; index 0 means FreeType has no glyph
        // for the character.
        if (previous && index && FT_HAS_KERNING(f)) {
            FT_Vector k;
            if (FT_Get_Kerning(f, previous, index, FT_KERNING_DEFAULT, &k) == 0)
                pen += k.x / 64.0f;
        }
        // A glyph that fails to load adds no advance and gets no callback, but still becomes the
        // previous glyph for kerning.
        if (FT_Load_Glyph(f, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) == 0) {
            const FT_GlyphSlot g = f->glyph;
            const int x = static_cast<int>(std::lround(pen)) + g->bitmap_left;
            // The pen is rounded to a whole pixel before the bitmap offset is added; y is negative
            // above the baseline.
            perGlyph(g->bitmap, x, -g->bitmap_top);
            pen += g->advance.x / 64.0f + letterSpacing;
        }
        previous = index;
    }
    return pen;
}

float TextFace::advance(const std::string& text, float letterSpacing) const
{
    return layout(text, letterSpacing, [](const FT_Bitmap&, int, int) {});
}

TextInk TextFace::ink(const std::string& text, float letterSpacing) const
{
    // left starts at INT_MAX and the others at INT_MIN, so the first inked glyph sets all four
    // values.
    TextInk box{INT_MAX, INT_MIN, INT_MIN, INT_MIN};
    layout(text, letterSpacing, [&](const FT_Bitmap& bm, int x, int y) {
        // Empty bitmaps, such as the one for a space, do not widen the box.
        if (bm.width == 0 || bm.rows == 0)
            return;
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x + static_cast<int>(bm.width));
        box.top = std::max(box.top, -y);
        box.bottom = std::max(box.bottom, y + static_cast<int>(bm.rows));
    });
    // Text with no ink gives an all-zero box.
    if (box.left == INT_MAX)
        return TextInk{};
    return box;
}

void TextFace::draw(Mask& mask, const std::string& text, float penX, float baselineY,
                    float letterSpacing) const
{
    const int ox = static_cast<int>(std::lround(penX)),
              oy = static_cast<int>(std::lround(baselineY));
    layout(text, letterSpacing, [&](const FT_Bitmap& bm, int x, int y) {
        for (unsigned r = 0; r < bm.rows; ++r)
            for (unsigned col = 0; col < bm.width; ++col) {
                const int mx = ox + x + static_cast<int>(col), my = oy + y + static_cast<int>(r);
                if (mx < 0 || my < 0 || mx >= mask.width || my >= mask.height)
                    continue;
                // pitch is the byte stride of one bitmap row; taking the max means overlapping
                // glyphs do not add up past full coverage.
                const float c = bm.buffer[r * bm.pitch + col] / 255.0f;
                mask.at(mx, my) = std::max(mask.at(mx, my), c);
            }
    });
}

void TextFace::drawCentred(Mask& mask, const std::string& text, float centreX, float baselineY,
                           float letterSpacing) const
{
    const TextInk box = ink(text, letterSpacing);
    // The pen is moved so the middle of the ink lands on centreX, for example ink 2..40 has its
    // middle at 21, so a centre of 100 gives penX 79.
    draw(mask, text, centreX - (box.left + box.right) * 0.5f, baselineY, letterSpacing);
}
