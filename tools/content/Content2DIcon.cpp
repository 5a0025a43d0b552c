// The game's icon: the figure in its towel shorts tumbling head first onto the sauna stove, on a
// tile of pine boards. One drawing in unit coordinates, painted at each size; strokes keep at
// least a pixel and a half of width and the figure gets a dark rim, so it still reads at 16 x 16.
#include "tools/content/Content2DImages.h"

#include "tools/content/Content2DRaster.h"

#include <algorithm>
#include <cmath>

namespace {
struct Point {
    float x, y; // unit coordinates, y down
};

// A stroke from a to b with round ends, radius in pixels.
Mask capsuleMask(int size, Point a, Point b, float radius)
{
    Mask m(size, size);
    const float ax = a.x * size, ay = a.y * size, bx = b.x * size, by = b.y * size;
    const float dx = bx - ax, dy = by - ay, len2 = std::max(dx * dx + dy * dy, 1e-6f);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float px = x + 0.5f - ax, py = y + 0.5f - ay;
            const float t = clamp01((px * dx + py * dy) / len2);
            const float ex = px - t * dx, ey = py - t * dy;
            m.at(x, y) = clamp01(radius + 0.5f - std::sqrt(ex * ex + ey * ey));
        }
    return m;
}

// Unit radius to pixels, never thinner than minPixels.
float px(int size, float unit, float minPixels)
{
    return std::max(unit * size, minPixels);
}

Colour scaled(Colour c, float k)
{
    c.r *= k;
    c.g *= k;
    c.b *= k;
    return c;
}

// The figure's pose: joints in unit coordinates, feet up at the top left, head down by the stones.
const Point kHead{0.575f, 0.47f};
const Point kNeck{0.51f, 0.405f}, kPelvis{0.33f, 0.235f};
const Point kHipL{0.31f, 0.27f}, kKneeL{0.19f, 0.28f}, kFootL{0.09f, 0.18f};
const Point kHipR{0.35f, 0.20f}, kFootR{0.25f, 0.065f};
const Point kShoulderL{0.47f, 0.44f}, kHandL{0.50f, 0.64f};
const Point kShoulderR{0.53f, 0.37f}, kHandR{0.70f, 0.27f};
} // namespace

