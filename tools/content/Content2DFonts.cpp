/*
 * Defines the text and score font styles, their scaled variants, and renders any style into a
 * vertical strip of square glyph cells. makeBitmapFont opens the face and measures every glyph's
 * ink to fix one shared baseline. It then paints each glyph as shadow, dark rim and white fill,
 * and copies it into its cell. It returns an empty image on any failure.
 */
#include "tools/content/Content2DFonts.h"

#include "tools/content/Content2DText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

BitmapFontStyle textFontStyle()
{
    BitmapFontStyle s;
    s.cell = 32;
    s.fontFile = "DejaVuSans-Bold.ttf";
    s.pixelSize = 21;
    s.outline = 2.0f;
    s.shadowOffset = 1;
    s.shadowBlur = 0;
    return s;
}

BitmapFontStyle numberFontStyle()
{
    BitmapFontStyle s;
    s.cell = 96;
    s.fontFile = "DejaVuSans-Bold.ttf";
    s.pixelSize = 66;
    s.outline = 4.5f;
    s.shadowOffset = 3;
    s.shadowBlur = 2;
    return s;
}

BitmapFontStyle finerFontStyle(const BitmapFontStyle& style, int factor)
{
    BitmapFontStyle s = style;
    // For example, the text font at factor 3 gets 96 px cells, 63 px glyphs, a 6 px outline, a 3
    // px offset and no blur.
    s.cell *= factor;
    s.pixelSize *= factor;
    s.outline *= float(factor);
    s.shadowOffset *= factor;
    s.shadowBlur *= factor;
    // Only the score font has cells over 32 px. Its variants stop at '9': 57 - 32 + 1 = 26 cells,
    // so at factor 3 the image is 288 x 7488 instead of 288 x 27360.
    if (style.cell > 32)
        s.glyphs = '9' - kFontFirstChar + 1;
    return s;
}

RgbaImage makeBitmapFont(const BitmapFontStyle& style)
{
    TextFace face;
    if (!face.open(style.fontFile, style.pixelSize))
        return RgbaImage();
    const int cell = style.cell;
    // Baseline so that the tallest and deepest glyphs, rim and shadow included, fit the cell
    // with a clear row above and below; the ink band is centred.
    int above = 0, below = 0;
    // Starts at 1: the space has no ink to measure.
    for (int i = 1; i < kFontGlyphCount; ++i) {
        const TextInk ink = face.ink(std::string(1, static_cast<char>(kFontFirstChar + i)));
        above = std::max(above, ink.top);
        below = std::max(below, ink.bottom);
    }
    // Outline 4.5 gives a rim of 5 + 1 = 6 pixels.
    const int rim = static_cast<int>(std::ceil(style.outline)) + 1;
    above += rim;
    // The shadow only reaches downward: its offset plus three times its blur.
    below += rim + style.shadowOffset + 3 * style.shadowBlur;
    // At least one clear row must remain above and below.
    if (above + below > cell - 2) {
        std::fprintf(stderr, "tumblor-content: %s at %d px is too tall for %d px cells\n",
                     style.fontFile.c_str(), style.pixelSize, cell);
        return RgbaImage();
    }
    // Integer halving: a 32 px cell with above 14 and below 12 gives (32 - 26) / 2 + 14 = 17.
    const float baseline = static_cast<float>((cell - above - below) / 2 + above);

    // The baseline above comes from every glyph, written or not: finer images of the font keep
    // the same one, scaled.
    const int glyphs = std::clamp(style.glyphs, 1, kFontGlyphCount);
    RgbaImage out(cell, cell * glyphs);
    for (int i = 1; i < glyphs; ++i) { // cell 0 (space) stays empty
        const std::string text(1, static_cast<char>(kFontFirstChar + i));
        Mask glyph(cell, cell);
        face.drawCentred(glyph, text, cell * 0.5f, baseline);
        const Mask rim = dilated(glyph, style.outline);
        const Mask shadow = scaledMask(
            blurred(shifted(rim, style.shadowOffset, style.shadowOffset), style.shadowBlur), 0.6f);
        Canvas c(cell, cell);
        c.paint(shadow, rgb(0, 0, 0));
        c.paint(rim, rgb(20, 14, 10, 0.9f));
        c.paint(glyph, rgb(255, 255, 255));
        const RgbaImage img = c.toImage();
        for (int y = 0; y < cell; ++y) {
            // Any ink in the first or last column would merge with the neighbouring space once the
            // game trims columns to measure widths.
            if (img.at(0, y)[3] != 0 || img.at(cell - 1, y)[3] != 0) {
                std::fprintf(stderr,
                             "tumblor-content: glyph '%s' of %s does not fit its %d px cell\n",
                             text.c_str(), style.fontFile.c_str(), cell);
                return RgbaImage();
            }
            // Cell i occupies rows i*cell through i*cell + cell - 1 of the strip.
            for (int x = 0; x < cell; ++x)
                for (int k = 0; k < 4; ++k)
                    out.at(x, i * cell + y)[k] = img.at(x, y)[k];
        }
    }
    return out;
}
