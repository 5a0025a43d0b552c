#pragma once
// A sprite is one rectangular region of a texture drawn as a screen-space quad (two triangles)
// with its own colour, draw size, rotation, scale and pivot. Coordinates are screen pixels from
// the top-left corner, y downward. Sprites are made only by the SpriteRenderer and drawn between
// its beginPass and endPass.
//
// Plain mode places an axis-aligned quad of the draw size at (x, y), moved by the anchor flags.
// Transform mode (SF_TRANSFORM) scales and rotates the texture-sized quad about a pivot and puts
// the pivot on (x, y); a positive angle turns the quad clockwise on screen.
#include "ui/SpriteFlags.h"

#include <irrlicht.h>

class SpriteRenderer;

// Colours handed to sprites are four bytes in the order red, green, blue, alpha.
using ColorBytes = const irr::u8*;

class Sprite {
public:
    virtual ~Sprite() = default;
    virtual void setColor(ColorBytes rgba) = 0;
    virtual void setSize(float w, float h) = 0; // plain-mode draw size, pixels
    virtual void setSize(int w, int h) = 0;
    virtual void setRotation(float radians) = 0;
    virtual void setScale(float x, float y) = 0;
    virtual void setScale(float s) = 0;
    virtual void setPivot(float x, float y) = 0; // pixels from the quad's top-left
    virtual void draw(irr::u32 mode, irr::u32 flags, float x, float y, ColorBytes rgba) = 0;
    virtual void draw(irr::u32 mode, irr::u32 flags, int x, int y, ColorBytes rgba) = 0;
    virtual void draw(irr::u32 mode, irr::u32 flags, float x, float y) = 0; // own colour
    virtual void draw(irr::u32 mode, irr::u32 flags, int x, int y) = 0;
    virtual void draw(float x, float y) = 0; // default mode, own flags, own colour
    virtual void draw(int x, int y) = 0;

    // Pixel size of the region the sprite was made from.
    virtual irr::u32 getWidth() const = 0;
    virtual irr::u32 getHeight() const = 0;
};

// Texture coordinates of a sprite's region: top-left (uMin, vMin), bottom-right (uMax, vMax).
struct SpriteTexCoords {
    float uMin = 0.0f, vMin = 0.0f, uMax = 1.0f, vMax = 1.0f;
};

class TexturedSprite : public Sprite {
public:
    // Holds one reference to texture (may be null). w, h: the region size in pixels.
    TexturedSprite(SpriteRenderer* renderer, irr::u32 flags, irr::u32 w, irr::u32 h,
                   irr::video::ITexture* texture, const SpriteTexCoords& coords);
    ~TexturedSprite() override;
    TexturedSprite(const TexturedSprite&) = delete;
    TexturedSprite& operator=(const TexturedSprite&) = delete;

    void setColor(ColorBytes rgba) override;
    void setSize(float w, float h) override;
    void setSize(int w, int h) override;
    void setRotation(float radians) override;
    void setScale(float x, float y) override;
    void setScale(float s) override;
    void setPivot(float x, float y) override;
    void draw(irr::u32 mode, irr::u32 flags, float x, float y, ColorBytes rgba) override;
    void draw(irr::u32 mode, irr::u32 flags, int x, int y, ColorBytes rgba) override;
    void draw(irr::u32 mode, irr::u32 flags, float x, float y) override;
    void draw(irr::u32 mode, irr::u32 flags, int x, int y) override;
    void draw(float x, float y) override;
    void draw(int x, int y) override;
    irr::u32 getWidth() const override { return pixelWidth_; }
    irr::u32 getHeight() const override { return pixelHeight_; }

    // The material a draw in this blend mode hands to the driver.
    irr::video::SMaterial buildMaterial(irr::u32 mode) const;
    // The four vertices of a draw (top-left, top-right, bottom-left, bottom-right of the texture)
    // for the draw flags, position and colour (ARGB as the engine keeps it).
    void buildQuad(irr::u32 flags, float x, float y, irr::video::SColor color,
                   irr::video::S3DVertex out[4]) const;

    irr::u32 getFlags() const { return flags_; }
    irr::video::ITexture* getTexture() const { return texture_; }
    const SpriteTexCoords& getTexCoords() const { return coords_; }
    irr::video::SColor getColor() const { return color_; }

    // The engine colour of four colour bytes: (a << 24) | (r << 16) | (g << 8) | b.
    static irr::video::SColor toColor(ColorBytes rgba);

private:
    void drawColored(irr::u32 mode, irr::u32 flags, float x, float y, irr::video::SColor color);

    irr::u32 pixelWidth_;
    irr::u32 pixelHeight_;
    irr::u32 flags_;
    irr::u32 defaultMode_ = BLEND_ALPHA;
    SpriteRenderer* renderer_;
    irr::video::IVideoDriver* driver_;
    irr::video::ITexture* texture_;
    SpriteTexCoords coords_;
    float left_, top_, right_, bottom_; // quad edges relative to its centre, pixels
    irr::video::SColor color_{0xFFFFFFFFu};
    float drawWidth_, drawHeight_; // plain-mode size, pixels
    float rotation_ = 0.0f;        // radians, clockwise on screen
    float scaleX_ = 1.0f, scaleY_ = 1.0f;
    float pivotX_ = 0.0f, pivotY_ = 0.0f; // relative to the centre, pixels
};

// Deletes a sprite drawn for the last time and takes its texture out of the driver, which would
// otherwise keep it registered (a splash, the intro's logos). Null does nothing; a sprite without
// a texture is only deleted.
void releaseSprite(Sprite* sprite, irr::video::IVideoDriver* driver);
