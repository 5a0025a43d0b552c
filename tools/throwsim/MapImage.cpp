/*
 * Renders a ShoveMap into an RgbImage and saves it as a PNG. drawShoveMap sizes the picture from
 * the grid and its text lines. It paints a title, a header naming the best shove, and a footer.
 * Each grid point becomes one square, coloured by scoreColour of its score over the best. The best
 * point is ringed, and a vertical colour scale carries five numbered ticks. It copies the
 * MapLayout it used to layoutOut when one is given. writeShoveMapPng draws the picture and hands
 * its pixels to libpng's simplified writer.
 */
#include "tools/throwsim/MapImage.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
constexpr uint32_t kBackground = 0x0C0C10;
constexpr uint32_t kMiss = 0x1C1C24; // grid points that hit nothing: the frame, faintly
constexpr uint32_t kText = 0xE0E0E0;
constexpr uint32_t kDimText = 0x9090A0;
constexpr int kPad = 16;
constexpr int kTextScale = 2;
constexpr int kBarWidth = 20;
constexpr int kTicks = 5;
constexpr int kTargetHeight = 720; // the grid is zoomed towards this height

int displayed(double score)
{
    // Rounds halves up for scores of zero or more: 12.5 shows as 13 and 12.4 as 12.
    return static_cast<int>(score + 0.5);
}

