#pragma once
// The standard 32-bit Mersenne Twister (MT19937). Each draw returns the tempered word shifted
// right by one bit (0 .. 2^31-1), the form the data-file scrambler consumes.
#include <cstdint>

class Mt19937 {
public:
    explicit Mt19937(uint32_t seed = 5489u);

    void seed(uint32_t seed);
    uint32_t nextRaw(); // full tempered 32-bit word
    uint32_t next() { return nextRaw() >> 1; }

private:
    void twist();

    static constexpr int N = 624;
    uint32_t state_[N];
    int index_ = N;
};
