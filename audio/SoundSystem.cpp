// Placeholder until the audio layer lands: the sound system is never available.
#include "audio/SoundSystem.h"

namespace SoundSystem {
bool init() { return false; }
void setMusicEnabled(bool) {}
void setEffectsEnabled(bool) {}
void stopMusic() {}
void playMusic(int) {}
void applyMusicVolume() {}
void playRandomSample(int) {}
} // namespace SoundSystem
