#include "tools/content/ContentAudioSounds.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kTwoPi = 6.28318530718f;

// Eases the vowel glide in and out.
float smoothGlide(float u)
{
    const float t = u < 0.0f ? 0.0f : (u > 1.0f ? 1.0f : u);
    return t * t * (3.0f - 2.0f * t);
}

void finish(Signal& s)
{
    fadeEnds(s, 16, samplesFor(0.012f));
    normalise(s, kSoundPeak);
}

// A struck metal bar: inharmonic partials, each decaying on its own.
Signal chime(float freq, float length, float tau)
{
    static const float ratio[4] = {1.0f, 2.76f, 5.40f, 8.93f};
    static const float gain[4] = {1.0f, 0.45f, 0.22f, 0.1f};
    Signal s(samplesFor(length));
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / kSoundRate;
        float v = 0.0f;
        for (int k = 0; k < 4; ++k)
            v += std::sin(kTwoPi * freq * ratio[k] * t) * gain[k] *
                attackDecay(t, 0.002f, tau / (1.0f + k));
        s[i] = v;
    }
    return s;
}

struct Vowel {
    float f1, f2, f3; // formant centres, Hz
};
const Vowel kA{780, 1150, 2500}, kO{520, 860, 2450}, kU{360, 780, 2300}, kE{560, 1750, 2500},
    kAe{700, 1600, 2450}, kI{330, 2100, 2800};

struct Cry {
    float start;    // s into the sound
    float length;   // s
    float pitch;    // Hz at the start
    float rise;     // pitch factor at the peak of the contour
    Vowel from, to; // vowel glide
    uint32_t seed;
};

// A pained cry: a band-limited glottal buzz (harmonics falling as 1/k, plus breath noise)
// through three gliding formant band-passes, with a rise-and-fall pitch contour and vibrato.
Signal cry(const Cry& c)
{
    Signal s(samplesFor(c.start + c.length + 0.05f));
    Noise breath(c.seed);
    Biquad f1, f2, f3;
    float phase = 0.0f;
    const int begin = samplesFor(c.start), n = samplesFor(c.length);
    for (int i = 0; i < n; ++i) {
        const float u = static_cast<float>(i) / n; // 0..1 through the cry
        if (i % 32 == 0) {
            const float g = smoothGlide(u);
            f1.retune(Biquad::bandpass(c.from.f1 + (c.to.f1 - c.from.f1) * g, 6.0f));
            f2.retune(Biquad::bandpass(c.from.f2 + (c.to.f2 - c.from.f2) * g, 8.0f));
            f3.retune(Biquad::bandpass(c.from.f3 + (c.to.f3 - c.from.f3) * g, 10.0f));
        }
        const float contour = breakpoints({0.0f, 1.0f, 0.2f, c.rise, 1.0f, 0.72f}, u);
        const float vibrato = 1.0f + 0.025f * std::sin(kTwoPi * 6.5f * u * c.length);
        const float f0 = c.pitch * contour * vibrato;
        phase += f0 / kSoundRate;
        phase -= std::floor(phase);
        float buzz = 0.0f;
        for (int k = 1; k * f0 < 6000.0f; ++k)
            buzz += std::sin(kTwoPi * phase * k) / static_cast<float>(k);
        const float x = buzz + breath.white() * 0.35f;
        const float voiced = f1.process(x) + f2.process(x) * 1.1f + f3.process(x) * 0.7f;
        const float env = std::min(1.0f, u / 0.06f) * std::min(1.0f, (1.0f - u) / 0.35f);
        s[begin + i] = voiced * env;
    }
    return s;
}

// The hiss of skin on hot stones: high band noise swelling and dying, with crackling pops.
Signal sizzle(float length, float brightness, uint32_t seed)
{
    Signal s(samplesFor(length));
    Noise noise(seed), pops(seed * 31u + 7u);
    Biquad hp = Biquad::highpass(2200.0f * brightness, 0.7f),
           band = Biquad::bandpass(5200.0f * brightness, 0.9f);
    Biquad popFilter = Biquad::highpass(1500.0f, 0.7f);
    float pop = 0.0f;
    float wobble = 0.0f;
    OnePole wobbleSmooth(18.0f);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / kSoundRate;
        const float env = std::min(1.0f, t / 0.015f) * std::exp(-t / (length * 0.35f));
        wobble = wobbleSmooth.process(noise.uniform());
        const float hiss = band.process(hp.process(noise.white())) * (0.5f + wobble);
        if (pops.uniform() < 90.0f / kSoundRate * std::exp(-t / (length * 0.5f)))
            pop = (pops.uniform() < 0.5f ? -1.0f : 1.0f) * (0.6f + pops.uniform());
        const float crackle = popFilter.process(pop);
        pop *= 0.82f;
        s[i] = (hiss * 1.6f + crackle * 0.5f) * env;
    }
    return s;
}
} // namespace

