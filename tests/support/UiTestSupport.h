#pragma once
// Shared fixtures of the UI tests beside the quiet null device (support/NullDevice.h): small
// in-memory images, a renderer that serves in-memory images by file name, a sprite that records
// its draws, and an image that refuses to be locked.
#include "support/NullDevice.h"
#include "ui/Sprite.h"
#include "ui/SpriteRenderer.h"

#include <irrlicht.h>

#include <map>
#include <string>
#include <vector>

namespace uitest {

using irr::u32;
using irr::video::IImage;
using irr::video::SColor;

// A w x h image of the format, filled with one colour.
inline IImage* makeImage(irr::video::IVideoDriver* driver, u32 w, u32 h, SColor fill,
                         irr::video::ECOLOR_FORMAT format = irr::video::ECF_A8R8G8B8)
{
    IImage* image = driver->createImage(format, irr::core::dimension2d<u32>(w, h));
    image->fill(fill);
    return image;
}

// A renderer whose createImageFromFile(name) hands out images registered under that name
// (a new reference each time), and otherwise reads through the engine as usual.
class ImageRenderer : public SpriteRenderer {
public:
    using SpriteRenderer::SpriteRenderer;
    ~ImageRenderer() override
    {
        for (auto& entry : images)
            entry.second->drop();
    }
    void add(const std::string& name, IImage* image) { images[name] = image; } // takes it
    using SpriteRenderer::createImageFromFile;
    IImage* createImageFromFile(const char* fileName) override
    {
        auto it = images.find(fileName ? fileName : "");
        if (it == images.end())
            return SpriteRenderer::createImageFromFile(fileName);
        it->second->grab();
        return it->second;
    }
    std::map<std::string, IImage*> images;
};

struct DrawCall {
    const Sprite* sprite;
    u32 mode, flags;
    float x, y;
    bool intPosition;
    SColor color;
    float scaleX, scaleY;
};

// A sprite of a given pixel size that appends every draw to a shared log.
class RecordingSprite : public Sprite {
public:
    RecordingSprite(u32 w, u32 h, std::vector<DrawCall>* log) : w_(w), h_(h), log_(log) {}
    void setColor(ColorBytes rgba) override { color_ = TexturedSprite::toColor(rgba); }
    void setSize(float, float) override {}
    void setSize(int, int) override {}
    void setRotation(float) override {}
    void setScale(float x, float y) override
    {
        sx_ = x;
        sy_ = y;
    }
    void setScale(float s) override { sx_ = sy_ = s; }
    void setPivot(float, float) override {}
    void draw(u32 mode, u32 flags, float x, float y, ColorBytes rgba) override
    {
        record(mode, flags, x, y, false, TexturedSprite::toColor(rgba));
    }
    void draw(u32 mode, u32 flags, int x, int y, ColorBytes rgba) override
    {
        record(mode, flags, float(x), float(y), true, TexturedSprite::toColor(rgba));
    }
    void draw(u32 mode, u32 flags, float x, float y) override
    {
        record(mode, flags, x, y, false, color_);
    }
    void draw(u32 mode, u32 flags, int x, int y) override
    {
        record(mode, flags, float(x), float(y), true, color_);
    }
    void draw(float x, float y) override { record(0, 0, x, y, false, color_); }
    void draw(int x, int y) override { record(0, 0, float(x), float(y), true, color_); }
    u32 getWidth() const override { return w_; }
    u32 getHeight() const override { return h_; }

private:
    void record(u32 mode, u32 flags, float x, float y, bool intPos, SColor c)
    {
        log_->push_back({this, mode, flags, x, y, intPos, c, sx_, sy_});
    }
    u32 w_, h_;
    std::vector<DrawCall>* log_;
    SColor color_{0xFFFFFFFFu};
    float sx_ = 1.0f, sy_ = 1.0f;
};

// Wraps a real image but refuses lock(): pixels can only be read through getPixel. It may claim
// another colour format than it has (for formats the driver does not create).
class UnlockableImage : public IImage {
public:
    explicit UnlockableImage(IImage* inner) // takes the reference
        : in_(inner), format_(inner->getColorFormat())
    {
    }
    UnlockableImage(IImage* inner, irr::video::ECOLOR_FORMAT claimed) : in_(inner), format_(claimed)
    {
    }
    ~UnlockableImage() override { in_->drop(); }
    void* lock() override { return nullptr; }
    void unlock() override {}
    const irr::core::dimension2d<u32>& getDimension() const override { return in_->getDimension(); }
    u32 getBitsPerPixel() const override { return in_->getBitsPerPixel(); }
    u32 getBytesPerPixel() const override { return in_->getBytesPerPixel(); }
    u32 getImageDataSizeInBytes() const override { return in_->getImageDataSizeInBytes(); }
    u32 getImageDataSizeInPixels() const override { return in_->getImageDataSizeInPixels(); }
    SColor getPixel(u32 x, u32 y) const override { return in_->getPixel(x, y); }
    void setPixel(u32 x, u32 y, const SColor& c, bool blend) override
    {
        in_->setPixel(x, y, c, blend);
    }
    irr::video::ECOLOR_FORMAT getColorFormat() const override { return format_; }
    u32 getRedMask() const override { return in_->getRedMask(); }
    u32 getGreenMask() const override { return in_->getGreenMask(); }
    u32 getBlueMask() const override { return in_->getBlueMask(); }
    u32 getAlphaMask() const override { return in_->getAlphaMask(); }
    u32 getPitch() const override { return in_->getPitch(); }
    void copyToScaling(void* t, u32 w, u32 h, irr::video::ECOLOR_FORMAT f, u32 p) override
    {
        in_->copyToScaling(t, w, h, f, p);
    }
    void copyToScaling(IImage* t) override { in_->copyToScaling(t); }
    void copyTo(IImage* t, const irr::core::position2d<irr::s32>& pos) override
    {
        in_->copyTo(t, pos);
    }
    void copyTo(IImage* t, const irr::core::position2d<irr::s32>& pos,
                const irr::core::rect<irr::s32>& src,
                const irr::core::rect<irr::s32>* clip) override
    {
        in_->copyTo(t, pos, src, clip);
    }
    void copyToWithAlpha(IImage* t, const irr::core::position2d<irr::s32>& pos,
                         const irr::core::rect<irr::s32>& src, const SColor& c,
                         const irr::core::rect<irr::s32>* clip) override
    {
        in_->copyToWithAlpha(t, pos, src, c, clip);
    }
    void copyToScalingBoxFilter(IImage* t, irr::s32 bias, bool blend) override
    {
        in_->copyToScalingBoxFilter(t, bias, blend);
    }
    void fill(const SColor& c) override { in_->fill(c); }

private:
    IImage* in_;
    irr::video::ECOLOR_FORMAT format_;
};

} // namespace uitest
