/*
 * Tests the data-file scrambling. An image that starts with a zero byte is unmasked by xoring each
 * following byte with the low 8 bits of successive Mt19937 draws from kDataFileSeed. A buffer
 * starting with '<', or an empty one, comes back as it was.
 */
#include "common/DataFile.h"
#include "common/Mt19937.h"

#include <gtest/gtest.h>

TEST(DataFile, PlainFileIsReadUnchanged)
{
    const ByteBuffer plain = {'<', 'x', '/', '>'};
    EXPECT_EQ(unscrambleDataFile(plain), plain);
    EXPECT_TRUE(unscrambleDataFile({}).empty());
}

TEST(DataFile, ScrambledFileMasksWithShiftedDraws)
{
    // Hand-built scrambled image: zero byte, then each byte xor the low 8 bits of next().
    const ByteBuffer plain = {'a', 'b', 'c', 0, 255, '\n'};
    Mt19937 rng(kDataFileSeed);
    ByteBuffer scrambled = {0};
    for (uint8_t b : plain)
        scrambled.push_back(static_cast<uint8_t>(b ^ (rng.next() & 0xff)));
    EXPECT_EQ(unscrambleDataFile(scrambled), plain);
    EXPECT_EQ(scrambleDataFile(plain), scrambled);
}

TEST(DataFile, RoundTripAndLoneZeroByte)
{
    ByteBuffer big(5000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<uint8_t>(i * 7);
    EXPECT_EQ(unscrambleDataFile(scrambleDataFile(big)), big);
    // A zero marker with nothing after it unmasks to an empty buffer, not to an error.
    EXPECT_TRUE(unscrambleDataFile(ByteBuffer{0}).empty());
}
