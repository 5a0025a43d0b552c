#pragma once
// The 2D renderer: opens a 2D pass (an orthographic projection in screen pixels, y downward) and
// turns image files or regions of engine images into sprites. Making a texture pads the image to
// power-of-two sizes, optionally surrounds it with a one-pixel border of replicated edge pixels,
// and gives fully transparent pixels the colour of their opaque neighbours so that bilinear
// filtering shows no dark fringes. Textures are registered with the driver under the sprite's
// name and stay there after the sprite is gone.
#include "ui/Sprite.h"
#include "ui/SpriteFlags.h"

#include <irrlicht.h>

#include <memory>
#include <string>
#include <vector>

class ImagePrefetch;
class EngineImageLoader;

class Renderer2D {
public:
    virtual ~Renderer2D() = default;
    // Prepares the driver for 2D drawing; call inside the frame, after the 3D scene. With a
    // scale, a pixel of the pass covers scale x scale pixels of the screen (a larger HUD).
    virtual void beginPass(float scale = 1.0f) = 0;
    virtual void endPass() = 0;
    virtual void setDefaultFlags(irr::u32 flags) = 0;
    // Reads an image file through the engine's file system; none when it cannot be read.
    // flags SF_DEFAULT: the default flags.
    virtual Sprite* loadSprite(const char* fileName, irr::u32 flags) = 0;
};

class SpriteRenderer : public Renderer2D {
public:
    explicit SpriteRenderer(irr::IrrlichtDevice* device);
    ~SpriteRenderer() override;

    void beginPass(float scale = 1.0f) override;
    void endPass() override {}
    void setDefaultFlags(irr::u32 flags) override { defaultFlags_ = flags; }
    Sprite* loadSprite(const char* fileName, irr::u32 flags) override;

    virtual Sprite* loadSpriteFromFile(const char* name, irr::io::IReadFile* file, irr::u32 flags);
    // A sprite of the whole image or of region (may be null). releaseImage: drop the caller's
    // reference to image on every path. None when no texture could be made.
    virtual Sprite* createSprite(const char* name, irr::video::IImage* image, bool releaseImage,
                                 irr::u32 flags, const SpriteRegion* region);
    // An image decoded by the engine's PNG reader, only after the file's bytes passed
    // checkImageBytes; none (and a line in the engine's log) for a missing, unreadable or
    // refused file. The name is looked up through the engine's file system (zip archives too).
    virtual irr::video::IImage* createImageFromFile(irr::io::IReadFile* file);
    virtual irr::video::IImage* createImageFromFile(const char* fileName);
    // Reads the named files now and decodes them ahead on a worker thread, in this order; a
    // later createImageFromFile(fileName) of one of them takes its image (or reports its
    // refusal) instead of reading and decoding it then. Replaces what an earlier call left.
    void prefetchImages(const std::vector<std::string>& fileNames);
    // From now on the engine's own image loading (the textures that scenes and meshes name)
    // takes what prefetchImages decoded, found by the file system's name of the file, and
    // decodes any other PNG as createImageFromFile does. A file refused there becomes one white
    // texel, so the engine's loaders never see its bytes. Lasts while this renderer lives.
    void serveEngineImages();
    // The texture step of createSprite: pads, borders and bleeds a working copy, registers it
    // with the driver as name. Restores the driver's texture creation flags.
    virtual bool makeTexture(const char* name, irr::video::ITexture*& texture,
                             SpriteTexCoords& coords, irr::video::IImage* image, irr::u32 flags,
                             const SpriteRegion* region);
    // Sprites of regions of one image that all draw from one texture, registered as name: each
    // region's texels (padded and bled as its own texture's would be) sit in the sheet inside a
    // one-pixel frame of what its own texture would give beyond its edges, so a sprite of the
    // sheet draws as a sprite of its own would. No mipmaps, no wrapping. sprites[i] is the
    // sprite of regions[i], null where that region is empty; false (and every slot null) when
    // no sheet could be made.
    virtual bool createSpriteSheet(const char* name, irr::video::IImage* image,
                                   const std::vector<SpriteRegion>& regions, irr::u32 flags,
                                   std::vector<Sprite*>& sprites);

    irr::IrrlichtDevice* getDevice() const { return device_; }
    irr::video::IVideoDriver* getDriver() const;
    const irr::video::SMaterial& getBaseMaterial() const { return baseMaterial_; }
    irr::u32 getDefaultFlags() const { return defaultFlags_; }

    // The projection beginPass sets for a W x H target on the given driver type: pass pixels
    // (screen pixels over scale) to the screen.
    static irr::core::matrix4 passProjection(irr::video::E_DRIVER_TYPE type, irr::u32 width,
                                             irr::u32 height, float scale = 1.0f);

private:
    // Adds image to the driver as name under the sprite flags' creation flags, then restores them.
    irr::video::ITexture* registerTexture(const char* name, irr::video::IImage* image,
                                          irr::u32 flags);
    irr::video::IImage* refuseImage(const irr::io::path& name, const char* reason) const;
    friend class EngineImageLoader;
    irr::video::IImage* loadEngineImage(irr::io::IReadFile* file);

    irr::IrrlichtDevice* device_;
    irr::video::SMaterial baseMaterial_;
    irr::u32 defaultFlags_ = SF_TINT | SF_ALPHA | SF_BILINEAR | SF_BORDER;
    std::unique_ptr<ImagePrefetch> prefetch_;
    EngineImageLoader* engineLoader_ = nullptr;
};

// The MaterialTypeParam of EMT_ONETEXTURE_BLEND for a source and destination factor, colour
// modulated once, alpha from texture times vertex colour.
irr::f32 spriteBlendParam(irr::video::E_BLEND_FACTOR source,
                          irr::video::E_BLEND_FACTOR destination);
