/*
 * Feeds hand-built byte buffers to checkImageBytes, which returns null for an acceptable PNG
 * header and a fixed reason string otherwise. The refusal table pins each reason, from a wrong
 * signature through the IHDR length, the size limits and the colour type and depth pairs to the
 * interlace byte. The acceptance table shows that the first 33 bytes are enough to pass.
 */
#include "common/ImageCheck.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Appends v big-endian, most significant byte first, as PNG stores lengths and sizes; 13 becomes
// 00 00 00 0D.
void put32(Bytes& b, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(static_cast<unsigned char>(v >> shift));
}

// Signature and an IHDR chunk (CRC left zero: checking it is libpng's job), then an IEND chunk.
Bytes pngHeader(uint32_t width, uint32_t height, unsigned depth = 8, unsigned colourType = 6,
                uint32_t ihdrLength = 13, unsigned interlace = 0)
{
    // Layout: 8 signature bytes, the IHDR length at 8, the type at 12 to 15, width at 16, height
    // at 20, depth at 24, colour type at 25, compression and filter at 26 and 27, interlace at 28
    // and the CRC at 29 to 32, so a full header is 33 bytes.
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    put32(b, ihdrLength);
    b.insert(b.end(), {'I', 'H', 'D', 'R'});
    put32(b, width);
    put32(b, height);
    b.insert(b.end(),
             {static_cast<unsigned char>(depth), static_cast<unsigned char>(colourType), 0, 0,
              static_cast<unsigned char>(interlace)});
    // The first zero is the IHDR CRC; the second is the IEND chunk's zero length.
    put32(b, 0);
    put32(b, 0);
    b.insert(b.end(), {'I', 'E', 'N', 'D'});
    put32(b, 0xAE426082u);
    return b;
}

Bytes truncated(Bytes b, std::size_t size)
{
    b.resize(size);
    return b;
}

// A 2 x 2 BMP (BITMAPINFOHEADER, 24 bit) as found under a ".png" name.
Bytes bmpFile()
{
    Bytes b = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  40,
               0,   0,   0,  2, 0, 0, 0, 2, 0, 0, 0,  1, 0, 24, 0};
    b.resize(70, 0);
    return b;
}

TEST(ImageCheck, RefusesWhatIsNotASanePng)
{
    // A cut at 22 bytes keeps the signature, the IHDR length and type and 6 of the 13 data bytes.
    // 4096 x 4097 is one row past the 4096 x 4096 accepted below, which places the pixel limit
    // between them.
    const struct {
        const char* what;
        Bytes bytes;
        std::string reason;
    } cases[] = {
        {"empty", {}, "not a PNG image"},
        {"one byte", {0x89}, "not a PNG image"},
        {"25 bytes", Bytes(25, 'x'), "not a PNG image"},
        {"BMP under a .png name", bmpFile(), "not a PNG image"},
        {"signature only", truncated(pngHeader(4, 4), 8), "truncated PNG header"},
        {"IHDR cut short", truncated(pngHeader(4, 4), 8 + 8 + 6), "truncated PNG header"},
        {"first chunk not IHDR",
         [] {
             Bytes b = pngHeader(4, 4);
             // Renames the first chunk by overwriting its type at offsets 12 to 15, leaving the
             // length and data as they were.
             b[12] = 'I';
             b[13] = 'D';
             b[14] = 'A';
             b[15] = 'T';
             return b;
         }(),
         "PNG header missing"},
        {"IHDR of the wrong length", pngHeader(4, 4, 8, 6, 12), "bad PNG header length"},
        {"IHDR length near 4 GB", pngHeader(4, 4, 8, 6, 0xFFFFFFF0u), "bad PNG header length"},
        {"zero width", pngHeader(0, 4), "empty image"},
        {"zero height", pngHeader(4, 0), "empty image"},
        {"huge", pngHeader(0x7FFFFFFF, 0x7FFFFFFF), "image too large"},
        {"one past the widest", pngHeader(kMaxImageDimension + 1, 1), "image too large"},
        {"one past the tallest", pngHeader(1, kMaxImageDimension + 1), "image too large"},
        {"too many pixels", pngHeader(kMaxImageDimension, kMaxImageDimension), "image too large"},
        {"one row past the pixel limit", pngHeader(4096, 4097), "image too large"},
        {"RGBA of 4 bits", pngHeader(4, 4, 4, 6), "bad PNG colour type or bit depth"},
        {"palette of 16 bits", pngHeader(4, 4, 16, 3), "bad PNG colour type or bit depth"},
        {"colour type 5", pngHeader(4, 4, 8, 5), "bad PNG colour type or bit depth"},
        {"depth 0", pngHeader(4, 4, 0, 0), "bad PNG colour type or bit depth"},
        {"unknown interlace", pngHeader(4, 4, 8, 6, 13, 2), "bad PNG header"},
    };
    // The reason is compared as text against the string, so rewording any message makes this fail.
    for (const auto& c : cases) {
        const char* reason = checkImageBytes(c.bytes.data(), c.bytes.size());
        ASSERT_NE(reason, nullptr) << c.what;
        EXPECT_EQ(reason, c.reason) << c.what;
    }
    // A null pointer is refused even when it comes with a nonzero size.
    EXPECT_NE(checkImageBytes(nullptr, 100), nullptr);
}

TEST(ImageCheck, AcceptsEveryValidHeader)
{
    const struct {
        uint32_t width, height;
        unsigned depth, colourType, interlace;
    } cases[] = {
        {1, 1, 1, 0, 0},
        {1024, 512, 8, 6, 0},
        {96, 9120, 8, 6, 0}, // a font image
        {4096, 4096, 16, 2, 1},
        {kMaxImageDimension, 1, 8, 6, 0},
        {1, kMaxImageDimension, 8, 6, 0},
        {3, 7, 4, 3, 0},
        {16, 16, 16, 4, 0},
        {16, 16, 2, 0, 1},
    };
    for (const auto& c : cases) {
        // Passing 13 keeps the IHDR length valid, so only the varied fields decide the outcome.
        const Bytes b = pngHeader(c.width, c.height, c.depth, c.colourType, 13, c.interlace);
        // Each row pairs a colour type with a depth the PNG standard allows for it, such as
        // palette (3) with 4 bits or grey with alpha (4) with 16, and interlace 1 passes as well
        // as 0.
        EXPECT_EQ(checkImageBytes(b.data(), b.size()), nullptr)
            << c.width << "x" << c.height << " depth " << c.depth << " type " << c.colourType;
        // The header alone is enough: decoding is libpng's job.
        EXPECT_EQ(checkImageBytes(b.data(), 33), nullptr);
    }
}

} // namespace