RgbaImage makeGameIcon(int size)
{
    const int s = size;
    const float u = static_cast<float>(s);
    const bool small = s < 32; // no grain, seams or glow: they only blur a 16-pixel picture
    const int soft = std::max(1, s / 40);
    Canvas c(s, s);

    // The tile: dusky pine boards, darker than the sauna's walls so that the figure stands out.
    const float inset = std::max(0.5f, u / 64.0f);
    const Mask tile = roundedRectMask(s, s, inset, inset, u - inset, u - inset, u * 0.18f);
    c.paint(tile, [&](int x, int y) {
        const float t = (y + 0.5f) / u;
        Colour k = mix(rgb(184, 118, 64), rgb(118, 68, 34), t);
        if (small)
            return k;
        const float v = t * 4.0f, inBoard = v - std::floor(v);
        const float grain = fractalNoise(x / (u * 0.5f), v * 3.0f, 7, 3) - 0.5f;
        k = scaled(k, 1.0f + grain * 0.25f);
        const float seam = smoothstep(0.94f, 1.0f, inBoard) + smoothstep(0.06f, 0.0f, inBoard);
        return mix(k, rgb(80, 44, 20), clamp01(seam) * 0.7f);
    });
    const float rimWidth = px(s, 0.02f, 1.0f);
    c.paint(scaledMask(maskSubtract(tile,
                                    roundedRectMask(s, s, inset + rimWidth, inset + rimWidth,
                                                    u - inset - rimWidth, u - inset - rimWidth,
                                                    u * 0.16f)),
                       0.8f),
            rgb(70, 36, 14));

    // The stove: a black box with a darker band, a heap of grey stones glowing between them.
    const float x0 = 0.53f * u, x1 = 0.91f * u, top = 0.66f * u, bottom = 0.92f * u;
    const Mask box = roundedRectMask(s, s, x0, top, x1, bottom, u * 0.03f);
    c.paint(box, [&](int x, int) {
        return mix(rgb(70, 70, 76), rgb(24, 24, 28), clamp01((x + 0.5f - x0) / (x1 - x0)));
    });
    const float band = top + (bottom - top) * 0.5f;
    c.paint(roundedRectMask(s, s, x0, band, x1, band + px(s, 0.045f, 1.0f), 0.0f), rgb(8, 8, 10));
    const float heapX = 0.72f * u, heapY = 0.62f * u;
    if (!small)
        c.paint(scaledMask(blurred(dilated(ellipseMask(s, s, heapX, heapY, 0.19f * u, 0.06f * u),
                                           u * 0.035f),
                                   soft),
                           0.9f),
                rgb(255, 110, 20)); // heat over the stones
    const float stoneCentres[][3] = {{0.59f, 0.645f, 0.065f},
                                     {0.71f, 0.635f, 0.075f},
                                     {0.84f, 0.645f, 0.065f},
                                     {0.65f, 0.585f, 0.06f},
                                     {0.78f, 0.58f, 0.062f}};
    Mask stones(s, s);
    for (const auto& st : stoneCentres)
        stones = maskUnion(
            stones, ellipseMask(s, s, st[0] * u, st[1] * u, st[2] * u * 1.15f, st[2] * u * 0.85f));
    c.paint(dilated(stones, px(s, 0.012f, 0.6f)), rgb(255, 140, 30)); // glowing rims
    for (const auto& st : stoneCentres) {
        const float cx = st[0] * u, cy = st[1] * u, r = st[2] * u;
        c.paint(ellipseMask(s, s, cx, cy, r * 1.15f - 0.5f, r * 0.85f - 0.5f), [=](int x, int y) {
            const float light = clamp01(0.55f + ((cy - y) - (x - cx) * 0.3f) / (r * 2.0f));
            // At 16 pixels grey stones would melt into the boards: there they glow.
            return small ? mix(rgb(220, 90, 20), rgb(255, 190, 90), light)
                         : mix(rgb(96, 84, 76), rgb(176, 162, 146), light);
        });
    }

    // The figure: a dark rim, then limbs, torso, towel shorts and head.
    const float limb = px(s, 0.036f, 0.75f), trunk = px(s, 0.075f, 1.3f);
    const float headR = px(s, 0.085f, 1.7f);
    const Mask legs = maskUnion(
        maskUnion(capsuleMask(s, kHipL, kKneeL, limb), capsuleMask(s, kKneeL, kFootL, limb)),
        capsuleMask(s, kHipR, kFootR, limb));
    const Mask arms = maskUnion(capsuleMask(s, kShoulderL, kHandL, limb),
                                capsuleMask(s, kShoulderR, kHandR, limb));
    const Mask torso = capsuleMask(s, kNeck, kPelvis, trunk);
    const Point shortsEnd{kPelvis.x + (kNeck.x - kPelvis.x) * 0.2f,
                          kPelvis.y + (kNeck.y - kPelvis.y) * 0.2f};
    const Mask shorts =
        capsuleMask(s, {kPelvis.x - 0.015f, kPelvis.y - 0.01f}, shortsEnd, trunk * 1.1f);
    const Mask head = ellipseMask(s, s, kHead.x * u, kHead.y * u, headR, headR);
    const Mask figure = maskUnion(maskUnion(legs, arms), maskUnion(maskUnion(torso, shorts), head));
    if (!small)
        c.paint(scaledMask(blurred(shifted(figure, soft, soft), soft), 0.4f), rgb(30, 14, 4));
    c.paint(dilated(figure, px(s, 0.014f, 0.8f)), rgb(40, 18, 6));
    const auto skin = [&](int x, int y) {
        // Warmer and brighter towards the stove at the lower right.
        const float heat = clamp01(((x + 0.5f) / u + (y + 0.5f) / u - 0.5f) * 1.1f);
        return mix(rgb(232, 170, 130), rgb(255, 204, 160), heat);
    };
    c.paint(maskUnion(legs, maskUnion(arms, torso)), skin);
    c.paint(shorts, rgb(246, 244, 236));
    c.paint(head, skin);
    if (small)
        return c.toImage();
    // The blue stripe across the legs' end of the shorts, and short dark hair on the crown, which
    // leads the dive towards the stones.
    const Point stripeA{kPelvis.x - 0.035f + 0.08f, kPelvis.y - 0.035f - 0.08f};
    const Point stripeB{kPelvis.x - 0.035f - 0.08f, kPelvis.y - 0.035f + 0.08f};
    c.paint(maskMultiply(capsuleMask(s, stripeA, stripeB, px(s, 0.013f, 0.6f)), shorts),
            rgb(56, 100, 172));
    const float toCrownX = kHead.x - kNeck.x, toCrownY = kHead.y - kNeck.y;
    const float reach = headR * 0.6f / std::sqrt(toCrownX * toCrownX + toCrownY * toCrownY) / u;
    c.paint(maskMultiply(head,
                         ellipseMask(s, s, (kHead.x + toCrownX * reach) * u,
                                     (kHead.y + toCrownY * reach) * u, headR, headR)),
            rgb(62, 40, 28));
    return c.toImage();
}
