// The model reader: an Expat stream parser driving a small state machine. Every element pushes
// the current state and may change it; the change lasts until the element ends. Character data
// fills the one pending value the last start tag asked for.
#include "physics/RagdollModel.h"

#include "common/MessageBox.h"
#include "physics/Ragdoll.h"
#include "physics/RagdollModelLimits.h"

#include <expat.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>
#include <vector>

namespace {
constexpr uint32_t kIdBit = 0x80000000u;
constexpr size_t kMaxChunk = 255;
const char* const kParserCaption = "XML Parser Error";

enum State {
    ST_OUTSIDE = 0, ST_FILE = 1, ST_MODEL = 2, ST_BODY = 3, ST_REVOLUTE = 4, ST_SPHERICAL = 6,
    ST_POSITION = 7, ST_ROTATION = 8, ST_BOX_DIMENSIONS = 9,
};

enum PendingType { PV_NONE, PV_INT, PV_BYTE, PV_FLOAT, PV_REAL, PV_TEXT };

struct Pending {
    PendingType type = PV_NONE;
    void* target = nullptr;
    const char* element = "";  // for the message of a bad number
};

struct ParseContext {
    XML_Parser parser = nullptr;
    int depth = 0;
    PhysicsSystem* owner = nullptr;
    std::unique_ptr<RagdollModel> model;
    std::vector<int> stateStack;
    int state = ST_OUTSIDE;
    Pending pending;
    RagdollBody* body = nullptr;    // the current item is one of these two
    RagdollJoint* joint = nullptr;
    dReal* vec[3] = {};             // the current vector's components
    bool failed = false;
    std::string message;

