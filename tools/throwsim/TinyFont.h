#pragma once
// A 3 x 5 pixel font for the labels of tool pictures: digits, capital letters and a few signs.
// Small letters are drawn as capitals; other characters as a blank.
#include <cstdint>
#include <string>
#include <vector>

struct RgbImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels; // rgb, row after row

    RgbImage(int w, int h, uint32_t rgb);
    void set(int x, int y, uint32_t rgb); // ignores pixels outside
    void fill(int x, int y, int w, int h, uint32_t rgb);
    uint32_t at(int x, int y) const;
};

constexpr int kGlyphWidth = 3, kGlyphHeight = 5;

// Draws text with its top left corner at (x, y), each font pixel a square of scale pixels and one
// font pixel between letters. Returns the width drawn.
int drawText(RgbImage& image, int x, int y, const std::string& text, int scale, uint32_t rgb);
int textWidth(const std::string& text, int scale);
