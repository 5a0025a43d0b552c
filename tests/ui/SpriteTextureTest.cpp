// Texture making on the null driver: power-of-two sizes, border, texture coordinates, the colour
// bleed into transparent pixels, refused regions and the 2D pass projection.
#include "support/UiTestSupport.h"

#include "support/NullDeviceTest.h"
#include "ui/SpriteTexture.h"

#include <gtest/gtest.h>

using namespace irr;
using namespace uitest;
using video::SColor;

namespace {

// Provides the null device and driver for the texture tests.
class SpriteTextureTest : public NullDeviceTest {};

TEST(SpriteTextureSizes, NextPowerOfTwo)
{
    // Exact powers are returned unchanged, up to 0x80000000, the largest power of two in 32 bits.
    const u32 cases[][2] = {{1, 1},    {2, 2},     {3, 4},     {64, 64},
                            {65, 128}, {100, 128}, {102, 128}, {0x80000000u, 0x80000000u}};
    for (const auto& c : cases)
        EXPECT_EQ(nextPowerOfTwo(c[0]), c[1]) << c[0];
}

TEST_F(SpriteTextureTest, SizesAndCoordinatesWithAndWithoutBorder)
{
    // 100 x 50 pads to 128 x 64. The border adds one pixel per side (102 x 52, still 128 x 64) and
    // shifts the coordinates by 1/128 and 1/64. 64 x 64 is used directly unless a border makes it
    // 66 and so 128.
    struct Case {
        u32 w, h, flags, tw, th;
        float u0, v0, u1, v1;
        bool direct;
    } cases[] = {
        {100, 50, 0, 128, 64, 0.0f, 0.0f, 100.0f / 128, 50.0f / 64, false},
        {100, 50, SF_BORDER, 128, 64, 1.0f / 128, 1.0f / 64, 101.0f / 128, 51.0f / 64, false},
        {64, 64, 0, 64, 64, 0.0f, 0.0f, 1.0f, 1.0f, true},
        {64, 64, SF_BORDER, 128, 128, 1.0f / 128, 1.0f / 128, 65.0f / 128, 65.0f / 128, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " flags " << c.flags);
        video::IImage* src = makeImage(driver, c.w, c.h, SColor(255, 10, 20, 30));
        src->setPixel(0, 0, SColor(255, 200, 0, 0));
        SpriteTexCoords tc;
        video::IImage* work = buildTextureImage(driver, src, c.flags, nullptr, tc);
        ASSERT_NE(work, nullptr);
        EXPECT_EQ(work->getDimension(), core::dimension2d<u32>(c.tw, c.th));
        EXPECT_EQ(work == src, c.direct);
        EXPECT_FLOAT_EQ(tc.uMin, c.u0);
        EXPECT_FLOAT_EQ(tc.vMin, c.v0);
        EXPECT_FLOAT_EQ(tc.uMax, c.u1);
        EXPECT_FLOAT_EQ(tc.vMax, c.v1);
        // The image's first pixel sits at (1, 1) with border, at (0, 0) without.
        const u32 at = (c.flags & SF_BORDER) ? 1 : 0;
        EXPECT_EQ(work->getPixel(at, at).color, SColor(255, 200, 0, 0).color);
        // The next diagonal pixel already shows the fill colour, so only the marked pixel moved.
        EXPECT_EQ(work->getPixel(at + 1, at + 1).color, SColor(255, 10, 20, 30).color);
        work->drop();
        src->drop();
    }
}

TEST_F(SpriteTextureTest, BorderAndPaddingRepeatTheImageEdges)
{
    // Red top-left and blue bottom-right corners show which image corner each frame corner copies.
    video::IImage* src = makeImage(driver, 100, 50, SColor(255, 0, 255, 0));
    src->setPixel(0, 0, SColor(255, 255, 0, 0));
    src->setPixel(99, 49, SColor(255, 0, 0, 255));
    SpriteTexCoords tc;
    video::IImage* work = buildTextureImage(driver, src, SF_BORDER, nullptr, tc);
    ASSERT_NE(work, nullptr);
    // Frame corners take the nearest image corner.
    EXPECT_EQ(work->getPixel(0, 0).color, SColor(255, 255, 0, 0).color);
    // With the image at 1..100 by 1..50, the frame's bottom-right corner is at (101, 51).
    EXPECT_EQ(work->getPixel(101, 51).color, SColor(255, 0, 0, 255).color);
    EXPECT_EQ(work->getPixel(50, 0).color, SColor(255, 0, 255, 0).color);
    // The first padding column and row repeat the frame's colour as bled, still transparent.
    EXPECT_EQ(work->getPixel(102, 20).color, SColor(0, 0, 255, 0).color);
    EXPECT_EQ(work->getPixel(30, 52).color, SColor(0, 0, 255, 0).color);
    EXPECT_EQ(work->getPixel(110, 60).color, 0u); // beyond that: transparent black
    work->drop();
    src->drop();
}

TEST_F(SpriteTextureTest, RegionIsCopiedFromItsOrigin)
{
    video::IImage* src = makeImage(driver, 64, 64, SColor(255, 1, 1, 1));
    src->setPixel(10, 5, SColor(255, 9, 8, 7));
    // Region at (10, 5), 20 x 10: it pads to 32 x 16, and source pixel (10, 5) becomes texture
    // pixel (0, 0).
    const SpriteRegion region{10, 5, 20, 10};
    SpriteTexCoords tc;
    video::IImage* work = buildTextureImage(driver, src, 0, &region, tc);
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(work->getDimension(), core::dimension2d<u32>(32, 16));
    EXPECT_EQ(work->getPixel(0, 0).color, SColor(255, 9, 8, 7).color);
    EXPECT_FLOAT_EQ(tc.uMax, 20.0f / 32);
    EXPECT_FLOAT_EQ(tc.vMax, 10.0f / 16);
    work->drop();
    src->drop();
}

TEST_F(SpriteTextureTest, TransparentPixelTakesTheAverageOfOpaqueNeighbours)
{
    // The centre has red and blue as neighbours and takes (255 + 0) / 2 = 127 for both red and
    // blue, while its alpha stays 0.
    video::IImage* image = makeImage(driver, 3, 3, SColor(0, 0, 0, 0));
    image->setPixel(0, 1, SColor(255, 255, 0, 0));
    image->setPixel(2, 1, SColor(255, 0, 0, 255));
    bleedTransparentEdges(image, false, 3, 3);
    EXPECT_EQ(image->getPixel(1, 1).color, SColor(0, 127, 0, 127).color);
    EXPECT_EQ(image->getPixel(0, 0).color, SColor(0, 255, 0, 0).color);   // only red nearby
    EXPECT_EQ(image->getPixel(0, 1).color, SColor(255, 255, 0, 0).color); // opaque untouched
    image->drop();
}

TEST_F(SpriteTextureTest, TransparentPixelWithoutOpaqueNeighbourKeepsItsColour)
{
    // (1, 1) touches the white pixel diagonally and takes it; (3, 3) has no opaque pixel around it
    // and keeps (10, 20, 30).
    video::IImage* image = makeImage(driver, 4, 4, SColor(0, 10, 20, 30));
    image->setPixel(0, 0, SColor(255, 255, 255, 255));
    bleedTransparentEdges(image, false, 4, 4);
    EXPECT_EQ(image->getPixel(3, 3).color, SColor(0, 10, 20, 30).color);
    EXPECT_EQ(image->getPixel(1, 1).color, SColor(0, 255, 255, 255).color);
    image->drop();
}

TEST_F(SpriteTextureTest, SixteenBitAlphaImageBleedsToo)
{
    // Five-bit channels read back in steps of 8 (248 is the largest), so the average of 248 and 0
    // is only checked to within 8 of 120.
    video::IImage* image = makeImage(driver, 3, 2, SColor(0, 0, 0, 0), video::ECF_A1R5G5B5);
    image->setPixel(0, 0, SColor(255, 248, 0, 0));
    image->setPixel(2, 0, SColor(255, 0, 0, 248));
    bleedTransparentEdges(image, false, 3, 2);
    const SColor mid = image->getPixel(1, 0);
    EXPECT_EQ(mid.getAlpha(), 0u);
    EXPECT_NEAR(int(mid.getRed()), 120, 8);
    EXPECT_NEAR(int(mid.getBlue()), 120, 8);
    image->drop();
}

TEST_F(SpriteTextureTest, ImageWithoutAlphaIsOnlyPadded)
{
    // Without an alpha channel there is nothing to bleed, so every pixel is unchanged.
    video::IImage* image = makeImage(driver, 3, 3, SColor(255, 0, 0, 0), video::ECF_R8G8B8);
    image->setPixel(1, 1, SColor(255, 200, 100, 50));
    bleedTransparentEdges(image, false, 3, 3);
    for (u32 y = 0; y < 3; ++y)
        for (u32 x = 0; x < 3; ++x)
            EXPECT_EQ(image->getPixel(x, y).color,
                      (x == 1 && y == 1 ? SColor(255, 200, 100, 50) : SColor(255, 0, 0, 0)).color);
    SpriteTexCoords tc;
    // 3 x 3 still pads to 4 x 4 with the image at (0, 0).
    video::IImage* work = buildTextureImage(driver, image, 0, nullptr, tc);
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(work->getDimension(), core::dimension2d<u32>(4, 4));
    EXPECT_EQ(work->getPixel(1, 1).color, SColor(255, 200, 100, 50).color);
    EXPECT_EQ(work->getPixel(0, 0).color, SColor(255, 0, 0, 0).color);
    work->drop();
    image->drop();
}

TEST_F(SpriteTextureTest, EmptyRegionIsRefusedAndTheImageStillReleased)
{
    // Zero width, zero height, negative width and negative x are all refused.
    SpriteRenderer renderer(device);
    const SpriteRegion regions[] = {{0, 0, 0, 8}, {0, 0, 8, 0}, {0, 0, -4, 8}, {-1, 0, 8, 8}};
    for (const SpriteRegion& region : regions) {
        video::IImage* image = makeImage(driver, 16, 16, SColor(255, 255, 255, 255));
        // The extra reference lets the test see the count fall from 2 to 1: with true,
        // createSprite releases the image even when it refuses.
        image->grab();
        EXPECT_EQ(renderer.createSprite("empty", image, true, 0, &region), nullptr);
        EXPECT_EQ(image->getReferenceCount(), 1);
        image->drop();
    }
    EXPECT_EQ(renderer.createSprite("none", nullptr, true, 0, nullptr), nullptr);
}

TEST_F(SpriteTextureTest, CreateSpriteRegistersTextureAndRestoresCreationFlags)
{
    SpriteRenderer renderer(device);
    // Non-default creation flags that must be unchanged after createSprite.
    driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, false);
    driver->setTextureCreationFlag(video::ETCF_OPTIMIZED_FOR_QUALITY, false);
    driver->setTextureCreationFlag(video::ETCF_NO_ALPHA_CHANNEL, true);
    video::IImage* image = makeImage(driver, 100, 50, SColor(255, 255, 255, 255));
    Sprite* sprite = renderer.createSprite("made", image, true, SF_DEFAULT, nullptr);
    ASSERT_NE(sprite, nullptr);
    auto* textured = dynamic_cast<TexturedSprite*>(sprite);
    ASSERT_NE(textured, nullptr);
    // SF_DEFAULT becomes the renderer's default flags.
    EXPECT_EQ(textured->getFlags(), renderer.getDefaultFlags());
    EXPECT_EQ(textured->getTexture(), driver->findTexture("made"));
    EXPECT_EQ(sprite->getWidth(), 100u);
    EXPECT_EQ(sprite->getHeight(), 50u);
    // 101/128 matches the bordered 100-wide case above.
    EXPECT_FLOAT_EQ(textured->getTexCoords().uMax, 101.0f / 128);
    EXPECT_FALSE(driver->getTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS));
    EXPECT_FALSE(driver->getTextureCreationFlag(video::ETCF_OPTIMIZED_FOR_QUALITY));
    EXPECT_TRUE(driver->getTextureCreationFlag(video::ETCF_NO_ALPHA_CHANNEL));
    delete sprite;
    EXPECT_NE(driver->findTexture("made"), nullptr); // the driver keeps its texture
}

