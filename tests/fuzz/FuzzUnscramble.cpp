// The data-file descrambler: any input unscrambles without fault, a plain file comes back
// unchanged, and scrambling the result gives the scrambled input back.
#include "common/DataFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ByteBuffer bytes(data, data + size);
    const ByteBuffer plain = unscrambleDataFile(bytes);
    if (size == 0 || data[0] != 0) {
        if (plain != bytes)
            std::abort();
    } else if (scrambleDataFile(plain) != bytes) {
        std::abort();
    }
    return 0;
}
