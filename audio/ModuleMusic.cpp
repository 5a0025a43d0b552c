/*
 * Loads a tracker module through libopenmpt: readFile pulls the file into memory under a size cap,
 * load parses it, rejects songs with no orders or no length and sets endless repeat, and the
 * object then owns the module until its destructor frees it. render and seekOrder pass straight to
 * libopenmpt.
 */
#include "audio/ModuleMusic.h"

#include <libopenmpt/libopenmpt.h>

#include <cstdio>
#include <vector>

namespace audio {
namespace {

// Reads the whole file after checking its size; FILE_OPEN when it cannot be read.
AudioError readFile(const char* path, std::vector<unsigned char>& bytes)
{
    std::FILE* f = std::fopen(path, "rb");
    if (!f)
        return AUDIO_ERR_FILE_OPEN;
    AudioError result = AUDIO_OK;
    long size = -1;
    // A failed seek or ftell leaves size at -1.
    if (std::fseek(f, 0, SEEK_END) == 0)
        size = std::ftell(f);
    // A failed size or rewind is FILE_OPEN, an empty file FILE_FORMAT, and one over
    // kMaxModuleBytes UNSUPPORTED, all before anything is allocated.
    if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0)
        result = AUDIO_ERR_FILE_OPEN;
    else if (size == 0)
        result = AUDIO_ERR_FILE_FORMAT;
    else if (size > kMaxModuleBytes)
        result = AUDIO_ERR_UNSUPPORTED;
    else {
        bytes.resize(static_cast<std::size_t>(size));
        if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size())
            result = AUDIO_ERR_FILE_OPEN;
    }
    std::fclose(f);
    return result;
}

} // namespace

AudioError ModuleMusic::load(const char* path, int outputRate, std::unique_ptr<ModuleMusic>& out)
{
    // Cleared first, so every failure leaves out null.
    out.reset();
    std::vector<unsigned char> bytes;
    const AudioError readResult = readFile(path, bytes);
    if (readResult != AUDIO_OK)
        return readResult;

    int error = 0;
    openmpt_module* module = openmpt_module_create_from_memory2(
        bytes.data(), bytes.size(), openmpt_log_func_silent, nullptr, openmpt_error_func_ignore,
        nullptr, &error, nullptr, nullptr);
    if (!module)
        return AUDIO_ERR_FILE_FORMAT;
    // libopenmpt takes damaged files without complaint; a song with nothing to play is an error.
    const double duration = openmpt_module_get_duration_seconds(module);
    // Written as !(duration > 0.0) so a NaN duration is rejected as well as zero or negative.
    if (openmpt_module_get_num_orders(module) <= 0 || !(duration > 0.0)) {
        openmpt_module_destroy(module);
        return AUDIO_ERR_FILE_FORMAT;
    }
    // A repeat count of -1 makes libopenmpt loop the song with no end.
    openmpt_module_set_repeat_count(module, -1);
    out.reset(new ModuleMusic(module, outputRate, duration));
    return AUDIO_OK;
}

ModuleMusic::ModuleMusic(openmpt_module* module, int outputRate, double duration)
    : module_(module), outputRate_(outputRate), duration_(duration)
{
}

ModuleMusic::~ModuleMusic()
{
    openmpt_module_destroy(module_);
}

std::size_t ModuleMusic::render(float* out, std::size_t frames)
{
    return openmpt_module_read_interleaved_float_stereo(module_, outputRate_, frames, out);
}

void ModuleMusic::seekOrder(int order)
{
    openmpt_module_set_position_order_row(module_, order, 0);
}

int ModuleMusic::orderCount() const
{
    return openmpt_module_get_num_orders(module_);
}

} // namespace audio
