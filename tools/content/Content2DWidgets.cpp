// Slider images, the wooden launch sign and the mouse cursor.
#include "tools/content/Content2DImages.h"

#include "tools/content/Content2DRaster.h"
#include "tools/content/Content2DText.h"

#include <cmath>

namespace {
bool isHot(WidgetLook l)
{
    return l == WidgetLook::Hot || l == WidgetLook::HotActive;
}
bool isActive(WidgetLook l)
{
    return l == WidgetLook::Active || l == WidgetLook::HotActive;
}

// Soft drop shadow of a shape.
void paintShadow(Canvas& c, const Mask& shape, int dx, int dy, int blur, float alpha)
{
    c.paint(scaledMask(blurred(shifted(shape, dx, dy), blur), alpha), rgb(0, 0, 0));
}

// Pine board colour at (x, y): long grain lines along x, a few knots, planks split at seams.
Colour woodAt(float x, float y, float brightness, uint32_t seed)
{
    const float warp = fractalNoise(x / 70.0f, y / 9.0f, seed, 3) * 6.0f;
    float grain = 0.5f +
        0.5f * std::sin((y + warp) * 1.1f + fractalNoise(x / 30.0f, y / 30.0f, seed + 3, 2) * 4.0f);
    grain = grain * grain;
    const float fibre = fractalNoise(x / 14.0f, y / 1.5f, seed + 11, 2);
    const Colour light = rgb(214, 162, 102), dark = rgb(150, 96, 54);
    Colour c = mix(light, dark, clamp01(grain * 0.55f + fibre * 0.45f));
    c.r *= brightness;
    c.g *= brightness;
    c.b *= brightness;
    return c;
}
} // namespace

RgbaImage makeSliderTrack(WidgetLook look)
{
    constexpr int W = 160, H = 20;
    Canvas c(W, H);
    const Mask groove = roundedRectMask(W, H, 2, 5, W - 2, H - 5, 5);
    paintShadow(c, groove, 0, 1, 1, 0.5f);
    const Colour base = isActive(look) ? rgb(150, 84, 40) : rgb(92, 72, 58);
    const float lift = isHot(look) ? 1.25f : 1.0f;
    c.paint(groove, [&](int, int y) {
        const float t = (y - 5.0f) / (H - 10.0f); // darker top: a groove lit from above
        Colour k = mix(base, rgb(40, 30, 24), 0.6f * (1.0f - t));
        k.r *= lift;
        k.g *= lift;
        k.b *= lift;
        return k;
    });
    // A thin highlight along the lower lip.
    const Mask lip = maskSubtract(groove, shifted(groove, 0, -1));
    c.paint(scaledMask(lip, 0.5f), rgb(255, 226, 190));
    return c.toImage();
}

RgbaImage makeSliderThumb(WidgetLook look)
{
    constexpr int W = 24, H = 28;
    Canvas c(W, H);
    const float press = isActive(look) ? 1.0f : 0.0f;
    const Mask knob = roundedRectMask(W, H, 3, 2 + press, W - 3, H - 4 + press, 6);
    paintShadow(c, knob, 1, 2 - static_cast<int>(press), 1, 0.55f);
    const float bright = isHot(look) ? 1.15f : 1.0f;
    c.paint(knob, [&](int x, int y) {
        return woodAt(x * 3.0f, y * 0.7f + 40.0f, bright * (isActive(look) ? 0.9f : 1.0f), 77);
    });
    // Rounded look: light upper edge, dark lower edge.
    c.paint(scaledMask(maskSubtract(knob, shifted(knob, 0, 2)), 0.45f), rgb(255, 240, 210));
    c.paint(scaledMask(maskSubtract(knob, shifted(knob, 0, -2)), 0.5f), rgb(60, 34, 18));
    // Three grip grooves.
    for (int i = -1; i <= 1; ++i) {
        const float x = W * 0.5f + i * 4.0f;
        c.paint(roundedRectMask(W, H, x - 0.8f, 8 + press, x + 0.8f, H - 10 + press, 0.8f),
                rgb(70, 40, 20, 0.7f));
    }
    if (isHot(look))
        c.paint(scaledMask(maskSubtract(dilated(knob, 1.0f), knob), 0.8f), rgb(255, 170, 60));
    return c.toImage();
}

