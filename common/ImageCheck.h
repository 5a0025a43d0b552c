#pragma once
// A look at an image file's first bytes before the engine's image loaders see them. The engine's
// loaders trust their input: they read past the end of very short files and decode other formats
// found under a ".png" name with sizes taken at face value. Every image the game reads is a PNG,
// so only a PNG with a sane header goes on to be decoded (by libpng inside the engine).
#include <cstddef>

// Largest width or height accepted, and largest pixel count. Font images stack their glyph
// cells from top to bottom (the score font is 96 x 9120), so one side may be long; 16384 is the
// largest texture side of common drivers. The pixel count keeps a decoded image within 64 MiB
// (16 M pixels of 4 bytes), far beyond the game's largest image (under 1 M pixels).
constexpr unsigned kMaxImageDimension = 16384;
constexpr unsigned long kMaxImagePixels = 1ul << 24;

// Largest image file read into memory for the check: far beyond any compressed image of the
// largest accepted size that the game could need, small enough to read whole.
constexpr std::size_t kMaxImageFileSize = 32u << 20;

// Why these bytes must not reach the engine's image loaders, or nullptr when they are a sane PNG.
const char* checkImageBytes(const unsigned char* data, std::size_t size);
