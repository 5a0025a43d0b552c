#include "game/GameSound.h"

#include "audio/SoundSystem.h"

namespace {
GameSound::Hook gHook = nullptr;
}

GameSound::Hook GameSound::setHook(Hook hook)
{
    Hook previous = gHook;
    gHook = hook;
    return previous;
}

void GameSound::play(int category)
{
    if (gHook)
        gHook(category);
    else
        SoundSystem::playRandomSample(category);
}
