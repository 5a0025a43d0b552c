// The ragdoll model reader on scrambled files: the input is the plain text, scrambled here, so
// the fuzzer's mutations stay meaningful XML while the reader goes through its descrambling.
#include "physics/RagdollModel.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ByteBuffer scrambled = scrambleDataFile(ByteBuffer(data, data + size));
    ModelReadResult r = readRagdollModel(nullptr, scrambled);
    std::unique_ptr<RagdollModel> model(r.model);
    return 0;
}
