#include "tools/content/Content3DTextures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {
constexpr double kPi = 3.14159265358979323846;

uint32_t hash3(int x, int y, int seed)
{
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
        static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}
double hashUnit(int x, int y, int seed)
{
    return (hash3(x, y, seed) & 0xFFFFFF) / double(0xFFFFFF);
}

// Smooth value noise in [0, 1], tiling with the given period (in cells).
double valueNoise(double x, double y, int period, int seed)
{
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    auto corner = [&](int cx, int cy) {
        return hashUnit(((cx % period) + period) % period, ((cy % period) + period) % period, seed);
    };
    const double a = corner(x0, y0), b = corner(x0 + 1, y0), c = corner(x0, y0 + 1),
                 d = corner(x0 + 1, y0 + 1);
    return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

// Fractal noise over an image of the given size: u, v in [0, 1), tiling.
double fbm(double u, double v, int baseCells, int octaves, int seed)
{
    double sum = 0, amp = 0.5, norm = 0;
    int cells = baseCells;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * valueNoise(u * cells, v * cells, cells, seed + o * 17);
        norm += amp;
        amp *= 0.5;
        cells *= 2;
    }
    return sum / norm;
}

uint8_t toByte(double v)
{
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
}

void put(RgbaImage& img, int x, int y, double r, double g, double b, double a = 255)
{
    uint8_t* p = img.at(x, y);
    p[0] = toByte(r);
    p[1] = toByte(g);
    p[2] = toByte(b);
    p[3] = toByte(a);
}

void skinAt(double u, double v, double& r, double& g, double& b)
{
    const double n = fbm(u, v, 4, 4, 11) - 0.5;
    const double blush = fbm(u, v, 2, 2, 12) - 0.5;
    r = 226 + 28 * n + 10 * blush;
    g = 170 + 24 * n - 6 * blush;
    b = 138 + 20 * n - 8 * blush;
}

void towelAt(double u, double v, double hemV, double& r, double& g, double& b)
{
    // Terry loops: fine grain; two stripes just above the hem.
    const double grain = fbm(u, v, 32, 2, 21) - 0.5;
    const double weave = 0.5 + 0.5 * std::sin(u * 2 * kPi * 48) * std::sin(v * 2 * kPi * 48);
    r = 236 + 22 * grain - 10 * weave;
    g = 232 + 22 * grain - 10 * weave;
    b = 222 + 20 * grain - 8 * weave;
    const double d = hemV - v;
    if ((d > 0.05 && d < 0.09) || (d > 0.12 && d < 0.14)) {
        r = 60 + 20 * grain;
        g = 105 + 20 * grain;
        b = 170 + 20 * grain;
    }
    if (d >= 0 && d < 0.015) { // rolled hem: a little darker
        r -= 30;
        g -= 30;
        b -= 30;
    }
}
} // namespace

RgbaImage skinTexture()
{
    RgbaImage img(128, 128);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            double r, g, b;
            skinAt(x / 128.0, y / 128.0, r, g, b);
            put(img, x, y, r, g, b);
        }
    return img;
}

RgbaImage headTexture()
{
    // u runs round the head from the front (0) over the right... back at 0.5; v from the crown (0)
    // to the chin (1). Hair covers the crown, and the back down to the nape.
    RgbaImage img(128, 128);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const double u = (x + 0.5) / img.width, v = (y + 0.5) / img.height;
            double r, g, b;
            skinAt(u, v, r, g, b);
            const double back = 0.5 - 0.5 * std::cos(u * 2 * kPi); // 0 front, 1 back
            const double hairLine = 0.28 + 0.34 * back * back + 0.04 * (fbm(u, 0, 16, 2, 31) - 0.5);
            if (v < hairLine) {
                const double strand = fbm(u * 4, v, 32, 3, 32) - 0.5;
                r = 70 + 40 * strand;
                g = 48 + 30 * strand;
                b = 30 + 20 * strand;
            }
            put(img, x, y, r, g, b);
        }
    return img;
}

RgbaImage towelTexture()
{
    RgbaImage img(128, 128);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            double r, g, b;
            towelAt(x / 128.0, y / 128.0, 0.84, r, g, b);
            put(img, x, y, r, g, b);
        }
    return img;
}

RgbaImage thighTexture()
{
    // The thigh's lathe v runs from the hip (0) to the knee (1); the towel reaches 0.5 (mid-thigh).
    RgbaImage img(128, 128);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const double u = x / 128.0, v = y / 128.0;
            double r, g, b;
            if (v < 0.5)
                towelAt(u, v, 0.5, r, g, b);
            else
                skinAt(u, v, r, g, b);
            put(img, x, y, r, g, b);
        }
    return img;
}