    ~ParseContext()
    {
        delete body;
        delete joint;
    }
    bool inItem() const { return state == ST_BODY || state == ST_REVOLUTE || state == ST_SPHERICAL; }
    bool inJoint() const { return state == ST_REVOLUTE || state == ST_SPHERICAL; }
    uint32_t* itemId() { return body ? &body->fileId : &joint->fileId; }
    std::string* itemName() { return body ? &body->fileName : &joint->fileName; }
    uint32_t* itemTwin() { return body ? &body->twin : &joint->twin; }
    PlacedObject* item() { return body ? static_cast<PlacedObject*>(body) : joint; }
};

void fail(ParseContext* ctx, const std::string& message)
{
    if (ctx->failed)
        return;
    ctx->failed = true;
    ctx->message = message;
    XML_StopParser(ctx->parser, XML_FALSE);
}

void expect(ParseContext* ctx, PendingType type, void* target, const char* element)
{
    ctx->pending = {type, target, element};
}

// A FileVersion given as the first attribute must be "1".
bool versionOk(const XML_Char** atts)
{
    if (!atts || !atts[0] || strcasecmp(atts[0], "FileVersion") != 0)
        return true;
    return atts[1] && strcasecmp(atts[1], "1") == 0;
}

bool is(const char* name, const char* want) { return strcasecmp(name, want) == 0; }

// Body, RevoluteJoint, SphericalJoint: need the model and must not nest in another item.
bool startItem(ParseContext* ctx, const char* element)
{
    if (!ctx->model) {
        fail(ctx, std::string("Unexpected ") + element + " outside Model");
        return false;
    }
    if (ctx->body || ctx->joint) {
        fail(ctx, std::string("Unexpected ") + element + " inside Body/Joint");
        return false;
    }
    ctx->pending = {};
    return true;
}

template <typename T>
void putItem(std::map<uint32_t, T*>& map, T* item)
{
    T*& slot = map[item->fileId | kIdBit];
    delete slot;  // a later element with the same ID replaces the earlier one
    slot = item;
}

void startFloatScalar(ParseContext* ctx, const char* name, float* field, bool required)
{
    if (ctx->state == ST_MODEL)
        expect(ctx, PV_FLOAT, field, name);
    else if (required)
        fail(ctx, std::string("Unexpected ") + name + " outside Model");
}

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** atts)
{
    auto* ctx = static_cast<ParseContext*>(data);
    if (ctx->failed)
        return;
    ctx->stateStack.push_back(ctx->state);
    ++ctx->depth;
    RagdollModel* m = ctx->model.get();
    const int st = ctx->state;

    if (is(name, "JuiceFile")) {
        if (!versionOk(atts))
            return fail(ctx, "Invalid model file version");
        ctx->state = ST_FILE;
    } else if (is(name, "Model")) {
        if (!versionOk(atts))
            return fail(ctx, "Invalid model file version");
        // A new Model replaces the old one: nothing may still point into the old one, and the
        // item being read (whose vectors the state stack would return to) must not survive it.
        if (ctx->body || ctx->joint)
            return fail(ctx, "Unexpected Model inside Body/Joint");
        ctx->pending = {};
        ctx->model.reset(new (std::nothrow) RagdollModel());
        if (!ctx->model)
            return fail(ctx, "No memory for model");
        ctx->state = ST_MODEL;
    } else if (is(name, "Gravity") || is(name, "Friction") || is(name, "ERP") || is(name, "CFM")) {
        if (st == ST_MODEL && m) {
            float* f = is(name, "Gravity") ? &m->gravity : is(name, "Friction") ? &m->friction
                     : is(name, "ERP") ? &m->erp : &m->cfm;
            expect(ctx, PV_FLOAT, f, name);
        }
    } else if (is(name, "StandardSpeed")) {
        startFloatScalar(ctx, "StandardSpeed", m ? &m->standardSpeed : nullptr, true);
    } else if (is(name, "SpeedFactor")) {
        startFloatScalar(ctx, "SpeedFactor", m ? &m->speedFactor : nullptr, true);
    } else if (is(name, "PoseDelay")) {
        startFloatScalar(ctx, "PoseDelay", m ? &m->poseDelay : nullptr, true);
    } else if (is(name, "PosePhase")) {
        startFloatScalar(ctx, "PosePhase", m ? &m->posePhase : nullptr, true);
    } else if (is(name, "Bodies") || is(name, "RevoluteJoints") || is(name, "SphericalJoints")) {
        if (st != ST_MODEL)
            return fail(ctx, std::string("Unexpected ") +
                                 (is(name, "Bodies") ? "Bodies"
                                  : is(name, "RevoluteJoints") ? "RevoluteJoints"
                                                               : "SphericalJoints"));
        ctx->pending = {};
        delete ctx->body;
        delete ctx->joint;
        ctx->body = nullptr;
        ctx->joint = nullptr;
    } else if (is(name, "Body")) {
        if (!startItem(ctx, "Body"))
            return;
        ctx->body = new RagdollBody(ctx->owner);
        ctx->state = ST_BODY;
    } else if (is(name, "RevoluteJoint")) {
        if (!startItem(ctx, "RevoluteJoint"))
            return;
        ctx->joint = new RagdollJoint(ctx->owner, true);
        ctx->state = ST_REVOLUTE;
    } else if (is(name, "SphericalJoint")) {
        if (!startItem(ctx, "SphericalJoint"))
            return;
        ctx->joint = new RagdollJoint(ctx->owner, false);
        ctx->state = ST_SPHERICAL;
    } else if (is(name, "ID") || is(name, "Name") || is(name, "Twin")) {
        if (!ctx->inItem())
            return fail(ctx, is(name, "ID") ? "Unexpected ID"
                             : is(name, "Name") ? "Unexpected Name" : "Unexpected Twin");
        if (is(name, "ID"))
            expect(ctx, PV_INT, ctx->itemId(), "ID");
        else if (is(name, "Name"))
            expect(ctx, PV_TEXT, ctx->itemName(), "Name");
        else
            expect(ctx, PV_INT, ctx->itemTwin(), "Twin");
    } else if (is(name, "Position") || is(name, "Rotation")) {
        const bool pos = is(name, "Position");
        if (!ctx->inItem())
            return fail(ctx, pos ? "Unexpected Position" : "Unexpected Rotation");
        PlacedObject* item = ctx->item();
        if (pos) {
            ctx->vec[0] = &item->position[0];
            ctx->vec[1] = &item->position[1];
            ctx->vec[2] = &item->position[2];
        } else {
            ctx->vec[0] = &item->yaw;
            ctx->vec[1] = &item->pitch;
            ctx->vec[2] = &item->roll;
        }
        ctx->state = pos ? ST_POSITION : ST_ROTATION;
    } else if (is(name, "BoxDimensions")) {
        if (st != ST_BODY || !ctx->body)
            return fail(ctx, "Unexpected BoxDimensions outside Body");
        for (int i = 0; i < 3; ++i)
            ctx->vec[i] = &ctx->body->boxSize[i];
        ctx->state = ST_BOX_DIMENSIONS;
    } else if (is(name, "X") || is(name, "Z")) {
        const bool x = is(name, "X");
        if (st != ST_POSITION && st != ST_BOX_DIMENSIONS)
            return fail(ctx, x ? "Unexpected X outside Position/BoxDimensions"
                               : "Unexpected Z outside Position/BoxDimensions");
        expect(ctx, PV_REAL, ctx->vec[x ? 0 : 2], x ? "X" : "Z");
    } else if (is(name, "Y")) {
        if (st == ST_POSITION || st == ST_BOX_DIMENSIONS)
            expect(ctx, PV_REAL, ctx->vec[1], "Y");
        else if (st == ST_ROTATION)
            expect(ctx, PV_REAL, ctx->vec[0], "Y");
        else
            return fail(ctx, "Unexpected Y/Yaw outside Position/BoxDimensions/Rotation");
    } else if (is(name, "P") || is(name, "R")) {
        const bool p = is(name, "P");
        if (st != ST_ROTATION)
            return fail(ctx, p ? "Unexpected Pitch outside Rotation"
                               : "Unexpected Roll outside Rotation");
        expect(ctx, PV_REAL, ctx->vec[p ? 1 : 2], p ? "P" : "R");
    } else if (is(name, "TubeLength") || is(name, "TubeDiameter") || is(name, "BallDiameter") ||
               is(name, "Shape") || is(name, "Mass")) {
        static const char* const kNames[] = {"TubeLength", "TubeDiameter", "BallDiameter",
                                             "Shape", "Mass"};
        int k = 0;
        while (!is(name, kNames[k]))
            ++k;
        if (st != ST_BODY || !ctx->body)
            return fail(ctx, std::string("Unexpected ") + kNames[k] + " outside Body");
        RagdollBody* b = ctx->body;
        dReal* reals[] = {&b->tubeLength, &b->tubeRadius, &b->ballRadius, nullptr, &b->mass};
        if (k == 3)
            expect(ctx, PV_BYTE, &b->shape, kNames[k]);
        else
            expect(ctx, PV_REAL, reals[k], kNames[k]);
    } else {
        static const char* const kJointNames[] = {"Body1", "Body2", "Gain", "MaxForce",
            "LoStopValue", "HiStopValue", "LoStopFlag", "HiStopFlag", "Length", "Diameter"};
        int k = 0;
        while (k < 10 && !is(name, kJointNames[k]))
            ++k;
        if (k == 10)
            return;  // known names without action, and unknown names: ignored
        const bool allowed = k == 8 ? st == ST_REVOLUTE : ctx->inJoint();
        if (!allowed || !ctx->joint)
            return fail(ctx, std::string("Unexpected ") + kJointNames[k]);
        RagdollJoint* j = ctx->joint;
        switch (k) {
        case 0: return expect(ctx, PV_INT, &j->body1, "Body1");
        case 1: return expect(ctx, PV_INT, &j->body2, "Body2");
        case 2: return expect(ctx, PV_REAL, &j->gain, "Gain");
        case 3: return expect(ctx, PV_REAL, &j->maxForce, "MaxForce");
        case 4: return expect(ctx, PV_REAL, &j->loStop, "LoStopValue");
        case 5: return expect(ctx, PV_REAL, &j->hiStop, "HiStopValue");
        case 6: return expect(ctx, PV_BYTE, &j->loStopEnabled, "LoStopFlag");
        case 7: return expect(ctx, PV_BYTE, &j->hiStopEnabled, "HiStopFlag");
        case 8: return expect(ctx, PV_REAL, &j->length, "Length");
        default: return expect(ctx, PV_REAL, &j->diameter, "Diameter");
        }
    }
}

