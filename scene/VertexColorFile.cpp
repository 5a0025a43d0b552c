/*
 * Reads, applies and writes the vertex colour file. readVertexColorFile walks the header and then
 * each entry's colour arrays with little-endian helpers, checking every count against the bytes
 * still left before reserving or reading. encodeVertexColorFile writes the same layout, choosing
 * the grey kind per array. modulateVertexColors multiplies one array into a mesh buffer's vertex
 * colours once its size matches.
 */
#include "scene/VertexColorFile.h"

using namespace irr;

namespace {

// Bytes the file holds after the read position.
uint64_t bytesLeft(io::IReadFile* file)
{
    const long size = file->getSize();
    const long pos = file->getPos();
    // A read position at or past the end gives 0, so any non-zero count then fails its check.
    return size > pos ? static_cast<uint64_t>(size - pos) : 0;
}

bool readBytes(io::IReadFile* file, void* into, uint32_t count)
{
    return file->read(into, count) == static_cast<s32>(count);
}

bool readU32(io::IReadFile* file, uint32_t& value)
{
    uint8_t b[4];
    if (!readBytes(file, b, 4))
        return false;
    // Example: bytes 01 02 00 00 give 0x0201, that is 513.
    value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

// Smallest sizes of an entry (id, flags, buffer count) and of a colour array (kind, count).
constexpr uint64_t kEntryHeaderBytes = 12;
constexpr uint64_t kArrayHeaderBytes = 5;

bool readColorArray(io::IReadFile* file, VertexColorArray& colors)
{
    uint8_t kind = 0;
    uint32_t vertices = 0;
    if (!readBytes(file, &kind, 1) || !readU32(file, vertices))
        return false;
    if (kind >= 2)
        return false;
    // Example: 1000 colour vertices need 3000 bytes. The 0x7FFFFFFF bound keeps the count within
    // the s32 the read result is compared against.
    const uint64_t bytes = uint64_t(vertices) * (kind == 1 ? 3 : 1);
    if (bytes > bytesLeft(file) || bytes > 0x7FFFFFFFu)
        return false;

    std::vector<uint8_t> data(static_cast<size_t>(bytes));
    if (bytes && !readBytes(file, data.data(), static_cast<uint32_t>(bytes)))
        return false;
    // Grey bytes become three equal channels, so both kinds give the same array form.
    colors.resize(vertices);
    for (uint32_t i = 0; i < vertices; ++i) {
        if (kind == 0)
            colors[i] = {data[i], data[i], data[i]};
        else
            colors[i] = {data[3 * i], data[3 * i + 1], data[3 * i + 2]};
    }
    return true;
}

// c * v / 255, rounded to nearest, without a division.
uint32_t scaleChannel(uint32_t c, uint32_t v)
{
    // Example: 255 and 255 give t = 65153, then (65153 + 254) >> 8 = 255; 128 and 128 give t =
    // 16512, then 16576 >> 8 = 64, the nearest to 64.25. Products stay at most 65025, so nothing
    // overflows.
    const uint32_t t = c * v + 128;
    return (t + (t >> 8)) >> 8;
}

template <typename Vertex> void modulate(Vertex* vertices, const VertexColorArray& colors)
{
    // The typed pointer steps by the vertex type's size; the caller has checked that colors.size()
    // equals the vertex count.
    for (size_t i = 0; i < colors.size(); ++i) {
        video::SColor& c = vertices[i].Color;
        c.setRed(scaleChannel(c.getRed(), colors[i].r));
        c.setGreen(scaleChannel(c.getGreen(), colors[i].g));
        c.setBlue(scaleChannel(c.getBlue(), colors[i].b));
    }
}

void putU32(ByteBuffer& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

} // namespace

bool readVertexColorFile(io::IReadFile* file, std::vector<VertexColorEntry>& out)
{
    out.clear();
    if (!file)
        return false;
    uint8_t magic[4];
    uint32_t version = 0, entryCount = 0;
    if (!readBytes(file, magic, 4) || !readU32(file, version) || !readU32(file, entryCount))
        return false;
    // Byte 0 is not checked, so a file with any first byte is accepted.
    if (magic[1] != 'S' || magic[2] != 'V' || magic[3] != 'C')
        return false;
    if (version != static_cast<uint32_t>(kVertexColorVersion))
        return false;
    // Each entry needs at least 12 bytes, so a huge count in a short file fails here before
    // anything is reserved.
    if (uint64_t(entryCount) * kEntryHeaderBytes > bytesLeft(file))
        return false;

    out.reserve(entryCount);
    for (uint32_t e = 0; e < entryCount; ++e) {
        // Appended before it is read, so a failure leaves this entry, partly filled, in out.
        out.emplace_back();
        VertexColorEntry& entry = out.back();
        uint32_t id = 0, flags = 0, bufferCount = 0;
        if (!readU32(file, id) || !readU32(file, flags) || !readU32(file, bufferCount))
            return false;
        entry.nodeId = static_cast<int32_t>(id);
        entry.flags = flags;
        // The flags are stored before this check, so a rejected entry keeps the value read.
        if (flags >= 2)
            return false;
        if (uint64_t(bufferCount) * kArrayHeaderBytes > bytesLeft(file))
            return false;
        entry.buffers.reserve(bufferCount);
        for (uint32_t b = 0; b < bufferCount; ++b) {
            entry.buffers.emplace_back();
            if (!readColorArray(file, entry.buffers.back()))
                return false;
        }
    }
    return true;
}

void modulateVertexColors(scene::IMeshBuffer* buffer, const VertexColorArray& colors)
{
    if (!buffer || buffer->getVertexCount() != colors.size())
        return;
    // Every vertex kind starts with the standard fields; step by the buffer's own stride.
    switch (buffer->getVertexType()) {
    case video::EVT_STANDARD:
        modulate(static_cast<video::S3DVertex*>(buffer->getVertices()), colors);
        break;
    case video::EVT_2TCOORDS:
        modulate(static_cast<video::S3DVertex2TCoords*>(buffer->getVertices()), colors);
        break;
    case video::EVT_TANGENTS:
        modulate(static_cast<video::S3DVertexTangents*>(buffer->getVertices()), colors);
        break;
    }
    // Buffers of other vertex types keep their colours but are still marked dirty, so the engine
    // uploads their vertex data again.
    buffer->setDirty(scene::EBT_VERTEX);
}

ByteBuffer encodeVertexColorFile(const std::vector<VertexColorEntry>& entries)
{
    ByteBuffer out = {kVertexColorMagic0, 'S', 'V', 'C'};
    putU32(out, static_cast<uint32_t>(kVertexColorVersion));
    putU32(out, static_cast<uint32_t>(entries.size()));
    for (const VertexColorEntry& entry : entries) {
        // A nodeId of -1 is written as 0xFFFFFFFF and reads back as -1.
        putU32(out, static_cast<uint32_t>(entry.nodeId));
        putU32(out, entry.flags);
        putU32(out, static_cast<uint32_t>(entry.buffers.size()));
        for (const VertexColorArray& colors : entry.buffers) {
            // An empty array counts as grey and is written as kind 0 with count 0.
            bool grey = true;
            for (const VertexRgb& c : colors)
                grey = grey && c.r == c.g && c.g == c.b;
            out.push_back(grey ? 0 : 1);
            putU32(out, static_cast<uint32_t>(colors.size()));
            for (const VertexRgb& c : colors) {
                out.push_back(c.r);
                if (!grey) {
                    out.push_back(c.g);
                    out.push_back(c.b);
                }
            }
        }
    }
    return out;
}

bool writeVertexColorFile(const std::string& path, const std::vector<VertexColorEntry>& entries)
{
    return writeWholeFile(path, encodeVertexColorFile(entries));
}
