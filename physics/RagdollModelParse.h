#pragma once
// The model reader's parse state and the format's element rules, shared by the reader
// (RagdollModelReader.cpp) and the rule table (RagdollModelElements.cpp). Internal to them.
#include "physics/Ragdoll.h"
#include "physics/RagdollModel.h"

#include <expat.h>

#include <memory>
#include <string>
#include <vector>

namespace model_reader {

enum State {
    ST_OUTSIDE = 0,
    ST_FILE = 1,
    ST_MODEL = 2,
    ST_BODY = 3,
    ST_REVOLUTE = 4,
    ST_SPHERICAL = 6,
    ST_POSITION = 7,
    ST_ROTATION = 8,
    ST_BOX_DIMENSIONS = 9,
};

enum PendingType { PV_NONE, PV_INT, PV_BYTE, PV_FLOAT, PV_REAL, PV_TEXT };

struct Pending {
    PendingType type = PV_NONE;
    void* target = nullptr;
    const char* element = ""; // for the message of a bad number
};

struct ParseContext {
    XML_Parser parser = nullptr;
    int depth = 0;
    PhysicsSystem* owner = nullptr;
    std::unique_ptr<RagdollModel> model;
    std::vector<int> stateStack;
    int state = ST_OUTSIDE;
    Pending pending;
    RagdollBody* body = nullptr; // the current item is one of these two
    RagdollJoint* joint = nullptr;
    dReal* vec[3] = {}; // the current vector's components
    bool failed = false;
    std::string message;

    ~ParseContext()
    {
        delete body;
        delete joint;
    }
};

// The element rules. Each element name has one row, or several when where it stands decides
// what it means (Y is a coordinate in a Position and the yaw in a Rotation). The first row of a
// name whose parent states include the current one applies; when none does, the element is
// refused with the first row's message, or ignored when that row has none. Names are matched
// without regard to case; elements without a row are ignored. The bounds of the values
// (RagdollModelLimits.h) apply to the finished model: whether a size counts depends on the
// body's Shape, which may come after it.
enum class Opens {
    Nothing, // a value: the character data goes to the row's target
    File,    // JuiceFile
    Model,   // a new model replaces the one read so far
    List,    // Bodies, RevoluteJoints, SphericalJoints: groups items, changes no state
    Item,    // Body, RevoluteJoint, SphericalJoint: the item being read
    Vector,  // Position, Rotation, BoxDimensions: X/Y/Z or Y/P/R fill the row's three targets
};

using Target = void* (*)(ParseContext&); // where a value goes; null when there is nothing to fill
using Vector = bool (*)(ParseContext&);  // points ctx.vec at three components

struct ElementRule {
    const char* name;
    unsigned parents;    // states the element may start in
    const char* refused; // message when it starts elsewhere; null: ignored there
    Opens opens;
    bool version;     // a FileVersion given as the first attribute must be "1"
    int state;        // the state inside an item or a vector
    PendingType type; // a value's type
    Target target;    // a value's destination
    Vector vector;    // a vector's components
};

// The row for an element starting in state; when the element stands where no row of its name
// allows it, the first row of its name with allowed false. Null for a name without a row.
const ElementRule* findRule(const char* name, int state, bool& allowed);

} // namespace model_reader