void XMLCALL onEnd(void* data, const XML_Char* name)
{
    auto* ctx = static_cast<ParseContext*>(data);
    if (ctx->failed)
        return;
    const bool body = is(name, "Body");
    const bool revolute = is(name, "RevoluteJoint");
    if ((body || revolute || is(name, "SphericalJoint")) && ctx->model) {
        if (body && ctx->body) {
            if (ctx->body->fileName.empty())
                return fail(ctx, "Missing Name in Body");
            putItem(ctx->model->bodies, ctx->body);
            ctx->body = nullptr;
        } else if (!body && ctx->joint) {
            if (ctx->joint->fileName.empty())
                return fail(ctx, revolute ? "Missing Name in RevoluteJoint"
                                          : "Missing Name in SphericalJoint");
            putItem(ctx->joint->hasLength ? ctx->model->revoluteJoints
                                          : ctx->model->sphericalJoints, ctx->joint);
            ctx->joint = nullptr;
        }
    }
    if (!ctx->stateStack.empty()) {
        ctx->state = ctx->stateStack.back();
        ctx->stateStack.pop_back();
    }
    --ctx->depth;
}

void XMLCALL onText(void* data, const XML_Char* s, int len)
{
    auto* ctx = static_cast<ParseContext*>(data);
    if (ctx->failed)
        return;
    if (len > static_cast<int>(kMaxChunk))
        return fail(ctx, "Too long character data string");
    int i = 0;
    while (i < len && std::isspace(static_cast<unsigned char>(s[i])))
        ++i;
    if (i == len || ctx->pending.type == PV_NONE || !ctx->pending.target)
        return;
    char text[kMaxChunk + 1];
    std::memcpy(text, s + i, static_cast<size_t>(len - i));
    text[len - i] = '\0';
    const Pending p = ctx->pending;
    ctx->pending = {};
    switch (p.type) {
    case PV_INT:
        *static_cast<uint32_t*>(p.target) = static_cast<uint32_t>(std::strtol(text, nullptr, 10));
        break;
    case PV_BYTE:
        *static_cast<uint8_t*>(p.target) = static_cast<uint8_t>(std::strtol(text, nullptr, 10));
        break;
    case PV_FLOAT:
    case PV_REAL: {
        const double v = std::strtod(text, nullptr);
        // Infinities and NaNs would poison the simulation. Finite values are stored as given;
        // the ones the simulation uses are range-checked once the model is complete.
        if (!std::isfinite(v))
            return fail(ctx, std::string("Invalid number in ") + p.element);
        if (p.type == PV_FLOAT)  // stored-only scalars: saturate rather than overflow a float
            *static_cast<float*>(p.target) = static_cast<float>(
                std::clamp(v, -double(FLT_MAX), double(FLT_MAX)));
        else
            *static_cast<dReal*>(p.target) = static_cast<dReal>(v);
        break;
    }
    case PV_TEXT:
        *static_cast<std::string*>(p.target) = text;
        break;
    case PV_NONE:
        break;
    }
}

