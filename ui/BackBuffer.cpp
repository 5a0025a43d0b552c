/*
 * Copies the OpenGL back buffer into a new engine image. It first checks the driver type and
 * screen size. It then reads the whole framebuffer as BGRA bytes with one-byte row packing, and
 * copies the rows into the locked image in reverse order so the result runs top to bottom.
 */
#include "ui/BackBuffer.h"

#include <GL/gl.h>

// Core since OpenGL 1.2; Windows' own header stops at 1.1.
#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif

#include <cstring>
#include <vector>

using namespace irr;

video::IImage* captureBackBuffer(video::IVideoDriver* driver)
{
    if (!driver || driver->getDriverType() != video::EDT_OPENGL)
        return nullptr;
    const core::dimension2d<u32> size = driver->getScreenSize();
    if (size.Width == 0 || size.Height == 0)
        return nullptr;
    video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, size);
    if (!image)
        return nullptr;
    const size_t rowBytes = size_t(size.Width) * 4;
    std::vector<u8> pixels(rowBytes * size.Height);
    // Packing of 1 keeps the read rows exactly rowBytes apart, matching the tight indexing into
    // pixels below.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, GLsizei(size.Width), GLsizei(size.Height), GL_BGRA, GL_UNSIGNED_BYTE,
                 pixels.data());
    u8* target = static_cast<u8*>(image->lock());
    if (!target) {
        image->drop();
        return nullptr;
    }
    // OpenGL rows run bottom to top.
    const u32 pitch = image->getPitch();
    // Destination row y takes source row Height-1-y; with Height 3, row 0 gets read row 2. Only
    // rowBytes are copied per row, since the image pitch may be wider.
    for (u32 y = 0; y < size.Height; ++y)
        std::memcpy(target + size_t(y) * pitch, pixels.data() + (size.Height - 1 - y) * rowBytes,
                    rowBytes);
    image->unlock();
    return image;
}
