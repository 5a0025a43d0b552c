// The model file's element rules, one row each, in the order the format lists them.
#include "physics/RagdollModelParse.h"

#include <cstdint>
#include <string>
#include <strings.h>
#include <type_traits>

namespace model_reader {
namespace {

// One bit per parse state: a rule's parents mask holds the states in which its element is
// accepted, findRule tests it with in(state), and kAnywhere sets every bit.
constexpr unsigned in(int state)
{
    return 1u << state;
}
constexpr unsigned kAnywhere = ~0u;
constexpr unsigned kInItem = in(ST_BODY) | in(ST_REVOLUTE) | in(ST_SPHERICAL);
constexpr unsigned kInJoint = in(ST_REVOLUTE) | in(ST_SPHERICAL);
constexpr unsigned kInPositionOrBox = in(ST_POSITION) | in(ST_BOX_DIMENSIONS);

// A value's type follows from the field it fills.
template <typename T> constexpr PendingType typeOf()
{
    if constexpr (std::is_same_v<T, uint32_t>)
        return PV_INT;
    else if constexpr (std::is_same_v<T, uint8_t>)
        return PV_BYTE;
    else if constexpr (std::is_same_v<T, float>)
        return PV_FLOAT;
    else if constexpr (std::is_same_v<T, dReal>)
        return PV_REAL;
    else {
        static_assert(std::is_same_v<T, std::string>, "no character data reader for this field");
        return PV_TEXT;
    }
}
// Takes only a member pointer, so T is deduced from the field itself;
// typeOfField(&RagdollModel::gravity) gives PV_FLOAT.
template <typename Owner, typename T> constexpr PendingType typeOfField(T Owner::*)
{
    return typeOf<T>();
}

// Where a value goes: a field of the model, of the body or joint being read, or of either item.
template <auto Field> void* modelField(ParseContext& c)
{
    return c.model ? &(c.model.get()->*Field) : nullptr;
}
template <auto Field> void* bodyField(ParseContext& c)
{
    return c.body ? &(c.body->*Field) : nullptr;
}
template <auto Field> void* jointField(ParseContext& c)
{
    return c.joint ? &(c.joint->*Field) : nullptr;
}
template <auto BodyField, auto JointField> void* itemField(ParseContext& c)
{
    // The body is preferred when both are set.
    return c.body ? bodyField<BodyField>(c) : jointField<JointField>(c);
}
// Reads the slot that the enclosing vector opener stored in c.vec, so components land where
// Position, Rotation or BoxDimensions aimed them.
template <int I> void* component(ParseContext& c)
{
    return c.vec[I];
}

// A rule that opens a scope carries no value type or target; state is the ST_ value given for the
// element, ST_OUTSIDE by default, and vector is the callback that aims the components.
constexpr ElementRule opener(const char* name, unsigned parents, const char* refused, Opens opens,
                             int state = ST_OUTSIDE, Vector vector = nullptr)
{
    return {name, parents, refused, opens, false, state, PV_NONE, nullptr, vector};
}
// Sets the rule's version flag; only the JuiceFile and Model rows use it.
constexpr ElementRule versioned(ElementRule rule)
{
    rule.version = true;
    return rule;
}
// The value's pending type is derived from Field, so a row cannot pair a field with the wrong
// reader.
template <auto Field>
constexpr ElementRule value(const char* name, unsigned parents, const char* refused, Target target)
{
    return {name,   parents, refused, Opens::Nothing, false, ST_OUTSIDE, typeOfField(Field),
            target, nullptr};
}
template <auto Field> constexpr ElementRule modelValue(const char* name, const char* refused)
{
    return value<Field>(name, in(ST_MODEL), refused, modelField<Field>);
}
template <auto Field> constexpr ElementRule bodyValue(const char* name, const char* refused)
{
    return value<Field>(name, in(ST_BODY), refused, bodyField<Field>);
}
template <auto Field>
constexpr ElementRule jointValue(const char* name, const char* refused, unsigned parents = kInJoint)
{
    return value<Field>(name, parents, refused, jointField<Field>);
}
template <auto BodyField, auto JointField>
constexpr ElementRule itemValue(const char* name, const char* refused)
{
    // Only BodyField decides the type, so the body and joint fields must share one; ID, Name and
    // Twin are uint32_t, string and uint32_t on both sides.
    return value<BodyField>(name, kInItem, refused, itemField<BodyField, JointField>);
}
// Components are always dReal, matching the positions, angles and box sizes they fill.
constexpr ElementRule componentValue(const char* name, unsigned parents, const char* refused,
                                     Target target)
{
    return {name, parents, refused, Opens::Nothing, false, ST_OUTSIDE, PV_REAL, target, nullptr};
}

// Returns true so the openers below can chain it after their null check with &&.
bool vectorOf(ParseContext& c, dReal* x, dReal* y, dReal* z)
{
    c.vec[0] = x;
    c.vec[1] = y;
    c.vec[2] = z;
    return true;
}
PlacedObject* item(ParseContext& c)
{
    return c.body ? static_cast<PlacedObject*>(c.body) : c.joint;
}
// Returns false when no item is open, without touching c.vec.
bool positionVector(ParseContext& c)
{
    PlacedObject* o = item(c);
    return o && vectorOf(c, &o->position[0], &o->position[1], &o->position[2]);
}
bool rotationVector(ParseContext& c)
{
    PlacedObject* o = item(c);
    return o && vectorOf(c, &o->yaw, &o->pitch, &o->roll);
}
// Only a body has box dimensions; inside a joint this gives false.
bool boxVector(ParseContext& c)
{
    return c.body && vectorOf(c, &c.body->boxSize[0], &c.body->boxSize[1], &c.body->boxSize[2]);
}

using B = RagdollBody;
using J = RagdollJoint;
using M = RagdollModel;

// findRule takes the first row whose parents admit the state, and when none does it returns the
// first row of that name, so row order matters. Y has two rows: inside a Position or BoxDimensions
// it fills component 1, inside a Rotation component 0, because rotationVector stores yaw, pitch
// and roll in that order. Outside all three, the first Y row is returned, and its message names
// every place Y is allowed.
const ElementRule kRules[] = {
    // The file and the model.
    versioned(opener("JuiceFile", kAnywhere, nullptr, Opens::File, ST_FILE)),
    versioned(opener("Model", kAnywhere, nullptr, Opens::Model, ST_MODEL)),
    // The model's constants; Gravity, Friction, ERP and CFM are ignored outside the model.
    modelValue<&M::gravity>("Gravity", nullptr),
    modelValue<&M::friction>("Friction", nullptr),
    modelValue<&M::erp>("ERP", nullptr),
    modelValue<&M::cfm>("CFM", nullptr),
    modelValue<&M::standardSpeed>("StandardSpeed", "Unexpected StandardSpeed outside Model"),
    modelValue<&M::speedFactor>("SpeedFactor", "Unexpected SpeedFactor outside Model"),
    modelValue<&M::poseDelay>("PoseDelay", "Unexpected PoseDelay outside Model"),
    modelValue<&M::posePhase>("PosePhase", "Unexpected PosePhase outside Model"),
    // The lists and their items (an item needs a model and does not nest in another item).
    opener("Bodies", in(ST_MODEL), "Unexpected Bodies", Opens::List),
    opener("RevoluteJoints", in(ST_MODEL), "Unexpected RevoluteJoints", Opens::List),
    opener("SphericalJoints", in(ST_MODEL), "Unexpected SphericalJoints", Opens::List),
    opener("Body", kAnywhere, nullptr, Opens::Item, ST_BODY),
    opener("RevoluteJoint", kAnywhere, nullptr, Opens::Item, ST_REVOLUTE),
    opener("SphericalJoint", kAnywhere, nullptr, Opens::Item, ST_SPHERICAL),
    // Every item: identity and placement.
    itemValue<&B::fileId, &J::fileId>("ID", "Unexpected ID"),
    itemValue<&B::fileName, &J::fileName>("Name", "Unexpected Name"),
    itemValue<&B::twin, &J::twin>("Twin", "Unexpected Twin"),
    opener("Position", kInItem, "Unexpected Position", Opens::Vector, ST_POSITION, positionVector),
    opener("Rotation", kInItem, "Unexpected Rotation", Opens::Vector, ST_ROTATION, rotationVector),
    // A body's shape and mass (the diameters are halved once the model is read).
    opener("BoxDimensions", in(ST_BODY), "Unexpected BoxDimensions outside Body", Opens::Vector,
           ST_BOX_DIMENSIONS, boxVector),
    bodyValue<&B::tubeLength>("TubeLength", "Unexpected TubeLength outside Body"),
    bodyValue<&B::tubeRadius>("TubeDiameter", "Unexpected TubeDiameter outside Body"),
    bodyValue<&B::ballRadius>("BallDiameter", "Unexpected BallDiameter outside Body"),
    bodyValue<&B::shape>("Shape", "Unexpected Shape outside Body"),
    bodyValue<&B::mass>("Mass", "Unexpected Mass outside Body"),
    // Components: X Y Z of a position or a box, Y P R (yaw, pitch, roll) of a rotation.
    componentValue("X", kInPositionOrBox, "Unexpected X outside Position/BoxDimensions",
                   component<0>),
    componentValue("Y", kInPositionOrBox,
                   "Unexpected Y/Yaw outside Position/BoxDimensions/Rotation", component<1>),
    componentValue("Y", in(ST_ROTATION), nullptr, component<0>),
    componentValue("Z", kInPositionOrBox, "Unexpected Z outside Position/BoxDimensions",
                   component<2>),
    componentValue("P", in(ST_ROTATION), "Unexpected Pitch outside Rotation", component<1>),
    componentValue("R", in(ST_ROTATION), "Unexpected Roll outside Rotation", component<2>),
    // A joint's bodies, motor and stops; Length only in a revolute joint.
    jointValue<&J::body1>("Body1", "Unexpected Body1"),
    jointValue<&J::body2>("Body2", "Unexpected Body2"),
    jointValue<&J::gain>("Gain", "Unexpected Gain"),
    jointValue<&J::maxForce>("MaxForce", "Unexpected MaxForce"),
    jointValue<&J::loStop>("LoStopValue", "Unexpected LoStopValue"),
    jointValue<&J::hiStop>("HiStopValue", "Unexpected HiStopValue"),
    jointValue<&J::loStopEnabled>("LoStopFlag", "Unexpected LoStopFlag"),
    jointValue<&J::hiStopEnabled>("HiStopFlag", "Unexpected HiStopFlag"),
    jointValue<&J::length>("Length", "Unexpected Length", in(ST_REVOLUTE)),
    jointValue<&J::diameter>("Diameter", "Unexpected Diameter"),
};

} // namespace

// Names compare ignoring case. For example, Y inside a Rotation first meets the position row,
// whose parents refuse it and which is kept as first, then the rotation row, which accepts it with
// allowed set to true.
const ElementRule* findRule(const char* name, int state, bool& allowed)
{
    const ElementRule* first = nullptr;
    for (const ElementRule& rule : kRules) {
        if (strcasecmp(name, rule.name) != 0)
            continue;
        if (rule.parents & in(state)) {
            allowed = true;
            return &rule;
        }
        // Only the first same-named row is kept for a refusal, so its refused text is the one
        // returned.
        if (!first)
            first = &rule;
    }
    // The result is null, with allowed false, when no row has this name at all.
    allowed = false;
    return first;
}

} // namespace model_reader
