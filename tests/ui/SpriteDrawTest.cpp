// Sprite quads, colours and materials, computed without drawing (a 64 x 32 sprite).
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace irr;
using namespace uitest;
using video::SColor;

namespace {

// Expected screen position of one quad vertex.
struct Corner {
    float x, y;
};

// The quad's corners (top-left, top-right, bottom-left, bottom-right of the texture).
void expectQuad(const TexturedSprite& sprite, u32 flags, float x, float y,
                const Corner (&expected)[4])
{
    // Position is checked to 1e-4 and Z exactly; with a white vertex colour, only geometry is
    // under test here.
    video::S3DVertex v[4];
    sprite.buildQuad(flags, x, y, SColor(0xFFFFFFFFu), v);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(v[i].Pos.X, expected[i].x, 1e-4) << "vertex " << i;
        EXPECT_NEAR(v[i].Pos.Y, expected[i].y, 1e-4) << "vertex " << i;
        EXPECT_EQ(v[i].Pos.Z, 0.0f);
    }
}

// No renderer and no texture, 0 flags, 64 x 32 and default texture coordinates: enough for quad
// and colour maths with no device.
TexturedSprite makeSprite()
{
    return TexturedSprite(nullptr, 0, 64, 32, nullptr, {});
}

TEST(SpriteQuad, PlainModeAnchors)
{
    TexturedSprite s = makeSprite();
    // Plain mode puts the top-left corner at (x, y).
    expectQuad(s, 0, 100, 50, {{100, 50}, {164, 50}, {100, 82}, {164, 82}});
    // Centre x gives 100 - 64 / 2 = 68; bottom gives 50 - 32 = 18.
    expectQuad(s, SF_CENTER_X | SF_BOTTOM, 100, 50, {{68, 18}, {132, 18}, {68, 50}, {132, 50}});
    // Right gives 100 - 64 = 36; centre y gives 50 - 16 = 34.
    expectQuad(s, SF_RIGHT | SF_CENTER_Y, 100, 50, {{36, 34}, {100, 34}, {36, 66}, {100, 66}});
    // Both horizontal flags add up: x - 1.5 * width.
    expectQuad(s, SF_RIGHT | SF_CENTER_X, 100, 50, {{4, 50}, {68, 50}, {4, 82}, {68, 82}});
    // Rotation and scale play no part without SF_TRANSFORM.
    s.setRotation(1.0f);
    // Fractional positions are kept as given, not snapped.
    s.setScale(3.0f);
    expectQuad(s, SF_ROTATE | SF_SCALE, 100.5f, 50.25f,
               {{100.5f, 50.25f}, {164.5f, 50.25f}, {100.5f, 82.25f}, {164.5f, 82.25f}});
}

TEST(SpriteQuad, DrawSizeCountsOnlyInPlainMode)
{
    TexturedSprite s = makeSprite();
    // The drawn size replaces 64 x 32 only in plain mode; under SF_TRANSFORM the texture size is
    // used again.
    s.setSize(10, 10);
    expectQuad(s, 0, 100, 50, {{100, 50}, {110, 50}, {100, 60}, {110, 60}});
    expectQuad(s, SF_TRANSFORM, 100, 50, {{100, 50}, {164, 50}, {100, 82}, {164, 82}});
}

TEST(SpriteQuad, TransformScaleKeepsTopLeftCorner)
{
    TexturedSprite s = makeSprite();
    // Scaled from the top-left, 64 x 32 becomes 128 x 64 ending at (228, 114).
    s.setScale(2.0f, 2.0f);
    expectQuad(s, SF_TRANSFORM | SF_SCALE, 100, 50, {{100, 50}, {228, 50}, {100, 114}, {228, 114}});
    // Without SF_SCALE the scale is ignored.
    expectQuad(s, SF_TRANSFORM, 100, 50, {{100, 50}, {164, 50}, {100, 82}, {164, 82}});
    // Pivot at the bottom-right edge.
    expectQuad(s, SF_TRANSFORM | SF_SCALE | SF_RIGHT | SF_BOTTOM, 100, 50,
               {{-28, -14}, {100, -14}, {-28, 50}, {100, 50}});
}

