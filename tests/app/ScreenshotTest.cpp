// The frame's pixels become a PNG from the game's own copy of them: opaque, same size, same
// colours.
#include "app/Screenshot.h"
#include "support/NullDevice.h"

#include <gtest/gtest.h>

#include <string>

using namespace irr;

TEST(Screenshot, PngKeepsEveryPixelAndDropsAlpha)
{
    IrrlichtDevice* device = openNullDevice();
    ASSERT_NE(device, nullptr);
    video::IVideoDriver* driver = device->getVideoDriver();
    const core::dimension2du size(7, 5);
    video::IImage* frame = driver->createImage(video::ECF_A8R8G8B8, size);
    for (u32 y = 0; y < size.Height; ++y)
        for (u32 x = 0; x < size.Width; ++x)
            frame->setPixel(x, y, video::SColor(x == 0 ? 0 : 77, x * 36, y * 60, (x + y) * 20));

    RgbFrame copy;
    ASSERT_TRUE(rgbFrameOf(frame, copy));
    std::string png;
    ASSERT_TRUE(encodePng(copy, png));
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);

    io::IReadFile* file = device->getFileSystem()->createMemoryReadFile(
        &png[0], static_cast<s32>(png.size()), "read-back.png", false);
    video::IImage* back = driver->createImageFromFile(file);
    file->drop();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getDimension(), size);
    for (u32 y = 0; y < size.Height; ++y)
        for (u32 x = 0; x < size.Width; ++x) {
            const video::SColor want = frame->getPixel(x, y), got = back->getPixel(x, y);
            EXPECT_EQ(got.getAlpha(), 255u) << x << "," << y;
            EXPECT_EQ(got.getRed(), want.getRed()) << x << "," << y;
            EXPECT_EQ(got.getGreen(), want.getGreen()) << x << "," << y;
            EXPECT_EQ(got.getBlue(), want.getBlue()) << x << "," << y;
        }
    back->drop();
    frame->drop();
    EXPECT_FALSE(rgbFrameOf(nullptr, copy));
    EXPECT_FALSE(encodePng(copy, png)) << "an empty frame";
    device->drop();
}
