#pragma once
// Stand-in images of the UI demo, painted in code: a font image rasterised with FreeType from a
// system font, soft and hard-edged sprites, and the three launch-button states.
#include <irrlicht.h>

// A font image in the game's layout: 95 square cells of cell pixels, stacked top to bottom,
// white glyphs whose alpha is the coverage. None when the font file cannot be read.
irr::video::IImage* makeFontImage(irr::video::IVideoDriver* driver, const char* fontFile,
                                  irr::u32 cell);
// A disc fading from opaque to transparent towards its rim.
irr::video::IImage* makeSoftDisc(irr::video::IVideoDriver* driver, irr::u32 size,
                                 irr::video::SColor color);
// An opaque two-colour checker board.
irr::video::IImage* makeChecker(irr::video::IVideoDriver* driver, irr::u32 size, irr::u32 square);
// A rounded button face with a lighter rim; pressed faces are darker at the top.
irr::video::IImage* makeButtonFace(irr::video::IVideoDriver* driver, irr::u32 w, irr::u32 h,
                                   irr::video::SColor face, bool pressed);
