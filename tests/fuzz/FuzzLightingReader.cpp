// The lighting reader on raw file images (plain, or scrambled when the first byte is 0).
#include "scene/LightingFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LightingSettings settings;
    readLightingBytes(ByteBuffer(data, data + size), settings);
    return 0;
}
