// Synthesised instrument samples of the music module.
#include "tools/content/ContentAudioMusic.h"

#include "tools/content/ContentAudioSynth.h"

#include <cmath>

namespace {
constexpr float kTwoPi = 6.28318530718f;
constexpr int kRelativeNote = 24;
constexpr float kRate = 8363.0f * 4.0f; // C-4 plays samples at this rate (relative note +24)

std::vector<int16_t> toPcm(Signal s, float peak)
{
    normalise(s, peak);
    std::vector<int16_t> pcm(s.size());
    for (size_t i = 0; i < s.size(); ++i)
        pcm[i] = static_cast<int16_t>(std::lround(s[i] * 32767.0f));
    return pcm;
}

XmInstrument base(const char* name)
{
    XmInstrument i;
    i.name = name;
    i.relativeNote = kRelativeNote;
    return i;
}

// Kantele-like pluck: Karplus-Strong string of 128 samples (261.3 Hz at kRate, 2 cents below
// middle C), excited by soft low-passed noise, with a gentle decay.
XmInstrument pluck()
{
    constexpr int period = 128;
    Signal s(static_cast<size_t>(kRate * 1.8f));
    Noise noise(501);
    OnePole soften(3000.0f, kRate);
    for (int i = 0; i < period; ++i)
        s[i] = soften.process(noise.white());
    for (size_t i = period; i < s.size(); ++i) {
        const float damped = 0.5f * (s[i - period] + s[i - period + 1]) * 0.9985f;
        s[i] = damped;
    }
    // Pick position: comb out some of the fundamental's neighbours for a hollow, wiry tone.
    Signal out(s.size());
    for (size_t i = 0; i < s.size(); ++i)
        out[i] = s[i] - (i >= period / 5 ? 0.6f * s[i - period / 5] : 0.0f);
    fadeEnds(out, 8, static_cast<int>(kRate * 0.3f));
    XmInstrument ins = base("kantele");
    ins.sample = toPcm(out, 0.9f);
    ins.finetune = 2;
    return ins;
}

// Soft pad: detuned harmonic voices whose every partial repeats exactly within the loop, so the
// 65536-sample loop is seamless. Fundamental bin 513 of the loop = 261.8 Hz.
XmInstrument pad()
{
    constexpr int loop = 65536;
    constexpr int fundamentalBin = 513;
    Signal s(loop);
    const float detune[3] = {0.0f, 1.6f, -1.4f}; // bins per harmonic number
    for (int voice = 0; voice < 3; ++voice)
        for (int k = 1; k <= 10; ++k) {
            const int bin = fundamentalBin * k + static_cast<int>(std::lround(detune[voice] * k));
            const float amp = 1.0f / (k * k) * (k == 2 ? 1.6f : 1.0f);
            const float phase = 0.37f * voice + 0.11f * k;
            for (int i = 0; i < loop; ++i)
                s[i] += amp * std::sin(kTwoPi * (static_cast<float>(bin) * i / loop + phase));
        }
    XmInstrument ins = base("pad");
    ins.sample = toPcm(s, 0.8f);
    ins.finetune = -1;
    ins.loop = true;
    ins.loopStart = 0;
    ins.loopLength = loop;
    // Slow swell to full, held until key off, then a long release.
    ins.volumeEnvelope = {{0, 0}, {24, 48}, {48, 64}, {112, 0}};
    ins.sustainPoint = 2;
    ins.fadeout = 0x100;
    return ins;
}

// Round bass: sine with a little second and third harmonic, a loop of 4096 samples holding 32
// periods (261.3 Hz), shaped by an envelope that decays to a soft sustain.
XmInstrument bass()
{
    constexpr int loop = 4096;
    Signal s(loop);
    for (int i = 0; i < loop; ++i) {
        const float p = 32.0f * i / loop;
        s[i] = std::sin(kTwoPi * p) + 0.3f * std::sin(kTwoPi * 2 * p + 0.4f) +
            0.08f * std::sin(kTwoPi * 3 * p);
    }
    XmInstrument ins = base("bass");
    ins.sample = toPcm(s, 0.85f);
    ins.finetune = 2;
    ins.loop = true;
    ins.loopStart = 0;
    ins.loopLength = loop;
    ins.volumeEnvelope = {{0, 0}, {2, 64}, {30, 34}, {60, 26}, {70, 0}};
    ins.sustainPoint = 3;
    ins.fadeout = 0x200;
    return ins;
}

// Shaker: a short puff of high noise.
XmInstrument shaker()
{
    Signal s(static_cast<size_t>(kRate * 0.14f));
    Noise noise(733);
    Biquad hp = Biquad::highpass(5000.0f, 0.7f, kRate), lp = Biquad::lowpass(11000.0f, 0.7f, kRate);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = i / kRate;
        s[i] = lp.process(hp.process(noise.white())) * attackDecay(t, 0.012f, 0.03f);
    }
    fadeEnds(s, 4, 200);
    XmInstrument ins = base("shaker");
    ins.sample = toPcm(s, 0.7f);
    return ins;
}

// Wooden knock, like a ladle on the bucket: two damped modes and a tiny click.
XmInstrument knock()
{
    Signal s(static_cast<size_t>(kRate * 0.25f));
    Noise noise(877);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = i / kRate;
        s[i] = std::sin(kTwoPi * 196.0f * t) * decay(t, 0.06f) +
            0.5f * std::sin(kTwoPi * 523.0f * t) * decay(t, 0.025f) +
            0.3f * noise.white() * decay(t, 0.003f);
    }
    fadeEnds(s, 4, 400);
    XmInstrument ins = base("knock");
    ins.sample = toPcm(s, 0.8f);
    return ins;
}
} // namespace

std::vector<XmInstrument> makeMusicInstruments()
{
    return {pluck(), pad(), bass(), shaker(), knock()};
}
