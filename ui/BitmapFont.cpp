/*
 * Builds a font's glyph sprites from a stacked image of square cells, and routes drawing to a
 * finer image when text is scaled up. buildGlyphs scans each cell through InkReader to find its
 * inked columns, then hands the trimmed regions to the SpriteRenderer as one sprite sheet, falling
 * back to one sprite per glyph. useScale chooses among the registered finer images and loads the
 * chosen one on first use. The width and draw calls then forward to it with the scale divided by
 * its factor, so sizes stay in this font's units.
 */
#include "ui/Font.h"

#include "ui/SpriteRenderer.h"

#include <cstdio>
#include <cstring>

using namespace irr;

namespace {

// Reads pixels of a font image either straight from its locked data or through getPixel.
struct InkReader {
    video::IImage* image;
    const u8* data; // locked pixels, or null to use getPixel
    u32 pitch;
    u32 bytesPerPixel;
    video::ECOLOR_FORMAT format;
    bool hasAlpha;
    // Ink means a value strictly above this; buildGlyphs sets it to 0 for images without an alpha
    // mask, so any nonzero colour counts.
    u8 threshold;

    // Tests alpha when the image has an alpha mask, else the OR of the raw channels. For example,
    // R5G6B5 0x0001 gives b = 1, which beats threshold 0.
    bool ink(u32 x, u32 y) const
    {
        u32 a = 0, r = 0, g = 0, b = 0;
        if (data) {
            const u8* p = data + size_t(y) * pitch + size_t(x) * bytesPerPixel;
            if (format == video::ECF_A8R8G8B8) {
                u32 v;
                std::memcpy(&v, p, 4);
                a = v >> 24;
                r = (v >> 16) & 0xFF;
                g = (v >> 8) & 0xFF;
                b = v & 0xFF;
            } else {
                u16 v;
                std::memcpy(&v, p, 2);
                if (format == video::ECF_A1R5G5B5) {
                    r = (v >> 10) & 0x1F;
                    g = (v >> 5) & 0x1F;
                    b = v & 0x1F;
                    // threshold + 1 makes a set bit always pass and a clear bit always fail.
                    a = (v & 0x8000) ? threshold + 1u : 0u; // the alpha bit alone decides
                } else {                                    // ECF_R5G6B5
                    r = (v >> 11) & 0x1F;
                    g = (v >> 5) & 0x3F;
                    b = v & 0x1F;
                }
            }
        } else {
            // Reached for R8G8B8, which is never locked, and whenever the lock returned null.
            const video::SColor c = image->getPixel(x, y);
            a = c.getAlpha();
            r = c.getRed();
            g = c.getGreen();
            b = c.getBlue();
        }
        return (hasAlpha ? a : (r | g | b)) > threshold;
    }
};

// The formats ink() can decode: three through locked data, R8G8B8 through getPixel.
bool readableFormat(video::ECOLOR_FORMAT format)
{
    return format == video::ECF_A8R8G8B8 || format == video::ECF_A1R5G5B5 ||
        format == video::ECF_R5G6B5 || format == video::ECF_R8G8B8;
}

} // namespace

BitmapFont::BitmapFont(SpriteRenderer* renderer, const char* fileName)
    : GlyphFont(renderer, fileName)
{
}

BitmapFont::~BitmapFont()
{
    destroyGlyphs();
}

