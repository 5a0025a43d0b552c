/*
 * Draws one sprite as a textured quad. Every draw overload resolves mode, flags and colour and
 * calls drawColored, which sets the material from buildMaterial and sends the four vertices built
 * by buildQuad as two triangles. The setters only store state that buildQuad reads at draw time.
 * The sprite holds a texture reference from construction to destruction.
 */
#include "ui/Sprite.h"

#include "ui/SpriteRenderer.h"

#include <cmath>
#include <utility>

using namespace irr;

// Corners sit around the origin: a 64 x 32 sprite spans -32..32 across and -16..16 down; the draw
// size starts at the pixel size.
TexturedSprite::TexturedSprite(SpriteRenderer* renderer, u32 flags, u32 w, u32 h,
                               video::ITexture* texture, const SpriteTexCoords& coords)
    : pixelWidth_(w), pixelHeight_(h), flags_(flags), renderer_(renderer),
      driver_(renderer ? renderer->getDriver() : nullptr), texture_(texture), coords_(coords),
      left_(-0.5f * f32(w)), top_(-0.5f * f32(h)), right_(0.5f * f32(w)), bottom_(0.5f * f32(h)),
      drawWidth_(f32(w)), drawHeight_(f32(h))
{
    if (texture_)
        texture_->grab();
}

TexturedSprite::~TexturedSprite()
{
    if (texture_)
        texture_->drop();
}

video::SColor TexturedSprite::toColor(ColorBytes rgba)
{
    // Null means opaque white; otherwise rgba[0..3] are red, green, blue and alpha.
    if (!rgba)
        return video::SColor(0xFFFFFFFFu);
    return video::SColor(rgba[3], rgba[0], rgba[1], rgba[2]);
}

void TexturedSprite::setColor(ColorBytes rgba)
{
    color_ = toColor(rgba);
}
void TexturedSprite::setSize(float w, float h)
{
    drawWidth_ = w;
    drawHeight_ = h;
}
void TexturedSprite::setSize(int w, int h)
{
    setSize(float(w), float(h));
}
void TexturedSprite::setRotation(float radians)
{
    rotation_ = radians;
}
void TexturedSprite::setScale(float x, float y)
{
    scaleX_ = x;
    scaleY_ = y;
}
void TexturedSprite::setScale(float s)
{
    setScale(s, s);
}
void TexturedSprite::setPivot(float x, float y)
{
    // Stores the pivot in the centred frame, measured from the top-left corner: for a 64 x 32
    // sprite, setPivot(32, 16) gives (0, 0). Only the SF_TRANSFORM path with centring flags reads
    // it.
    pivotX_ = left_ + x;
    pivotY_ = top_ + y;
}

void TexturedSprite::draw(u32 mode, u32 flags, float x, float y, ColorBytes rgba)
{
    drawColored(mode, flags, x, y, toColor(rgba));
}
void TexturedSprite::draw(u32 mode, u32 flags, int x, int y, ColorBytes rgba)
{
    drawColored(mode, flags, float(x), float(y), toColor(rgba));
}
void TexturedSprite::draw(u32 mode, u32 flags, float x, float y)
{
    drawColored(mode, flags, x, y, color_);
}
void TexturedSprite::draw(u32 mode, u32 flags, int x, int y)
{
    drawColored(mode, flags, float(x), float(y), color_);
}
void TexturedSprite::draw(float x, float y)
{
    drawColored(defaultMode_, flags_, x, y, color_);
}
void TexturedSprite::draw(int x, int y)
{
    drawColored(defaultMode_, flags_, float(x), float(y), color_);
}

video::SMaterial TexturedSprite::buildMaterial(u32 mode) const
{
    video::SMaterial m;
    if (renderer_)
        m = renderer_->getBaseMaterial();
    // Other modes keep the base material's blend; wrapping applies to layer 0 only, filtering to
    // every layer.
    if (mode == BLEND_ADD)
        m.MaterialTypeParam = spriteBlendParam(video::EBF_SRC_ALPHA, video::EBF_ONE);
    else if (mode == BLEND_MULTIPLY)
        m.MaterialTypeParam = spriteBlendParam(video::EBF_ZERO, video::EBF_SRC_COLOR);
    if (flags_ & SF_WRAP) {
        m.TextureLayer[0].TextureWrapU = video::ETC_REPEAT;
        m.TextureLayer[0].TextureWrapV = video::ETC_REPEAT;
    }
    for (u32 i = 0; i < video::MATERIAL_MAX_TEXTURES; ++i) {
        if (flags_ & SF_TRILINEAR)
            m.TextureLayer[i].TrilinearFilter = true;
        if (flags_ & SF_BILINEAR)
            m.TextureLayer[i].BilinearFilter = true;
    }
    m.TextureLayer[0].Texture = texture_;
    return m;
}

