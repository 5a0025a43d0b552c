#pragma once
// The game's sound effects and its one piece of looping music. Process-wide state with free
// operations; every operation is a harmless no-op while the sound system is not available.
namespace SoundSystem {

enum SampleCategory { SC_SELECT = 0, SC_HIT = 1, SC_HURT = 2 };

bool init();
void setMusicEnabled(bool on);
void setEffectsEnabled(bool on);
void stopMusic();
void playMusic(int row);
void applyMusicVolume();
void playRandomSample(int category);

} // namespace SoundSystem
