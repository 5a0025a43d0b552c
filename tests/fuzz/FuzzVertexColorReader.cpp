// The vertex-colour file reader, fed through an engine memory file on the null device.
#include "scene/VertexColorFile.h"
#include "support/NullDevice.h"

#include <irrlicht.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

using namespace irr;

namespace {
io::IFileSystem* fileSystem()
{
    static IrrlichtDevice* device = openNullDevice();
    return device ? device->getFileSystem() : nullptr;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    io::IFileSystem* fs = fileSystem();
    if (!fs || size > size_t(std::numeric_limits<s32>::max()))
        return 0;
    std::vector<uint8_t> copy(data, data + size); // the engine wants writable memory
    io::IReadFile* file = fs->createMemoryReadFile(copy.data(), s32(size), "scene.vao", false);
    std::vector<VertexColorEntry> entries;
    readVertexColorFile(file, entries);
    if (file)
        file->drop();
    return 0;
}
