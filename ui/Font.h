#pragma once
// Bitmap fonts. A font image holds square glyph cells stacked top to bottom (cell size = image
// width); cell i is the character 32 + i, the printable ASCII range from space to tilde. Every
// glyph is trimmed horizontally to its inked columns (an empty cell keeps a third of the cell
// width) and becomes its own sprite, drawn from the font's one texture (SpriteRenderer's sprite
// sheet); the sprite's width is the glyph's advance. Text is drawn one quad per byte on a single
// line, inside a 2D pass of the SpriteRenderer. Bytes outside 32-126 draw the space glyph. A
// character whose glyph is missing (fewer cells than its index, or a sprite that could not be made)
// is skipped in drawing and in width.
#include "ui/Sprite.h"

#include <irrlicht.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class SpriteRenderer;

class Font {
public:
    virtual ~Font() = default;
    virtual bool load() = 0;
    virtual void setSpacing(irr::s32 pixels) = 0; // extra advance after every glyph
    virtual irr::s32 getSpacing() const = 0;
    virtual irr::u32 getHeight() const = 0; // cell height, pixels
    virtual bool buildGlyphs() = 0;
    // Width of text in pixels at scale, including the spacing after the last glyph.
    virtual float getTextWidth(const char* text, float scale) const = 0;
    virtual int getTextWidth(const char* text) const = 0; // at scale 1, truncated
    // Draws text with its top-left at (x, y), moved by the alignment flags SF_CENTER_X,
    // SF_RIGHT, SF_CENTER_Y, SF_BOTTOM. At scale 1 the position is truncated to whole pixels.
    virtual void drawText(float x, float y, const char* text, irr::u32 flags, float scale,
                          ColorBytes rgba) = 0;
    virtual void drawText(int x, int y, const char* text, irr::u32 flags, ColorBytes rgba) = 0;
};

// A font over a table of glyph sprites; subclasses fill the table in buildGlyphs.
class GlyphFont : public Font {
public:
    GlyphFont(SpriteRenderer* renderer, const char* fileName);
    ~GlyphFont() override;
    GlyphFont(const GlyphFont&) = delete;
    GlyphFont& operator=(const GlyphFont&) = delete;

    bool load() override { return buildGlyphs(); }
    void setSpacing(irr::s32 pixels) override { spacing_ = pixels; }
    irr::s32 getSpacing() const override { return spacing_; }
    irr::u32 getHeight() const override { return cellHeight_; }
    float getTextWidth(const char* text, float scale) const override;
    int getTextWidth(const char* text) const override;
    void drawText(float x, float y, const char* text, irr::u32 flags, float scale,
                  ColorBytes rgba) override;
    void drawText(int x, int y, const char* text, irr::u32 flags, ColorBytes rgba) override;
    virtual float getScaledHeight(float scale) const { return float(cellHeight_) * scale; }

    bool isLoaded() const { return loaded_; }
    irr::u32 getGlyphCount() const { return glyphCount_; }
    // The glyph sprite for a byte of text, or none when that glyph is missing.
    Sprite* glyphFor(unsigned char byte) const;
    irr::u8 mapCharacter(unsigned char byte) const { return charMap_[byte]; }
    const char* getFileName() const { return fileName_; }

protected:
    void destroyGlyphs();

    bool loaded_ = false;
    irr::u32 blendMode_ = BLEND_ALPHA;
    SpriteRenderer* renderer_;
    irr::u8 alphaThreshold_ = 16; // alpha above this is ink
    char fileName_[256];
    irr::u8 charMap_[256];        // glyph index per byte value
    std::vector<Sprite*> glyphs_; // owned; null where a sprite could not be made
    irr::u32 glyphCount_ = 0;
    irr::s32 spacing_ = 1;    // pixels
    irr::u32 cellHeight_ = 0; // pixels; the image width
};

// A glyph font cut from one image file, read through the engine's file system.
//
// Text drawn larger than the image (a HUD scaled up on a large window) stays crisp when finer
// images of the same font are added: an image `factor` times this one's size, read at its first
// use. useScale picks the image for text shown `scale` times its size; widths and heights stay
// this font's, so a layout does not change with the image it is drawn from.
class BitmapFont : public GlyphFont {
public:
    BitmapFont(SpriteRenderer* renderer, const char* fileName);
    ~BitmapFont() override;
    // False when the image cannot be read, is empty, holds no whole cell or more than 256
    // cells, or has a pixel format that cannot be read.
    bool buildGlyphs() override;

    void addFinerImage(int factor, const char* fileName);
    // Finer images beside this one, named as the content tool names them: "data/font.png" at
    // factor 2 is "data/font-2x.png".
    void addFinerImages(std::initializer_list<int> factors);
    // The finest image no finer than the scale needs (a factor of at least scale, the smallest
    // such), or this one; an image that cannot be read is left out for good.
    void useScale(float scale);
    int activeFactor() const { return active_ ? activeFactor_ : 1; }

    using GlyphFont::drawText;
    using GlyphFont::getTextWidth;
    float getTextWidth(const char* text, float scale) const override;
    void drawText(float x, float y, const char* text, irr::u32 flags, float scale,
                  ColorBytes rgba) override;

private:
    struct Finer {
        int factor;
        std::string fileName;
        std::unique_ptr<BitmapFont> font; // null until used, or when it failed
        bool failed = false;
    };
    std::vector<Finer> finer_;
    BitmapFont* active_ = nullptr; // the finer font drawn from, or null for this one
    int activeFactor_ = 1;
};
