// Brand and product logos and the studio splash.
#include "tools/content/Content2DImages.h"

#include "tools/content/Content2DRaster.h"
#include "tools/content/Content2DText.h"

#include <cmath>

namespace {
constexpr float kPi = 3.14159265f;

// The studio emblem: a ring with a rising wisp of steam through it and a tail at lower right,
// centred at (cx, cy) with outer radius r.
Mask brandEmblem(int w, int h, float cx, float cy, float r)
{
    const Mask ring = maskSubtract(ellipseMask(w, h, cx, cy, r, r),
                                   ellipseMask(w, h, cx, cy, r * 0.72f, r * 0.72f));
    const float t = r * 0.16f;
    const std::vector<float> tail = {cx + r * 0.45f,
                                     cy + r * 0.45f - t,
                                     cx + r * 1.05f,
                                     cy + r * 1.05f - t * 0.5f,
                                     cx + r * 1.05f - t * 0.7f,
                                     cy + r * 1.05f + t * 0.4f,
                                     cx + r * 0.45f - t,
                                     cy + r * 0.45f};
    Mask m = maskUnion(ring, polygonMask(w, h, tail));
    // Steam: a wavy stroke rising through the middle of the ring.
    Mask steam(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float v =
                (cy + r * 0.55f - (y + 0.5f)) / (r * 1.1f); // 0 at the bottom, 1 at the top
            if (v < 0.0f || v > 1.0f)
                continue;
            const float centre = cx + std::sin(v * 2.2f * kPi) * r * 0.14f;
            const float half = r * 0.075f * (1.0f - 0.6f * v);
            steam.at(x, y) =
                clamp01(half + 0.5f - std::fabs(x + 0.5f - centre)) * smoothstep(1.0f, 0.7f, v);
        }
    return maskUnion(m, steam);
}

Colour steelAt(int, int y, float top, float bottom)
{
    const float t = clamp01((y - top) / (bottom - top));
    return mix(rgb(250, 252, 255), rgb(150, 180, 205), t);
}
} // namespace

RgbaImage makeSmallBrandLogo()
{
    constexpr int W = 180, H = 40;
    TextFace face;
    if (!face.open("DejaVuSans-Bold.ttf", 20))
        return RgbaImage();
    Mask m = brandEmblem(W, H, 20, 19, 13);
    face.draw(m, "QUORVANE", 40, 28, 2.0f);
    Canvas c(W, H);
    c.paint(scaledMask(blurred(shifted(dilated(m, 1.5f), 1, 1), 1), 0.7f), rgb(0, 0, 0));
    c.paint(m, [](int x, int y) { return steelAt(x, y, 6, 32); });
    return c.toImage();
}

RgbaImage makeBrandLogo()
{
    constexpr int W = 480, H = 160;
    TextFace big, small;
    if (!big.open("DejaVuSans-Bold.ttf", 50) || !small.open("DejaVuSans.ttf", 17))
        return RgbaImage();
    // Emblem and name side by side, the pair centred.
    const float r = 44.0f, gap = 20.0f;
    const TextInk name = big.ink("QUORVANE", 3.0f);
    const float left = (W - (2.1f * r + gap + (name.right - name.left))) * 0.5f;
    const float textX = left + 2.1f * r + gap - name.left;
    Mask m = brandEmblem(W, H, left + r, 72, r);
    big.draw(m, "QUORVANE", textX, 92, 3.0f);
    Mask sub(W, H);
    small.draw(sub, "S  T  U  D  I  O", textX + 4.0f, 126, 1.0f);
    Canvas c(W, H);
    c.paint(scaledMask(blurred(dilated(m, 3.0f), 4), 0.5f), rgb(60, 120, 180)); // cold glow
    c.paint(m, [](int x, int y) { return steelAt(x, y, 30, 110); });
    c.paint(sub, rgb(170, 190, 210));
    return c.toImage();
}

