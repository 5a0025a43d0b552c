#include "physics/RagdollModel.h"

#include "common/MessageBox.h"

#include <cstdlib>

RagdollModel::~RagdollModel()
{
    for (auto& e : bodies)
        delete e.second;
    for (auto& e : revoluteJoints)
        delete e.second;
    for (auto& e : sphericalJoints)
        delete e.second;
}

ModelReadResult readRagdollModel(PhysicsSystem*, const ByteBuffer&)
{
    ModelReadResult r;
    r.caption = "XML Parser Error";
    r.message = "not yet";
    return r;
}

ModelReadResult readRagdollModelFile(PhysicsSystem* owner, const std::string& path)
{
    ByteBuffer bytes;
    readWholeFile(path, bytes);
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
