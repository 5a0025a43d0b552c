// The shove map: its throws against single throws of the simulator, its refusals, its picture.
#include "support/GameFixture.h"

#include "tools/throwsim/MapCommand.h"
#include "tools/throwsim/MapImage.h"
#include "tools/throwsim/ThrowSim.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <sstream>

namespace {
// Compares two throw records bit for bit. The part names must be equal, and the score, the damage
// floats and the point must match byte for byte, so a 0.0 against -0.0, or any last-bit drift,
// counts as a difference.
bool sameBits(const ThrowRecord& a, const ThrowRecord& b)
{
    return a.part == b.part && std::memcmp(&a.score, &b.score, sizeof a.score) == 0 &&
        a.damage.size() == b.damage.size() &&
        std::memcmp(a.damage.data(), b.damage.data(), a.damage.size() * sizeof(float)) == 0 &&
        std::memcmp(a.point, b.point, sizeof a.point) == 0;
}

// Runs the simulator once with a single click at pixel (x, y) and returns its first record. With
// no record it returns a default one, so the caller's comparison fails instead of reading an empty
// vector.
ThrowRecord singleClickThrow(int x, int y)
{
    ThrowSimOptions options;
    options.gameDir = TUMBLOR_GAME_DIR;
    options.clickX = x;
    options.clickY = y;
    std::ostringstream out, err;
    ThrowSimSummary summary;
    EXPECT_TRUE(runThrowSim(options, out, err, &summary)) << err.str();
    return summary.records.empty() ? ThrowRecord{} : summary.records.front();
}

// Where the play camera shows the head's centre.
bool headOnScreen(int& x, int& y)
{
    ThrowSimOptions options;
    options.gameDir = TUMBLOR_GAME_DIR;
    options.part = "Head";
    options.screenPoints = true;
    std::ostringstream out, err;
    if (!runThrowSim(options, out, err))
        return false;
    // The coordinates follow the 22-character marker text. If the marker or either number is
    // missing, the function returns false and the caller's assertion stops the test.
    const size_t at = out.str().find("shove point on screen ");
    return at != std::string::npos && (std::istringstream(out.str().substr(at + 22)) >> x >> y);
}
} // namespace

// The grid over the head and shoulders on two threads: its throws (the best among them), the
// first and last hit and a miss, each against a fresh single throw clicked at the same pixel.
TEST(ShoveMap, ThrowsOnTwoThreadsEqualSingleClickThrowsBitForBit)
{
    if (!gameDataPresent())
        GTEST_SKIP() << "no game data";
    ShoveMapOptions options;
    options.gameDir = TUMBLOR_GAME_DIR;
    // With step 8 over the 80 x 56 px region below, both edges count as grid points: 80/8+1 = 11
    // columns and 56/8+1 = 8 rows, the 88 points checked further down.
    options.step = 8;
    options.workers = 2;
    int headX = 0, headY = 0;
    ASSERT_TRUE(headOnScreen(headX, headY));
    // Keeps the region on the 1280 x 720 screen. For example, headX >= 40 keeps the left edge at 0
    // or more, and headY < 688 keeps the bottom edge (headY+32) under 720.
    ASSERT_TRUE(headX >= 40 && headX < 1240 && headY >= 24 && headY < 688) << headX << " " << headY;
    const int region[4] = {headX - 40, headY - 24, headX + 40, headY + 32};
    std::copy(region, region + 4, options.region);
    ShoveMap map;
    std::string error;
    int lastDone = -1, total = 0;
    // The progress callback must never report fewer finished throws than it did before. Its last
    // call must report all of them, and that total must equal map.throws.
    ASSERT_TRUE(computeShoveMap(options, map, error, [&](int done, int all) {
        EXPECT_GE(done, lastDone);
        lastDone = done;
        total = all;
    })) << error;
    EXPECT_EQ(map.columns, 11);
    EXPECT_EQ(map.rows, 8);
    ASSERT_EQ(map.points.size(), 88u);
    EXPECT_EQ(map.workers, 2);
    EXPECT_EQ(lastDone, total);
    EXPECT_EQ(total, map.throws);
    ASSERT_GE(map.best, 0);

    std::vector<int> hits;
    int miss = -1;
    for (int i = 0; i < static_cast<int>(map.points.size()); ++i)
        (map.points[i].hit ? hits.push_back(i) : void(miss = i));
    ASSERT_GE(hits.size(), 4u);
    ASSERT_GE(miss, 0) << "the region reaches beyond the figure";
    // Only hits are thrown, so the number of throws equals the number of hit points and misses
    // cost nothing.
    EXPECT_EQ(static_cast<int>(hits.size()), map.throws);
    // Checks the first hit, the best, the middle hit and the last hit. Indices may repeat when the
    // best is one of the others.
    for (int i : {hits.front(), map.best, hits[hits.size() / 2], hits.back()}) {
        const ShoveMapPoint& point = map.points[i];
        const ThrowRecord single = singleClickThrow(point.x, point.y);
        EXPECT_TRUE(sameBits(point.record, single))
            << "pixel " << point.x << " " << point.y << ": map " << point.record.part << " "
            << point.record.score << ", single " << single.part << " " << single.score;
    }
    EXPECT_GT(map.points[map.best].record.score, 0.0);
    // A miss on the map must also be a miss for a single click, which the simulator reports as
    // part "none".
    EXPECT_EQ(singleClickThrow(map.points[miss].x, map.points[miss].y).part, "none");
}

