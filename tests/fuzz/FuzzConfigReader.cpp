// The configuration reader on arbitrary bytes: the XML check, then the engine's XML and attribute
// readers from memory behind the number checks, then every getter the start-up reads the settings
// with.
#include "app/ConfigReader.h"
#include "app/VideoDriverNames.h"

#include <irrlicht.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace irr;

namespace {
io::IFileSystem* fileSystem()
{
    static IrrlichtDevice* device = [] {
        SIrrlichtCreationParameters params;
        params.DriverType = video::EDT_NULL;
        params.LoggingLevel = ELL_NONE;
        return createDeviceEx(params);
    }();
    return device->getFileSystem();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> refusals;
    std::string why;
    io::IAttributes* a = readConfigAttributes(fileSystem(), bytes, "config.xml", refusals, why);
    if (!a)
        return 0;
    volatile long long sink = 0;
    if (a->existsAttribute("video_driver"))
        sink += a->getAttributeAsEnumeration("video_driver", kVideoDriverNames);
    for (const char* key : {"resolution_width", "resolution_height", "resolution_bits"})
        if (a->existsAttribute(key))
            sink += a->getAttributeAsInt(key);
    for (const char* key : {"full_screen", "stencil_buffer", "vertical_sync", "music_enabled"})
        if (a->existsAttribute(key))
            sink += a->getAttributeAsBool(key);
    for (const std::string& refusal : refusals)
        sink += static_cast<long long>(refusal.size());
    a->drop();
    return 0;
}
