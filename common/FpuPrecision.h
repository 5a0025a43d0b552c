#pragma once
// The x87 unit held at 53-bit precision where there is one (a no-op elsewhere): set at start-up,
// at the top of every main-loop iteration and on every thread that simulates, so that a throw
// computes the same bits on every thread and build.
void setFpuDoublePrecision();
