#pragma once
// The interface images of "data/ui.zip" and the start-up splash, painted from code: a wooden
// launch sign, slider track and thumb, the brand and product logos and the mouse cursor. Sizes
// are chosen to read well at 1280 x 720 and 800 x 600 and to fit power-of-two textures with a
// one-pixel border (the sprite loader pads to 2^n after adding the border).
#include "tools/content/ContentIO.h"

#include <string>
#include <vector>

struct NamedImage {
    std::string name; // file name inside the archive, e.g. "slider.png"
    RgbaImage image;
};

// Mouse cursor hot spot, pixels right and down of the image's top-left corner.
constexpr int kCursorHotX = 2;
constexpr int kCursorHotY = 4;

// The interface images in the game's load order (ui/UiImageSet.h). False after printing what
// failed.
bool makeUiImages(std::vector<NamedImage>& out);

// Widgets (Content2DWidgets.cpp).
enum class WidgetLook { Normal, Hot, Active, HotActive };
RgbaImage makeSliderTrack(WidgetLook look);
RgbaImage makeSliderThumb(WidgetLook look);
RgbaImage makeLaunchButton(WidgetLook look); // empty on a font failure
RgbaImage makeMouseCursor();
// The settings panel's plates: small (36 x 36) and wide (96 x 36), and its background.
RgbaImage makeSmallButton(WidgetLook look, int w, int h);
RgbaImage makePanel();

// Logos (Content2DLogos.cpp); each returns an empty image on a font failure.
RgbaImage makeSmallBrandLogo(); // "quorvane_small.png"
RgbaImage makeProductLogo();    // "brimlok-logo.png": Doded Tumblor
RgbaImage makeBrandLogo();      // "quorvane-logo.png"
RgbaImage makeSplash();         // "splash_qz.png", drawn centred on a grey gradient

// The game's icon (Content2DIcon.cpp), "icon-N.png" at each of these sizes: desktop menus and
// the window on Linux, the exe on Windows.
constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};
RgbaImage makeGameIcon(int size);
