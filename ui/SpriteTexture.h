#pragma once
// Image work behind sprite textures, done once when a sprite is made: the power-of-two working
// image with its optional one-pixel border, and the colour bleed into transparent pixels.
#include "ui/Sprite.h"
#include "ui/SpriteFlags.h"

#include <irrlicht.h>

// Smallest power of two >= value (32-bit; 0 for 0 and for values above 2^31).
irr::u32 nextPowerOfTwo(irr::u32 value);

// The image a texture is made from, for image (or its region) under flags (SF_BORDER matters).
// Returns image itself (one extra reference grabbed) when it already has the texture size and is
// used whole, else a new A8R8G8B8 image; the caller drops the result. coords receives the
// region's texture coordinates. None when the size is empty or too large.
irr::video::IImage* buildTextureImage(irr::video::IVideoDriver* driver, irr::video::IImage* image,
                                      irr::u32 flags, const SpriteRegion* region,
                                      SpriteTexCoords& coords);

// Gives every fully transparent pixel of the used w x h area (plus the border frame when border
// is set) the average colour of its non-transparent 3x3 neighbours, repeats the area's last
// column and row into the padding, and rebuilds the border frame from the pixels next to it.
void bleedTransparentEdges(irr::video::IImage* image, bool border, irr::u32 w, irr::u32 h);
