#pragma once
// Precomputed per-vertex shading ("data/scene.vao"): for selected scene nodes, one colour per
// vertex of each mesh buffer, multiplied into the meshes' vertex colours after the scene is
// built. A colour array fits a buffer only when it has exactly the buffer's vertex count, so
// the file fits only meshes built with the same settings as when it was made.
//
// Layout, integers little-endian, no padding:
//   magic[4]      byte 0 free (kVertexColorMagic0 when we write), bytes 1-3 "SVC"
//   version  s32  1
//   entries  u32  count, then per entry:
//     nodeId s32, flags u32 (0 or 1), buffers u32, then per buffer:
//       kind u8 (0 grey: 1 byte per vertex; 1 colour: red, green, blue per vertex),
//       vertices u32, then the vertex data.
#include <irrlicht.h>

#include "common/DataFile.h"

#include <cstdint>
#include <string>
#include <vector>

struct VertexRgb {
    uint8_t r = 255, g = 255, b = 255;
    bool operator==(const VertexRgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// One colour array per mesh buffer, in buffer order; grey data is held as three equal bytes.
using VertexColorArray = std::vector<VertexRgb>;

struct VertexColorEntry {
    int32_t nodeId = -1; // id of the scene node the colours belong to
    uint32_t flags = 0;  // 0 or 1, carried but unused
    std::vector<VertexColorArray> buffers;
};

constexpr uint8_t kVertexColorMagic0 = 'T';
constexpr int32_t kVertexColorVersion = 1;

// Reads a whole file. Clears out first; entries read before a failure stay in it. False on a
// bad magic or version, flags or kind of 2 or more, short data, or counts larger than what the
// rest of the file can hold (checked before anything is reserved).
bool readVertexColorFile(irr::io::IReadFile* file, std::vector<VertexColorEntry>& out);

// Multiplies the stored colours into the buffer's vertex colours (red, green, blue; alpha
// kept): c * v / 255 rounded to nearest. Nothing happens for a null buffer or a vertex count
// that differs from colors.size().
void modulateVertexColors(irr::scene::IMeshBuffer* buffer, const VertexColorArray& colors);

// The file image of these entries. An array whose vertices are all grey is written as kind 0.
ByteBuffer encodeVertexColorFile(const std::vector<VertexColorEntry>& entries);
// encodeVertexColorFile written to path; false when it cannot be written.
bool writeVertexColorFile(const std::string& path, const std::vector<VertexColorEntry>& entries);
