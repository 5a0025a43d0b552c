/*
 * Prepares the pixels a sprite texture is made from. buildTextureImage copies the image, or a
 * region of it, into a power-of-two A8R8G8B8 image, optionally framed by one pixel, runs
 * bleedTransparentEdges on it and computes texture coordinates covering only the region.
 * bleedTransparentEdges locks the image once and uses PixelPlane to read and write raw pixel
 * values.
 */
#include "ui/SpriteTexture.h"

#include <algorithm>

using namespace irr;
using video::IImage;

u32 nextPowerOfTwo(u32 value)
{
    // Subtracting one keeps exact powers: 8 becomes 7, smears to 0b111 and returns 8, while 5
    // becomes 4, smears to 7 and also returns 8. For 0 and above 2^31 the smear fills all 32 bits
    // and the sum wraps to 0.
    u32 v = value - 1;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return v + 1;
}

IImage* buildTextureImage(video::IVideoDriver* driver, IImage* image, u32 flags,
                          const SpriteRegion* region, SpriteTexCoords& coords)
{
    if (!driver || !image)
        return nullptr;
    const core::dimension2d<u32> full = image->getDimension();
    s32 ox = 0, oy = 0;
    s64 w = full.Width, h = full.Height;
    if (region) {
        ox = region->x;
        oy = region->y;
        w = region->width;
        h = region->height;
    }
    // An empty region would make a texture of size 0; a negative origin lies outside the image.
    if (w <= 0 || h <= 0 || ox < 0 || oy < 0)
        return nullptr;
    const bool border = (flags & SF_BORDER) != 0;
    const u32 extra = border ? 2 : 0;
    // Caps each side at 2^30 so that, with two border pixels added, rounding up yields at most
    // 2^31.
    if (w > 0x40000000 || h > 0x40000000)
        return nullptr;
    const u32 tw = nextPowerOfTwo(u32(w) + extra);
    const u32 th = nextPowerOfTwo(u32(h) + extra);
    if (tw == 0 || th == 0)
        return nullptr;

    IImage* work = nullptr;
    // Reuses the caller's image only when it is taken whole and already has the texture size; with
    // SF_BORDER that never holds, since tw is at least w + 2.
    if (full.Width == tw && full.Height == th && u32(w) == full.Width && u32(h) == full.Height &&
        ox == 0 && oy == 0) {
        work = image;
        work->grab();
    } else {
        work = driver->createImage(video::ECF_A8R8G8B8, core::dimension2d<u32>(tw, th));
        if (!work)
            return nullptr;
        work->fill(video::SColor(0));
        const s32 at = border ? 1 : 0;
        image->copyTo(work, core::position2d<s32>(at, at),
                      core::rect<s32>(ox, oy, ox + s32(w), oy + s32(h)));
    }
    bleedTransparentEdges(work, border, u32(w), u32(h));

    const float ftw = float(tw), fth = float(th);
    if (border) {
        coords.uMin = 1.0f / ftw;
        coords.vMin = 1.0f / fth;
        // Example: a 30-pixel region with a border gives tw = 32, so u runs from 1/32 to 31/32 and
        // the frame texels lie outside that range.
        coords.uMax = float(w) / ftw + 1.0f / ftw;
        coords.vMax = float(h) / fth + 1.0f / fth;
    } else {
        coords.uMin = 0.0f;
        coords.vMin = 0.0f;
        coords.uMax = float(w) / ftw;
        coords.vMax = float(h) / fth;
    }
    return work;
}

namespace {

// Pixel access for the two alpha formats, as raw 32-bit values (16-bit values widened).
struct PixelPlane {
    u8* data;
    u32 pitch; // bytes per row
    bool wide; // 32-bit pixels; else 16-bit

