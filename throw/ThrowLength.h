#pragma once
// The length of a throw: ten seconds of physics steps. The end of a throw, the countdown on the
// launch button and the bounds of a replay all come from this one number.
#include "common/StepRate.h"

// A throw's flight, counted in physics steps rather than on the play state's clock (whose whole
// milliseconds would give 600 or 601 steps by the launch's phase), so the same shoves always fly
// the same flight.
constexpr uint32_t kThrowSteps = 10 * kStepsPerSecond;
// The same ten seconds on the play state's clock, as the countdown shows them.
constexpr uint32_t kThrowDurationMs = kThrowSteps * 1000 / kStepsPerSecond;
