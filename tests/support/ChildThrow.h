#pragma once
// One throw of a ragdoll model in a child process, so that a model ODE cannot step ends the child
// and not the test program: ODE's error handler ends it with the game's message and code 1, a
// stray assertion or fault kills it. The throw is the one the bounds were measured with: the test
// room (floor, stove, stones), a reset, a shove of 3000 towards the stove and 600 steps.
#include "physics/RagdollModel.h"

#include <functional>
#include <string>

enum class ThrowEnd {
    Clean,        // every step, every value finite
    NonFinite,    // a position, velocity or rotation stopped being finite (no ODE error)
    PhysicsError, // ODE's error handler: the game's "Physics Error" message and code 1
    Killed,       // a signal (an abort past the handler, a fault, the time limit)
    Refused,      // the reader refused the model
};

const char* describe(ThrowEnd end);

struct ThrowSetup {
    std::string xml;                           // the model document, read by the game's reader
    std::function<void(RagdollModel&)> adjust; // after reading: values past the reader's bounds
    int shovedPart;                            // index in the part table
};

struct ThrowOutcome {
    ThrowEnd end = ThrowEnd::Killed;
    int step = -1;      // NonFinite: the first step with a non-finite value
    double reach = 0;   // the farthest any part's centre got from the origin along an axis
    int signal = 0;     // Killed: the signal
    std::string output; // the child's standard output and error
};

ThrowOutcome throwInChild(const ThrowSetup& setup);

// The document with every length (positions, sizes, joint anchors) times lengthFactor and every
// mass times massFactor; angles and the dynamics constants stay.
std::string scaledModelXml(const std::string& xml, double lengthFactor, double massFactor);

// The document with one value of one body (by name) replaced, e.g. ("LeftHand", "Mass", 0.1).
std::string modelXmlWithBodyValue(const std::string& xml, const std::string& body,
                                  const std::string& element, double value);
