#pragma once
// Loads an Ogg Vorbis file whole into memory as an effect sample: decoded with libvorbisfile,
// mono spread to both sides, converted to the output rate once here so the mixer only adds.
#include "audio/AudioError.h"
#include "audio/Mixer.h"

namespace audio {

// Longest sample accepted, in seconds of the file's own rate; guards memory against hostile files.
constexpr int kMaxSampleSeconds = 60;

// Decodes path into out (interleaved stereo at outputRate, Hz). On failure out is left empty.
AudioError decodeOggFile(const char* path, int outputRate, SampleData& out);

} // namespace audio
