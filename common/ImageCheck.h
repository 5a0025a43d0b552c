#pragma once
// A look at an image file's first bytes before the engine's image loaders see them. The engine's
// loaders trust their input: they read past the end of very short files and decode other formats
// found under a ".png" name with sizes taken at face value. Every image the game reads is a PNG,
// so only a PNG with a sane header goes on to be decoded (by libpng inside the engine).
#include <cstddef>

// Largest width or height accepted. Four times the largest image the game ships (1024 x 512);
// the decoded image then stays within 64 MiB, and even padded to powers of two with a border
// the texture stays within the 8192 texels the drivers here allow.
constexpr unsigned kMaxImageDimension = 4096;

// Largest image file read into memory for the check: far beyond any compressed image of the
// largest accepted size that the game could need, small enough to read whole.
constexpr std::size_t kMaxImageFileSize = 32u << 20;

// Why these bytes must not reach the engine's image loaders, or nullptr when they are a sane PNG.
const char* checkImageBytes(const unsigned char* data, std::size_t size);
