// The model reader: an Expat stream parser driving a small state machine. Every element pushes
// the current state and may change it, as its row in the element rules (RagdollModelElements.cpp)
// says; the change lasts until the element ends. Character data fills the one pending value the
// last start tag asked for.
#include "physics/RagdollModel.h"

#include "common/UserMessage.h"
#include "physics/Ragdoll.h"
#include "physics/RagdollModelLimits.h"
#include "physics/RagdollModelParse.h"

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

using namespace model_reader;

namespace {
constexpr uint32_t kIdBit = 0x80000000u;
constexpr size_t kMaxChunk = 255;
const char* const kParserCaption = "XML Parser Error";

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

bool is(const char* name, const char* want)
{
    return strcasecmp(name, want) == 0;
}

template <typename T> void putItem(std::map<uint32_t, T*>& map, T* item)
{
    T*& slot = map[item->fileId | kIdBit];
    delete slot; // a later element with the same ID replaces the earlier one
    slot = item;
}

// An element where its row does not allow it: failed with the row's message, or ignored.
void refuse(ParseContext* ctx, const ElementRule& rule)
{
    if (rule.refused)
        fail(ctx, rule.refused);
}

// Starts an item; an item needs a model and does not nest in another item.
void startItem(ParseContext* ctx, const ElementRule& rule)
{
    if (!ctx->model)
        return fail(ctx, std::string("Unexpected ") + rule.name + " outside Model");
    if (ctx->body || ctx->joint)
        return fail(ctx, std::string("Unexpected ") + rule.name + " inside Body/Joint");
    ctx->pending = {};
    if (rule.state == ST_BODY)
        ctx->body = new RagdollBody(ctx->owner);
    else
        ctx->joint = new RagdollJoint(ctx->owner, rule.state == ST_REVOLUTE);
    ctx->state = rule.state;
}

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** atts)
{
    auto* ctx = static_cast<ParseContext*>(data);
    if (ctx->failed)
        return;
    ctx->stateStack.push_back(ctx->state);
    ++ctx->depth;

    bool allowed = false;
    const ElementRule* rule = findRule(name, ctx->state, allowed);
    if (!rule)
        return; // not part of the format: ignored
    if (!allowed)
        return refuse(ctx, *rule);
    if (rule->version && !versionOk(atts))
        return fail(ctx, "Invalid model file version");
    switch (rule->opens) {
    case Opens::File: ctx->state = ST_FILE; return;
    case Opens::Model:
        // A new Model replaces the old one: nothing may still point into the old one, and the
        // item being read (whose vectors the state stack would return to) must not survive it.
        if (ctx->body || ctx->joint)
            return fail(ctx, "Unexpected Model inside Body/Joint");
        ctx->pending = {};
        ctx->model.reset(new (std::nothrow) RagdollModel());
        if (!ctx->model)
            return fail(ctx, "No memory for model");
        ctx->state = ST_MODEL;
        return;
    case Opens::List:
        ctx->pending = {};
        delete ctx->body;
        delete ctx->joint;
        ctx->body = nullptr;
        ctx->joint = nullptr;
        return;
    case Opens::Item: return startItem(ctx, *rule);
    case Opens::Vector:
        if (!rule->vector(*ctx))
            return refuse(ctx, *rule);
        ctx->state = rule->state;
        return;
    case Opens::Nothing:
        if (void* target = rule->target(*ctx))
            return expect(ctx, rule->type, target, rule->name);
        return refuse(ctx, *rule);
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
                return fail(ctx,
                            revolute ? "Missing Name in RevoluteJoint"
                                     : "Missing Name in SphericalJoint");
            putItem(ctx->joint->hasLength ? ctx->model->revoluteJoints
                                          : ctx->model->sphericalJoints,
                    ctx->joint);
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
        if (p.type == PV_FLOAT) // stored-only scalars: saturate rather than overflow a float
            *static_cast<float*>(p.target) =
                static_cast<float>(std::clamp(v, -double(FLT_MAX), double(FLT_MAX)));
        else
            *static_cast<dReal*>(p.target) = static_cast<dReal>(v);
        break;
    }
    case PV_TEXT: *static_cast<std::string*>(p.target) = text; break;
    case PV_NONE: break;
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

UserMessage ModelReadResult::error() const
{
    if (ok)
        return {};
    UserMessage m;
    m.caption = caption;
    m.text = message;
    m.fatal = true;
    return m;
}
