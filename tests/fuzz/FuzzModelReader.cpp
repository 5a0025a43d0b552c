// The ragdoll model reader on raw file images: plain XML, or scrambled when the first byte is 0.
#include "physics/RagdollModel.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ByteBuffer bytes(data, data + size);
    ModelReadResult r = readRagdollModel(nullptr, bytes);
    std::unique_ptr<RagdollModel> model(r.model);
    return 0;
}
