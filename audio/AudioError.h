#pragma once
// The audio layer's own error codes. Every loading and device operation returns one; the sound
// system's messages print the number, so each number names one distinct cause.
namespace audio {

enum AudioError {
    AUDIO_OK = 0,
    AUDIO_ERR_DRIVER = 1,      // the audio subsystem could not start (no usable driver)
    AUDIO_ERR_DEVICE = 2,      // the output device could not be opened
    AUDIO_ERR_NOT_READY = 3,   // no output device is open
    AUDIO_ERR_FILE_OPEN = 4,   // the file is missing or unreadable
    AUDIO_ERR_FILE_FORMAT = 5, // the file is not a readable Ogg Vorbis stream or module
    AUDIO_ERR_UNSUPPORTED = 6, // readable, but beyond what we play (channels, rate, length)
    AUDIO_ERR_CONVERT = 7,     // conversion to the output rate failed
    AUDIO_ERR_HANDLE = 8,      // no such sample or no music loaded
};

// Short English description, for logs and test output.
const char* audioErrorText(AudioError error);

} // namespace audio