// Ids get bit 31, records get their object id and name, diameters become radii.
void finish(RagdollModel* model)
{
    for (auto& e : model->bodies) {
        RagdollBody* b = e.second;
        b->fileId |= kIdBit;
        b->twin |= kIdBit;
        b->id = b->fileId;
        b->name = b->fileName;
        b->tubeRadius *= 0.5;
        b->ballRadius *= 0.5;
    }
    for (auto* joints : {&model->revoluteJoints, &model->sphericalJoints})
        for (auto& e : *joints) {
            RagdollJoint* j = e.second;
            j->fileId |= kIdBit;
            j->twin |= kIdBit;
            j->body1 |= kIdBit;
            j->body2 |= kIdBit;
            j->id = j->fileId;
            j->name = j->fileName;
        }
}

// What the builder needs: every part name, a known shape with a positive size and mass, no
// joint that joins a body to itself, and values the simulation can step.
std::string validate(const RagdollModel* model)
{
    for (const char* part : kPartNames)
        if (!findPart(model, part))
            return std::string("Missing ragdoll part ") + part;
    for (const auto& e : model->bodies) {
        const RagdollBody* b = e.second;
        const std::string where = " in Body " + b->fileName;
        bool sized = false;
        switch (b->shape) {
        case SHAPE_BOX: sized = b->boxSize[0] > 0 && b->boxSize[1] > 0 && b->boxSize[2] > 0; break;
        case SHAPE_CAPSULE: sized = b->tubeRadius > 0 && b->tubeLength >= 0; break;
        case SHAPE_SPHERE: sized = b->ballRadius > 0; break;
        default: return "Invalid Shape " + std::to_string(b->shape) + where;
        }
        if (!sized)
            return "Invalid size" + where;
        if (!(b->mass > 0))
            return "Invalid Mass" + where;
    }
    for (const auto* joints : {&model->revoluteJoints, &model->sphericalJoints})
        for (const auto& e : *joints)
            if (e.second->body1 == e.second->body2 && model->bodies.count(e.second->body1))
                return "Joint " + e.second->fileName + " joins a Body to itself";
    return checkModelLimits(model);
}
} // namespace