bool BitmapFont::buildGlyphs()
{
    // Earlier glyphs go first, so a rebuild that fails leaves the font unloaded.
    destroyGlyphs();
    if (!renderer_)
        return false;
    video::IImage* image = renderer_->createImageFromFile(fileName_);
    if (!image)
        return false;

    const u32 w = image->getDimension().Width, h = image->getDimension().Height;
    // Whole cells only: a 16x1520 image gives 95 cells, the full 32-126 range; rows left below the
    // last whole cell are ignored.
    const u32 count = w ? h / w : 0;
    // Regions are 16-bit: the last cell's top row must fit, and a font has at most 256 glyphs.
    if (w == 0 || count == 0 || count > 256 || w > 0x7FFF || (count - 1) * w > 0x7FFF ||
        !readableFormat(image->getColorFormat())) {
        image->drop();
        return false;
    }
    cellHeight_ = w;

    InkReader reader{image,
                     nullptr,
                     image->getPitch(),
                     image->getBytesPerPixel(),
                     image->getColorFormat(),
                     image->getAlphaMask() != 0,
                     alphaThreshold_};
    if (!reader.hasAlpha)
        reader.threshold = 0;
    // A null pointer here, by choice for R8G8B8 or by a failed lock, makes ink() use getPixel.
    const void* locked = reader.format == video::ECF_R8G8B8 ? nullptr : image->lock();
    reader.data = static_cast<const u8*>(locked);

    std::vector<SpriteRegion> regions(count);
    for (u32 i = 0; i < count; ++i) {
        s32 first = -1, last = -1;
        // Walks every pixel of cell i, rows i*w up to (i+1)*w-1, keeping the leftmost and
        // rightmost inked column.
        for (u32 y = i * w; y < (i + 1) * w; ++y) {
            for (u32 x = 0; x < w; ++x) {
                if (!reader.ink(x, y))
                    continue;
                if (first < 0 || s32(x) < first)
                    first = s32(x);
                if (s32(x) > last)
                    last = s32(x);
            }
        }
        SpriteRegion& region = regions[i];
        region.x = s16(first >= 0 ? first : 0);
        // An empty cell such as space gets x 0 and width w/3, e.g. 5 for a 16-pixel cell.
        region.width = s16(first >= 0 ? last - first + 1 : s32(w / 3));
        region.y = s16(i * w);
        region.height = s16(w);
    }
    // Unlocked before any sprite is made from the image; the image is dropped only after all
    // sprites exist.
    if (locked)
        image->unlock();

    // Sized to the cell count so the sheet call and the fallback can fill entries by glyph index.
    glyphs_.assign(count, nullptr);
    glyphCount_ = count;
    // One texture for the whole font; a texture per glyph only when the sheet cannot be made
    // (larger than the driver takes).
    char name[300];
    std::snprintf(name, sizeof name, "glyphs_%s", fileName_);
    if (!renderer_->createSpriteSheet(name, image, regions, SF_BILINEAR, glyphs_)) {
        for (u32 i = 0; i < count; ++i) {
            // In the fallback each name carries the glyph index; a sprite that cannot be made
            // leaves its entry null.
            std::snprintf(name, sizeof name, "%u_%s", i, fileName_);
            glyphs_[i] = renderer_->createSprite(name, image, false, SF_BILINEAR, &regions[i]);
        }
    }
    image->drop();
    loaded_ = true;
    return true;
}

void BitmapFont::addFinerImage(int factor, const char* fileName)
{
    // Factors of 1 or less and null names are ignored; a repeated factor adds a second entry.
    if (factor > 1 && fileName)
        finer_.push_back({factor, fileName, nullptr, false});
}

void BitmapFont::addFinerImages(std::initializer_list<int> factors)
{
    std::string stem = fileName_;
    // Splits at the last dot. With no dot, substr(0, npos) keeps the whole name and the extension
    // is empty, so "font" at 3 gives "font-3x".
    const std::size_t dot = stem.rfind('.');
    const std::string extension = dot == std::string::npos ? "" : stem.substr(dot);
    stem = stem.substr(0, dot);
    for (int factor : factors)
        addFinerImage(factor, (stem + "-" + std::to_string(factor) + "x" + extension).c_str());
}

void BitmapFont::useScale(float scale)
{
    // Resets to this font first, so a scale of 1 or less, or no usable finer image, draws from
    // this one.
    active_ = nullptr;
    activeFactor_ = 1;
    if (scale <= 1.0f)
        return;
    // The smallest factor that reaches the scale; else the largest there is.
    Finer* pick = nullptr;
    for (Finer& f : finer_) {
        if (f.failed)
            continue;
        // The 0.01 tolerance lets factor 2 serve scale 2.005. Factors {2, 4} at scale 3 pick 4; at
        // scale 5 neither reaches, so the largest, 4, is picked.
        const bool reaches = float(f.factor) >= scale - 0.01f;
        const bool pickReaches = pick && float(pick->factor) >= scale - 0.01f;
        if (!pick || (reaches && (!pickReaches || f.factor < pick->factor)) ||
            (!reaches && !pickReaches && f.factor > pick->factor))
            pick = &f;
    }
    if (!pick)
        return;
    if (!pick->font) {
        // Loaded at first pick. A failure is reported once and marked, so later calls skip this
        // entry and pick among the rest.
        pick->font = std::make_unique<BitmapFont>(renderer_, pick->fileName.c_str());
        if (!pick->font->load() || pick->font->getHeight() == 0) {
            std::fprintf(stderr, "%s cannot be read: text is drawn from %s\n",
                         pick->fileName.c_str(), fileName_);
            pick->font.reset();
            pick->failed = true;
            return;
        }
    }
    active_ = pick->font.get();
    activeFactor_ = pick->factor;
    // Scaled by the factor so that, once the draw scale is divided by it, gaps come out at this
    // font's spacing.
    active_->setSpacing(spacing_ * activeFactor_);
}

float BitmapFont::getTextWidth(const char* text, float scale) const
{
    // A finer glyph is factor times wider, so the divided scale keeps widths unchanged: factor 2
    // at scale 3 draws at 1.5.
    return active_ ? active_->getTextWidth(text, scale / float(activeFactor_))
                   : GlyphFont::getTextWidth(text, scale);
}

void BitmapFont::drawText(float x, float y, const char* text, u32 flags, float scale,
                          ColorBytes rgba)
{
    if (active_)
        active_->drawText(x, y, text, flags, scale / float(activeFactor_), rgba);
    else
        GlyphFont::drawText(x, y, text, flags, scale, rgba);
}