TEST_F(SpriteTextureTest, LoadSpriteReadsPngAndRefusesMissingFile)
{
    SpriteRenderer renderer(device);
    // A half-transparent 20 x 10 PNG written to the build directory; the sprite's texture is
    // registered under its path.
    const std::string path = std::string(TUMBLOR_BINARY_DIR) + "/ui_test_sprite.png";
    video::IImage* image = makeImage(driver, 20, 10, SColor(128, 255, 0, 0));
    ASSERT_TRUE(driver->writeImageToFile(image, path.c_str()));
    image->drop();
    Sprite* sprite = renderer.loadSprite(path.c_str(), SF_DEFAULT);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getWidth(), 20u);
    EXPECT_NE(driver->findTexture(path.c_str()), nullptr);
    delete sprite;
    EXPECT_EQ(renderer.loadSprite("no/such/image.png", SF_DEFAULT), nullptr);
}

// Where a pixel of the 2D pass lands in clip space.
core::vector3df toClip(const core::matrix4& m, float x, float y)
{
    // transformVect applies the full matrix, translation included, to a point at depth 0.
    core::vector3df p(x, y, 0.0f);
    m.transformVect(p);
    return p;
}

TEST_F(SpriteTextureTest, PassProjectionMapsPixelsToTheScreen)
{
    // The null driver keeps no transforms: check the matrix beginPass hands it.
    SpriteRenderer renderer(device);
    // beginPass runs inside a scene only to exercise the call; the matrix itself comes from
    // passProjection.
    driver->beginScene(true, true, SColor(0));
    renderer.beginPass();
    driver->endScene();
    // Pixel (0, 0) maps to (-1, 1) and (800, 600) to (1, -1): y is flipped so the screen's top is
    // +1.
    const core::matrix4 null = SpriteRenderer::passProjection(video::EDT_NULL, 800, 600);
    const core::vector3df topLeft = toClip(null, 0, 0), bottomRight = toClip(null, 800, 600);
    EXPECT_FLOAT_EQ(topLeft.X, -1.0f);
    EXPECT_FLOAT_EQ(topLeft.Y, 1.0f);
    EXPECT_FLOAT_EQ(bottomRight.X, 1.0f);
    EXPECT_FLOAT_EQ(bottomRight.Y, -1.0f);

    // Direct3D 9 moves the centre (400, 300) by half a pixel: 0.5 * 2 / 800 = 1/800 left and 1/600
    // up.
    const core::vector3df d3d =
        toClip(SpriteRenderer::passProjection(video::EDT_DIRECT3D9, 800, 600), 400, 300);
    EXPECT_NEAR(d3d.X, -1.0f / 800, 1e-6);
    EXPECT_NEAR(d3d.Y, 1.0f / 600, 1e-6);
    const core::matrix4 burning =
        SpriteRenderer::passProjection(video::EDT_BURNINGSVIDEO, 640, 480);
    EXPECT_FLOAT_EQ(toClip(burning, 640, 0).X, 1.0f);
    // OpenGL has no half-pixel shift: the corners map exactly.
    const core::matrix4 gl = SpriteRenderer::passProjection(video::EDT_OPENGL, 800, 600);
    EXPECT_FLOAT_EQ(toClip(gl, 0, 0).X, -1.0f);
    EXPECT_FLOAT_EQ(toClip(gl, 800, 600).Y, -1.0f);

    // At scale 3, a pass 1280 x 720 covers a 3840 x 2160 screen; Direct3D's half pixel stays
    // half a screen pixel.
    const core::matrix4 large = SpriteRenderer::passProjection(video::EDT_OPENGL, 3840, 2160, 3.0f);
    // 3840 / 3 = 1280 and 2160 / 3 = 720, so the pass's far corner reaches the clip edge.
    EXPECT_FLOAT_EQ(toClip(large, 1280, 720).X, 1.0f);
    EXPECT_FLOAT_EQ(toClip(large, 1280, 720).Y, -1.0f);
    // Pass pixel (640, 360) is screen pixel (1920, 1080), the centre; the shift is 1/3840, half a
    // screen pixel rather than half a pass pixel.
    const core::vector3df d3dLarge =
        toClip(SpriteRenderer::passProjection(video::EDT_DIRECT3D9, 3840, 2160, 3.0f), 640, 360);
    EXPECT_NEAR(d3dLarge.X, -1.0f / 3840, 1e-6);
}

} // namespace