RgbaImage faceTexture()
{
    // u from the figure's right (0) to its left (1) across the face, v from the brow line
    // (0) to the chin (1); transparent everywhere except the features.
    RgbaImage img(128, 128);
    auto ellipse = [](double x, double y, double cx, double cy, double rx, double ry) {
        const double dx = (x - cx) / rx, dy = (y - cy) / ry;
        return dx * dx + dy * dy;
    };
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const double u = (x + 0.5) / img.width, v = (y + 0.5) / img.height;
            const double side = std::fabs(u - 0.5);
            put(img, x, y, 0, 0, 0, 0);
            // Brows: arched dark bars.
            const double browY = 0.24 - 0.05 * std::cos((side - 0.17) * 9);
            if (side > 0.07 && side < 0.27 && std::fabs(v - browY) < 0.028)
                put(img, x, y, 60, 40, 28);
            // Eyes: white almond with a dark iris.
            const double eye = ellipse(side, v, 0.17, 0.35, 0.075, 0.04);
            if (eye < 1) {
                const double iris = ellipse(side, v, 0.165, 0.35, 0.03, 0.035);
                if (iris < 1)
                    put(img, x, y, 40, 55, 70);
                else
                    put(img, x, y, 235, 232, 225);
            } else if (eye < 1.5) {
                put(img, x, y, 110, 70, 55); // lid line
            }
            // Nose: a soft shadow stroke on one side.
            if (std::fabs(u - 0.53) < 0.015 && v > 0.42 && v < 0.6)
                put(img, x, y, 175, 120, 95);
            if (ellipse(u, v, 0.5, 0.62, 0.07, 0.025) < 1 && v > 0.61)
                put(img, x, y, 160, 105, 85);
            // Mouth: a slightly open, pained line.
            const double mouthY = 0.76 + 0.05 * (side / 0.16) * (side / 0.16);
            if (side < 0.16 && std::fabs(v - mouthY) < 0.022 - 0.08 * side * side)
                put(img, x, y, 125, 40, 40);
        }
    return img;
}

RgbaImage woodTexture(int variant)
{
    // Horizontal planks along u: grain stretched along the plank, seams between planks.
    static const double tones[3][3] = {{214, 170, 118}, {190, 138, 86}, {120, 80, 50}};
    const double* base = tones[std::clamp(variant, 0, 2)];
    const int planks = 4;
    RgbaImage img(256, 256);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const double u = x / 256.0, v = y / 256.0;
            const int plank = static_cast<int>(v * planks);
            const double inPlank = v * planks - plank;
            const double shade = (hashUnit(plank, 0, 40 + variant) - 0.5) * 0.16;
            const double grain = fbm(u, v * 8, 2, 4, 41 + plank) - 0.5;
            const double rings = 0.5 + 0.5 * std::sin((v * 8 + grain * 1.5) * 2 * kPi * 3);
            double k = 1 + shade + 0.12 * grain - 0.08 * rings;
            if (inPlank < 0.03 || inPlank > 0.97)
                k *= 0.55; // seam
            // A knot now and then.
            const double kx = hashUnit(plank, 1, 50 + variant), ky = (plank + 0.5) / planks;
            const double dk = std::hypot((u - kx) * 4, (v - ky) * 16);
            if (dk < 0.35)
                k *= 0.75 + 0.25 * dk / 0.35;
            put(img, x, y, base[0] * k, base[1] * k, base[2] * k);
        }
    return img;
}

RgbaImage stoneTexture()
{
    RgbaImage img(128, 128);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const double u = x / 128.0, v = y / 128.0;
            const double n = fbm(u, v, 4, 5, 61);
            const double speck = hashUnit(x, y, 62) > 0.93 ? 25 : 0;
            const double k = 0.65 + 0.6 * n;
            put(img, x, y, 112 * k + speck, 104 * k + speck, 96 * k + speck);
        }
    return img;
}

RgbaImage metalTexture()
{
    RgbaImage img(128, 128);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const double u = x / 128.0, v = y / 128.0;
            const double soot = fbm(u, v, 3, 4, 71);
            const double brush = fbm(u * 0.2, v, 32, 2, 72) - 0.5;
            const double k = 0.55 + 0.5 * soot + 0.15 * brush;
            put(img, x, y, 58 * k + 6, 54 * k + 4, 52 * k + 4);
        }
    return img;
}

