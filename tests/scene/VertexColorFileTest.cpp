// The vertex colour file: writer and reader agree, bad files fail cleanly, colours multiply
// with exact rounding.
#include "scene/VertexColorFile.h"

#include "support/NullDeviceTest.h"

#include <cmath>
#include <cstring>

using namespace irr;

namespace {

std::vector<VertexColorEntry> sampleEntries()
{
    VertexColorEntry a;
    a.nodeId = 42;
    a.flags = 1;
    a.buffers = {{{10, 10, 10}, {200, 200, 200}}, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {}};
    VertexColorEntry b;
    b.nodeId = -7;
    b.buffers = {{{255, 0, 0}}};
    return {a, b};
}

void putU32(ByteBuffer& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

} // namespace

class VertexColorFile : public NullDeviceTest {
protected:
    bool read(const ByteBuffer& bytes, std::vector<VertexColorEntry>& out)
    {
        io::IReadFile* file = device->getFileSystem()->createMemoryReadFile(
            const_cast<uint8_t*>(bytes.data()), static_cast<s32>(bytes.size()), "test.vao", false);
        const bool ok = readVertexColorFile(file, out);
        file->drop();
        return ok;
    }
};

TEST_F(VertexColorFile, WrittenEntriesReadBackAlike)
{
    const std::vector<VertexColorEntry> entries = sampleEntries();
    const ByteBuffer bytes = encodeVertexColorFile(entries);
    // Grey arrays take one byte per vertex: header 12, entry 12 + (5+2) + (5+9) + 5, entry 12 + 8.
    EXPECT_EQ(bytes.size(), 12u + 12 + 7 + 14 + 5 + 12 + 8);
    EXPECT_EQ(std::memcmp(bytes.data() + 1, "SVC", 3), 0);

    std::vector<VertexColorEntry> out;
    ASSERT_TRUE(read(bytes, out));
    ASSERT_EQ(out.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(out[i].nodeId, entries[i].nodeId);
        EXPECT_EQ(out[i].flags, entries[i].flags);
        EXPECT_EQ(out[i].buffers, entries[i].buffers);
    }

    // Through a real file and the engine's file system, as the game opens it.
    const std::string path = ::testing::TempDir() + "scene.vao";
    ASSERT_TRUE(writeVertexColorFile(path, entries));
    io::IReadFile* file = device->getFileSystem()->createAndOpenFile(path.c_str());
    ASSERT_NE(file, nullptr);
    out.clear();
    EXPECT_TRUE(readVertexColorFile(file, out));
    file->drop();
    EXPECT_EQ(out.size(), 2u);
    std::remove(path.c_str());
}

TEST_F(VertexColorFile, AnyFirstMagicByteAndNoEntriesReadsEmpty)
{
    ByteBuffer bytes = {0x00, 'S', 'V', 'C'};
    putU32(bytes, 1);
    putU32(bytes, 0);
    std::vector<VertexColorEntry> out(3);
    EXPECT_TRUE(read(bytes, out));
    EXPECT_TRUE(out.empty());
}

TEST_F(VertexColorFile, BadFilesFailWithoutAllocatingWhatTheyClaim)
{
    const ByteBuffer good = encodeVertexColorFile(sampleEntries());
    // Offsets in the good file: entry 0 at 12 (id, flags at 16, buffers at 20), its first array
    // at 24 (kind, vertex count at 25), entry 1 at 12 + 12 + 26 = 50.
    struct Case {
        const char* what;
        size_t offset;  // where to patch, or SIZE_MAX for none
        uint32_t value; // 32-bit value to write there (one byte for `byte`)
        bool byte;
        size_t truncateTo; // 0: keep the length
        size_t entriesLeft;
    } cases[] = {
        {"magic", 2, 'X', true, 0, 0},
        {"version 2", 4, 2, false, 0, 0},
        {"version 0", 4, 0, false, 0, 0},
        {"flags 2", 16, 2, false, 0, 1},
        {"flags of the second entry", 54, 7, false, 0, 2},
        {"kind 2", 24, 2, true, 0, 1},
        {"short header", SIZE_MAX, 0, false, 10, 0},
        {"short entry header", SIZE_MAX, 0, false, 20, 0},
        {"short data", SIZE_MAX, 0, false, 69, 2},
        {"entry count larger than the file", 8, 0xFFFFFFFFu, false, 0, 0},
        {"entry count just too large", 8, 5, false, 0, 0},
        {"entry count one more than present", 8, 3, false, 0, 3},
        {"buffer count larger than the file", 20, 0x40000000u, false, 0, 1},
        {"vertex count larger than the file", 25, 0xFFFFFFFFu, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ByteBuffer bytes = good;
        if (c.offset != SIZE_MAX) {
            if (c.byte) {
                bytes[c.offset] = static_cast<uint8_t>(c.value);
            } else {
                for (int i = 0; i < 4; ++i)
                    bytes[c.offset + i] = static_cast<uint8_t>(c.value >> (8 * i));
            }
        }
        if (c.truncateTo)
            bytes.resize(c.truncateTo);
        std::vector<VertexColorEntry> out;
        EXPECT_FALSE(read(bytes, out));
        EXPECT_EQ(out.size(), c.entriesLeft);
        EXPECT_LT(out.capacity(), 100u); // nothing reserved from a hostile count
    }
    std::vector<VertexColorEntry> out;
    EXPECT_FALSE(readVertexColorFile(nullptr, out));

    // One colour array of three vertices with only five of its nine bytes.
    ByteBuffer shortData = {'T', 'S', 'V', 'C'};
    for (uint32_t v : {1u, 1u, 5u, 0u, 1u})
        putU32(shortData, v);
    shortData.push_back(1);
    putU32(shortData, 3);
    shortData.insert(shortData.end(), {1, 2, 3, 4, 5});
    EXPECT_FALSE(read(shortData, out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].nodeId, 5);
}

TEST(ModulateVertexColors, RoundsLikeExactDivision)
{
    for (u32 c = 0; c < 256; ++c) {
        for (u32 v = 0; v < 256; ++v) {
            scene::SMeshBuffer buffer;
            buffer.Vertices.push_back(video::S3DVertex());
            buffer.Vertices[0].Color = video::SColor(77, c, c, c);
            modulateVertexColors(&buffer, {{uint8_t(v), uint8_t(v), uint8_t(v)}});
            const u32 expected = static_cast<u32>(std::lround(c * v / 255.0));
            ASSERT_EQ(buffer.Vertices[0].Color.getRed(), expected) << c << " x " << v;
            ASSERT_EQ(buffer.Vertices[0].Color.getAlpha(), 77u);
        }
    }
}

TEST(ModulateVertexColors, ChannelsAlphaAndLengthMismatch)
{
    scene::SMeshBuffer buffer;
    video::S3DVertex white;
    white.Color = video::SColor(0xFFFFFFFF);
    for (int i = 0; i < 3; ++i)
        buffer.Vertices.push_back(white);
    buffer.Vertices[2].Color = video::SColor(128, 200, 255, 1);

    // Grey 255, 128 and a colour: each channel scaled by its own stored byte.
    modulateVertexColors(&buffer, {{255, 255, 255}, {128, 128, 128}, {128, 255, 255}});
    EXPECT_EQ(buffer.Vertices[0].Color, video::SColor(255, 255, 255, 255));
    EXPECT_EQ(buffer.Vertices[1].Color, video::SColor(255, 128, 128, 128));
    EXPECT_EQ(buffer.Vertices[2].Color, video::SColor(128, 100, 255, 1));

    // One colour short (or long): the buffer stays as it is.
    const video::SColor before = buffer.Vertices[0].Color;
    modulateVertexColors(&buffer, {{0, 0, 0}, {0, 0, 0}});
    modulateVertexColors(&buffer, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    EXPECT_EQ(buffer.Vertices[0].Color, before);
    modulateVertexColors(nullptr, {});

    // Zero clears.
    modulateVertexColors(&buffer, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    EXPECT_EQ(buffer.Vertices[0].Color, video::SColor(255, 0, 0, 0));
}

TEST(ModulateVertexColors, OtherVertexKindsStepByTheirOwnSize)
{
    scene::SMeshBufferLightMap buffer; // two texture coordinates per vertex
    video::S3DVertex2TCoords v;
    v.Color = video::SColor(0xFFFFFFFF);
    buffer.Vertices.push_back(v);
    buffer.Vertices.push_back(v);
    modulateVertexColors(&buffer, {{255, 255, 255}, {0, 128, 255}});
    EXPECT_EQ(buffer.Vertices[0].Color, video::SColor(0xFFFFFFFF));
    EXPECT_EQ(buffer.Vertices[1].Color, video::SColor(255, 0, 128, 255));
}
