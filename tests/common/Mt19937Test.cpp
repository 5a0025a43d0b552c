#include "common/Mt19937.h"

#include <gtest/gtest.h>
#include <random>

TEST(Mt19937, MatchesReferenceOutputs)
{
    Mt19937 rng(5489u);
    EXPECT_EQ(rng.nextRaw(), 3499211612u); // first raw output of the reference generator
    std::mt19937 reference(5489u);
    reference();                   // skip the one checked above
    for (int i = 0; i < 2000; ++i) // crosses the 624-word twist boundary
        ASSERT_EQ(rng.nextRaw(), reference()) << "draw " << i + 1;
}

TEST(Mt19937, DrawIsShiftedRightByOne)
{
    Mt19937 a(12345u), b(12345u);
    for (int i = 0; i < 10; ++i) {
        const uint32_t d = a.next();
        EXPECT_EQ(d, b.nextRaw() >> 1);
        EXPECT_LT(d, 0x80000000u);
    }
}