RagdollModel::~RagdollModel()
{
    for (auto& e : bodies)
        delete e.second;
    for (auto& e : revoluteJoints)
        delete e.second;
    for (auto& e : sphericalJoints)
        delete e.second;
}

ModelReadResult readRagdollModel(PhysicsSystem* owner, const ByteBuffer& fileBytes)
{
    ModelReadResult result;
    result.caption = kParserCaption;
    ParseContext ctx;
    ctx.owner = owner;
    ctx.parser = XML_ParserCreate(nullptr);
    if (!ctx.parser) {
        result.message = "Couldn't allocate memory for XML parser";
        return result;
    }
    XML_SetUserData(ctx.parser, &ctx);
    XML_SetElementHandler(ctx.parser, &onStart, &onEnd);
    XML_SetCharacterDataHandler(ctx.parser, &onText);

    ByteBuffer buffer = unscrambleDataFile(fileBytes);
    if (buffer.size() > static_cast<size_t>(INT32_MAX)) {
        XML_ParserFree(ctx.parser);
        result.message = "Couldn't allocate memory for XML buffer";
        return result;
    }
    const XML_Status status = XML_Parse(ctx.parser, reinterpret_cast<const char*>(buffer.data()),
                                        static_cast<int>(buffer.size()), XML_TRUE);
    if (ctx.failed) {
        result.message = ctx.message;
    } else if (status != XML_STATUS_OK) {
        char text[kMessageBoxBufferSize];
        formatMessageText(text, "Parse error at line %d:\n%s\n",
                          static_cast<int>(XML_GetCurrentLineNumber(ctx.parser)),
                          XML_ErrorString(XML_GetErrorCode(ctx.parser)));
        result.caption = "Loading Error";
        result.message = text;
    }
    XML_ParserFree(ctx.parser);
    std::fill(buffer.begin(), buffer.end(), 0);
    if (!result.message.empty())
        return result;
    if (ctx.model) {
        finish(ctx.model.get());
        result.message = validate(ctx.model.get());
        if (!result.message.empty())
            return result;
    }
    result.ok = true;
    result.model = ctx.model.release();
    return result;
}

ModelReadResult readRagdollModelFile(PhysicsSystem* owner, const std::string& path)
{
    ModelReadResult result;
    result.caption = "Disk Loading Error";
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        result.message = "Unable to load model data.";
        return result;
    }
    ByteBuffer bytes;
    const bool ok = readWholeFile(path, bytes);
    std::fclose(f);
    if (!ok) {
        result.message = "File read error.";
        return result;
    }
    return readRagdollModel(owner, bytes);
}

RagdollModel* loadRagdollModelFrom(PhysicsSystem* owner, const std::string& path)
{
    ModelReadResult r = readRagdollModelFile(owner, path);
    if (!r.ok) {
        showMessageBox(r.caption.c_str(), "%s", r.message.c_str());
        std::exit(1);
    }
    return r.model;
}

RagdollModel* loadRagdollModel(PhysicsSystem* owner)
{
    return loadRagdollModelFrom(owner, "data/cursor.dat");
}