RgbaImage makeProductLogo()
{
    // 640 x 270 (a 1024 x 512 texture): about half the width of a 1280 screen,
    // and still inside 800 at the intro's largest scale.
    constexpr int W = 640, H = 270;
    constexpr float seriesBaseline = 46.0f, line1 = 142.0f, line2 = 236.0f, capHeight = 66.0f;
    TextFace series, title;
    if (!series.open("DejaVuSans-Bold.ttf", 26) || !title.open("DejaVuSans-Bold.ttf", 90))
        return RgbaImage();
    Mask top(W, H);
    series.drawCentred(top, "B R I M L O K", W * 0.5f, seriesBaseline, 2.0f);
    Mask words(W, H);
    title.drawCentred(words, "DODED", W * 0.5f, line1, 5.0f);
    title.drawCentred(words, "TUMBLOR", W * 0.5f, line2, 2.0f);

    Canvas c(W, H);
    // Heat haze behind the title, then a dark rim and a fire gradient down each line.
    c.paint(scaledMask(blurred(dilated(words, 5.0f), 7), 0.8f), rgb(200, 60, 10));
    c.paint(dilated(words, 3.5f), rgb(30, 10, 4));
    c.paint(words, [=](int x, int y) {
        const float baseline = y < (line1 + line2 - capHeight) * 0.5f ? line1 : line2;
        const float band = clamp01((y - (baseline - capHeight)) / capHeight);
        const float flicker = fractalNoise(x / 28.0f, y / 18.0f, 31, 3) * 0.25f;
        const float t = clamp01(band + flicker - 0.1f);
        return t < 0.5f ? mix(rgb(255, 244, 170), rgb(255, 156, 40), t * 2.0f)
                        : mix(rgb(255, 156, 40), rgb(200, 40, 16), (t - 0.5f) * 2.0f);
    });
    // Bright upper edge on every letter.
    c.paint(scaledMask(maskSubtract(words, shifted(words, 0, 2)), 0.6f), rgb(255, 255, 230));
    c.paint(dilated(top, 1.0f), rgb(30, 10, 4, 0.8f));
    c.paint(top, rgb(200, 196, 188));
    // Thin rules on both sides of the series name.
    const TextInk ink = series.ink("B R I M L O K", 2.0f);
    const float half = (ink.right - ink.left) * 0.5f + 16.0f, ruleY = seriesBaseline - 10.0f;
    c.paint(roundedRectMask(W, H, 120, ruleY - 1, W * 0.5f - half, ruleY + 1, 1),
            rgb(200, 120, 50));
    c.paint(roundedRectMask(W, H, W * 0.5f + half, ruleY - 1, W - 120, ruleY + 1, 1),
            rgb(200, 120, 50));
    return c.toImage();
}

RgbaImage makeSplash()
{
    // 380 x 250: fits a 512 x 256 texture with the loader's border.
    constexpr int W = 380, H = 250;
    TextFace name, sub;
    if (!name.open("DejaVuSans-Bold.ttf", 44) || !sub.open("DejaVuSans.ttf", 16))
        return RgbaImage();
    Canvas c(W, H);
    const Mask panel = roundedRectMask(W, H, 6, 6, W - 6, H - 6, 18);
    c.paint(scaledMask(blurred(panel, 3), 0.5f), rgb(0, 0, 0));
    c.paint(panel, [](int, int y) {
        return mix(rgb(34, 38, 44, 0.92f), rgb(16, 18, 22, 0.92f), y / 250.0f);
    });
    c.paint(scaledMask(maskSubtract(panel, roundedRectMask(W, H, 8, 8, W - 8, H - 8, 16)), 0.6f),
            rgb(120, 140, 160));

    Mask m = brandEmblem(W, H, W * 0.5f, 82, 46);
    name.drawCentred(m, "QUORVANE", W * 0.5f, 182, 3.0f);
    c.paint(scaledMask(blurred(dilated(m, 2.0f), 4), 0.45f), rgb(70, 130, 190));
    c.paint(m, [](int x, int y) { return steelAt(x, y, 30, 190); });
    Mask s(W, H);
    sub.drawCentred(s, "s t u d i o", W * 0.5f, 214, 1.0f);
    c.paint(s, rgb(160, 176, 192));
    return c.toImage();
}