    u32 get(u32 x, u32 y) const
    {
        const u8* row = data + size_t(y) * pitch;
        return wide ? reinterpret_cast<const u32*>(row)[x] : reinterpret_cast<const u16*>(row)[x];
    }
    void set(u32 x, u32 y, u32 v)
    {
        u8* row = data + size_t(y) * pitch;
        if (wide)
            reinterpret_cast<u32*>(row)[x] = v;
        else
            reinterpret_cast<u16*>(row)[x] = u16(v);
    }
};

} // namespace

void bleedTransparentEdges(IImage* image, bool border, u32 w, u32 h)
{
    if (!image)
        return;
    if (border) {
        w += 2;
        h += 2;
    }
    const core::dimension2d<u32> dim = image->getDimension();
    // Needs at least two pixels each way so that w - 1, w - 2, h - 1 and h - 2 stay inside the
    // image.
    if (dim.Width < 2 || dim.Height < 2 || w < 2 || h < 2)
        return;
    w = std::min(w, dim.Width);
    h = std::min(h, dim.Height);
    const u32 alphaMask = image->getAlphaMask();
    if (alphaMask == 0)
        return;
    u32 redShift = 0, greenShift = 0;
    bool wide = false;
    switch (image->getColorFormat()) {
    case video::ECF_A8R8G8B8:
        redShift = 16;
        greenShift = 8;
        wide = true;
        break;
    case video::ECF_A1R5G5B5:
        redShift = 10;
        greenShift = 5;
        break;
    default: return; // no other format carries alpha bits we can address
    }
    void* locked = image->lock();
    if (!locked)
        return;
    PixelPlane px{static_cast<u8*>(locked), image->getPitch(), wide};
    const u32 redMask = image->getRedMask();
    const u32 greenMask = image->getGreenMask();
    const u32 blueMask = image->getBlueMask();

    for (u32 y = 0; y < h; ++y) {
        for (u32 x = 0; x < w; ++x) {
            if (px.get(x, y) & alphaMask)
                continue;
            // Alpha bits are never written, so a filled pixel stays transparent and does not feed
            // later neighbours in this pass: colour spreads exactly one pixel from opaque texels.
            // A pixel with no opaque neighbour keeps its value.
            u32 red = 0, green = 0, blue = 0, count = 0;
            const u32 x0 = x > 0 ? x - 1 : 0, x1 = std::min(x + 1, w - 1);
            const u32 y0 = y > 0 ? y - 1 : 0, y1 = std::min(y + 1, h - 1);
            for (u32 ny = y0; ny <= y1; ++ny) {
                for (u32 nx = x0; nx <= x1; ++nx) {
                    const u32 p = px.get(nx, ny);
                    if (!(p & alphaMask))
                        continue;
                    red += (p & redMask) >> redShift;
                    green += (p & greenMask) >> greenShift;
                    blue += p & blueMask;
                    ++count;
                }
            }
            if (count > 0)
                px.set(x, y,
                       (green / count) << greenShift | (red / count) << redShift | (blue / count));
        }
    }

    // Repeat the area's last column and row into the padding so filtering stays clean.
    if (w < dim.Width)
        for (u32 y = 0; y < h; ++y)
            px.set(w, y, px.get(w - 1, y));
    if (h < dim.Height)
        for (u32 x = 0; x < w; ++x)
            px.set(x, h, px.get(x, h - 1));
    if (w < dim.Width && h < dim.Height)
        px.set(w, h, px.get(w - 1, h - 1));

    if (border) {
        // Columns are rebuilt before rows, so each corner takes the row-1 frame pixel, which by
        // then holds the nearest inner corner's colour.
        for (u32 y = 1; y + 1 < h; ++y) {
            image->setPixel(0, y, image->getPixel(1, y));
            image->setPixel(w - 1, y, image->getPixel(w - 2, y));
        }
        for (u32 x = 0; x < w; ++x) {
            image->setPixel(x, 0, image->getPixel(x, 1));
            image->setPixel(x, h - 1, image->getPixel(x, h - 2));
        }
    }
    image->unlock();
}
