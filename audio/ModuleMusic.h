#pragma once
// Tracker-module music (XM, IT, S3M, MOD, MO3 and the other formats libopenmpt reads), loaded
// whole from a file and rendered as an endless loop at the output rate.
#include "audio/AudioError.h"
#include "audio/Mixer.h"

#include <memory>

struct openmpt_module;

namespace audio {

// Largest module file accepted, in bytes; the file is read whole before parsing.
constexpr long kMaxModuleBytes = 64L * 1024 * 1024;

class ModuleMusic : public MusicSource {
public:
    // Loads path for rendering at outputRate (Hz). A file libopenmpt cannot open, or one with
    // no orders or no playing time, is AUDIO_ERR_FILE_FORMAT.
    static AudioError load(const char* path, int outputRate, std::unique_ptr<ModuleMusic>& out);
    ~ModuleMusic() override;
    ModuleMusic(const ModuleMusic&) = delete;
    ModuleMusic& operator=(const ModuleMusic&) = delete;

    std::size_t render(float* out, std::size_t frames) override;
    void seekOrder(int order) override;

    // Length of one pass through the song, in seconds.
    double durationSeconds() const { return duration_; }
    int orderCount() const;

private:
    ModuleMusic(openmpt_module* module, int outputRate, double duration);

    openmpt_module* module_;
    int outputRate_;  // Hz
    double duration_; // seconds
};

} // namespace audio
