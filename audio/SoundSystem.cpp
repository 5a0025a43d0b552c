/*
 * Carries the game's sound interface over one AudioDevice and its mixer: fixed tables name the
 * effect files and music rows, and the global State g mirrors what the mixer was told so most
 * queries need no lock. prefetch may decode every file on a worker thread first; init opens the
 * device, takes those results or decodes itself, registers the samples and loads music row 0.
 * Playing and music switching return early until init has opened the device, and each mixer change
 * goes through the device lock via withMixer. shutdown waits for any worker, closes the device and
 * resets the mixer and g.
 */
#include "audio/SoundSystem.h"

#include "audio/AudioDevice.h"
#include "audio/ModuleMusic.h"
#include "audio/SampleDecoder.h"
#include "common/UserMessage.h"

#include <algorithm>
#include <cstdlib>
#include <future>
#include <memory>
#include <system_error>

namespace SoundSystem {
namespace {

using audio::AudioError;
using audio::Mixer;

struct SampleRow {
    SampleCategory category;
    // Mapped to linear by /255 in playRandomSample: 64 gives about 0.25 before the effects volume.
    int volume; // 0..255
    const char* file;
};

const SampleRow kSamples[kSampleCount] = {
    {SC_SELECT, 64, "data/select.ogg"}, {SC_HIT, 255, "data/hit1.ogg"},
    {SC_HIT, 255, "data/hit2.ogg"},     {SC_HIT, 255, "data/hit3.ogg"},
    {SC_HIT, 255, "data/hit4.ogg"},     {SC_HIT, 255, "data/hit5.ogg"},
    {SC_HURT, 255, "data/hurt1.ogg"},   {SC_HURT, 255, "data/hurt2.ogg"},
    {SC_HURT, 255, "data/hurt3.ogg"},   {SC_HURT, 255, "data/hurt4.ogg"},
    {SC_HURT, 255, "data/hurt5.ogg"},   {SC_HURT, 255, "data/hurt6.ogg"},
    {SC_HURT, 255, "data/hurt7.ogg"},   {SC_HURT, 255, "data/hurt8.ogg"},
    {SC_HURT, 255, "data/hurt9.ogg"},
};

const char* const kMusicFiles[] = {"data/music.mo3"};

struct MusicRow {
    int file;       // index into kMusicFiles
    int startOrder; // order number playback starts at
};
// One row: file 0 from order 0; init and decodeAll load row 0.
const MusicRow kMusicRows[kMusicRowCount] = {{0, 0}};

struct State {
    bool available = false; // the output device was opened
    bool effectsOn = true;
    bool musicOn = true;
    int loadedMusicFile = -1;
    int currentMusicRow = -1;                // the row last asked to play
    float musicVolume = kDefaultMusicVolume; // linear 0..1
    float effectsVolume = 1.0f;              // linear 0..1, scales each sample's own volume
    bool muted = false;
    bool musicPlaying = false; // started and not stopped
    bool musicLoaded = false;  // the mixer holds the loaded music
    int sampleIds[kSampleCount] = {};
};

// Global: one output device per process behind the free-function interface the game calls.
State g;
audio::AudioDevice gDevice;

// The files init loads, decoded ahead on a worker thread (prefetch) while the game loads its
// scene. Only the results travel; every message is still shown by init, in init's order.
struct Decoded {
    std::shared_ptr<audio::SampleData> samples[kSampleCount];
    AudioError sampleErrors[kSampleCount] = {};
    int musicFile = -1;
    std::unique_ptr<audio::ModuleMusic> music;
    AudioError musicError = audio::AUDIO_OK;
};
std::future<std::unique_ptr<Decoded>> gPending; // prefetch running or done, not yet taken
std::unique_ptr<Decoded> gDecoded;              // taken by init, consumed while it runs

std::unique_ptr<Decoded> decodeAll()
{
    auto d = std::make_unique<Decoded>();
    // Every file is decoded and its error stored, even after a failure, so init can report the
    // first bad file in table order.
    for (int i = 0; i < kSampleCount; ++i) {
        d->samples[i] = std::make_shared<audio::SampleData>();
        d->sampleErrors[i] =
            audio::decodeOggFile(kSamples[i].file, audio::AudioDevice::kOutputRate, *d->samples[i]);
    }
    d->musicFile = kMusicRows[0].file;
    d->musicError = audio::ModuleMusic::load(kMusicFiles[d->musicFile],
                                             audio::AudioDevice::kOutputRate, d->music);
    return d;
}

// Waits for a running prefetch and returns its results (null when none was started).
std::unique_ptr<Decoded> takePrefetched()
{
    if (!gPending.valid())
        return nullptr;
    // get blocks until the worker finishes and leaves gPending invalid, so a second call returns
    // null.
    return gPending.get();
}

template <class F> auto withMixer(F&& f)
{
    return gDevice.withMixer(std::forward<F>(f));
}

UserMessage loadMusicRow(int row)
{
    const int file = kMusicRows[row].file;
    // A row sharing the loaded file returns at once, even when that file failed before, so no
    // error repeats.
    if (file == g.loadedMusicFile)
        return {};
    if (g.musicLoaded) {
        withMixer([](Mixer& m) { m.setMusic(nullptr); });
        g.musicLoaded = false;
    }
    g.loadedMusicFile = file; // kept even on failure: a bad file is not tried again
    std::unique_ptr<audio::ModuleMusic> music;
    AudioError error = audio::AUDIO_OK;
    // The prefetched music is used only for the file it was decoded from; setting musicFile to -1
    // makes the hand-over happen once.
    if (gDecoded && gDecoded->musicFile == file) {
        music = std::move(gDecoded->music);
        error = gDecoded->musicError;
        gDecoded->musicFile = -1;
    } else {
        error = audio::ModuleMusic::load(kMusicFiles[file], audio::AudioDevice::kOutputRate, music);
    }
    if (error != audio::AUDIO_OK) {
        g.musicOn = false;
        return formatUserMessage("Music Load Error", "Error loading file %s\nError code: %d",
                                 kMusicFiles[file], static_cast<int>(error));
    }
    withMixer([&music](Mixer& m) { m.setMusic(std::move(music)); });
    g.musicLoaded = true;
    return {};
}

} // namespace

void prefetch()
{
    // Nothing to prefetch once the device is open, and a second call while one runs is ignored.
    if (g.available || gPending.valid())
        return;
    try {
        gPending = std::async(std::launch::async, &decodeAll);
    } catch (const std::system_error&) {
        // No thread to be had: init decodes the files itself.
    }
}

UserMessage init()
{
    if (g.available)
        return {};
    g.available = true;
    const AudioError deviceError = gDevice.open();
    if (deviceError != audio::AUDIO_OK) {
        // Waits for the worker, so no thread outlives a failed init.
        takePrefetched(); // decoded for nothing; dropped
        g.effectsOn = false;
        g.available = false;
        return formatUserMessage("Sound Disabled", "Unable to initialize sound! (%d)",
                                 static_cast<int>(deviceError));
    }

    {
        const bool muted = g.muted;
        // The mute flag may have been set before init; copying it into the mixer now covers the
        // first callback.
        withMixer([muted](Mixer& m) { m.setMuted(muted); });
    }
    gDecoded = takePrefetched();
    for (int i = 0; i < kSampleCount; ++i) {
        std::shared_ptr<audio::SampleData> data;
        AudioError error = audio::AUDIO_OK;
        if (gDecoded) {
            data = std::move(gDecoded->samples[i]);
            error = gDecoded->sampleErrors[i];
        } else {
            data = std::make_shared<audio::SampleData>();
            error = audio::decodeOggFile(kSamples[i].file, audio::AudioDevice::kOutputRate, *data);
        }
        if (error != audio::AUDIO_OK) {
            // A missing sample is fatal: shutdown closes the device and resets g, so isAvailable
            // reports false afterwards.
            shutdown(); // the audio thread stops before the caller ends the process
            UserMessage message =
                formatUserMessage("Sample Load Error", "Error loading sample %s\nError: %d",
                                  kSamples[i].file, static_cast<int>(error));
            message.fatal = true;
            return message;
        }
        // Each sample gets kMaxPlaysPerSample slots, so that many copies can overlap before play
        // reuses the oldest.
        g.sampleIds[i] =
            withMixer([&data](Mixer& m) { return m.addSample(data, kMaxPlaysPerSample); });
    }

    // A music failure comes back as a non-fatal message; the effects stay loaded.
    UserMessage music = loadMusicRow(0);
    gDecoded.reset();
    return music;
}

UserMessage setMusicEnabled(bool on)
{
    if (!g.available)
        return {};
    if (on) {
        if (g.musicOn)
            return {};
        g.musicOn = true;
        // Only a stopped mixer restarts the current row from its start order; otherwise the flag
        // alone changes.
        const bool stillPlaying = withMixer([](Mixer& m) { return m.musicPlaying(); });
        if (!stillPlaying) {
            g.musicPlaying = false;
            if (g.currentMusicRow >= 0)
                return playMusic(g.currentMusicRow);
        }
    } else if (g.musicOn) {
        stopMusic();
        g.musicOn = false;
    }
    return {};
}

void setEffectsEnabled(bool on)
{
    g.effectsOn = on;
}

void stopMusic()
{
    // The mixer is touched only when music was started; the flag is cleared either way.
    if (g.musicPlaying)
        withMixer([](Mixer& m) { m.stopMusic(); });
    g.musicPlaying = false;
}

UserMessage playMusic(int row)
{
    // Without a device there is nothing to load or play (and nothing more to report).
    if (!g.available || row < 0 || row >= kMusicRowCount)
        return {};
    UserMessage message = loadMusicRow(row);
    if (g.musicOn && g.musicLoaded) {
        // g.musicVolume may hold an unclamped value from setMusicVolume; clamping here keeps g and
        // the mixer equal.
        g.musicVolume = std::clamp(g.musicVolume, 0.0f, 1.0f);
        const float volume = g.musicVolume;
        const int order = kMusicRows[row].startOrder;
        // Start, volume and start order in one step so no buffer plays from the wrong place.
        const bool started = withMixer([volume, order](Mixer& m) {
            if (!m.startMusic())
                return false;
            m.setMusicVolume(volume);
            m.setMusicOrder(order);
            return true;
        });
        g.musicPlaying = started;
        if (!started) {
            message = formatUserMessage("Music Play Error", "Error playing music\nError code: %d",
                                        static_cast<int>(audio::AUDIO_ERR_HANDLE));
            g.musicOn = false;
        }
    }
    // Recorded even when music is off or failed, so setMusicEnabled(true) can replay this row
    // later.
    g.currentMusicRow = row;
    return message;
}

void applyMusicVolume()
{
    if (!g.available)
        return;
    g.musicVolume = std::clamp(g.musicVolume, 0.0f, 1.0f);
    // When music is not playing only g changes; the next playMusic sends it to the mixer.
    if (g.musicOn && g.musicPlaying) {
        const float volume = g.musicVolume;
        withMixer([volume](Mixer& m) { m.setMusicVolume(volume); });
    }
}

void playRandomSample(int category)
{
    if (!g.available || !g.effectsOn)
        return;
    int chosen = -1;
    // Draws across the whole table until one matches the category; with no match in
    // kMaxSampleDraws draws nothing plays. Example: SC_SELECT has one row, so each draw hits it
    // with chance 1 in kSampleCount.
    for (int draw = 0; draw < kMaxSampleDraws; ++draw) {
        const int r = std::rand() % kSampleCount;
        if (kSamples[r].category == category) {
            chosen = r;
            break;
        }
    }
    if (chosen < 0)
        return;
    const float volume =
        static_cast<float>(kSamples[chosen].volume) * (1.0f / 255.0f) * g.effectsVolume;
    const int id = g.sampleIds[chosen];
    // The slot number is not needed; when every slot is busy the oldest playback restarts with
    // this sound.
    withMixer([id, volume](Mixer& m) { return m.play(id, volume); });
}

void setMusicVolume(float volume)
{
    g.musicVolume = volume;
    applyMusicVolume();
}

void setEffectsVolume(float volume)
{
    g.effectsVolume = volume > 0.0f ? std::min(volume, 1.0f) : 0.0f; // NaN too: silent
}

float effectsVolume()
{
    return g.effectsVolume;
}

void setMuted(bool muted)
{
    g.muted = muted;
    // Sent to the mixer whether or not a device is open, and kept in g so init can apply it again.
    withMixer([muted](Mixer& m) { m.setMuted(muted); });
}

bool isMuted()
{
    return g.muted;
}

void shutdown()
{
    takePrefetched();
    gDecoded.reset();
    // Order matters: the worker is waited for and the device closed before the mixer and g are
    // reset, so no thread still uses them.
    gDevice.close();
    withMixer([](Mixer& m) { m = Mixer(); });
    // Resets every flag to its default, including mute, music on and effects on; a second shutdown
    // only repeats the reset.
    g = State{};
}

bool isAvailable()
{
    return g.available;
}
bool isEffectsEnabled()
{
    return g.effectsOn;
}
bool isMusicEnabled()
{
    return g.musicOn;
}
bool isMusicPlaying()
{
    return g.musicPlaying;
}
int currentMusicRow()
{
    return g.currentMusicRow;
}
float musicVolume()
{
    return g.musicVolume;
}

int activePlaybacks()
{
    return withMixer([](Mixer& m) { return m.activePlaybacks(); });
}

unsigned long long mixedFrames()
{
    return withMixer([](Mixer& m) { return static_cast<unsigned long long>(m.mixedFrames()); });
}

const char* sampleFile(int index)
{
    return index >= 0 && index < kSampleCount ? kSamples[index].file : nullptr;
}

int sampleCategory(int index)
{
    return index >= 0 && index < kSampleCount ? static_cast<int>(kSamples[index].category) : -1;
}

const char* musicFile(int row)
{
    return row >= 0 && row < kMusicRowCount ? kMusicFiles[kMusicRows[row].file] : nullptr;
}

} // namespace SoundSystem
