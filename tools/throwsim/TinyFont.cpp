/*
 * Draws labels into a plain RGB pixel buffer with a 3 x 5 bitmap font. Each glyph is a
 * 15-character string read row by row. rowsOf finds a glyph by its upper-cased character, and
 * drawText paints every set font pixel as a square of scale pixels through fill and set. Because
 * set ignores pixels outside the image and at reads them as 0, text may run off the image edges.
 */
#include "tools/throwsim/TinyFont.h"

#include <cctype>
#include <cstring>

namespace {
// Rows top to bottom, three columns each, '#' set.
struct Glyph {
    char c;
    const char* rows;
};
const Glyph kGlyphs[] = {
    {'0', "####.##.##.####"}, {'1', ".#.##..#..#.###"}, {'2', "###..#####..###"},
    {'3', "###..#.##..####"}, {'4', "#.##.####..#..#"}, {'5', "####..###..####"},
    {'6', "####..####.####"}, {'7', "###..#.#..#..#."}, {'8', "####.#####.####"},
    {'9', "####.####..####"}, {'A', ".#.#.#####.##.#"}, {'B', "##.#.###.#.###."},
    {'C', ".###..#..#...##"}, {'D', "##.#.##.##.###."}, {'E', "####..##.#..###"},
    {'F', "####..##.#..#.."}, {'G', ".###..#.##.#.##"}, {'H', "#.##.#####.##.#"},
    {'I', "###.#..#..#.###"}, {'J', "..#..#..##.#.#."}, {'K', "#.##.###.#.##.#"},
    {'L', "#..#..#..#..###"}, {'M', "#.########.##.#"}, {'N', "##.#.##.##.##.#"},
    {'O', ".#.#.##.##.#.#."}, {'P', "##.#.###.#..#.."}, {'Q', ".#.#.##.###..##"},
    {'R', "##.#.###.#.##.#"}, {'S', ".###...#...###."}, {'T', "###.#..#..#..#."},
    {'U', "#.##.##.##.####"}, {'V', "#.##.##.##.#.#."}, {'W', "#.##.########.#"},
    {'X', "#.##.#.#.#.##.#"}, {'Y', "#.##.#.#..#..#."}, {'Z', "###..#.#.#..###"},
    {'.', ".............#."}, {',', "..........#.#.."}, {':', "....#.....#...."},
    {'-', "......###......"}, {'(', "..#.#..#..#...#"}, {')', "#...#..#..#.#.."},
    {'%', "#.#..#.#.#..#.#"}, {'/', "..#..#.#.#..#.."}, {'+', "....#.###.#...."},
};

const char* rowsOf(char c)
{
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const Glyph& glyph : kGlyphs)
        if (glyph.c == upper && std::strlen(glyph.rows) == kGlyphWidth * kGlyphHeight)
            return glyph.rows;
    return nullptr;
}
} // namespace

// The buffer has three bytes per pixel, sized in size_t so the product cannot overflow int, and is
// then filled with rgb.
RgbImage::RgbImage(int w, int h, uint32_t rgb) : width(w), height(h), pixels(size_t(w) * h * 3)
{
    fill(0, 0, w, h, rgb);
}

void RgbImage::set(int x, int y, uint32_t rgb)
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    uint8_t* p = &pixels[(size_t(y) * width + x) * 3];
    // rgb is read as 0xRRGGBB: bits 16 to 23 are red, 8 to 15 green and 0 to 7 blue; the top byte
    // is ignored.
    p[0] = uint8_t(rgb >> 16);
    p[1] = uint8_t(rgb >> 8);
    p[2] = uint8_t(rgb);
}

void RgbImage::fill(int x, int y, int w, int h, uint32_t rgb)
{
    // Clipping happens pixel by pixel in set, so rectangles that lie partly or wholly outside the
    // image are allowed.
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            set(i, j, rgb);
}

uint32_t RgbImage::at(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    const uint8_t* p = &pixels[(size_t(y) * width + x) * 3];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

int textWidth(const std::string& text, int scale)
{
    // Each glyph advances kGlyphWidth + 1 font pixels, and the gap after the last glyph is
    // dropped; "AB" at scale 2 is 2 * 4 * 2 - 2 = 14 pixels.
    return text.empty() ? 0 : int(text.size()) * (kGlyphWidth + 1) * scale - scale;
}

int drawText(RgbImage& image, int x, int y, const std::string& text, int scale, uint32_t rgb)
{
    int left = x;
    for (char c : text) {
        if (const char* rows = rowsOf(c))
            for (int r = 0; r < kGlyphHeight; ++r)
                for (int col = 0; col < kGlyphWidth; ++col)
                    if (rows[r * kGlyphWidth + col] == '#')
                        image.fill(left + col * scale, y + r * scale, scale, scale, rgb);
        // Unknown characters still advance, so they show as a blank of full glyph width.
        left += (kGlyphWidth + 1) * scale;
    }
    // The returned width comes from the text length, not from what was painted.
    return textWidth(text, scale);
}
