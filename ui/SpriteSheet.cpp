// Sprites that share one texture: see SpriteRenderer::createSpriteSheet.
#include "ui/SpriteRenderer.h"
#include "ui/SpriteTexture.h"

#include <algorithm>
#include <new>

using namespace irr;

namespace {
// Where region i's pixels lie in the sheet, and the image they come from: the texture image the
// region would get on its own (padded, bled), so that the sheet holds the same texels.
struct Tile {
    video::IImage* own = nullptr;
    SpriteTexCoords ownCoords;
    u32 width = 0, height = 0; // the region's size
    u32 x = 0, y = 0;          // the tile's corner in the sheet; the region starts one further
};

// Shelves left to right, top to bottom, in a sheet sheetWidth wide; returns the height used.
u32 placeTiles(std::vector<Tile>& tiles, u32 sheetWidth)
{
    u32 x = 0, y = 0, shelf = 0;
    for (Tile& tile : tiles) {
        if (tile.width == 0)
            continue;
        const u32 w = tile.width + 2, h = tile.height + 2;
        if (x + w > sheetWidth) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        tile.x = x;
        tile.y = y;
        x += w;
        shelf = std::max(shelf, h);
    }
    return y + shelf;
}

// Copies the region's texels and a one-pixel frame around them as clamp-to-edge sampling of its
// own texture would see them: the frame repeats its own texture's edge, or the padding column
// and row that texture has beyond the region.
void copyTile(const Tile& tile, video::IImage* sheet)
{
    const core::dimension2du own = tile.own->getDimension();
    const u32 ox = u32(tile.ownCoords.uMin * float(own.Width) + 0.5f);
    const u32 oy = u32(tile.ownCoords.vMin * float(own.Height) + 0.5f);
    for (s32 dy = -1; dy <= s32(tile.height); ++dy)
        for (s32 dx = -1; dx <= s32(tile.width); ++dx) {
            const u32 sx = u32(std::clamp(s32(ox) + dx, 0, s32(own.Width) - 1));
            const u32 sy = u32(std::clamp(s32(oy) + dy, 0, s32(own.Height) - 1));
            sheet->setPixel(u32(s32(tile.x) + 1 + dx), u32(s32(tile.y) + 1 + dy),
                            tile.own->getPixel(sx, sy));
        }
}
} // namespace

bool SpriteRenderer::createSpriteSheet(const char* name, video::IImage* image,
                                       const std::vector<SpriteRegion>& regions, u32 flags,
                                       std::vector<Sprite*>& sprites)
{
    sprites.assign(regions.size(), nullptr);
    video::IVideoDriver* driver = getDriver();
    if (!driver || !image)
        return false;
    if (flags == SF_DEFAULT)
        flags = defaultFlags_;
    flags &= ~(SF_MIPMAPS | SF_TRILINEAR | SF_WRAP); // each sprite keeps to its own tile

    std::vector<Tile> tiles(regions.size());
    bool any = false;
    u32 widest = 0;
    for (size_t i = 0; i < regions.size(); ++i) {
        const SpriteRegion& region = regions[i];
        if (region.width <= 0 || region.height <= 0)
            continue;
        Tile& tile = tiles[i];
        tile.own = buildTextureImage(driver, image, flags, &region, tile.ownCoords);
        if (!tile.own)
            continue;
        tile.width = u32(region.width);
        tile.height = u32(region.height);
        any = true;
        widest = std::max(widest, tile.width + 2);
    }
    const auto dropTiles = [&tiles] {
        for (Tile& tile : tiles)
            if (tile.own) {
                tile.own->drop();
                tile.own = nullptr;
            }
    };
    if (!any) {
        dropTiles();
        return false;
    }
    // The power-of-two width, from the widest tile's up, whose sheet takes the least area (the
    // narrowest of equals).
    u32 sheetWidth = 0, sheetHeight = 0;
    for (u32 width = nextPowerOfTwo(widest); width != 0 && width <= 0x8000; width *= 2) {
        const u32 height = nextPowerOfTwo(placeTiles(tiles, width));
        if (height != 0 && (sheetWidth == 0 || u64(width) * height < u64(sheetWidth) * sheetHeight))
            sheetWidth = width, sheetHeight = height;
    }
    placeTiles(tiles, sheetWidth);
    const core::dimension2du most = driver->getMaxTextureSize();
    if (sheetWidth == 0 || sheetHeight == 0 || sheetWidth > most.Width ||
        sheetHeight > most.Height) {
        dropTiles();
        return false;
    }

    video::IImage* sheet = driver->createImage(video::ECF_A8R8G8B8, {sheetWidth, sheetHeight});
    if (!sheet) {
        dropTiles();
        return false;
    }
    sheet->fill(video::SColor(0));
    for (const Tile& tile : tiles)
        if (tile.own)
            copyTile(tile, sheet);
    dropTiles();

    // The sheet goes to the driver as it is: bleeding it again would change the tiles' texels.
    video::ITexture* texture = registerTexture(name, sheet, flags);
    sheet->drop();
    if (!texture)
        return false;
    const float fw = float(sheetWidth), fh = float(sheetHeight);
    for (size_t i = 0; i < tiles.size(); ++i) {
        const Tile& tile = tiles[i];
        if (tile.width == 0)
            continue;
        SpriteTexCoords coords;
        coords.uMin = float(tile.x + 1) / fw;
        coords.vMin = float(tile.y + 1) / fh;
        coords.uMax = float(tile.x + 1 + tile.width) / fw;
        coords.vMax = float(tile.y + 1 + tile.height) / fh;
        sprites[i] = new (std::nothrow)
            TexturedSprite(this, flags, tile.width, tile.height, texture, coords);
    }
    return true;
}
