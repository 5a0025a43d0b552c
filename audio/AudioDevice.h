#pragma once
// The output side of the audio layer: the default SDL2 audio device, 44100 Hz stereo float,
// whose callback runs the mixer on SDL's own audio thread. One mutex guards the mixer; the game
// thread reaches the mixer only through withMixer, the callback only through render.
#include "audio/AudioError.h"
#include "audio/Mixer.h"

#include <cstdint>
#include <mutex>

namespace audio {

class AudioDevice {
public:
    static constexpr int kOutputRate = 44100;  // Hz
    static constexpr int kBufferFrames = 1024; // frames per callback asked of SDL

    AudioDevice() = default;
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Starts SDL's audio subsystem, opens the default output device and starts the callback.
    // AUDIO_ERR_DRIVER when SDL has no working audio driver, AUDIO_ERR_DEVICE when the device
    // cannot be opened.
    AudioError open();
    // Stops the callback, closes the device and the subsystem. The mixer keeps its contents.
    void close();
    bool isOpen() const { return deviceId_ != 0; }

    // Runs f(Mixer&) under the lock shared with the callback and returns its result.
    template <class F> auto withMixer(F&& f)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return f(mixer_);
    }

    // Mixes `frames` stereo frames into out under the lock (the callback's work).
    void render(float* out, std::size_t frames);

private:
    std::mutex mutex_;
    Mixer mixer_;
    std::uint32_t deviceId_ = 0; // SDL_AudioDeviceID, 0 when closed
};

} // namespace audio
