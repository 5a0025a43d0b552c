// The audio half of the content tool: effect sounds as Ogg Vorbis files and the music module.
#include "tools/content/Content.h"

#include "tools/content/ContentAudioMusic.h"
#include "tools/content/ContentAudioSounds.h"
#include "tools/content/ContentAudioVorbis.h"

#include <cstdio>

namespace {
bool writeSound(const std::string& path, const Signal& samples)
{
    const ByteBuffer ogg = encodeOggVorbis(samples, kSoundRate, 0.5f);
    // An empty encoder result counts as failure and skips the write, so no empty .ogg file is
    // produced; the caller gets false after the path is reported.
    if (ogg.empty() || !writeWholeFile(path, ogg)) {
        std::fprintf(stderr, "tumblor-content: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}
} // namespace

// Writes the select sound, then hit1…hitN and hurt1…hurtN (file numbers start at 1), then
// music.mo3, and stops at the first failure, leaving files already written in place.
bool writeContentAudio(const std::string& outDir)
{
    if (!writeSound(outDir + "/select.ogg", makeSelectSound()))
        return false;
    for (int i = 0; i < kHitSounds; ++i)
        if (!writeSound(outDir + "/hit" + std::to_string(i + 1) + ".ogg", makeHitSound(i)))
            return false;
    for (int i = 0; i < kHurtSounds; ++i)
        if (!writeSound(outDir + "/hurt" + std::to_string(i + 1) + ".ogg", makeHurtSound(i)))
            return false;
    const std::string musicPath = outDir + "/music.mo3";
    // Unlike the sounds, the module bytes are written without an emptiness check.
    if (!writeWholeFile(musicPath, makeMusicModule())) {
        std::fprintf(stderr, "tumblor-content: cannot write %s\n", musicPath.c_str());
        return false;
    }
    return true;
}
