#pragma once
// The 2D and audio content written once per CTest run (or once per test process when a test
// program runs alone) into the build tree, and readers that decode it back (PNG through libpng).
#include "tools/content/ContentIO.h"

#include <string>

// Folder holding a fresh run of the 2D and audio halves of the content tool: the one named by
// TUMBLOR_CONTENT2D_DIR (read only), else one private to this test process.
const std::string& generatedContentDir();
// An empty folder private to this test process.
const std::string& scratchDir();
// Whole file; fails the calling test when it cannot be read.
ByteBuffer readGenerated(const std::string& name);
// RGBA decoding of PNG bytes; an empty image when they do not decode.
RgbaImage decodePng(const ByteBuffer& bytes);
// Every entry of a zip archive's bytes, in archive order.
std::vector<ZipEntry> readZipEntries(const std::string& path);
