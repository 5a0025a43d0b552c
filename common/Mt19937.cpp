/*
 * Keeps 624 words of state. Seeding fills them and marks them all used, so the first draw twists
 * the whole array before any word is tempered and returned.
 */
#include "common/Mt19937.h"

Mt19937::Mt19937(uint32_t s)
{
    seed(s);
}

void Mt19937::seed(uint32_t s)
{
    state_[0] = s;
    for (int i = 1; i < N; ++i)
        state_[i] =
            1812433253u * (state_[i - 1] ^ (state_[i - 1] >> 30)) + static_cast<uint32_t>(i);
    // Setting the index to N makes the next nextRaw call twist before it reads a word.
    index_ = N;
}

void Mt19937::twist()
{
    constexpr int M = 397;
    for (int i = 0; i < N; ++i) {
        const uint32_t y = (state_[i] & 0x80000000u) | (state_[(i + 1) % N] & 0x7fffffffu);
        uint32_t v = state_[(i + M) % N] ^ (y >> 1);
        if (y & 1u)
            v ^= 0x9908b0dfu;
        state_[i] = v;
    }
    index_ = 0;
}

uint32_t Mt19937::nextRaw()
{
    if (index_ >= N)
        twist();
    uint32_t y = state_[index_++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
}