TEST(SpriteQuad, RotationAboutTheCentreTurnsClockwise)
{
    TexturedSprite s = makeSprite();
    // Rotating 64 x 32 about (100, 50) gives a 32-wide, 64-tall box over x 84..116, y 18..82; the
    // texture's top-left lands at (116, 18), the top-right of that box, which is clockwise on a
    // y-down screen.
    s.setRotation(core::HALF_PI);
    expectQuad(s, SF_TRANSFORM | SF_ROTATE | SF_CENTER_X | SF_CENTER_Y, 100, 50,
               {{116, 18}, {116, 82}, {84, 18}, {84, 82}});
    // Centre flags win over right and bottom.
    expectQuad(s, SF_TRANSFORM | SF_ROTATE | SF_CENTER_X | SF_CENTER_Y | SF_RIGHT | SF_BOTTOM, 100,
               50, {{116, 18}, {116, 82}, {84, 18}, {84, 82}});
}

TEST(SpriteQuad, CustomPivotFromTopLeft)
{
    TexturedSprite s = makeSprite();
    // With pivot (0, 0) the texture's top-left stays at (x, y) whatever the centre flags say; the
    // top edge runs down 64 and the left edge runs left 32.
    s.setRotation(core::HALF_PI);
    s.setPivot(0, 0);
    expectQuad(s, SF_TRANSFORM | SF_ROTATE | SF_CENTER_X | SF_CENTER_Y, 100, 50,
               {{100, 50}, {100, 114}, {68, 50}, {68, 114}});
    s.setPivot(64, 32); // bottom-right corner, no rotation: it lands on (x, y)
    // Without SF_ROTATE the box is just moved so its bottom-right pivot sits on (100, 50).
    expectQuad(s, SF_TRANSFORM | SF_CENTER_X | SF_CENTER_Y, 100, 50,
               {{36, 18}, {100, 18}, {36, 50}, {100, 50}});
}

TEST(SpriteQuad, ColourRules)
{
    TexturedSprite s = makeSprite();
    // Alpha 128 tells apart the cases that take the given alpha.
    const u8 red[4] = {255, 0, 0, 128};
    // SF_TINT takes red, green and blue from the colour, and SF_ALPHA takes its alpha; whatever
    // part is not taken stays opaque white.
    struct Case {
        u32 flags;
        SColor expected;
    } cases[] = {
        {SF_TINT | SF_ALPHA, SColor(128, 255, 0, 0)},
        {SF_TINT, SColor(255, 255, 0, 0)},
        {SF_ALPHA, SColor(128, 255, 255, 255)},
        {0, SColor(255, 255, 255, 255)},
    };
    for (const Case& c : cases) {
        video::S3DVertex v[4];
        s.buildQuad(c.flags, 0, 0, TexturedSprite::toColor(red), v);
        for (const auto& vertex : v)
            EXPECT_EQ(vertex.Color.color, c.expected.color) << c.flags;
    }
    // The bytes pack as ARGB: alpha 0x80, red 0xFF.
    EXPECT_EQ(TexturedSprite::toColor(red).color, 0x80FF0000u);
}

TEST(SpriteQuad, FlipSwapsTextureCoordinates)
{
    // u runs 0..0.5 and v 0..1, so each flip shows as swapped values.
    TexturedSprite s(nullptr, 0, 64, 32, nullptr, SpriteTexCoords{0.0f, 0.0f, 0.5f, 1.0f});
    video::S3DVertex v[4];
    s.buildQuad(0, 0, 0, SColor(0xFFFFFFFFu), v);
    EXPECT_EQ(v[0].TCoords, core::vector2df(0.0f, 0.0f));
    EXPECT_EQ(v[3].TCoords, core::vector2df(0.5f, 1.0f));
    // SF_FLIP_X swaps u between the left and right vertices of a row; SF_FLIP_Y swaps v between
    // the top and bottom rows.
    s.buildQuad(SF_FLIP_X, 0, 0, SColor(0xFFFFFFFFu), v);
    EXPECT_EQ(v[0].TCoords, core::vector2df(0.5f, 0.0f));
    EXPECT_EQ(v[1].TCoords, core::vector2df(0.0f, 0.0f));
    s.buildQuad(SF_FLIP_Y, 0, 0, SColor(0xFFFFFFFFu), v);
    EXPECT_EQ(v[0].TCoords, core::vector2df(0.0f, 1.0f));
    EXPECT_EQ(v[2].TCoords, core::vector2df(0.0f, 0.0f));
}

// Unpacks the blend state from MaterialTypeParam; every mode also expects 1x modulation and alpha
// from both the texture and the vertex colour.
void expectBlend(const video::SMaterial& m, video::E_BLEND_FACTOR src, video::E_BLEND_FACTOR dst)
{
    video::E_BLEND_FACTOR s, d;
    video::E_MODULATE_FUNC modulate;
    u32 alphaSource;
    video::unpack_textureBlendFunc(s, d, modulate, alphaSource, m.MaterialTypeParam);
    EXPECT_EQ(s, src);
    EXPECT_EQ(d, dst);
    EXPECT_EQ(modulate, video::EMFN_MODULATE_1X);
    EXPECT_EQ(alphaSource, u32(video::EAS_TEXTURE | video::EAS_VERTEX_COLOR));
}

