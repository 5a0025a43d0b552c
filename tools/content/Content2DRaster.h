#pragma once
// Small anti-aliased raster toolkit for the generated interface images. Shapes are drawn as
// coverage masks (0..1 per pixel, from signed distances so edges are soft), masks are grown,
// blurred and shifted for outlines and shadows, and painted "over" onto a canvas of
// premultiplied float RGBA. Everything is plain deterministic arithmetic: same input, same bytes.
#include "tools/content/ContentIO.h"

#include <cstdint>
#include <functional>
#include <vector>

struct Colour {
    float r = 0, g = 0, b = 0, a = 1; // straight (not premultiplied), 0..1
};
Colour rgb(int r, int g, int b, float a = 1.0f);
Colour mix(const Colour& a, const Colour& b, float t);

// Coverage per pixel, 0 (empty) to 1 (full), rows top to bottom.
struct Mask {
    int width = 0;
    int height = 0;
    std::vector<float> v;

    Mask() = default;
    Mask(int w, int h) : width(w), height(h), v(static_cast<size_t>(w) * h, 0.0f) {}
    float& at(int x, int y) { return v[static_cast<size_t>(y) * width + x]; }
    float at(int x, int y) const { return v[static_cast<size_t>(y) * width + x]; }
    // Zero outside the mask.
    float get(int x, int y) const
    {
        return (x < 0 || y < 0 || x >= width || y >= height) ? 0.0f : at(x, y);
    }
};

// Shapes in pixel coordinates (pixel centres at +0.5), coverage from the signed distance.
Mask roundedRectMask(int w, int h, float x0, float y0, float x1, float y1, float radius);
Mask ellipseMask(int w, int h, float cx, float cy, float rx, float ry);
// Closed polygon (points in order), even-odd fill, anti-aliased by 4x4 supersampling.
Mask polygonMask(int w, int h, const std::vector<float>& xy);

Mask maskUnion(const Mask& a, const Mask& b);    // max
Mask maskSubtract(const Mask& a, const Mask& b); // a * (1 - b)
Mask maskMultiply(const Mask& a, const Mask& b); // a * b
Mask shifted(const Mask& m, int dx, int dy);     // moved by whole pixels
Mask dilated(const Mask& m, float radius);       // grown by radius pixels (soft rim)
Mask blurred(const Mask& m, int radius);         // three box passes, about Gaussian
Mask scaledMask(const Mask& m, float factor);    // coverage × factor, clamped to 1

// Premultiplied RGBA canvas.
class Canvas {
public:
    Canvas(int w, int h);
    int width() const { return w_; }
    int height() const { return h_; }
    // Paints colour where the mask covers, composited over what is there.
    void paint(const Mask& mask, const Colour& colour);
    // The same with a colour per pixel (x, y in pixels).
    void paint(const Mask& mask, const std::function<Colour(int, int)>& colourAt);
    RgbaImage toImage() const;

private:
    int w_, h_;
    std::vector<float> px_; // r, g, b, a premultiplied
};

// Smooth deterministic value noise in [0, 1]; seed picks an independent field.
float valueNoise(float x, float y, uint32_t seed);
// Sum of octaves of value noise, about [0, 1].
float fractalNoise(float x, float y, uint32_t seed, int octaves);
float clamp01(float x);
float smoothstep(float e0, float e1, float x);
