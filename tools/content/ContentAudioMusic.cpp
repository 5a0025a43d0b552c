// The sauna tune: chords, bass, arpeggios, a pentatonic melody and light percussion laid out
// in XM patterns of four bars (16 rows a bar, a quarter note every 4 rows).
#include "tools/content/ContentAudioMusic.h"

#include "tools/content/ContentAudioSynth.h"

#include <algorithm>

namespace {
constexpr int kRowsPerBar = 16;
constexpr int kBars = 4;
constexpr int kChannels = 12;
enum Channel {
    kMelody = 0,
    kArp = 1,
    kPadA = 2,
    kPadB = 5,
    kBassCh = 8,
    kShakerCh = 9,
    kKnockCh = 10
};

// Semitones above C.
enum Semitone { C = 0, D = 2, E = 4, F = 5, G = 7, Gs = 8, A = 9, B = 11 };

struct Chord {
    int root, third, fifth;
};
const Chord Am{A, C, E}, Fmaj{F, A, C}, Cmaj{C, E, G}, Gmaj{G, B, D}, Emaj{E, Gs, B}, Dm{D, F, A},
    Em{E, G, B};

struct PatternPlan {
    Chord chords[kBars];
    int melodySeeds[kBars]; // 0: no melody in that bar; equal seeds give equal phrases
    bool arpeggio;          // eighth-note arpeggios (else quarter notes in the last two bars)
    bool percussion;
};

const PatternPlan kPlan[] = {
    {{Am, Am, Fmaj, Fmaj}, {0, 0, 0, 0}, false, false}, // intro: pad, bass, a few plucks
    {{Am, Fmaj, Cmaj, Gmaj}, {11, 12, 13, 14}, true, true},
    {{Am, Fmaj, Cmaj, Emaj}, {11, 12, 23, 24}, true, true},
    {{Dm, Am, Fmaj, Gmaj}, {31, 0, 33, 34}, true, true}, // bridge
    {{Am, Fmaj, Cmaj, Gmaj}, {11, 12, 43, 44}, true, true},
    {{Dm, Fmaj, Em, Am}, {51, 52, 0, 54}, false, true}, // winding down into the loop
};

// A minor pentatonic, A-3 to E-6, as XM notes.
std::vector<int> pentatonic()
{
    std::vector<int> notes;
    for (int octave = 3; octave <= 6; ++octave)
        for (int s : {C, D, E, G, A})
            if (octave * 12 + s >= 3 * 12 + A && octave * 12 + s <= 6 * 12 + E)
                notes.push_back(xmNote(s, octave));
    return notes;
}

void put(XmPattern& p, int row, int channel, uint8_t note, uint8_t instrument, int volume)
{
    XmCell& c = p.at(row, channel);
    c.note = note;
    c.instrument = note == kXmKeyOff ? 0 : instrument;
    c.volume = note == kXmKeyOff ? 0 : xmVolume(volume);
}

// Pad chord tones placed between E-3 and D#-4.
uint8_t padNote(int semitone)
{
    return xmNote(semitone, semitone < E ? 4 : 3);
}

void writeMelodyBar(XmPattern& p, int bar, const Chord& chord, int seed, bool lastBar)
{
    static const std::vector<std::vector<int>> rhythms = {
        {0, 6, 8, 12}, {0, 4, 8}, {0, 8, 10, 12, 14}, {0, 3, 4, 8, 12}, {0, 12}, {0, 4, 6, 8}};
    const std::vector<int> scale = pentatonic();
    Noise rng(static_cast<uint32_t>(seed) * 2654435761u + 1u);
    const std::vector<int>& rhythm =
        lastBar ? rhythms[4] : rhythms[static_cast<size_t>(rng.uniform() * rhythms.size())];
    // Start on a chord tone in the fifth octave, then wander by small scale steps.
    const int tones[3] = {chord.root, chord.third, chord.fifth};
    const int startTone = tones[static_cast<int>(rng.uniform() * 3)];
    int index = 0;
    for (size_t i = 0; i < scale.size(); ++i)
        if ((scale[i] - 1) % 12 == startTone && scale[i] >= xmNote(C, 5)) {
            index = static_cast<int>(i);
            break;
        }
    if (index == 0) // tone not in the pentatonic scale (B, G#, F): nearest scale note above C-5
        index = 6;
    for (size_t k = 0; k < rhythm.size(); ++k) {
        const int row = bar * kRowsPerBar + rhythm[k];
        const int volume = (rhythm[k] % 8 == 0) ? 60 : 52;
        put(p, row, kMelody, static_cast<uint8_t>(scale[static_cast<size_t>(index)]), kPluck,
            volume);
        const float r = rng.uniform();
        const int step = r < 0.3f ? -1 : (r < 0.55f ? 1 : (r < 0.7f ? -2 : (r < 0.85f ? 2 : 0)));
        index = std::min(std::max(index + step, 3), static_cast<int>(scale.size()) - 2);
    }
}

XmPattern makePattern(const PatternPlan& plan)
{
    XmPattern p(kRowsPerBar * kBars, kChannels);
    for (int bar = 0; bar < kBars; ++bar) {
        const Chord& ch = plan.chords[bar];
        const int r0 = bar * kRowsPerBar;
        // Pad: this bar's set of three channels starts the chord; the other set releases.
        const int set = (bar % 2 == 0) ? kPadA : kPadB, other = (bar % 2 == 0) ? kPadB : kPadA;
        const int tones[3] = {ch.root, ch.third, ch.fifth};
        for (int v = 0; v < 3; ++v) {
            put(p, r0, set + v, padNote(tones[v]), kPad, 30);
            put(p, r0, other + v, kXmKeyOff, 0, 0);
        }
        // Bass: root on the one, root or fifth before the third beat.
        put(p, r0, kBassCh, xmNote(ch.root, 2), kBass, 54);
        put(p, r0 + 10, kBassCh,
            xmNote(bar % 2 ? ch.fifth : ch.root, ch.fifth < ch.root && bar % 2 ? 3 : 2), kBass, 36);
        // Arpeggio on the pluck: root, fifth, third, octave.
        const uint8_t arp[4] = {xmNote(ch.root, 4), xmNote(ch.fifth, ch.fifth < ch.root ? 5 : 4),
                                xmNote(ch.third, ch.third < ch.root ? 5 : 4), xmNote(ch.root, 5)};
        static const int order[8] = {0, 1, 2, 1, 3, 1, 2, 1};
        if (plan.arpeggio) {
            for (int e = 0; e < 8; ++e)
                put(p, r0 + e * 2, kArp, arp[order[e]], kPluck, e % 4 == 0 ? 34 : 26);
        } else if (bar >= 2) {
            for (int q = 0; q < 4; ++q)
                put(p, r0 + q * 4, kArp, arp[order[q * 2]], kPluck, q == 0 ? 28 : 20);
        }
        if (plan.melodySeeds[bar] != 0)
            writeMelodyBar(p, bar, ch, plan.melodySeeds[bar], bar == kBars - 1);
        // Light percussion.
        if (plan.percussion) {
            for (int s = 2; s < kRowsPerBar; s += 4)
                put(p, r0 + s, kShakerCh, xmNote(C, 4), kShaker, s % 8 == 6 ? 18 : 12);
            put(p, r0, kKnockCh, xmNote(C, 4), kKnock, 26);
            put(p, r0 + 8, kKnockCh, xmNote(C, 4), kKnock, 18);
            if (bar == kBars - 1)
                put(p, r0 + 14, kKnockCh, xmNote(C, 4), kKnock, 12);
        } else if (bar % 2 == 0) {
            put(p, r0, kKnockCh, xmNote(C, 4), kKnock, 16);
        }
    }
    return p;
}
} // namespace

XmModule composeMusic()
{
    XmModule m;
    m.name = "Loyly";
    m.channels = kChannels;
    m.speed = 6;
    m.tempo = 84; // 0.18 s a row, 11.4 s a pattern
    m.restart = 0;
    for (const PatternPlan& plan : kPlan) {
        m.orders.push_back(static_cast<uint8_t>(m.patterns.size()));
        m.patterns.push_back(makePattern(plan));
    }
    m.instruments = makeMusicInstruments();
    return m;
}

ByteBuffer makeMusicModule()
{
    return writeXm(composeMusic());
}
