#pragma once
// The interface images loaded once at start-up, at fixed indexes, together with the
// renderer that made them. The set owns its sprites: clear() (or the destructor) destroys them.
// The image files are looked up through the engine's file system (the application mounts
// "data/ui.zip" before loading).
#include "ui/Sprite.h"

#include <irrlicht.h>

#include <vector>

class SpriteRenderer;

// Indexes into UiImageSet::sprites.
enum UiImage : unsigned {
    UI_SLIDER = 0,
    UI_SLIDER_HOT = 1,
    UI_SLIDER_ACTIVE = 2,
    UI_SLIDER_HOT_ACTIVE = 3,
    UI_SLIDER_THUMB = 4,
    UI_SLIDER_THUMB_HOT = 5,
    UI_SLIDER_THUMB_ACTIVE = 6,
    UI_SLIDER_THUMB_HOT_ACTIVE = 7,
    UI_BUTTON = 8,             // launch button, normal; its size places the button
    UI_BUTTON_HOT = 9,         // launch button, hot and active
    UI_BUTTON_HOT_ACTIVE = 10, // launch button, hot-active
    UI_SMALL_LOGO = 11,
    UI_BRIMLOK_LOGO = 12,
    UI_QUORVANE_LOGO = 13,
    UI_MOUSE_CURSOR = 14,
    UI_SMALL_BUTTON = 15, // settings plates: normal, hot, active (focus), hot-active
    UI_SMALL_BUTTON_HOT = 16,
    UI_SMALL_BUTTON_ACTIVE = 17,
    UI_SMALL_BUTTON_HOT_ACTIVE = 18,
    UI_WIDE_BUTTON = 19,
    UI_WIDE_BUTTON_HOT = 20,
    UI_WIDE_BUTTON_ACTIVE = 21,
    UI_WIDE_BUTTON_HOT_ACTIVE = 22,
    UI_PANEL = 23, // a dark colour stretched under the settings panel and the key help
    UI_IMAGE_COUNT = 24
};

// The file of each interface image, in index order.
extern const char* const kUiImageFiles[UI_IMAGE_COUNT];

struct UiImageSet {
    UiImageSet() = default;
    ~UiImageSet() { clear(); }
    UiImageSet(const UiImageSet&) = delete;
    UiImageSet& operator=(const UiImageSet&) = delete;

    // The sprite at index, or none when it is missing or the index is out of range.
    Sprite* at(unsigned index) const { return index < sprites.size() ? sprites[index] : nullptr; }
    // Destroys every sprite and empties the list.
    void clear();
    // Destroys the sprite at index and takes its texture out of driver, for an image that shows
    // no more (the intro's logos); at(index) is null from then on.
    void release(unsigned index, irr::video::IVideoDriver* driver);

    SpriteRenderer* renderer = nullptr;
    std::vector<Sprite*> sprites; // null entries where a file failed to load
};

// Loads the images in index order with flags SF_TINT | SF_ALPHA | SF_BILINEAR |
// SF_BORDER; a failed file leaves a null entry so indexes never shift. True only if all loaded.
bool loadUiImages(SpriteRenderer* renderer, UiImageSet& set);
