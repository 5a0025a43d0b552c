/*
 * Builds anti-aliased coverage masks for shapes, combines, moves, grows and blurs them, and paints
 * colours through them onto a float canvas that turns into 8-bit RGBA. Rounded rectangles and
 * ellipses get their coverage from a distance estimate; polygons get it from supersampling. Each
 * mask function returns a new Mask, and the two-mask operators read the second one through get, so
 * pixels outside it count as zero. Canvas keeps premultiplied colour, blends each paint over what
 * is already there, and divides the alpha back out in toImage. Hash-based value noise and its
 * octave sum give repeatable texture values for per-pixel colour callbacks.
 */
#include "tools/content/Content2DRaster.h"

#include <algorithm>
#include <cmath>

float clamp01(float x)
{
    return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
}

float smoothstep(float e0, float e1, float x)
{
    // A Hermite ease of the clamped position, for example e0=0, e1=2, x=1 gives t=0.5 and a result
    // of 0.5*0.5*(3-1)=0.5.
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

Colour rgb(int r, int g, int b, float a)
{
    // Alpha passes through unchanged and no channel is clamped here; Canvas::paint clamps every
    // channel when it blends.
    return Colour{r / 255.0f, g / 255.0f, b / 255.0f, a};
}

Colour mix(const Colour& a, const Colour& b, float t)
{
    return Colour{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                  a.a + (b.a - a.a) * t};
}

Mask roundedRectMask(int w, int h, float x0, float y0, float x1, float y1, float radius)
{
    Mask m(w, h);
    const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    // The shape is the inner box shrunk by radius on each side, with the radius added back as
    // distance; a 0..10 span with radius 2 gives centre 5 and half-extent 3.
    const float hx = (x1 - x0) * 0.5f - radius, hy = (y1 - y0) * 0.5f - radius;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Standard box distance: the positive parts of qx and qy give the distance outside,
            // and the clamped max gives a negative depth inside.
            const float qx = std::fabs(x + 0.5f - cx) - hx, qy = std::fabs(y + 0.5f - cy) - hy;
            const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
            const float d =
                std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
            // Coverage is 1 for d <= -0.5 and 0 for d >= 0.5, linear across one pixel, so a pixel
            // centre lying exactly on the edge gets 0.5.
            m.at(x, y) = clamp01(0.5f - d);
        }
    return m;
}

Mask ellipseMask(int w, int h, float cx, float cy, float rx, float ry)
{
    Mask m(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The coordinates are normalised per axis, so the ellipse boundary lies at k = 1.
            const float nx = (x + 0.5f - cx) / rx, ny = (y + 0.5f - cy) / ry;
            const float k = std::sqrt(nx * nx + ny * ny);
            // Distance estimate: (k - 1) scaled by the radius along this direction.
            const float d = (k - 1.0f) * std::min(rx, ry);
            m.at(x, y) = clamp01(0.5f - d);
        }
    return m;
}

Mask polygonMask(int w, int h, const std::vector<float>& xy)
{
    Mask m(w, h);
    // Points are x,y pairs, and an odd trailing float is ignored.
    const size_t n = xy.size() / 2;
    if (n < 3)
        return m;
    constexpr int kSub = 4;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int inside = 0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx) {
                    // Sixteen sample points sit at quarter-pixel centres, for example x+0.125,
                    // x+0.375, x+0.625 and x+0.875.
                    const float px = x + (sx + 0.5f) / kSub, py = y + (sy + 0.5f) / kSub;
                    bool in = false;
                    // j trails i, so the first edge tested is the closing edge from the last point
                    // to the first.
                    for (size_t i = 0, j = n - 1; i < n; j = i++) {
                        const float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j],
                                    yj = xy[2 * j + 1];
                        // The straddle test rules out horizontal edges, so yj - yi is never zero
                        // in the division; each edge that crosses to the right of the sample flips
                        // the parity.
                        if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi)
                            in = !in;
                    }
                    inside += in ? 1 : 0;
                }
            // Coverage comes in steps of 1/16.
            m.at(x, y) = static_cast<float>(inside) / (kSub * kSub);
        }
    return m;
}

namespace {
// The output takes a's size, so any part of b beyond it is ignored.
template <typename F> Mask combine(const Mask& a, const Mask& b, F f)
{
    Mask m(a.width, a.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            m.at(x, y) = f(a.at(x, y), b.get(x, y));
    return m;
}
} // namespace

Mask maskUnion(const Mask& a, const Mask& b)
{
    return combine(a, b, [](float p, float q) { return std::max(p, q); });
}
Mask maskSubtract(const Mask& a, const Mask& b)
{
    // For example p=1 and q=0.25 gives 0.75.
    return combine(a, b, [](float p, float q) { return p * (1.0f - q); });
}
Mask maskMultiply(const Mask& a, const Mask& b)
{
    return combine(a, b, [](float p, float q) { return p * q; });
}

// Each output pixel reads from (x-dx, y-dy), so a positive dx moves content right; pixels that
// come in from outside are zero and pixels moved past the edge are lost.
Mask shifted(const Mask& m, int dx, int dy)
{
    Mask out(m.width, m.height);
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            out.at(x, y) = m.get(x - dx, y - dy);
    return out;
}

Mask dilated(const Mask& m, float radius)
{
    Mask out(m.width, m.height);
    // The search window covers radius plus the one-pixel fade, for example radius 1.2 gives r=3.
    const int r = static_cast<int>(std::ceil(radius)) + 1;
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            float best = 0.0f;
            // Once a pixel is fully covered, no more rows are scanned.
            for (int dy = -r; dy <= r && best < 1.0f; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    const float c = m.get(x + dx, y + dy);
                    // A neighbour's contribution is at most c, so it cannot raise best when c <=
                    // best.
                    if (c <= best)
                        continue;
                    // A covered pixel at distance d reaches out radius, fading over one pixel.
                    const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
                    // With radius 1, a fully covered neighbour at distance 1 gives 0.5 and a
                    // diagonal one at about 1.41 gives about 0.09.
                    best = std::max(best, c * clamp01(radius + 0.5f - d));
                }
            out.at(x, y) = best;
        }
    return out;
}

