#pragma once
// The sprite flag word and the blend modes. One 32-bit word carries both the creation options of
// a sprite (filtering, mip maps, border, wrapping; read from the sprite's own flags) and the
// per-draw options (colour use, anchoring, flipping, transform). Fonts reuse the anchor bits as
// text alignment flags.
#include <irrlicht.h>

// --- draw flags ---
constexpr irr::u32 SF_TINT = 0x1;        // red, green, blue from the colour; otherwise white
constexpr irr::u32 SF_ALPHA = 0x2;       // alpha from the colour; otherwise opaque
constexpr irr::u32 SF_CENTER_X = 0x4;    // plain: x -= width/2;  transform: pivot x = custom pivot
constexpr irr::u32 SF_RIGHT = 0x8;       // plain: x -= width;    transform: pivot x = right edge
constexpr irr::u32 SF_CENTER_Y = 0x10;   // plain: y -= height/2; transform: pivot y = custom pivot
constexpr irr::u32 SF_BOTTOM = 0x20;     // plain: y -= height;   transform: pivot y = bottom edge
constexpr irr::u32 SF_FLIP_X = 0x40;     // mirror the texture horizontally
constexpr irr::u32 SF_FLIP_Y = 0x80;     // mirror the texture vertically
constexpr irr::u32 SF_TRANSFORM = 0x100; // pivot, rotation and scale instead of plain placement
constexpr irr::u32 SF_ROTATE = 0x200;    // transform mode: apply the rotation
constexpr irr::u32 SF_SCALE = 0x400;     // transform mode: apply the scale

// --- creation flags ---
constexpr irr::u32 SF_BILINEAR = 0x10000;  // bilinear filtering on all texture layers
constexpr irr::u32 SF_TRILINEAR = 0x20000; // trilinear filtering (implies mip maps)
constexpr irr::u32 SF_MIPMAPS = 0x40000;   // mip-mapped texture
constexpr irr::u32 SF_BORDER = 0x80000;    // one-pixel border of replicated edge pixels
constexpr irr::u32 SF_WRAP = 0x100000;     // layer 0 repeats instead of clamping

// Flags value that stands for "the renderer's default flags" where flags are taken.
constexpr irr::u32 SF_DEFAULT = 0xFFFFFFFFu;

// Blend modes of Sprite::draw; any other value blends like BLEND_ALPHA.
constexpr irr::u32 BLEND_ALPHA = 0;    // src alpha, one minus src alpha
constexpr irr::u32 BLEND_ADD = 1;      // src alpha, one
constexpr irr::u32 BLEND_MULTIPLY = 2; // zero, src colour

// A region of a source image in pixels: top-left corner and size.
struct SpriteRegion {
    irr::s16 x = 0;
    irr::s16 y = 0;
    irr::s16 width = 0;
    irr::s16 height = 0;
};
