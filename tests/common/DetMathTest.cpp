// The deterministic transcendental functions: within one unit in the last place of the C
// library's (glibc's are within one of the true value), the special values of the C standard,
// and a few results pinned to their bits, so that a change that would change every replay fails
// here first.
#include "common/DetMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// Distance in units in the last place between two finite doubles of the same sign.
uint64_t ulps(double a, double b)
{
    int64_t ia = 0, ib = 0;
    std::memcpy(&ia, &a, sizeof a);
    std::memcpy(&ib, &b, sizeof b);
    if (ia < 0)
        ia = INT64_MIN - ia;
    if (ib < 0)
        ib = INT64_MIN - ib;
    return ia > ib ? uint64_t(ia - ib) : uint64_t(ib - ia);
}

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(DetMath, WithinOneUlpOfTheCLibrary)
{
    uint64_t worstSin = 0, worstCos = 0, worstAtan2 = 0, worstAsin = 0;
    // Angles a throw meets (a few turns either way), densely, plus some larger ones.
    for (int i = -200000; i <= 200000; ++i) {
        const double x = i * 1.0e-4 + i * 1.234567e-9;
        worstSin = std::max(worstSin, ulps(detSin(x), std::sin(x)));
        worstCos = std::max(worstCos, ulps(detCos(x), std::cos(x)));
    }
    for (double x = 1.0; x < 1.0e6; x *= 1.0137)
        worstSin = std::max(worstSin, ulps(detSin(x), std::sin(x)));
    for (int i = -300; i <= 300; ++i)
        for (int j = -300; j <= 300; ++j) {
            const double y = i * 0.0137 + 1e-7 * j, x = j * 0.0111 - 3e-8 * i;
            if (x == 0 && y == 0)
                continue;
            worstAtan2 = std::max(worstAtan2, ulps(detAtan2(y, x), std::atan2(y, x)));
        }
    for (int i = -10000; i <= 10000; ++i) {
        const double x = i * 1.0e-4;
        worstAsin = std::max(worstAsin, ulps(detAsin(x), std::asin(x)));
    }
    EXPECT_LE(worstSin, 1u);
    EXPECT_LE(worstCos, 1u);
    EXPECT_LE(worstAtan2, 1u);
    EXPECT_LE(worstAsin, 2u); // through atan2 and a square root
}

TEST(DetMath, SpecialValues)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double pi = 3.141592653589793, halfPi = 1.5707963267948966;
    EXPECT_TRUE(sameBits(detSin(0.0), 0.0));
    EXPECT_TRUE(sameBits(detSin(-0.0), -0.0));
    EXPECT_EQ(detCos(0.0), 1.0);
    EXPECT_TRUE(std::isnan(detSin(inf)) && std::isnan(detCos(-inf)) && std::isnan(detSin(nan)));
    const struct {
        double y, x, expected;
    } atan2Cases[] = {
        {0.0, 1.0, 0.0},         {-0.0, 1.0, -0.0},    {0.0, -1.0, pi},
        {-0.0, -1.0, -pi},       {0.0, -0.0, pi},      {1.0, 0.0, halfPi},
        {-1.0, -0.0, -halfPi},   {inf, inf, pi / 4},   {-inf, -inf, -3 * pi / 4},
        {1.0, inf, 0.0},         {1.0, -inf, pi},      {-inf, 5.0, -halfPi},
        {1e300, 1e-300, halfPi}, {1e-300, -1e300, pi},
    };
    for (const auto& c : atan2Cases)
        EXPECT_TRUE(sameBits(detAtan2(c.y, c.x), c.expected))
            << "atan2(" << c.y << ", " << c.x << ") = " << detAtan2(c.y, c.x);
    EXPECT_TRUE(std::isnan(detAtan2(nan, 1.0)) && std::isnan(detAtan2(1.0, nan)));
    EXPECT_EQ(detAsin(1.0), halfPi);
    EXPECT_EQ(detAcos(-1.0), pi);
    EXPECT_TRUE(std::isnan(detAsin(1.0000001)) && std::isnan(detAcos(-2.0)));
}

// Pinned results: the bits these functions give on every platform.
TEST(DetMath, PinnedBits)
{
    EXPECT_TRUE(sameBits(detSin(1.0), 0x1.aed548f090ceep-1));
    EXPECT_TRUE(sameBits(detCos(1.0), 0x1.14a280fb5068cp-1));
    EXPECT_TRUE(sameBits(detSin(100.0), -0x1.03425b78c4db8p-1));
    EXPECT_TRUE(sameBits(detAtan2(0.3, -0.7), 0x1.5e4c36ca0118ap+1));
    EXPECT_TRUE(sameBits(detAtan2(-2.5, 0.1), -0x1.87e3aa32878aep+0));
}

} // namespace
