#include "game/GameSound.h"

#include "app/GameApp.h"
#include "audio/SoundSystem.h"

namespace {
thread_local bool tSilent = false;
}

void GameSound::silenceThisThread()
{
    tSilent = true;
}

void GameSound::play(int category)
{
    if (tSilent)
        return;
    const GameApp* app = GameApp::instance;
    if (app && app->sounds)
        app->sounds(category);
    else
        SoundSystem::playRandomSample(category);
}
