#pragma once
// Test fixtures for the audio layer, made on the spot: sine tones encoded to Ogg Vorbis with
// libvorbisenc, a tiny XM module written byte by byte, a scratch folder holding a game "data/"
// directory, and helpers that read SDL disk-driver output (interleaved stereo float) back.
#include <cstddef>
#include <string>
#include <vector>

namespace audiotest {

using Bytes = std::vector<unsigned char>;

// A sine tone of `seconds` at `rate` Hz, `channels` 1 or 2, peak amplitude 0..1, as Ogg Vorbis.
Bytes encodeToneOgg(double frequencyHz, double seconds, int rate, int channels, float amplitude);

// A tiny XM module: one instrument holding a looped square wave, `rows` rows per pattern,
// `speed` ticks per row at `bpm`. Each entry of `soundingPatterns` is one pattern in the order
// list; true patterns start the note on row 0 in `voices` channels, false ones stay silent.
// One pass lasts patterns × rows × speed × 2.5 / bpm seconds.
Bytes buildTinyXm(const std::vector<bool>& soundingPatterns, int rows = 8, int speed = 3,
                  int bpm = 250, int voices = 1);

bool writeFile(const std::string& path, const Bytes& bytes);
Bytes readFile(const std::string& path);
std::vector<float> readFloatFile(const std::string& path);

// Root-mean-square of the left channel over [firstFrame, firstFrame + frames) of interleaved
// stereo data; 0 for a window past the end.
double rmsLeft(const std::vector<float>& stereo, std::size_t firstFrame, std::size_t frames);

// A fresh folder under the system temp directory, removed with its contents on destruction.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& relative) const { return path_ + "/" + relative; }

private:
    std::string path_;
};

// Fixture tone used for every game sample: 440 Hz, 0.4 s, mono 44.1 kHz, peak 0.5.
constexpr double kToneHz = 440.0;
constexpr double kToneSeconds = 0.4;
constexpr float kTonePeak = 0.5f;
const Bytes& gameToneOgg();

// Fills dir/data with the fifteen samples and, when `music` is not empty, "data/music.mo3".
void writeGameData(const ScratchDir& dir, const Bytes& music);

} // namespace audiotest