RgbaImage vihtaTexture()
{
    // A small bundle in the middle of a clear image, handle down-left, leaves up-right: the
    // marker's quad is two world units wide, so the whisk itself stays well under a body part.
    // The design below is laid out on a 128-unit grid and drawn scaled by kScale about the
    // image centre.
    const int size = 256;
    const double kScale = 0.9; // image pixels per design unit: the whisk covers about 45 %
    RgbaImage img(size, size);
    auto blend = [&](int x, int y, double r, double g, double b, double a) {
        if (x < 0 || y < 0 || x >= size || y >= size || a <= 0)
            return;
        uint8_t* p = img.at(x, y);
        const double oa = p[3] / 255.0, na = std::min(a, 1.0);
        const double outA = na + oa * (1 - na);
        auto mix = [&](uint8_t old, double c) {
            return outA > 0 ? (c * na + old * oa * (1 - na)) / outA : 0.0;
        };
        put(img, x, y, mix(p[0], r), mix(p[1], g), mix(p[2], b), outA * 255);
    };
    auto toImage = [&](double design) { return size / 2.0 + (design - 64.0) * kScale; };
    // A disc of design radius r at a design point, with colour and a soft alpha edge.
    auto plot = [&](double x, double y, double r, double cr, double cg, double cb) {
        const double cx = toImage(x), cy = toImage(y), rr = std::max(0.5, r * kScale);
        for (int py = static_cast<int>(cy - rr - 1); py <= static_cast<int>(cy + rr + 1); ++py)
            for (int px = static_cast<int>(cx - rr - 1); px <= static_cast<int>(cx + rr + 1);
                 ++px) {
                const double d = std::hypot(px + 0.5 - cx, py + 0.5 - cy);
                blend(px, py, cr, cg, cb, std::clamp(rr + 0.5 - d, 0.0, 1.0));
            }
    };
    // Twigs: lines from the grip to the fan.
    const double gx = 34, gy = 98; // grip end, design units
    for (int t = 0; t < 14; ++t) {
        const double ang = -kPi / 4 + (hashUnit(t, 0, 81) - 0.5) * 0.6;
        const double len = 55 + 20 * hashUnit(t, 1, 81);
        for (double s = 0; s < len; s += 0.5)
            plot(gx + std::cos(ang) * s, gy + std::sin(ang) * s, 0.5, 92, 62, 38);
        // Leaves along the outer two thirds of each twig.
        for (int l = 0; l < 9; ++l) {
            const double s = len * (0.35 + 0.65 * l / 8.0);
            const double side = (l % 2) ? 1 : -1;
            const double la = ang + side * (0.6 + 0.3 * hashUnit(t, l, 82));
            const double cx = toImage(gx + std::cos(ang) * s + std::cos(la) * 5);
            const double cy = toImage(gy + std::sin(ang) * s + std::sin(la) * 5);
            const double shade = 0.75 + 0.35 * hashUnit(t, l, 83);
            const int reach = static_cast<int>(std::ceil(6 * kScale));
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx) {
                    // Leaf: an ellipse along la, 6 by 3 design units.
                    const double px = (dx * std::cos(la) + dy * std::sin(la)) / kScale;
                    const double py = (-dx * std::sin(la) + dy * std::cos(la)) / kScale;
                    const double e = (px * px) / 36.0 + (py * py) / 9.0;
                    if (e < 1)
                        blend(static_cast<int>(cx + dx), static_cast<int>(cy + dy), 70 * shade,
                              140 * shade, 45 * shade, std::min(1.0, (1 - e) * 4));
                }
        }
    }
    // Grip binding.
    for (double s = -8; s < 10; s += 0.5)
        for (int w = -3; w <= 3; ++w)
            plot(gx + std::cos(-kPi / 4) * s - std::sin(-kPi / 4) * w,
                 gy + std::sin(-kPi / 4) * s + std::cos(-kPi / 4) * w, 0.6, 150, 110, 70);
    return img;
}

RgbaImage steamTexture()
{
    const int size = 64;
    RgbaImage img(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double dx = (x + 0.5) / size - 0.5, dy = (y + 0.5) / size - 0.5;
            const double d = std::sqrt(dx * dx + dy * dy) * 2;
            const double wisps =
                0.75 + 0.5 * (fbm((x + 0.5) / size, (y + 0.5) / size, 4, 3, 91) - 0.5);
            const double a = std::max(0.0, 1 - d) * std::max(0.0, 1 - d) * wisps;
            // Colour falls off with alpha too: the particles are drawn additively.
            put(img, x, y, 255 * a, 255 * a, 255 * a, 255 * a);
        }
    return img;
}
