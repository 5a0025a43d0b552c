#include "audio/AudioDevice.h"

#include "audio/AlsaQuiet.h"

#include <SDL.h>

namespace audio {
namespace {

void SDLCALL audioCallback(void* user, Uint8* stream, int len)
{
    const std::size_t frames = static_cast<std::size_t>(len) / (2 * sizeof(float));
    static_cast<AudioDevice*>(user)->render(reinterpret_cast<float*>(stream), frames);
}

} // namespace

AudioDevice::~AudioDevice()
{
    close();
}

AudioError AudioDevice::open()
{
    if (isOpen())
        return AUDIO_OK;
    // SDL would catch SIGINT and SIGTERM and turn them into a quit event; the program using this
    // layer handles its own signals.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    quietAlsaMessages();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return AUDIO_ERR_DRIVER;

    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = kOutputRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kBufferFrames;
    want.callback = audioCallback;
    want.userdata = this;
    SDL_AudioSpec have;
    // No allowed changes: SDL converts to whatever the hardware takes.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return AUDIO_ERR_DEVICE;
    }
    deviceId_ = id;
    SDL_PauseAudioDevice(id, 0);
    return AUDIO_OK;
}

void AudioDevice::close()
{
    if (!isOpen())
        return;
    SDL_CloseAudioDevice(deviceId_); // waits for the callback to finish
    deviceId_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice::render(float* out, std::size_t frames)
{
    std::lock_guard<std::mutex> lock(mutex_);
    mixer_.mix(out, frames);
}

} // namespace audio
