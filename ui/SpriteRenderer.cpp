/*
 * Sets up the 2D pass and turns image files into sprites. A named file goes through
 * createImageFromFile(fileName), which takes a prefetched result or opens the file, to
 * createImageFromFile(file), which checks the bytes and decodes them with the PNG loader alone;
 * createSprite then builds a texture through makeTexture and registerTexture and wraps it in a
 * TexturedSprite. serveEngineImages adds an EngineImageLoader to the driver so that the engine's
 * own PNG loading takes the same path through loadEngineImage. Each refusal is logged by
 * refuseImage, which returns null for the caller to pass on.
 */
#include "ui/SpriteRenderer.h"

#include "ui/ImagePrefetch.h"
#include "ui/SpriteTexture.h"

#include <new>
#include <vector>

using namespace irr;

f32 spriteBlendParam(video::E_BLEND_FACTOR source, video::E_BLEND_FACTOR destination)
{
    // Colour is modulated once (no brightening), and alpha comes from texture alpha times vertex
    // alpha, which lets SF_ALPHA fade a sprite.
    return video::pack_textureBlendFunc(source, destination, video::EMFN_MODULATE_1X,
                                        video::EAS_TEXTURE | video::EAS_VERTEX_COLOR);
}

SpriteRenderer::SpriteRenderer(IrrlichtDevice* device) : device_(device)
{
    // Defaults to ordinary alpha blending; buildMaterial is where a draw's blend mode is applied.
    baseMaterial_.MaterialType = video::EMT_ONETEXTURE_BLEND;
    baseMaterial_.MaterialTypeParam =
        spriteBlendParam(video::EBF_SRC_ALPHA, video::EBF_ONE_MINUS_SRC_ALPHA);
    baseMaterial_.Lighting = false;
    // Depth is neither tested nor written and back faces are not culled, so 2D quads draw in call
    // order over the 3D scene whatever their winding.
    baseMaterial_.ZBuffer = video::ECFN_NEVER; // 0: no depth test
    baseMaterial_.ZWriteEnable = false;
    baseMaterial_.BackfaceCulling = false;
    for (u32 i = 0; i < video::MATERIAL_MAX_TEXTURES; ++i) {
        baseMaterial_.TextureLayer[i].BilinearFilter = false;
        baseMaterial_.TextureLayer[i].TrilinearFilter = false;
        // Clamping keeps filtering at an edge from sampling the opposite edge of the texture.
        baseMaterial_.TextureLayer[i].TextureWrapU = video::ETC_CLAMP_TO_EDGE;
        baseMaterial_.TextureLayer[i].TextureWrapV = video::ETC_CLAMP_TO_EDGE;
    }
}

// The driver's image loader for PNG files while a renderer serves them (added last, so the
// engine asks it first); once its renderer is gone it declines, and the engine's own loaders
// take over again.
class EngineImageLoader : public video::IImageLoader {
public:
    explicit EngineImageLoader(SpriteRenderer* renderer) : renderer_(renderer) {}
    void detach() { renderer_ = nullptr; }
    bool isALoadableFileExtension(const io::path& fileName) const override
    {
        return renderer_ && core::hasFileExtension(fileName, "png");
    }
    // Declining every content probe means this loader is chosen only by the .png extension.
    bool isALoadableFileFormat(io::IReadFile*) const override { return false; }
    video::IImage* loadImage(io::IReadFile* file) const override
    {
        return renderer_ && file ? renderer_->loadEngineImage(file) : nullptr;
    }

private:
    SpriteRenderer* renderer_;
};

SpriteRenderer::~SpriteRenderer()
{
    // detach comes before drop so that, should the driver still hold the loader, it declines every
    // file instead of calling into a destroyed renderer.
    if (engineLoader_) {
        engineLoader_->detach();
        engineLoader_->drop();
    }
}

void SpriteRenderer::serveEngineImages()
{
    video::IVideoDriver* driver = getDriver();
    // A second call, or a call without a driver, adds nothing.
    if (engineLoader_ || !driver)
        return;
    engineLoader_ = new EngineImageLoader(this);
    driver->addExternalImageLoader(engineLoader_);
}