RgbaImage makeLaunchButton(WidgetLook look)
{
    // 200 x 100: the label fills the upper two thirds; the game writes the countdown at 0.7 of
    // the height, on the inset strip of the lower third.
    constexpr int W = 200, H = 100;
    TextFace label;
    if (!label.open("DejaVuSans-Bold.ttf", 30))
        return RgbaImage();
    const bool pressed = look == WidgetLook::HotActive;
    const int sink = pressed ? 2 : 0;
    Canvas c(W, H);
    const Mask board = roundedRectMask(W, H, 5, 4 + sink, W - 7, H - 7 + sink, 11);
    paintShadow(c, board, pressed ? 1 : 3, pressed ? 1 : 3, 2, 0.6f);
    if (isHot(look)) // warm glow of the hot stones around a hot sign
        c.paint(scaledMask(blurred(dilated(board, 2.0f), 2), 0.85f), rgb(255, 150, 40));

    const float bright = pressed ? 0.86f : (isHot(look) ? 1.12f : 1.0f);
    const float seam = 4 + sink + (H - 11) * 0.5f;
    c.paint(board, [&](int x, int y) {
        const bool lower = y >= seam;
        Colour k = woodAt(x + (lower ? 300.0f : 0.0f), y, bright, lower ? 5u : 9u);
        const float gap = std::fabs(y + 0.5f - seam);
        if (gap < 1.5f) // the seam between the two planks
            k = mix(k, rgb(60, 32, 16), (1.5f - gap) / 1.5f * 0.8f);
        return k;
    });
    // Bevel: light along the top edge, dark along the bottom and sides.
    c.paint(scaledMask(maskSubtract(board, shifted(board, 0, 2)), 0.5f), rgb(255, 230, 180));
    c.paint(scaledMask(
                maskSubtract(board, roundedRectMask(W, H, 8, 7 + sink, W - 10, H - 10 + sink, 8)),
                0.45f),
            rgb(70, 36, 16));

    // Burnt-in label with a light lower edge, as if carved.
    Mask text(W, H);
    const float labelBaseline = 44.0f + sink;
    label.drawCentred(text, "LAUNCH", W * 0.5f - 1.0f, labelBaseline, 1.0f);
    c.paint(scaledMask(shifted(text, 0, 1), 0.6f), rgb(255, 222, 170));
    c.paint(text, rgb(58, 26, 10));

    // Inset strip for the countdown (lower third).
    const Mask strip = roundedRectMask(W, H, 46, 59 + sink, W - 48, 82 + sink, 7);
    c.paint(scaledMask(strip, 0.35f), rgb(60, 30, 12));
    c.paint(scaledMask(maskSubtract(strip, shifted(strip, 0, 2)), 0.5f), rgb(40, 20, 8));

    // Nails in the four corners.
    const float nx[2] = {15.0f, W - 17.0f}, ny[2] = {14.0f + sink, H - 17.0f + sink};
    for (float x : nx)
        for (float y : ny) {
            const Mask head = ellipseMask(W, H, x, y, 3.2f, 3.2f);
            c.paint(scaledMask(shifted(head, 1, 1), 0.5f), rgb(40, 20, 10));
            c.paint(head, [&](int px, int py) {
                const float t = clamp01(((px - x) + (py - y)) / 6.0f + 0.5f);
                return mix(rgb(220, 220, 225), rgb(90, 88, 92), t);
            });
        }
    return c.toImage();
}

RgbaImage makeSmallButton(WidgetLook look, int w, int h)
{
    // A small wooden plate; the game writes its label over it. Active (keyboard focus) has a
    // warm rim, hot a glow, hot-active sinks.
    const bool pressed = look == WidgetLook::HotActive;
    const int sink = pressed ? 1 : 0;
    Canvas c(w, h);
    const Mask board = roundedRectMask(w, h, 2, 2 + sink, w - 3, h - 4 + sink, 6);
    paintShadow(c, board, pressed ? 0 : 1, pressed ? 1 : 2, 1, 0.6f);
    if (isHot(look))
        c.paint(scaledMask(blurred(dilated(board, 1.5f), 1), 0.85f), rgb(255, 150, 40));
    const float bright = pressed ? 0.7f : (isHot(look) ? 0.95f : 0.8f);
    c.paint(board, [&](int x, int y) { return woodAt(x + 120.0f, y * 1.5f, bright, 21u); });
    c.paint(scaledMask(maskSubtract(board, shifted(board, 0, 2)), 0.5f), rgb(255, 230, 180));
    c.paint(scaledMask(maskSubtract(board, shifted(board, 0, -2)), 0.5f), rgb(70, 36, 16));
    if (look == WidgetLook::Active)
        c.paint(maskSubtract(dilated(board, 1.5f), board), rgb(255, 200, 90));
    return c.toImage();
}

RgbaImage makePanel()
{
    // One dark, slightly warm colour: the game stretches it under its panels.
    constexpr int W = 16, H = 16;
    Canvas c(W, H);
    c.paint(roundedRectMask(W, H, 0, 0, W, H, 0), rgb(22, 14, 10, 0.86f));
    return c.toImage();
}

RgbaImage makeMouseCursor()
{
    constexpr int W = 32, H = 32;
    const float x = kCursorHotX, y = kCursorHotY;
    // Classic arrow, its tip on the hot spot pixel's top-left corner.
    const std::vector<float> arrow = {x,         y,         x,         y + 21.0f, x + 5.0f,
                                      y + 16.0f, x + 9.0f,  y + 25.0f, x + 12.5f, y + 23.5f,
                                      x + 8.5f,  y + 15.0f, x + 15.5f, y + 15.0f};
    const Mask fill = polygonMask(W, H, arrow);
    const Mask rim = dilated(fill, 1.2f);
    Canvas c(W, H);
    c.paint(scaledMask(blurred(shifted(rim, 2, 2), 1), 0.45f), rgb(0, 0, 0));
    c.paint(rim, rgb(16, 12, 10));
    c.paint(fill, [&](int px, int py) {
        const float t = clamp01(((px - x) + (py - y)) / 30.0f);
        return mix(rgb(255, 255, 255), rgb(255, 214, 160), t);
    });
    return c.toImage();
}
