/*
 * Sends a sound category to the application's hook when one is set; otherwise plays it directly.
 */
#include "game/GameSound.h"

#include "app/GameApp.h"
#include "audio/SoundSystem.h"

void GameSound::play(int category)
{
    const GameApp* app = GameApp::instance;
    if (app && app->sounds)
        app->sounds(category);
    else
        SoundSystem::playRandomSample(category);
}
