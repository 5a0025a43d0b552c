#pragma once
// The game's sound effects and its one piece of looping music. Process-wide state with free
// operations, called from the main thread only; the audio layer (audio/AudioDevice.h) mixes on
// SDL's audio thread. Fifteen effect samples in three categories are loaded at init from
// "data/*.ogg" in the working directory, and the music from "data/music.mo3" (any module format
// libopenmpt reads). Every operation is a harmless no-op while the sound system is not available
// (no output device).
namespace SoundSystem {

enum SampleCategory { SC_SELECT = 0, SC_HIT = 1, SC_HURT = 2 };

constexpr int kSampleCount = 15;
constexpr int kMusicRowCount = 1;
constexpr int kMaxPlaysPerSample = 2; // a third play takes over the one that has played longest
constexpr int kMaxSampleDraws = 9999; // random draws before playRandomSample gives up

// Opens the output device and loads every sample and music row 0. A device that cannot be
// opened shows "Sound Disabled" and leaves the game silent (returns false); a sample that cannot
// be loaded shows "Sample Load Error" and ends the program with exit code 1; music that cannot be
// loaded shows "Music Load Error" and turns music off. Returns whether sound is available.
bool init();
// Starts decoding the samples and the music of row 0 on a worker thread, for init to take
// instead of decoding them itself; the files are read as init would read them. Reports nothing:
// init shows the same messages at the same point as without it. A no-op once init has run.
void prefetch();
void setMusicEnabled(bool on);
void setEffectsEnabled(bool on);
void stopMusic();
// Starts music row `row` from its start order (loading its file first when needed).
void playMusic(int row);
// Clamps the music volume to 0..1 and applies it to playing music.
void applyMusicVolume();
// Plays a random sample of the category (SampleCategory) at the sample's own volume.
void playRandomSample(int category);

// Sets the music volume (0..1, linear; 0.9 at start) and applies it.
void setMusicVolume(float volume);
// Closes the device, frees everything and returns to the state before init.
void shutdown();

// State queries (for the game's options and for tests).
bool isAvailable();
bool isEffectsEnabled();
bool isMusicEnabled();
bool isMusicPlaying();
int currentMusicRow();
float musicVolume();
int activePlaybacks();             // effect playbacks sounding right now
unsigned long long mixedFrames();  // output frames mixed since the device opened
const char* sampleFile(int index); // "data/select.ogg" ...; nullptr outside 0..14
int sampleCategory(int index);     // -1 outside 0..14
const char* musicFile(int row);    // nullptr outside the music rows

} // namespace SoundSystem
