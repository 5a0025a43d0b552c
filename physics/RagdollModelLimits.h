#pragma once
// Bounds on the model values the simulation uses. ODE stops on values far outside what it can
// step, with an internal assertion: a hash-space cell index that no longer fits an integer, a
// quaternion that cannot be normalised, a singular constraint matrix. The game's error handler
// then ends it with a "Physics Error" message; the reader refuses such values up front instead,
// naming the field, like any other model error.
//
// Measured (tests/physics/ModelLimitsProbe.cpp) on the test figure and on the shipped one: one
// value, of one part or of every part, pushed outwards in steps of an eighth of a decade, each
// followed by a throw (reset, the shove of 3000 and 600 steps of 0.034 s on the test room:
// floor, stove, stones). Failures come and go with the value, as the throws are chaotic, so each
// bound stays at least 70 times inside the lowest failure found. Several values near their
// bounds at once can still fail where each one alone steps (a whole figure of tiny light parts):
// no single bound catches those, and the handler ends the game with its message.
#include "physics/RagdollModel.h"

#include <string>

namespace model_limits {

// Body positions and joint anchors, world units, before the spawn offset. A whole figure placed
// 7.5e5 below the floor is thrown out by the floor's contacts past 2e8, where the hash space's
// cell index no longer fits (a part alone below the floor fails from 1.3e6, a joint anchor
// 7.5e6 from its parts, a whole figure along x from 3e8). The shipped figure is 1.76 tall; in
// centimetres 176.
constexpr double kMaxCoordinate = 1e4;

// Box edges, capsule and sphere diameters. Small: a part far smaller than the distance to its
// joint anchors has almost no inertia and spins until its quaternion cannot be normalised or the
// solver's matrix turns singular: one part from about 1e-8 (sphere 2.7e-9, box 4e-9, capsule
// 1e-8), every part of the test figure from 3.2e-6. Large: one part grown in place meets the
// floor and the stove deep inside and the matrix turns singular: the shipped thorax from 9.5e3,
// a neck from 2.4e4, a head from 2.7e4 (a figure grown as a whole steps up to 1e51). Shipped parts
// are 0.035 to 0.34; in centimetres 3.5 to 34.
constexpr double kMinSize = 1e-3;
constexpr double kMaxSize = 100;
// Capsule length between the cap centres: 0 is a sphere; fails from 9.5e5 (the shipped thigh).
constexpr double kMaxTubeLength = 1e4;

// Total mass of a part. The throw's forces are fixed (a shove of 3000, stone kicks up to 1520
// per contact), so light parts are flung out or spin out: a hand alone fails from 5.6e-7 (on
// the shipped figure; 3.2e-9 on the test figure), every part of a figure from 3.2e-6. Heavy
// parts step cleanly, one or all, up to 1e155; from 1e156 (about where a mass squared leaves
// the double range) the rotation cannot be normalised. Shipped parts weigh 10 to 160, the test
// figure's 0.5 to 14; in centimetres at the same density 1e7 to 1.6e8.
constexpr double kMinMass = 1e-3;
constexpr double kMaxMass = 1e150;

// Rotations (degrees) and hinge stops (degrees) need no bound: they only pass through sine,
// cosine and ODE's stop test, and every finite value up to 1e300 stepped cleanly.

} // namespace model_limits

// Empty when every value the simulation uses is inside its bound; otherwise the message naming
// the element, the item and the allowed range.
std::string checkModelLimits(const RagdollModel* model);
