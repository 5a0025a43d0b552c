#pragma once
// Bitmap font images: 95 square cells stacked top to bottom, one per character 32..126 in code
// order, white glyphs with a dark outline and a soft shadow on transparent ground. Each glyph is
// centred in its cell with clear columns on both sides, because the game's font reader trims
// columns (not rows) to find a glyph's width; the space cell stays empty.
#include "tools/content/ContentIO.h"

#include <string>

struct BitmapFontStyle {
    int cell = 32;        // cell edge in pixels (= image width)
    std::string fontFile; // DejaVu file name
    int pixelSize = 22;   // FreeType pixels per em
    float outline = 2.0f; // dark rim around the glyph, pixels
    int shadowOffset = 1; // shadow displacement right and down, pixels
    int shadowBlur = 1;   // shadow softness, pixels
    int glyphs = 95;      // cells written (from the space on); a score font needs the digits only
};

constexpr int kFontFirstChar = 32;
constexpr int kFontGlyphCount = 95;

// The text font ("data/font.png", 32 px cells) and the score font ("data/fontbignum.png", 96 px).
BitmapFontStyle textFontStyle();
BitmapFontStyle numberFontStyle();
// The same font `factor` times as large, for a HUD drawn larger ("data/font-2x.png" ...): every
// measure scaled, the score font's cells up to '9' only (its texture stays within what drivers
// take).
BitmapFontStyle finerFontStyle(const BitmapFontStyle& style, int factor);
constexpr int kFinerFontFactors[] = {2, 3};

// The font image, or an empty image after printing what failed (a missing font file, a glyph
// wider than its cell).
RgbaImage makeBitmapFont(const BitmapFontStyle& style);
