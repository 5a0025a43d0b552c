#pragma once
// Bounds on the model values the simulation uses. ODE ends the process with an internal
// assertion (SIGABRT, no message) on values far outside what it can step: a hash-space cell
// index that no longer fits an integer, a quaternion that cannot be normalised, a singular
// constraint matrix. The reader refuses such values up front, like any other model error.
//
// Measured by building the game's ragdoll from the test model with one field (or a corner of
// several) pushed out, then a throw: reset, the shove of 3000 and 600 steps of 0.034 s on the
// test room (floor, stove, stones). Each bound keeps a wide margin to the first failure.
#include "physics/RagdollModel.h"

#include <string>

namespace model_limits {

// Body positions and joint anchors, world units, before the spawn offset; the figure is about
// two units tall. A part placed 1e5 below the floor or 1e7 from its joint is flung beyond
// 1e8, where the hash space aborts (a whole figure aborts at 1e9); at 100 the worst corner
// probed (every part and anchor scattered to the corners of the bound) stays within ~1e6.
constexpr double kMaxCoordinate = 100;

// Box edges, capsule and sphere diameters. Small: a part far smaller than the distance to its
// joint anchors has almost no inertia and spins until its quaternion cannot be normalised or
// the solver's matrix turns singular (spheres below ~1e-8, whole figures of 0.003-unit parts
// abort). Large: a sphere or capsule of diameter 1e5 (a box of 1e7) is thrown out of the hash
// space by the contacts it gets. Smallest real part: about 0.04; largest: about 0.4.
// Known gap: the bounds are per field. A figure whose every part is below about 0.03 and also
// light (0.2 to 0.5) or alternately light and heavy is still flung out by the stone kicks and
// aborts; a bound on that combination (inertia against anchor distance) is not in place yet.
constexpr double kMinSize = 0.01;
constexpr double kMaxSize = 10;
// Capsule length between the cap centres: 0 is a sphere; aborts from 1e7.
constexpr double kMaxTubeLength = 10;

// Total mass of a part. The throw's forces are fixed (a shove of 3000, stone kicks up to
// 1520 per contact): parts of 1e-6 reach the hash-space limit, tiny light parts spin out, and
// 1e5 between joined parts makes the solver abort. Heavy parts alone stay stable (1e12
// probed). Real parts weigh 0.5 to 160.
constexpr double kMinMass = 0.2;
constexpr double kMaxMass = 1000;

// Rotations (degrees) and hinge stops (degrees) need no bound: they only pass through sine,
// cosine and ODE's stop test, and every finite value up to 1e300 stepped cleanly.

} // namespace model_limits

// Empty when every value the simulation uses is inside its bound; otherwise the message naming
// the element, the item and the allowed range.
std::string checkModelLimits(const RagdollModel* model);