uint32_t mix(uint32_t a, uint32_t b, double t)
{
    // Interpolates red, green and blue separately (shifts 16, 8 and 0) and rounds each channel.
    // Halfway from 0x000000 to 0xFF0000 the red is lround(127.5) = 128, which gives 0x800000.
    uint32_t out = 0;
    for (int shift = 16; shift >= 0; shift -= 8) {
        const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= static_cast<uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

void ring(RgbImage& image, int cx, int cy, int radius, int thickness, uint32_t rgb)
{
    // Scans the square around the outer edge and keeps pixels whose distance from the centre lies
    // within half the thickness of the radius. A thickness of 2 at radius 20 paints distances 19
    // to 21.
    for (int y = cy - radius - thickness; y <= cy + radius + thickness; ++y)
        for (int x = cx - radius - thickness; x <= cx + radius + thickness; ++x) {
            const double d = std::hypot(x - cx, y - cy);
            if (d >= radius - thickness * 0.5 && d <= radius + thickness * 0.5)
                image.set(x, y, rgb);
        }
}

std::string partName(const ShoveMapPoint& point)
{
    return point.record.part;
}
} // namespace

uint32_t scoreColour(double share)
{
    static const uint32_t stops[] = {0x2A1B5C, 0x6B2386, 0xC23B6A, 0xF0792F, 0xFBD34C, 0xFFF8C0};
    constexpr int n = sizeof stops / sizeof stops[0];
    // Non-finite shares, infinities included, count as 0. The clamped share is spread over the
    // five gaps between the six stops, so 0.5 gives t = 2.5, halfway between the third and fourth
    // stops.
    const double t = std::clamp(std::isfinite(share) ? share : 0.0, 0.0, 1.0) * (n - 1);
    // The cap keeps i + 1 inside the table when the share is 1: t = 5 gives i = 4 and a weight of
    // 1, which is exactly the last stop.
    const int i = std::min(static_cast<int>(t), n - 2);
    return mix(stops[i], stops[i + 1], t - i);
}

RgbImage drawShoveMap(const ShoveMap& map, MapLayout* layoutOut)
{
    const int step = std::max(map.step, 1);
    const int gridHeight = std::max(map.rows * step, 1);
    MapLayout layout;
    // Example: 40 rows on a 6-pixel step span 240 screen pixels. (720 + 120) / 240 = 3, so each
    // grid point becomes an 18-pixel square.
    layout.cell = step * std::clamp((kTargetHeight + gridHeight / 2) / gridHeight, 1, 4);
    const int lineHeight = (kGlyphHeight + 3) * kTextScale;
    layout.originX = kPad;
    layout.originY = kPad + 2 * lineHeight;
    const int gridW = map.columns * layout.cell, gridH = map.rows * layout.cell;
    // With no hit the best is 0, which makes every label 0 and every share below 0 as well.
    const double best = map.best >= 0 ? map.points[map.best].record.score : 0.0;

    std::string labels[kTicks];
    int labelWidth = 0;
    for (int i = 0; i < kTicks; ++i) {
        // Tick i is labelled with i quarters of the best score, from 0 at i = 0 up to the best at
        // i = 4. The widest label sets the room to the right of the bar.
        labels[i] = std::to_string(displayed(best * i / (kTicks - 1)));
        labelWidth = std::max(labelWidth, textWidth(labels[i], kTextScale));
    }
    char text[200];
    std::snprintf(text, sizeof text, "GRID %d X %d, EVERY %d PX, %d THROWS ON %d THREADS IN %.0f S",
                  map.columns, map.rows, map.step, map.throws, map.workers, map.seconds);
    const std::string footer = text;
    std::string header = "NO SHOVE HITS THE FIGURE";
    if (map.best >= 0) {
        const ShoveMapPoint& top = map.points[map.best];
        std::snprintf(text, sizeof text, "BEST SHOVE: SCORE %d AT PIXEL %d,%d (%s)",
                      displayed(best), top.x, top.y, partName(top).c_str());
        header = text;
    }
    const int barX = layout.originX + gridW + kPad;
    int width = barX + kBarWidth + 10 + labelWidth + kPad;
    width = std::max({width, kPad * 2 + textWidth(footer, kTextScale),
                      kPad * 2 + textWidth(header, kTextScale)});
    // The body is at least five text lines tall, so the five labels of the scale fit even beside a
    // short grid.
    const int height = layout.originY + std::max(gridH, 5 * lineHeight) + kPad + lineHeight + kPad;
    RgbImage image(width, height, kBackground);

    drawText(image, kPad, kPad, "WHERE TO SHOVE: SCORE OF A SHOVE AT EACH POINT", kTextScale,
             kDimText);
    drawText(image, kPad, kPad + lineHeight, header, kTextScale, kText);
    drawText(image, kPad, layout.originY + gridH + kPad, footer, kTextScale, kDimText);

    for (int r = 0; r < map.rows; ++r)
        for (int c = 0; c < map.columns; ++c) {
            const ShoveMapPoint& point = map.points[size_t(r) * map.columns + c];
            // Points whose ray missed keep the faint frame colour. Hits are shaded by their share
            // of the best, and a best of 0 or less gives every hit the darkest stop.
            const uint32_t colour =
                !point.hit ? kMiss : scoreColour(best > 0 ? point.record.score / best : 0.0);
            image.fill(layout.originX + c * layout.cell, layout.originY + r * layout.cell,
                       layout.cell, layout.cell, colour);
        }

    if (map.best >= 0) {
        // Recovers the best point's column and row from its screen pixel, the inverse of left + c
        // * step.
        const int c = (map.points[map.best].x - map.left) / step;
        const int r = (map.points[map.best].y - map.top) / step;
        const int cx = layout.originX + c * layout.cell + layout.cell / 2;
        const int cy = layout.originY + r * layout.cell + layout.cell / 2;
        const int radius = std::max(layout.cell * 2, 10);
        // The wider black ring is drawn first and the thinner white one on top of it, so the mark
        // shows white with a dark edge on any colour.
        ring(image, cx, cy, radius, 5, 0x000000);
        ring(image, cx, cy, radius, 2, 0xFFFFFF);
        image.fill(cx - radius - 8, cy, 8, 1, 0xFFFFFF);
        image.fill(cx + radius + 1, cy, 8, 1, 0xFFFFFF);
    }

    // The scale: the best score at the top, 0 at the bottom.
    const int barH = std::max(gridH, 5 * lineHeight);
    for (int y = 0; y < barH; ++y)
        image.fill(barX, layout.originY + y, kBarWidth, 1,
                   scoreColour(1.0 - double(y) / std::max(barH - 1, 1)));
    for (int i = 0; i < kTicks; ++i) {
        const int y = layout.originY + (barH - 1) - (barH - 1) * i / (kTicks - 1);
        image.fill(barX + kBarWidth, y, 4, 1, kText);
        // Centres the label on its tick but keeps it within the bar's height, so the top and
        // bottom labels do not stick out past the bar.
        const int textY = std::clamp(y - kGlyphHeight * kTextScale / 2, layout.originY,
                                     layout.originY + barH - kGlyphHeight * kTextScale);
        drawText(image, barX + kBarWidth + 10, textY, labels[i], kTextScale, kText);
    }
    if (layoutOut)
        *layoutOut = layout;
    return image;
}

bool writeShoveMapPng(const ShoveMap& map, const std::string& path, std::string& error)
{
    const RgbImage image = drawShoveMap(map);
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    // The stride of width * 3 bytes matches PNG_FORMAT_RGB, which is three bytes per pixel with no
    // padding between rows.
    if (!png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), image.width * 3,
                                 nullptr)) {
        error = "cannot write " + path + ": " + png.message;
        return false;
    }
    return true;
}
