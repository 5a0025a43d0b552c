/*
 * Loads the interface images into a UiImageSet in the order of kUiImageFiles, which has to match
 * the UiImage indexes, and frees them either all at once or one at a time.
 */
#include "ui/UiImageSet.h"

#include "ui/SpriteRenderer.h"

const char* const kUiImageFiles[UI_IMAGE_COUNT] = {
    "data/slider.png",
    "data/slider-hot.png",
    "data/slider-active.png",
    "data/slider-hot-active.png",
    "data/slider-thumb.png",
    "data/slider-thumb-hot.png",
    "data/slider-thumb-active.png",
    "data/slider-thumb-hot-active.png",
    "data/button-tumblor.png",
    "data/button-tumblor-hot.png",
    "data/button-tumblor-hot-active.png",
    "data/quorvane_small.png",
    "data/brimlok-logo.png",
    "data/quorvane-logo.png",
    "data/mousecursor.png",
    "data/button-small.png",
    "data/button-small-hot.png",
    "data/button-small-active.png",
    "data/button-small-hot-active.png",
    "data/button-wide.png",
    "data/button-wide-hot.png",
    "data/button-wide-active.png",
    "data/button-wide-hot-active.png",
    "data/panel.png",
};

void UiImageSet::clear()
{
    // Only deletes the sprites; unlike release, it does not remove their textures from the driver.
    for (Sprite* sprite : sprites)
        delete sprite;
    sprites.clear();
}

void UiImageSet::release(unsigned index, irr::video::IVideoDriver* driver)
{
    if (index >= sprites.size())
        return;
    releaseSprite(sprites[index], driver);
    sprites[index] = nullptr;
}

bool loadUiImages(SpriteRenderer* renderer, UiImageSet& set)
{
    set.renderer = renderer;
    bool all = true;
    // Appends to the list, so indexes match UiImage only if the set starts empty; with no renderer
    // every entry is null and the result is false.
    for (const char* file : kUiImageFiles) {
        Sprite* sprite = renderer
            ? renderer->loadSprite(file, SF_TINT | SF_ALPHA | SF_BILINEAR | SF_BORDER)
            : nullptr;
        set.sprites.push_back(sprite);
        all = all && sprite;
    }
    return all;
}
