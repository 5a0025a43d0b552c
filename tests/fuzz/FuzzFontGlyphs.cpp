// Font glyph cutting (BitmapFont::buildGlyphs) on arbitrary images. The input is a small header
// and raw pixels, so the fuzzer works on the cutting itself rather than on the engine's decoders:
//   format u8 (index into kFormats), width u16, height u16 (little-endian), then pixel bytes
//   in the engine's layout for that format (missing bytes are zero).
#include "support/NullDevice.h"
#include "ui/Font.h"
#include "ui/SpriteRenderer.h"

#include <irrlicht.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace irr;

namespace {

const video::ECOLOR_FORMAT kFormats[] = {video::ECF_A8R8G8B8, video::ECF_R8G8B8,
                                         video::ECF_A1R5G5B5, video::ECF_R5G6B5, video::ECF_R16F};
constexpr size_t kHeader = 5;
constexpr u32 kMaxPixels = 1u << 16; // keeps one run around a millisecond

// Hands the font the image made from the fuzz input instead of reading a file.
class InputRenderer : public SpriteRenderer {
public:
    using SpriteRenderer::createImageFromFile;
    using SpriteRenderer::SpriteRenderer;
    video::IImage* createImageFromFile(const char*) override
    {
        if (image)
            image->grab();
        return image;
    }
    video::IImage* image = nullptr;
};

IrrlichtDevice* device()
{
    static IrrlichtDevice* d = openNullDevice();
    return d;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IrrlichtDevice* dev = device();
    if (!dev || size < kHeader)
        return 0;
    const video::ECOLOR_FORMAT format = kFormats[data[0] % (sizeof kFormats / sizeof *kFormats)];
    const u32 w = u32(data[1]) | u32(data[2]) << 8, h = u32(data[3]) | u32(data[4]) << 8;
    if (w == 0 || h == 0 || u64(w) * h > kMaxPixels)
        return 0;

    video::IVideoDriver* driver = dev->getVideoDriver();
    video::IImage* image = driver->createImage(format, core::dimension2d<u32>(w, h));
    if (!image)
        return 0;
    u8* pixels = static_cast<u8*>(image->lock());
    const size_t bytes = size_t(image->getPitch()) * h;
    std::memset(pixels, 0, bytes);
    std::memcpy(pixels, data + kHeader, std::min(bytes, size - kHeader));
    image->unlock();

    static InputRenderer renderer(dev);
    renderer.image = image;
    {
        BitmapFont font(&renderer, "fuzz.png");
        if (font.load()) {
            // Glyphs in use: widths over the whole printable range and beyond.
            char text[257];
            for (int i = 0; i < 256; ++i)
                text[i] = char(i + 1);
            text[256] = 0;
            (void)font.getTextWidth(text, 1.5f);
        }
    }
    renderer.image = nullptr;
    image->drop();
    driver->removeAllTextures(); // the glyph textures stay registered otherwise
    return 0;
}
