#pragma once
// Signal building blocks for the generated sounds and music instruments: a seeded noise source,
// biquad filters (RBJ cookbook forms), envelopes and level helpers. Mono float signals in -1..1.
#include <cstdint>
#include <vector>

constexpr int kSoundRate = 44100; // Hz, every effect sound

using Signal = std::vector<float>;

// Deterministic white noise (xorshift32); the seed picks the sequence.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 0x1234567u) {}
    float white();   // uniform in [-1, 1)
    float uniform(); // uniform in [0, 1)
private:
    uint32_t state_;
};

// Second-order IIR section, transposed direct form II.
class Biquad {
public:
    static Biquad lowpass(float freq, float q, float rate = kSoundRate);
    static Biquad highpass(float freq, float q, float rate = kSoundRate);
    static Biquad bandpass(float freq, float q, float rate = kSoundRate); // 0 dB at the centre
    // Replaces the coefficients, keeps the state (for gliding formants).
    void retune(const Biquad& other);
    float process(float x);

private:
    static Biquad make(float b0, float b1, float b2, float a0, float a1, float a2);
    void setCoefficients(float b0, float b1, float b2, float a1, float a2);

    float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    float z1_ = 0, z2_ = 0;
};

// One-pole smoothing low-pass; cutoff in Hz.
class OnePole {
public:
    OnePole(float cutoff, float rate = kSoundRate);
    float process(float x);

private:
    float a_, y_ = 0;
};

// exp(-t / tau) for t >= 0, 0 before.
float decay(float t, float tau);
// Linear attack over `attack` seconds, then exp decay with tau.
float attackDecay(float t, float attack, float tau);
// Piecewise-linear breakpoints (time s, value) sampled at t; clamped at both ends.
float breakpoints(const std::vector<float>& tv, float t);

int samplesFor(float seconds, int rate = kSoundRate);
float peakOf(const Signal& s);
// Scales so that the loudest sample has magnitude peak (silence stays silence).
void normalise(Signal& s, float peak);
// Linear fade-in and fade-out over the given sample counts (no clicks at the ends).
void fadeEnds(Signal& s, int fadeIn, int fadeOut);
// Adds src into dst at sample offset, scaled by gain; dst grows when needed.
void mixInto(Signal& dst, const Signal& src, int offset, float gain);
