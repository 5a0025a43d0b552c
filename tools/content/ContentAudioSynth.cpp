/*
 * Implements the noise, filter, envelope and level helpers that the sound and instrument code
 * builds on. Each Biquad factory works out the RBJ coefficients for one response and passes all
 * six to make, which divides by a0, so process never needs a0. A filter keeps its two state values
 * z1_ and z2_ across retune, which lets a formant glide without a click. The envelope and
 * breakpoint helpers are pure functions of time in seconds, and the level helpers change a Signal
 * in place.
 */
#include "tools/content/ContentAudioSynth.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kPi = 3.14159265358979f;
}

// Xorshift32 with shifts 13, 17 and 5; a nonzero state never becomes zero, and the constructor
// never stores zero. The top 24 bits divided by 2^24 give evenly spaced floats in [0, 1).
float Noise::uniform()
{
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return (state_ >> 8) / 16777216.0f;
}

float Noise::white()
{
    return uniform() * 2.0f - 1.0f;
}

Biquad Biquad::lowpass(float freq, float q, float rate)
{
    // w is the cutoff in radians per sample, and alpha turns q into a bandwidth; for example,
    // 11025 Hz at 44100 gives w = pi/2 and c = 0.
    const float w = 2.0f * kPi * freq / rate, c = std::cos(w), alpha = std::sin(w) / (2.0f * q);
    return make((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::highpass(float freq, float q, float rate)
{
    const float w = 2.0f * kPi * freq / rate, c = std::cos(w), alpha = std::sin(w) / (2.0f * q);
    return make((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::bandpass(float freq, float q, float rate)
{
    const float w = 2.0f * kPi * freq / rate, c = std::cos(w), alpha = std::sin(w) / (2.0f * q);
    return make(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

// Dividing by a0 here means only the five normalised coefficients are stored.
Biquad Biquad::make(float b0, float b1, float b2, float a0, float a1, float a2)
{
    Biquad q;
    q.setCoefficients(b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0);
    return q;
}

void Biquad::setCoefficients(float b0, float b1, float b2, float a1, float a2)
{
    b0_ = b0;
    b1_ = b1;
    b2_ = b2;
    a1_ = a1;
    a2_ = a2;
}

void Biquad::retune(const Biquad& o)
{
    setCoefficients(o.b0_, o.b1_, o.b2_, o.a1_, o.a2_);
}

float Biquad::process(float x)
{
    // Transposed direct form II: the output needs only the new input and z1_, which holds the past
    // terms.
    const float y = b0_ * x + z1_;
    z1_ = b1_ * x - a1_ * y + z2_;
    z2_ = b2_ * x - a2_ * y;
    return y;
}

// For the 18 Hz wobble smoother: 2*pi*18/44100 is about 0.00256, so y_ moves about 0.26% of the
// way to x on each sample.
OnePole::OnePole(float cutoff, float rate) : a_(1.0f - std::exp(-2.0f * kPi * cutoff / rate)) {}

float OnePole::process(float x)
{
    y_ += a_ * (x - y_);
    return y_;
}

float decay(float t, float tau)
{
    return t < 0.0f ? 0.0f : std::exp(-t / tau);
}

float attackDecay(float t, float attack, float tau)
{
    if (t < 0.0f)
        return 0.0f;
    // Because t < 0 already returned, an attack of 0 skips the ramp and never divides by zero; at
    // t == attack the decay starts at exp(0) = 1, so the curve has no step.
    if (t < attack)
        return t / attack;
    return std::exp(-(t - attack) / tau);
}

// tv holds flat (time, value) pairs. For the cry contour {0,1, 0.2,1.25, 1,0.72} at t = 0.6, the
// segment from 0.2 to 1 gives u = 0.5 and a value of 0.985.
float breakpoints(const std::vector<float>& tv, float t)
{
    if (tv.size() < 2)
        return 0.0f;
    if (t <= tv[0])
        return tv[1];
    for (size_t i = 2; i + 1 < tv.size(); i += 2)
        if (t < tv[i]) {
            const float u = (t - tv[i - 2]) / (tv[i] - tv[i - 2]);
            return tv[i - 1] + (tv[i + 1] - tv[i - 1]) * u;
        }
    return tv[tv.size() - 1];
}

int samplesFor(float seconds, int rate)
{
    // Rounds to the nearest sample; 0.012 s at 44100 Hz is 529.2, which gives 529.
    return static_cast<int>(std::lround(seconds * rate));
}

float peakOf(const Signal& s)
{
    float p = 0.0f;
    for (float x : s)
        p = std::max(p, std::fabs(x));
    return p;
}

void normalise(Signal& s, float peak)
{
    const float p = peakOf(s);
    // A silent signal has no peak to scale from, so it is left as it is.
    if (p <= 0.0f)
        return;
    for (float& x : s)
        x *= peak / p;
}

void fadeEnds(Signal& s, int fadeIn, int fadeOut)
{
    const int n = static_cast<int>(s.size());
    for (int i = 0; i < fadeIn && i < n; ++i)
        s[i] *= static_cast<float>(i) / fadeIn;
    // The last sample is multiplied by 0 whenever fadeOut > 0, and the first whenever fadeIn > 0.
    // In a signal shorter than the fades, both ramps reach the same samples.
    for (int i = 0; i < fadeOut && i < n; ++i)
        s[n - 1 - i] *= static_cast<float>(i) / fadeOut;
}

void mixInto(Signal& dst, const Signal& src, int offset, float gain)
{
    if (offset < 0)
        return;
    // dst is padded with zeros up to the end of the placed src, so a later start only lengthens
    // the sound.
    if (dst.size() < src.size() + offset)
        dst.resize(src.size() + offset, 0.0f);
    for (size_t i = 0; i < src.size(); ++i)
        dst[i + offset] += src[i] * gain;
}
