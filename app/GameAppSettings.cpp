// The player's settings while the game runs: sound levels and mute applied to the sound system,
// and every change stored in the player's own settings file.
#include "app/GameApp.h"

#include "app/UserConfig.h"
#include "audio/SoundSystem.h"

#include <cstdio>

void GameApp::applySoundSettings()
{
    auto level = [](irr::s32 step) {
        return float(step < 0 ? 0 : (step > kVolumeSteps ? kVolumeSteps : step)) /
            float(kVolumeSteps);
    };
    // The top step is exactly the level the game always had.
    SoundSystem::setMusicVolume(SoundSystem::kDefaultMusicVolume * level(config.music_volume));
    SoundSystem::setEffectsVolume(level(config.sfx_volume));
    SoundSystem::setMuted(config.muted);
}

void GameApp::toggleMute()
{
    config.muted = !config.muted;
    SoundSystem::setMuted(config.muted);
    storeSettings({{"muted", config.muted ? "true" : "false"}});
}

bool GameApp::storeSettings(const std::vector<std::pair<std::string, std::string>>& changed)
{
    std::string error;
    if (storeUserSettings(settings, changed, error))
        return true;
    const std::string text = "SETTINGS NOT SAVED: " + error;
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    tellState(text);
    return false;
}
