#pragma once
// The game's sound effects and its one piece of looping music. Process-wide state with free
// operations, called from the main thread only; the audio layer (audio/AudioDevice.h) mixes on
// SDL's audio thread. Fifteen effect samples in three categories are loaded at init from
// "data/*.ogg" in the working directory, and the music from "data/music.mo3" (any module format
// libopenmpt reads). Every operation is a harmless no-op while the sound system is not available
// (no output device).
//
// Failures are handed back as messages for the player (empty when there is none); the caller
// shows them. Nothing here shows a box or ends the program.
#include "common/UserMessage.h"

namespace SoundSystem {

enum SampleCategory { SC_SELECT = 0, SC_HIT = 1, SC_HURT = 2 };

constexpr int kSampleCount = 15;
constexpr int kMusicRowCount = 1;
constexpr int kMaxPlaysPerSample = 2; // a third play takes over the one that has played longest
constexpr int kMaxSampleDraws = 9999; // random draws before playRandomSample gives up
constexpr float kDefaultMusicVolume = 0.9f;

// Opens the output device and loads every sample and music row 0; isAvailable() then says
// whether sound is available. A device that cannot be opened gives "Sound Disabled" and leaves
// the game silent; a sample that cannot be loaded gives "Sample Load Error", marked fatal (the
// game ends with exit code 1), after closing the device again; music that cannot be loaded gives
// "Music Load Error" and turns music off.
[[nodiscard]] UserMessage init();
// Starts decoding the samples and the music of row 0 on a worker thread, for init to take
// instead of decoding them itself; the files are read as init would read them. Reports nothing:
// init gives the same messages at the same point as without it. A no-op once init has run.
void prefetch();
// Switching music on again plays the current row (see playMusic).
[[nodiscard]] UserMessage setMusicEnabled(bool on);
void setEffectsEnabled(bool on);
void stopMusic();
// Starts music row `row` from its start order (loading its file first when needed). A file that
// cannot be loaded gives "Music Load Error", music that cannot start "Music Play Error"; either
// turns music off.
[[nodiscard]] UserMessage playMusic(int row);
// Clamps the music volume to 0..1 and applies it to playing music.
void applyMusicVolume();
// Plays a random sample of the category (SampleCategory) at the sample's own volume.
void playRandomSample(int category);

// Sets the music volume (0..1, linear; 0.9 at start) and applies it.
void setMusicVolume(float volume);
// Scales every effect's own volume from the next play on (0..1, linear; 1 at start).
void setEffectsVolume(float volume);
float effectsVolume();
// Silences the whole output, music and effects, while both keep running underneath; kept across
// init, so it can be set before the device opens.
void setMuted(bool muted);
bool isMuted();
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
