#pragma once
// The game's effect sounds, synthesised at 44.1 kHz: a bright launch cue, five shove sounds
// (slaps and thumps) and nine burn sounds (a hiss of skin on hot stones with a short pained
// cry, varied in pitch, vowel and length). Each is under a second and peaks below full scale.
#include "tools/content/ContentAudioSynth.h"

constexpr int kHitSounds = 5;
constexpr int kHurtSounds = 9;
constexpr float kSoundPeak = 0.8f; // headroom left for the Vorbis round trip

Signal makeSelectSound();
Signal makeHitSound(int variant);  // 0 .. kHitSounds - 1
Signal makeHurtSound(int variant); // 0 .. kHurtSounds - 1
