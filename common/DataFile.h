#pragma once
// Data files ("data/cursor.dat", "data/scene.dat") may be stored scrambled: a leading zero byte,
// then every byte xor-ed with the low 8 bits of successive Mt19937 draws from one fixed seed.
// A file that does not start with a zero byte is plain and read unchanged.
#include <cstdint>
#include <string>
#include <vector>

// The one seed of every scrambled data file; the physics also reseeds ODE's generator with it.
constexpr uint32_t kDataFileSeed = 0x7A5C3E91u;

using ByteBuffer = std::vector<uint8_t>;

// Plain contents of a (possibly scrambled) file image.
ByteBuffer unscrambleDataFile(const ByteBuffer& bytes);
// The scrambled form of plain contents: a zero byte followed by the masked bytes.
ByteBuffer scrambleDataFile(const ByteBuffer& plain);

// Whole file from the working directory (C file functions); false when it cannot be read.
bool readWholeFile(const std::string& path, ByteBuffer& out);
bool writeWholeFile(const std::string& path, const ByteBuffer& bytes);
