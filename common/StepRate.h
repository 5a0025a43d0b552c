#pragma once
// The one rate of the game's fixed steps: the play state's updates, the physics steps and a
// replay's steps all run at kStepsPerSecond, each kStepMs of clock apart.
#include <cstdint>

constexpr uint32_t kStepsPerSecond = 60;
constexpr double kStepMs = 1000.0 / kStepsPerSecond;