void TexturedSprite::buildQuad(u32 flags, float x, float y, video::SColor color,
                               video::S3DVertex out[4]) const
{
    // SF_TINT passes the colour through, else white; without SF_ALPHA the alpha is forced to 255,
    // and with SF_ALPHA but no tint the quad is white carrying only the colour's alpha.
    video::SColor c = (flags & SF_TINT) ? color : video::SColor(0xFFFFFFFFu);
    if (!(flags & SF_ALPHA))
        c.setAlpha(255);
    else if (!(flags & SF_TINT))
        c = video::SColor(color.getAlpha(), 255, 255, 255);

    f32 u0 = coords_.uMin, v0 = coords_.vMin, u1 = coords_.uMax, v1 = coords_.vMax;
    if (flags & SF_FLIP_X)
        std::swap(u0, u1);
    if (flags & SF_FLIP_Y)
        std::swap(v0, v1);

    f32 px[4], py[4];
    if (!(flags & SF_TRANSFORM)) {
        // Anchors (x, y) using the draw size from setSize: with a draw width of 40 and
        // SF_CENTER_X, x = 100 gives x0 = 80.
        f32 x0 = x, y0 = y;
        if (flags & SF_RIGHT)
            x0 = x - drawWidth_;
        if (flags & SF_CENTER_X)
            x0 -= drawWidth_ * 0.5f;
        if (flags & SF_BOTTOM)
            y0 = y - drawHeight_;
        if (flags & SF_CENTER_Y)
            y0 -= drawHeight_ * 0.5f;
        px[0] = x0;
        py[0] = y0;
        px[1] = x0 + drawWidth_;
        py[1] = y0;
        px[2] = x0;
        py[2] = y0 + drawHeight_;
        px[3] = x0 + drawWidth_;
        py[3] = y0 + drawHeight_;
    } else {
        // Uses the pixel-size corners from construction, so setSize has no effect here; the
        // centring flags switch to the pivot from setPivot.
        f32 pivotX = left_, pivotY = top_;
        if (flags & SF_RIGHT)
            pivotX = right_;
        if (flags & SF_CENTER_X)
            pivotX = pivotX_;
        if (flags & SF_BOTTOM)
            pivotY = bottom_;
        if (flags & SF_CENTER_Y)
            pivotY = pivotY_;
        // Scale first, then rotate, then move the pivot onto (x, y).
        f32 m0 = 1.0f, m1 = 0.0f, m4 = 0.0f, m5 = 1.0f;
        if (flags & SF_ROTATE) {
            const f32 ca = std::cos(rotation_), sa = std::sin(rotation_);
            m0 = ca;
            m1 = sa;
            m4 = -sa;
            m5 = ca;
        }
        if (flags & SF_SCALE) {
            m0 *= scaleX_;
            m1 *= scaleX_;
            m4 *= scaleY_;
            m5 *= scaleY_;
        }
        // Example: with SF_SCALE at 2, no rotation and the pivot at left_ = -32, the right corner
        // 32 is 64 from the pivot and lands at x + 128.
        const f32 cx[4] = {left_, right_, left_, right_};
        const f32 cy[4] = {top_, top_, bottom_, bottom_};
        for (int i = 0; i < 4; ++i) {
            const f32 rx = cx[i] - pivotX, ry = cy[i] - pivotY;
            px[i] = m0 * rx + m4 * ry + x;
            py[i] = m1 * rx + m5 * ry + y;
        }
    }
    const f32 tu[4] = {u0, u1, u0, u1};
    const f32 tv[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; ++i)
        out[i] = video::S3DVertex(px[i], py[i], 0.0f, 0.0f, 0.0f, 0.0f, c, tu[i], tv[i]);
}

void TexturedSprite::drawColored(u32 mode, u32 flags, float x, float y, video::SColor color)
{
    if (!driver_)
        return;
    driver_->setMaterial(buildMaterial(mode));
    video::S3DVertex vertices[4];
    buildQuad(flags, x, y, color, vertices);
    // Vertices run top-left, top-right, bottom-left, bottom-right; the two triangles share the
    // edge from vertex 1 to vertex 2.
    static const u16 indices[6] = {0, 1, 2, 3, 2, 1};
    driver_->drawVertexPrimitiveList(vertices, 4, indices, 2, video::EVT_STANDARD,
                                     scene::EPT_TRIANGLES, video::EIT_16BIT);
}

void releaseSprite(Sprite* sprite, video::IVideoDriver* driver)
{
    auto* drawn = dynamic_cast<TexturedSprite*>(sprite);
    video::ITexture* texture = drawn ? drawn->getTexture() : nullptr;
    // The extra reference keeps the texture valid after the sprite's destructor drops its own,
    // until removeTexture has run; other sprite types are just deleted.
    if (texture)
        texture->grab(); // alive until the driver has let it go
    delete sprite;
    if (texture) {
        if (driver)
            driver->removeTexture(texture);
        texture->drop();
    }
}
