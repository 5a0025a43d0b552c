#pragma once
// The real game folder's throw world, for the benchmarks that throw in it: the folder
// TUMBLOR_GAME_DIR names in the environment, else the build's own. When it does not load, the
// benchmark is skipped with the reason and null comes back.
#include "throw/ThrowScene.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

inline std::shared_ptr<const ThrowWorld> loadBenchWorld(benchmark::State& state)
{
    const char* dir = std::getenv("TUMBLOR_GAME_DIR");
    auto world = std::make_shared<ThrowWorld>();
    std::string error;
    if (!loadThrowWorld(dir ? dir : TUMBLOR_GAME_DIR, *world, error)) {
        state.SkipWithError(error.c_str());
        return nullptr;
    }
    return world;
}
