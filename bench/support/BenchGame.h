#pragma once
// The real game folder loaded without a window, for the benchmarks that throw in it: the folder
// TUMBLOR_GAME_DIR names in the environment, else the build's own. When it does not load, the
// benchmark is skipped with the reason and null comes back.
#include "game/HeadlessGame.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

inline std::unique_ptr<HeadlessGame> loadBenchGame(benchmark::State& state)
{
    HeadlessGameDef def;
    const char* dir = std::getenv("TUMBLOR_GAME_DIR");
    def.gameDir = dir ? dir : TUMBLOR_GAME_DIR;
    auto game = std::make_unique<HeadlessGame>(def);
    if (!game->ok()) {
        state.SkipWithError(game->error().c_str());
        return nullptr;
    }
    return game;
}
