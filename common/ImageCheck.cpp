#include "common/ImageCheck.h"

#include <cstdint>
#include <cstring>

namespace {

const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Signature, then the IHDR chunk: length (4), type (4), 13 data bytes, CRC (4).
constexpr std::size_t kIhdrDataSize = 13;
constexpr std::size_t kHeaderSize = sizeof(kPngSignature) + 8 + kIhdrDataSize + 4;

uint32_t bigEndian32(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The bit depths PNG allows for each colour type.
bool validDepth(unsigned colourType, unsigned bitDepth)
{
    switch (colourType) {
    case 0: // grey
        return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8 || bitDepth == 16;
    case 3: // palette
        return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8;
    case 2: // RGB
    case 4: // grey + alpha
    case 6: // RGBA
        return bitDepth == 8 || bitDepth == 16;
    default: return false;
    }
}

} // namespace

const char* checkImageBytes(const unsigned char* data, std::size_t size)
{
    if (!data || size < sizeof(kPngSignature) ||
        std::memcmp(data, kPngSignature, sizeof(kPngSignature)) != 0)
        return "not a PNG image";
    if (size < kHeaderSize)
        return "truncated PNG header";
    const unsigned char* chunk = data + sizeof(kPngSignature);
    if (std::memcmp(chunk + 4, "IHDR", 4) != 0)
        return "PNG header missing";
    if (bigEndian32(chunk) != kIhdrDataSize)
        return "bad PNG header length";

    const unsigned char* ihdr = chunk + 8;
    const uint32_t width = bigEndian32(ihdr), height = bigEndian32(ihdr + 4);
    if (width == 0 || height == 0)
        return "empty image";
    if (width > kMaxImageDimension || height > kMaxImageDimension ||
        static_cast<unsigned long long>(width) * height > kMaxImagePixels)
        return "image too large";
    if (!validDepth(ihdr[9], ihdr[8]))
        return "bad PNG colour type or bit depth";
    // Compression and filter method 0 are the only ones defined; interlace is none or Adam7.
    if (ihdr[10] != 0 || ihdr[11] != 0 || ihdr[12] > 1)
        return "bad PNG header";
    return nullptr;
}