Signal makeSelectSound()
{
    // Two quick rising chimes (a fifth apart) over a short airy swish.
    Signal s = chime(1318.5f, 0.6f, 0.11f);
    mixInto(s, chime(1975.5f, 0.53f, 0.11f), samplesFor(0.07f), 0.9f);
    Noise n(99);
    Biquad bp = Biquad::bandpass(3000.0f, 0.8f);
    for (int i = 0; i < samplesFor(0.12f); ++i) {
        const float t = static_cast<float>(i) / kSoundRate;
        s[i] += bp.process(n.white()) * attackDecay(t, 0.03f, 0.03f) * 0.5f;
    }
    finish(s);
    return s;
}

Signal makeHitSound(int variant)
{
    struct Hit {
        float slapFreq, slapTau, slapGain;             // the skin: band noise burst
        float thumpFrom, thumpTo, thumpTau, thumpGain; // the body: falling sine
        float length, echo;                            // echo: second slap delay in s (0: none)
        float muffle;                                  // low-pass cutoff of the whole, Hz
    };
    static const Hit hits[kHitSounds] = {
        {2400, 0.012f, 1.0f, 160, 70, 0.05f, 0.5f, 0.25f, 0.0f, 12000},  // sharp slap
        {900, 0.02f, 0.5f, 120, 48, 0.11f, 1.0f, 0.5f, 0.0f, 3000},      // heavy thump
        {1600, 0.016f, 0.8f, 140, 60, 0.08f, 0.8f, 0.32f, 0.0f, 8000},   // mid smack
        {2000, 0.01f, 0.9f, 150, 65, 0.05f, 0.5f, 0.32f, 0.045f, 10000}, // double slap
        {700, 0.025f, 0.35f, 100, 42, 0.14f, 1.0f, 0.6f, 0.0f, 1800},    // muffled body blow
    };
    const Hit& h = hits[variant % kHitSounds];
    Noise noise(1000u + static_cast<uint32_t>(variant));
    Biquad skin = Biquad::bandpass(h.slapFreq, 1.1f), skin2 = Biquad::highpass(300.0f, 0.7f);
    Biquad muffle = Biquad::lowpass(h.muffle, 0.7f);
    Signal s(samplesFor(h.length));
    float phase = 0.0f;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / kSoundRate;
        float slapEnv = attackDecay(t, 0.001f, h.slapTau);
        if (h.echo > 0.0f)
            slapEnv += 0.7f * attackDecay(t - h.echo, 0.001f, h.slapTau);
        const float slap = skin.process(skin2.process(noise.white())) * slapEnv * h.slapGain * 3.0f;
        const float f = h.thumpTo + (h.thumpFrom - h.thumpTo) * std::exp(-t / 0.04f);
        phase += f / kSoundRate;
        const float thump =
            std::sin(kTwoPi * phase) * attackDecay(t, 0.003f, h.thumpTau) * h.thumpGain;
        s[i] = muffle.process(slap + thump);
    }
    finish(s);
    return s;
}

Signal makeHurtSound(int variant)
{
    struct Hurt {
        float hissLength, brightness;
        Cry voice;
        float cryGain;
    };
    const uint32_t seed = 2000u + static_cast<uint32_t>(variant) * 17u;
    const Hurt hurts[kHurtSounds] = {
        {0.70f, 1.0f, {0.04f, 0.32f, 260, 1.25f, kA, kU, seed}, 1.0f},  // "ow"
        {0.55f, 1.1f, {0.03f, 0.26f, 340, 1.2f, kAe, kAe, seed}, 0.9f}, // "ah!"
        {0.85f, 0.9f, {0.06f, 0.45f, 210, 1.3f, kA, kO, seed}, 1.0f},   // long "aaoh"
        {0.50f, 1.2f, {0.02f, 0.22f, 400, 1.15f, kE, kI, seed}, 0.8f},  // "eek"
        {0.75f, 1.0f, {0.05f, 0.36f, 180, 1.35f, kU, kA, seed}, 1.0f},  // "uah"
        {0.62f, 0.95f, {0.04f, 0.30f, 290, 1.2f, kO, kU, seed}, 0.9f},  // "oo"
        {0.90f, 1.05f, {0.08f, 0.40f, 240, 1.4f, kAe, kO, seed}, 1.0f}, // "aow"
        {0.45f, 1.15f, {0.02f, 0.20f, 360, 1.1f, kE, kE, seed}, 0.7f},  // short "eh"
        {0.80f, 0.9f, {0.05f, 0.42f, 200, 1.25f, kO, kA, seed}, 1.0f},  // "oah"
    };
    const Hurt& h = hurts[variant % kHurtSounds];
    Signal s = sizzle(h.hissLength, h.brightness, seed);
    Signal voice = cry(h.voice);
    normalise(voice, 1.0f);
    normalise(s, 0.55f);
    mixInto(s, voice, 0, h.cryGain);
    finish(s);
    return s;
}
