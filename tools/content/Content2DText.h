#pragma once
// Lettering for the generated images: FreeType rasterises glyphs of a DejaVu font (Debian
// package fonts-dejavu-core) into coverage masks. One TextFace is one font file at one pixel size.
#include "tools/content/Content2DRaster.h"

#include <string>

// Folder of the DejaVu fonts on Debian.
extern const char* const kDejaVuDir;

struct TextInk {
    int left = 0;   // ink extent relative to the pen start, pixels
    int right = 0;  // one past the last inked column
    int top = 0;    // rows above the baseline (positive up)
    int bottom = 0; // rows below the baseline (positive down)
};

class TextFace {
public:
    TextFace();
    ~TextFace();
    TextFace(const TextFace&) = delete;
    TextFace& operator=(const TextFace&) = delete;

    // Opens fontFile (a name in kDejaVuDir) at pixelSize pixels per em; prints and returns
    // false on failure.
    bool open(const std::string& fontFile, int pixelSize);
    int ascender() const;  // pixels above the baseline
    int descender() const; // pixels below the baseline (positive)

    // Pen advance of the text (Latin-1 bytes), with kerning and extra letter spacing.
    float advance(const std::string& text, float letterSpacing = 0.0f) const;
    // Ink box of the text laid out from pen 0.
    TextInk ink(const std::string& text, float letterSpacing = 0.0f) const;
    // Adds the text's coverage into mask (max), pen starting at (penX, baselineY).
    void draw(Mask& mask, const std::string& text, float penX, float baselineY,
              float letterSpacing = 0.0f) const;
    // The same, centred horizontally on its ink around centreX.
    void drawCentred(Mask& mask, const std::string& text, float centreX, float baselineY,
                     float letterSpacing = 0.0f) const;

private:
    // Renders each glyph in turn for perGlyph; returns the pen advance of the whole text.
    template <typename F>
    float layout(const std::string& text, float letterSpacing, F&& perGlyph) const;

    void* library_ = nullptr; // FT_Library
    void* face_ = nullptr;    // FT_Face
};
