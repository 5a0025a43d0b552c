/*
 * Turns each AudioError code into a fixed English phrase; the results are string literals, so the
 * pointer stays valid for the whole program.
 */
#include "audio/AudioError.h"

namespace audio {

const char* audioErrorText(AudioError error)
{
    switch (error) {
    case AUDIO_OK: return "no error";
    case AUDIO_ERR_DRIVER: return "audio driver unavailable";
    case AUDIO_ERR_DEVICE: return "output device cannot be opened";
    case AUDIO_ERR_NOT_READY: return "no output device open";
    case AUDIO_ERR_FILE_OPEN: return "file missing or unreadable";
    case AUDIO_ERR_FILE_FORMAT: return "file format not recognised";
    case AUDIO_ERR_UNSUPPORTED: return "unsupported channels, rate or length";
    case AUDIO_ERR_CONVERT: return "sample rate conversion failed";
    case AUDIO_ERR_HANDLE: return "no such sample or music";
    }
    // Any int cast to AudioError that matches no case lands here.
    return "unknown error";
}

} // namespace audio