Mask blurred(const Mask& m, int radius)
{
    // A radius of zero or less returns an unchanged copy.
    if (radius <= 0)
        return m;
    Mask a = m, b(m.width, m.height);
    // Each box averages 2r+1 samples, and samples outside the mask count as zero, so coverage
    // fades near the borders.
    const float norm = 1.0f / (2 * radius + 1);
    // Three rounds of a separable box filter, horizontal into b and then vertical back into a.
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                float s = 0.0f;
                for (int k = -radius; k <= radius; ++k)
                    s += a.get(x + k, y);
                b.at(x, y) = s * norm;
            }
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                float s = 0.0f;
                for (int k = -radius; k <= radius; ++k)
                    s += b.get(x, y + k);
                a.at(x, y) = s * norm;
            }
    }
    return a;
}

Mask scaledMask(const Mask& m, float factor)
{
    Mask out = m;
    // A factor above 1 saturates at full coverage.
    for (float& c : out.v)
        c = clamp01(c * factor);
    return out;
}

// Every pixel starts as transparent black.
Canvas::Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h * 4, 0.0f) {}

void Canvas::paint(const Mask& mask, const Colour& colour)
{
    paint(mask, [&colour](int, int) { return colour; });
}

void Canvas::paint(const Mask& mask, const std::function<Colour(int, int)>& colourAt)
{
    // Only the overlap of the canvas and the mask is painted.
    for (int y = 0; y < h_ && y < mask.height; ++y)
        for (int x = 0; x < w_ && x < mask.width; ++x) {
            const float cov = mask.at(x, y);
            // Uncovered pixels are left as they are and the colour callback is not called for
            // them.
            if (cov <= 0.0f)
                continue;
            const Colour c = colourAt(x, y);
            // For example, colour alpha 0.5 at coverage 0.5 gives a=0.25, and the pixel becomes a
            // quarter of the new colour plus three quarters of the old one.
            const float a = clamp01(c.a) * cov;
            float* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
            p[0] = clamp01(c.r) * a + p[0] * (1.0f - a);
            p[1] = clamp01(c.g) * a + p[1] * (1.0f - a);
            p[2] = clamp01(c.b) * a + p[2] * (1.0f - a);
            p[3] = a + p[3] * (1.0f - a);
        }
}

RgbaImage Canvas::toImage() const
{
    RgbaImage img(w_, h_);
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f)); };
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            const float* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
            uint8_t* o = img.at(x, y);
            const uint8_t alpha = byte(p[3]);
            if (alpha == 0)
                continue; // fully transparent pixels stay (0, 0, 0, 0)
            // Dividing by the premultiplied alpha gives straight colour; this line is reached only
            // when the rounded alpha is nonzero, so p[3] is above zero.
            o[0] = byte(p[0] / p[3]);
            o[1] = byte(p[1] / p[3]);
            o[2] = byte(p[2] / p[3]);
            o[3] = alpha;
        }
    return img;
}

namespace {
uint32_t hash2(int x, int y, uint32_t seed)
{
    // Seed, x and y are each multiplied by their own odd constant and XORed, then alternating
    // shift-XOR and multiply rounds spread the bits.
    uint32_t h = seed * 0x9E3779B1u ^ static_cast<uint32_t>(x) * 0x85EBCA77u ^
        static_cast<uint32_t>(y) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}
float lattice(int x, int y, uint32_t seed)
{
    // The low 24 bits are divided by 2^24-1, giving a value in [0, 1] inclusive.
    return (hash2(x, y, seed) & 0xFFFFFF) / 16777215.0f;
}
} // namespace

float valueNoise(float x, float y, uint32_t seed)
{
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    float tx = x - fx, ty = y - fy;
    // The fraction is eased with the smoothstep cubic, so the slope is zero at every lattice point
    // and the cells join without creases.
    tx = tx * tx * (3.0f - 2.0f * tx);
    ty = ty * ty * (3.0f - 2.0f * ty);
    const float a = lattice(ix, iy, seed), b = lattice(ix + 1, iy, seed);
    const float c = lattice(ix, iy + 1, seed), d = lattice(ix + 1, iy + 1, seed);
    // Bilinear blend of the four corners: first along x on both rows, then along y.
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float fractalNoise(float x, float y, uint32_t seed, int octaves)
{
    float sum = 0.0f, amp = 0.5f, norm = 0.0f;
    // Each octave doubles the frequency, halves the amplitude and uses its own seed; for 3 octaves
    // the weights are 0.5, 0.25 and 0.125, so norm is 0.875.
    for (int i = 0; i < octaves; ++i) {
        sum += valueNoise(x, y, seed + static_cast<uint32_t>(i) * 7919u) * amp;
        norm += amp;
        x *= 2.0f;
        y *= 2.0f;
        amp *= 0.5f;
    }
    // Dividing by the sum of the weights keeps the result within the range of a single octave.
    return sum / norm;
}