video::IImage* SpriteRenderer::loadEngineImage(io::IReadFile* file)
{
    video::IImage* image = nullptr;
    const char* reason = nullptr;
    // A prefetched entry is found by the absolute form of the engine's file name; only a file that
    // was not prefetched is read and checked here.
    if (prefetch_ &&
        prefetch_->takeByName(device_->getFileSystem()->getAbsolutePath(file->getFileName()), image,
                              reason)) {
        if (!image)
            refuseImage(file->getFileName(), reason);
    } else {
        image = createImageFromFile(file);
    }
    if (!image) {
        // The refused file becomes a 1 x 1 white image so that the engine receives an image and
        // never tries other loaders on those bytes.
        image = getDriver()->createImage(video::ECF_A8R8G8B8, core::dimension2du(1, 1));
        if (image)
            image->fill(video::SColor(0xffffffff));
    }
    return image;
}

video::IVideoDriver* SpriteRenderer::getDriver() const
{
    return device_ ? device_->getVideoDriver() : nullptr;
}

core::matrix4 SpriteRenderer::passProjection(video::E_DRIVER_TYPE type, u32 width, u32 height,
                                             float scale)
{
    // Zero sizes count as 1 and a scale of zero or less as 1, so nothing divides by zero. Example:
    // width 800, scale 1 gives m[0] = 0.0025, mapping x 0 to -1 and x 800 to +1; scale 2 maps x
    // 400 to +1, so 400 pass pixels span the screen.
    const f32 w = f32(width ? width : 1), h = f32(height ? height : 1);
    const f32 s = scale > 0.0f ? scale : 1.0f;
    core::matrix4 m(core::matrix4::EM4CONST_NOTHING);
    for (u32 i = 0; i < 16; ++i)
        m[i] = 0.0f;
    m[0] = 2.0f * s / w;
    // The negative y factor with +1 offset turns y downward: y 0 maps to +1 (top), y = height to
    // -1.
    m[5] = -2.0f * s / h;
    m[10] = 1.0f;
    m[15] = 1.0f;
    switch (type) {
    case video::EDT_DIRECT3D8:
    case video::EDT_DIRECT3D9:
        // Half a pixel, so that texels meet pixels exactly.
        m[12] = -1.0f - 1.0f / w;
        m[13] = 1.0f + 1.0f / h;
        break;
    default:
        // OpenGL (this engine version applies the matrix as given: +1 there would push the whole
        // pass off screen), the software renderers and the null driver.
        m[12] = -1.0f;
        m[13] = 1.0f;
        break;
    }
    return m;
}

void SpriteRenderer::beginPass(float scale)
{
    video::IVideoDriver* driver = getDriver();
    if (!driver)
        return;
    const core::dimension2d<u32> size = driver->getCurrentRenderTargetSize();
    // World and view are identity, so vertex positions are pass pixels fed straight to the
    // projection; the size is that of the current render target, not necessarily the window.
    driver->setTransform(video::ETS_WORLD, core::IdentityMatrix);
    driver->setTransform(video::ETS_VIEW, core::IdentityMatrix);
    driver->setTransform(video::ETS_PROJECTION,
                         passProjection(driver->getDriverType(), size.Width, size.Height, scale));
}

Sprite* SpriteRenderer::loadSprite(const char* fileName, u32 flags)
{
    video::IImage* image = createImageFromFile(fileName);
    if (!image)
        return nullptr;
    // releaseImage true hands the loaded image's reference to createSprite, which drops it.
    return createSprite(fileName, image, true, flags, nullptr);
}

Sprite* SpriteRenderer::loadSpriteFromFile(const char* name, io::IReadFile* file, u32 flags)
{
    video::IImage* image = createImageFromFile(file);
    if (!image)
        return nullptr;
    return createSprite(name, image, true, flags, nullptr);
}

video::IImage* SpriteRenderer::createImageFromFile(io::IReadFile* file)
{
    video::IVideoDriver* driver = getDriver();
    if (!driver || !file)
        return nullptr;
    const io::path& name = file->getFileName();
    std::vector<unsigned char> bytes;
    if (const char* reason = readCheckedImageBytes(file, bytes))
        return refuseImage(name, reason);

    // The PNG loader alone decodes exactly the checked bytes: the engine's fallback of probing
    // every loader on a file the PNG loader rejects is never reached.
    video::IImageLoader* loader = pngLoader(driver);
    // false: the memory file does not own bytes; bytes outlives it because memory is dropped
    // before this function returns.
    io::IReadFile* memory = loader ? device_->getFileSystem()->createMemoryReadFile(
                                         bytes.data(), s32(bytes.size()), name, false)
                                   : nullptr;
    if (!memory)
        return refuseImage(name, "no PNG reader");
    video::IImage* image = loader->loadImage(memory);
    memory->drop();
    if (!image)
        return refuseImage(name, "PNG data cannot be decoded");
    return image;
}

