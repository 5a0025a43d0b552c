/*
 * Implements the shared glyph-table font. The constructor copies the file name and maps bytes to
 * glyph indices; glyphFor looks a byte up in that map. Width and drawing both walk the text byte
 * by byte, adding each present glyph's width plus spacing, times the scale. drawText shifts the
 * origin by the measured width and scaled height for alignment, then advances by that same amount
 * per glyph, so drawn text spans exactly the measured width.
 */
#include "ui/Font.h"

#include <cstdio>

using namespace irr;

namespace {
// Glyph i of a font image stands for the character kFirstGlyphChar + i.
constexpr unsigned kFirstGlyphChar = 32;
constexpr unsigned kLastGlyphChar = 126;
} // namespace

GlyphFont::GlyphFont(SpriteRenderer* renderer, const char* fileName) : renderer_(renderer)
{
    // Truncated to the 256-byte buffer; a null name becomes empty.
    std::snprintf(fileName_, sizeof fileName_, "%s", fileName ? fileName : "");
    // Bytes 32-126 map to 0-94; every other byte maps to 0, the space glyph.
    for (unsigned b = 0; b < 256; ++b)
        charMap_[b] = (b >= kFirstGlyphChar && b <= kLastGlyphChar) ? u8(b - kFirstGlyphChar) : 0;
}

GlyphFont::~GlyphFont()
{
    destroyGlyphs();
}

void GlyphFont::destroyGlyphs()
{
    for (Sprite* glyph : glyphs_)
        delete glyph;
    glyphs_.clear();
    glyphCount_ = 0;
    loaded_ = false;
}

Sprite* GlyphFont::glyphFor(unsigned char byte) const
{
    const u32 index = charMap_[byte];
    // An index past either the count or the table gives none; an entry that is present but null
    // also returns null.
    if (index >= glyphCount_ || index >= glyphs_.size())
        return nullptr;
    return glyphs_[index];
}

float GlyphFont::getTextWidth(const char* text, float scale) const
{
    if (!text)
        return 0.0f;
    float width = 0.0f;
    for (const char* p = text; *p; ++p) {
        const Sprite* glyph = glyphFor(static_cast<unsigned char>(*p));
        if (!glyph)
            continue;
        // Signed: a negative spacing larger than a glyph must not wrap to a huge advance.
        width += float(s32(glyph->getWidth()) + spacing_) * scale;
    }
    return width;
}

int GlyphFont::getTextWidth(const char* text) const
{
    return int(getTextWidth(text, 1.0f));
}

void GlyphFont::drawText(float x, float y, const char* text, u32 flags, float scale,
                         ColorBytes rgba)
{
    if (!text)
        return;
    if (flags & (SF_CENTER_X | SF_RIGHT)) {
        const float width = getTextWidth(text, scale);
        // Centre subtracts half the width and SF_RIGHT the whole; if both flags are set, centring
        // wins.
        x -= (flags & SF_CENTER_X) ? width * 0.5f : width;
    }
    // SF_CENTER_Y takes precedence over SF_BOTTOM.
    if (flags & SF_CENTER_Y)
        y -= getScaledHeight(scale) * 0.5f;
    else if (flags & SF_BOTTOM)
        y -= getScaledHeight(scale);
    // Exactly 1 draws at whole pixels without filtering. The s32 cast truncates toward zero, so
    // -2.5 becomes -2. Any other scale draws filtered at fractional positions.
    const bool unscaled = scale == 1.0f;
    if (unscaled) {
        x = float(s32(x));
        y = float(s32(y));
    }
    for (const char* p = text; *p; ++p) {
        Sprite* glyph = glyphFor(static_cast<unsigned char>(*p));
        if (!glyph)
            continue;
        glyph->setScale(scale, scale);
        if (unscaled)
            glyph->draw(blendMode_, SF_TINT | SF_ALPHA, s32(x), s32(y), rgba);
        else
            glyph->draw(blendMode_, SF_BILINEAR | SF_SCALE | SF_TRANSFORM | SF_TINT | SF_ALPHA, x,
                        y, rgba);
        x += float(s32(glyph->getWidth()) + spacing_) * scale;
    }
}

void GlyphFont::drawText(int x, int y, const char* text, u32 flags, ColorBytes rgba)
{
    drawText(float(x), float(y), text, flags, 1.0f, rgba);
}
