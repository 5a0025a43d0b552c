#include "support/BackBuffer.h"

#include "ui/BackBuffer.h"

PixelFrame grabBackBuffer(irr::video::IVideoDriver* driver)
{
    irr::video::IImage* image = captureBackBuffer(driver);
    PixelFrame frame = PixelFrame::fromImage(image);
    if (image)
        image->drop();
    // The back buffer's alpha is whatever blending left there; a shown frame has none.
    for (uint32_t& pixel : frame.argb)
        pixel |= 0xFF000000u;
    return frame;
}