void SpriteRenderer::prefetchImages(const std::vector<std::string>& fileNames)
{
    // Resetting first waits for the old worker and drops its untaken images before any new reading
    // starts.
    prefetch_.reset(); // what an earlier call decoded and no one took
    if (device_ && !fileNames.empty())
        prefetch_ = std::make_unique<ImagePrefetch>(device_, fileNames);
}

video::IImage* SpriteRenderer::createImageFromFile(const char* fileName)
{
    if (!getDriver() || !fileName)
        return nullptr;
    video::IImage* image = nullptr;
    const char* reason = nullptr;
    io::path name;
    // A prefetched name is taken once; a second call for the same name opens and decodes the file
    // again.
    if (prefetch_ && prefetch_->take(fileName, image, reason, name))
        return image ? image : refuseImage(name, reason);
    io::IReadFile* file = device_->getFileSystem()->createAndOpenFile(io::path(fileName));
    if (!file)
        return refuseImage(fileName, "image file not found");
    image = createImageFromFile(file);
    file->drop();
    return image;
}

video::IImage* SpriteRenderer::refuseImage(const io::path& name, const char* reason) const
{
    // Without a device or logger the refusal is silent; the result is always null so callers can
    // return it directly.
    if (ILogger* logger = device_ ? device_->getLogger() : nullptr)
        logger->log("Image not loaded", (name + ": " + reason).c_str(), ELL_ERROR);
    return nullptr;
}

Sprite* SpriteRenderer::createSprite(const char* name, video::IImage* image, bool releaseImage,
                                     u32 flags, const SpriteRegion* region)
{
    // SF_DEFAULT is replaced before anything else, so the sprite stores the real flags.
    if (flags == SF_DEFAULT)
        flags = defaultFlags_;
    if (!image)
        return nullptr;
    u32 w = image->getDimension().Width, h = image->getDimension().Height;
    if (region) {
        // A region of zero or negative size yields a zero dimension, which skips makeTexture and
        // returns no sprite, yet the image is still dropped when asked.
        w = region->width > 0 ? u32(region->width) : 0;
        h = region->height > 0 ? u32(region->height) : 0;
    }
    SpriteTexCoords coords;
    video::ITexture* texture = nullptr;
    const bool made = w > 0 && h > 0 && makeTexture(name, texture, coords, image, flags, region);
    if (releaseImage)
        image->drop();
    if (!made)
        return nullptr;
    // nothrow: a failed allocation returns null instead of throwing.
    return new (std::nothrow) TexturedSprite(this, flags, w, h, texture, coords);
}

bool SpriteRenderer::makeTexture(const char* name, video::ITexture*& texture,
                                 SpriteTexCoords& coords, video::IImage* image, u32 flags,
                                 const SpriteRegion* region)
{
    texture = nullptr;
    video::IVideoDriver* driver = getDriver();
    if (!driver || !image)
        return false;
    // buildTextureImage returns a new working image and fills coords; the working image is dropped
    // once the driver has its texture.
    video::IImage* work = buildTextureImage(driver, image, flags, region, coords);
    if (work) {
        texture = registerTexture(name, work, flags);
        work->drop();
    }
    return texture != nullptr;
}

video::ITexture* SpriteRenderer::registerTexture(const char* name, video::IImage* image, u32 flags)
{
    video::IVideoDriver* driver = getDriver();
    // The three creation flags are saved here and restored after addTexture, so textures the
    // engine makes elsewhere keep their own settings.
    const bool mipMaps = driver->getTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS);
    const bool quality = driver->getTextureCreationFlag(video::ETCF_OPTIMIZED_FOR_QUALITY);
    const bool noAlpha = driver->getTextureCreationFlag(video::ETCF_NO_ALPHA_CHANNEL);
    // Trilinear filtering needs mip maps: flags SF_TRILINEAR alone still turns
    // ETCF_CREATE_MIP_MAPS on.
    if (flags & SF_TRILINEAR)
        flags |= SF_MIPMAPS;
    driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, (flags & SF_MIPMAPS) != 0);
    driver->setTextureCreationFlag(video::ETCF_OPTIMIZED_FOR_QUALITY, true);
    driver->setTextureCreationFlag(video::ETCF_NO_ALPHA_CHANNEL, false);
    // A null name registers the texture under an empty path.
    video::ITexture* texture = driver->addTexture(io::path(name ? name : ""), image);
    driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, mipMaps);
    driver->setTextureCreationFlag(video::ETCF_OPTIMIZED_FOR_QUALITY, quality);
    driver->setTextureCreationFlag(video::ETCF_NO_ALPHA_CHANNEL, noAlpha);
    return texture;
}