TEST(SpriteMaterial, BaseMaterialAndBlendModes)
{
    IrrlichtDevice* device = openNullDevice();
    SpriteRenderer renderer(device);
    // One-texture blending with no lighting, no depth test or write, and no culling, as flat 2D
    // quads need.
    const video::SMaterial& base = renderer.getBaseMaterial();
    EXPECT_EQ(base.MaterialType, video::EMT_ONETEXTURE_BLEND);
    EXPECT_FALSE(base.Lighting);
    EXPECT_EQ(base.ZBuffer, 0);
    EXPECT_FALSE(base.ZWriteEnable);
    EXPECT_FALSE(base.BackfaceCulling);

    TexturedSprite plain(&renderer, 0, 8, 8, nullptr, {});
    expectBlend(plain.buildMaterial(BLEND_ALPHA), video::EBF_SRC_ALPHA,
                video::EBF_ONE_MINUS_SRC_ALPHA);
    // Mode value 7 gets the same factors as BLEND_ALPHA.
    expectBlend(plain.buildMaterial(7), video::EBF_SRC_ALPHA, video::EBF_ONE_MINUS_SRC_ALPHA);
    expectBlend(plain.buildMaterial(BLEND_ADD), video::EBF_SRC_ALPHA, video::EBF_ONE);
    // Multiply is zero times the source plus the destination times the source colour.
    expectBlend(plain.buildMaterial(BLEND_MULTIPLY), video::EBF_ZERO, video::EBF_SRC_COLOR);
    // With no filter flags, every layer is unfiltered and clamped to the edge.
    const video::SMaterial p = plain.buildMaterial(0);
    for (u32 i = 0; i < video::MATERIAL_MAX_TEXTURES; ++i) {
        EXPECT_FALSE(p.TextureLayer[i].BilinearFilter);
        EXPECT_FALSE(p.TextureLayer[i].TrilinearFilter);
        EXPECT_EQ(p.TextureLayer[i].TextureWrapU, video::ETC_CLAMP_TO_EDGE);
    }

    // The filter flags reach every layer, but repeat wrapping is set only on layer 0.
    TexturedSprite filtered(&renderer, SF_BILINEAR | SF_TRILINEAR | SF_WRAP, 8, 8, nullptr, {});
    const video::SMaterial f = filtered.buildMaterial(0);
    for (u32 i = 0; i < video::MATERIAL_MAX_TEXTURES; ++i) {
        EXPECT_TRUE(f.TextureLayer[i].BilinearFilter);
        EXPECT_TRUE(f.TextureLayer[i].TrilinearFilter);
    }
    EXPECT_EQ(f.TextureLayer[0].TextureWrapU, video::ETC_REPEAT);
    EXPECT_EQ(f.TextureLayer[0].TextureWrapV, video::ETC_REPEAT);
    EXPECT_EQ(f.TextureLayer[1].TextureWrapU, video::ETC_CLAMP_TO_EDGE);
    device->drop();
}

TEST(SpriteMaterial, DrawOnTheNullDriverAndTextureReference)
{
    IrrlichtDevice* device = openNullDevice();
    video::IVideoDriver* driver = device->getVideoDriver();
    SpriteRenderer renderer(device);
    video::IImage* image = makeImage(driver, 16, 16, SColor(255, 255, 255, 255));
    Sprite* sprite = renderer.createSprite("tex", image, true, 0, nullptr);
    ASSERT_NE(sprite, nullptr);
    video::ITexture* texture = driver->findTexture("tex");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getReferenceCount(), 2); // the driver's and the sprite's
    const u8 color[4] = {1, 2, 3, 4};
    driver->beginScene(true, true, SColor(0));
    renderer.beginPass();
    // Each draw overload is called on the null driver; the check below only requires the counter
    // to be readable.
    sprite->draw(10, 10);
    sprite->draw(0.5f, 0.5f);
    sprite->draw(BLEND_ADD, SF_TINT, 1, 2, color);
    sprite->draw(BLEND_MULTIPLY, 0, 1.0f, 2.0f);
    renderer.endPass();
    driver->endScene();
    EXPECT_GE(driver->getPrimitiveCountDrawn(), 0u);
    delete sprite;
    // Deleting the sprite gives back its reference; the driver's remains.
    EXPECT_EQ(texture->getReferenceCount(), 1);
    device->drop();
}

} // namespace
