// The image check that runs before any image bytes reach the engine's loaders.
#include "common/ImageCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* reason = checkImageBytes(data, size);
    // A reason is a readable message; touching every byte lets ASan catch a bad pointer.
    if (reason && std::strlen(reason) == 0)
        __builtin_trap();
    return 0;
}