TEST(ShoveMap, RefusesBadOptionsFoldersAndGridsThatMissTheFigure)
{
    if (!gameDataPresent())
        GTEST_SKIP() << "no game data";
    struct Case {
        int step;
        int region[4];
        const char* gameDir;
        const char* message;
    } cases[] = {
        {0, {-1, -1, -1, -1}, TUMBLOR_GAME_DIR, "grid step"},
        {257, {-1, -1, -1, -1}, TUMBLOR_GAME_DIR, "grid step"},
        {4, {0, 0, 1280, 10}, TUMBLOR_GAME_DIR, "outside"},
        {4, {20, 20, 10, 30}, TUMBLOR_GAME_DIR, "empty"},
        {4, {0, 0, 40, 40}, TUMBLOR_GAME_DIR, "no grid point hits"},
        {4, {-1, -1, -1, -1}, "/nonexistent/tumblor", "/nonexistent/tumblor"},
    };
    for (const Case& c : cases) {
        ShoveMapOptions options;
        options.gameDir = c.gameDir;
        options.step = c.step;
        options.workers = 1;
        std::copy(c.region, c.region + 4, options.region);
        ShoveMap map;
        std::string error;
        // Each case builds its options from scratch on one worker. Each must fail, and the error
        // text must contain the case's message.
        EXPECT_FALSE(computeShoveMap(options, map, error)) << c.message;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

namespace {
// Three by two points every 5 px: a miss, a throw that scored nothing, the best and others.
ShoveMap smallMap()
{
    ShoveMap map;
    map.step = 5;
    map.left = 100;
    map.top = 50;
    map.columns = 3;
    map.rows = 2;
    // Row-major over 3 x 2 points, where -1 marks a miss. Against the best score of 200, the hits
    // get shares 0/200 = 0 at column 1 row 0, 50/200 = 0.25 at column 0 row 1, and 100/200 = 0.5
    // at column 1 row 1.
    const double scores[6] = {-1, 0, 200, 50, 100, -1};
    for (int i = 0; i < 6; ++i) {
        ShoveMapPoint point;
        point.x = map.left + (i % 3) * map.step;
        point.y = map.top + (i / 3) * map.step;
        point.hit = scores[i] >= 0;
        point.record.part = "Head";
        point.record.score = scores[i];
        map.points.push_back(point);
        // Only hits count as throws, which gives 4 here.
        map.throws += point.hit;
    }
    map.best = 2;
    return map;
}

// Samples the top-left pixel of a grid cell, shifted dx pixels to the right, using the origin and
// cell size the drawing reported.
uint32_t cellColour(const RgbImage& image, const MapLayout& layout, int column, int row, int dx = 0)
{
    return image.at(layout.originX + column * layout.cell + dx, layout.originY + row * layout.cell);
}
} // namespace

TEST(ShoveMapImage, PointsAreColouredByTheirShareOfTheBestAndMissesStayDark)
{
    MapLayout layout;
    const RgbImage image = drawShoveMap(smallMap(), &layout);
    ASSERT_GE(layout.cell, 5);
    EXPECT_EQ(cellColour(image, layout, 1, 0), scoreColour(0.0));
    EXPECT_EQ(cellColour(image, layout, 0, 1), scoreColour(0.25));
    EXPECT_EQ(cellColour(image, layout, 1, 1), scoreColour(0.5));
    // Sampled at the cell's right-hand pixel, as is the miss at column 2 row 1 below.
    EXPECT_EQ(cellColour(image, layout, 2, 0, layout.cell - 1), scoreColour(1.0))
        << "the best point's own colour";
    const uint32_t missColour = cellColour(image, layout, 0, 0);
    EXPECT_EQ(cellColour(image, layout, 2, 1, layout.cell - 1), missColour);
    for (uint32_t hit : {scoreColour(0.0), scoreColour(1.0)})
        EXPECT_NE(hit, missColour);
    // A ring around the best point: white pixels where no cell is white.
    int white = 0;
    // Counts white pixels across the full image height, within the columns of the three grid
    // cells.
    for (int y = 0; y < image.height; ++y)
        for (int x = layout.originX; x < layout.originX + 3 * layout.cell; ++x)
            white += image.at(x, y) == 0xFFFFFF;
    EXPECT_GT(white, 20);
    // The scale runs from the lowest colour to the best's, brighter at the top.
    auto brightness = [](uint32_t c) { return (c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF); };
    // Each step of 0.1 in share must give a higher channel sum than the share before it. The
    // floating sum can stop the loop just short of 1.0.
    for (double share = 0.1; share <= 1.0; share += 0.1)
        EXPECT_GT(brightness(scoreColour(share)), brightness(scoreColour(share - 0.1)));
}

TEST(ShoveMapImage, PngReadsBackAsDrawnAndAnUnwritablePathFails)
{
    const ShoveMap map = smallMap();
    const std::string path = ::testing::TempDir() + "shove_map_test.png";
    std::string error;
    ASSERT_TRUE(writeShoveMapPng(map, path, error)) << error;
    const RgbImage drawn = drawShoveMap(map);
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    // A failed open reports libpng's message.
    ASSERT_TRUE(png_image_begin_read_from_file(&png, path.c_str())) << png.message;
    // Asks libpng for packed 8-bit RGB. PNG_IMAGE_SIZE then allocates three bytes per pixel, and a
    // row stride of 0 means packed rows, so the buffer can be compared byte for byte with the
    // drawn image.
    png.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
    ASSERT_TRUE(png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) << png.message;
    EXPECT_EQ(static_cast<int>(png.width), drawn.width);
    EXPECT_EQ(static_cast<int>(png.height), drawn.height);
    EXPECT_EQ(pixels, drawn.pixels);
    std::remove(path.c_str());

    // A folder that does not exist must make the write fail, and the error must name the path.
    EXPECT_FALSE(writeShoveMapPng(map, "/nonexistent/dir/map.png", error));
    EXPECT_NE(error.find("/nonexistent/dir/map.png"), std::string::npos) << error;
}

// The tool end to end: a coarse map of the whole figure, its lines and its picture.
TEST(ShoveMap, CommandStatesTheGridAndTimeAndWritesThePicture)
{
    if (!gameDataPresent())
        GTEST_SKIP() << "no game data";
    ShoveMapOptions options;
    options.gameDir = TUMBLOR_GAME_DIR;
    // No region is set, so the map covers what the tool maps by default. Step 48 keeps the number
    // of throws small.
    options.step = 48;
    const std::string path = ::testing::TempDir() + "shove_map_command.png";
    std::ostringstream out, err;
    ShoveMap map;
    ASSERT_TRUE(runMapCommand(options, path, out, err, &map)) << err.str();
    EXPECT_NE(out.str().find("map: grid " + std::to_string(map.columns) + " x " +
                             std::to_string(map.rows)),
              std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find(" throws on "), std::string::npos);
    EXPECT_NE(out.str().find(" s; best score "), std::string::npos);
    // The progress bar is redrawn in place on stderr, starting with a carriage return. Its final
    // frame shows 40 filled marks and 100 %.
    EXPECT_NE(err.str().find("\rthrows [########################################] 100 %"),
              std::string::npos)
        << err.str();
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_file(&png, path.c_str())) << png.message;
    // Only the header is read to prove the file is a PNG. png_image_free releases what begin_read
    // opened, because the read is never finished.
    png_image_free(&png);
    std::remove(path.c_str());
}
