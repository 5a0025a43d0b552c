/*
 * Implements the cuboid node and its factory. Construction, deserialization and cloning set the
 * box settings. rebuildMesh turns them into a generated box mesh tinted with the single vertex
 * colour, and render draws every buffer of that mesh with the node's own material. The factory
 * hands these nodes to the scene loader by type id or exact type name, attaching them under the
 * root when no parent is given.
 */
#include "scene/CuboidSceneNode.h"

#include "scene/CuboidMesh.h"

#include <cstring>

using namespace irr;

CuboidSceneNode::CuboidSceneNode(scene::ISceneNode* parent, scene::ISceneManager* smgr)
    : scene::ISceneNode(parent, smgr, -1, core::vector3df(0, 0, 0), core::vector3df(0, 0, 0),
                        core::vector3df(1, 1, 1))
{
#ifdef _DEBUG
    setDebugName("CuboidSceneNode");
#endif
    rebuildMesh();
}

CuboidSceneNode::CuboidSceneNode(CloneTag, const CuboidSceneNode& source, scene::ISceneNode* parent,
                                 scene::ISceneManager* smgr)
    : scene::ISceneNode(parent, smgr, source.getID()), Material(source.Material), Mesh(source.Mesh),
      Size(source.Size), SubdivisionValue(source.SubdivisionValue),
      SubdivIsCountAndNotSizeGuide(source.SubdivIsCountAndNotSizeGuide),
      FaceSubDivEnabled(source.FaceSubDivEnabled), VertexColors(source.VertexColors),
      DynamicSimulation(source.DynamicSimulation), PhysicsMaterialName(source.PhysicsMaterialName)
{
    // The clone shares the source's mesh pointer, so it takes its own reference to balance the
    // drop in each destructor.
    if (Mesh)
        Mesh->grab();
    // ISceneNode::cloneMembers copies the base node state (name, transforms, visibility and the
    // like) and clones the source's children under the new node.
    cloneMembers(const_cast<CuboidSceneNode*>(&source), smgr);
}

CuboidSceneNode::~CuboidSceneNode()
{
    if (Mesh)
        Mesh->drop();
}

uint32_t CuboidSceneNode::faceMask() const
{
    uint32_t mask = kAllFacesMask;
    const u32 length = FaceSubDivEnabled.size();
    // Example: "110.11" clears bit 3, giving 63 & ~8 = 55; "11" clears nothing and leaves 63.
    for (u32 i = 0; i < length && i < 6; ++i) {
        const c8 c = FaceSubDivEnabled[i];
        if (c == '0' || c == '.')
            mask &= ~(1u << i);
    }
    return mask;
}

// Example: "1.1" becomes "101111", because missing characters count as on.
void CuboidSceneNode::normaliseFaceString()
{
    const uint32_t mask = faceMask();
    c8 text[7];
    for (int i = 0; i < 6; ++i)
        text[i] = (mask & (1u << i)) ? '1' : '0';
    text[6] = 0;
    FaceSubDivEnabled = text;
}

void CuboidSceneNode::rebuildMesh()
{
    // The old reference is released first; if generation then fails, Mesh stays null, and render
    // and getBoundingBox treat that as nothing to draw.
    if (Mesh) {
        Mesh->drop();
        Mesh = nullptr;
    }
    // Passing &Material copies the node's current material into all six buffers.
    Mesh = generateCuboidMesh(Size, SubdivisionValue, SubdivIsCountAndNotSizeGuide, &Material,
                              faceMask());
    // Without a scene manager the colour step is skipped, and the vertices keep the generator's
    // opaque white.
    if (Mesh && SceneManager)
        SceneManager->getMeshManipulator()->setVertexColors(Mesh->getMesh(0, 255, -1, -1),
                                                            VertexColors);
}

void CuboidSceneNode::serializeAttributes(io::IAttributes* out,
                                          io::SAttributeReadWriteOptions* options) const
{
    scene::ISceneNode::serializeAttributes(out, options);
    out->addVector3d("Size", Size);
    out->addFloat("SubdivisionValue", SubdivisionValue);
    out->addBool("SubdivIsCountAndNotSizeGuide", SubdivIsCountAndNotSizeGuide);
    out->addString("FaceSubDivEnabled", FaceSubDivEnabled.c_str());
    // The colour is written with its alpha, but reading back takes the alpha from "VertexAlpha"
    // instead.
    out->addColor("VertexColors", VertexColors);
    out->addInt("VertexAlpha", static_cast<s32>(VertexColors.getAlpha()));
    out->addBool("DynamicSimulation", DynamicSimulation);
    out->addString("PhysicsMaterialName", PhysicsMaterialName.c_str());
}

void CuboidSceneNode::deserializeAttributes(io::IAttributes* in,
                                            io::SAttributeReadWriteOptions* options)
{
    scene::ISceneNode::deserializeAttributes(in, options);
    // Every attribute is read; one the source lacks takes the container's empty value.
    Size = in->getAttributeAsVector3d("Size");
    SubdivisionValue = in->getAttributeAsFloat("SubdivisionValue");
    SubdivIsCountAndNotSizeGuide = in->getAttributeAsBool("SubdivIsCountAndNotSizeGuide");
    FaceSubDivEnabled = in->getAttributeAsString("FaceSubDivEnabled");
    VertexColors = in->getAttributeAsColor("VertexColors");
    // "VertexAlpha" always decides the alpha; out-of-range values (negative ones too) give 255.
    u32 alpha = static_cast<u32>(in->getAttributeAsInt("VertexAlpha"));
    if (alpha > 255)
        alpha = 255;
    VertexColors.setAlpha(alpha);
    DynamicSimulation = in->getAttributeAsBool("DynamicSimulation");
    PhysicsMaterialName = in->getAttributeAsString("PhysicsMaterialName");

    // The face string is normalised so that a later save writes six canonical characters. The mesh
    // is rebuilt last so that it reflects every value just read, the colour included.
    normaliseFaceString();
    rebuildMesh();
}

void CuboidSceneNode::OnRegisterSceneNode()
{
    if (IsVisible)
        SceneManager->registerNodeForRendering(this, scene::ESNRP_AUTOMATIC);
    scene::ISceneNode::OnRegisterSceneNode();
}

void CuboidSceneNode::render()
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    if (!driver || !Mesh)
        return;
    // Frame 0 at full detail is the box mesh itself.
    scene::IMesh* mesh = Mesh->getMesh(0, 255, -1, -1);
    if (!mesh)
        return;

    // Vertices are in object space; the absolute transform places them in the world.
    driver->setTransform(video::ETS_WORLD, AbsoluteTransformation);
    // The node's own material serves all six faces.
    driver->setMaterial(Material);
    for (u32 i = 0; i < mesh->getMeshBufferCount(); ++i) {
        scene::IMeshBuffer* buffer = mesh->getMeshBuffer(i);
        if (buffer)
            driver->drawMeshBuffer(buffer);
    }

    // Second pass: each buffer is redrawn as an unlit wireframe with back faces culled.
    if (DebugDataVisible) {
        video::SMaterial overlay;
        overlay.Lighting = false;
        overlay.Wireframe = true;
        overlay.BackfaceCulling = true;
        overlay.ZBuffer = video::ECFN_NEVER; // drawn over everything
        driver->setMaterial(overlay);
        for (u32 i = 0; i < mesh->getMeshBufferCount(); ++i) {
            scene::IMeshBuffer* buffer = mesh->getMeshBuffer(i);
            if (buffer)
                driver->drawMeshBuffer(buffer);
        }
    }
}

const core::aabbox3d<f32>& CuboidSceneNode::getBoundingBox() const
{
    // A function-local static keeps the returned reference valid when there is no mesh.
    static const core::aabbox3d<f32> kEmpty(0, 0, 0, 0, 0, 0);
    return Mesh ? Mesh->getBoundingBox() : kEmpty;
}

// The index is ignored, matching getMaterialCount's single material.
video::SMaterial& CuboidSceneNode::getMaterial(u32)
{
    return Material;
}

scene::ISceneNode* CuboidSceneNode::clone(scene::ISceneNode* newParent,
                                          scene::ISceneManager* newManager)
{
    // A null argument means the clone goes to this node's own parent and manager.
    if (!newParent)
        newParent = Parent;
    if (!newManager)
        newManager = SceneManager;
    CuboidSceneNode* copy = new CuboidSceneNode(CloneTag{}, *this, newParent, newManager);
    // The parent owns the clone; a clone without any parent stays with the caller.
    if (newParent)
        copy->drop();
    return copy;
}

scene::ISceneNode* CuboidSceneNodeFactory::addSceneNode(scene::ESCENE_NODE_TYPE type,
                                                        scene::ISceneNode* parent)
{
    // A factory without a manager, or any other type, creates nothing.
    if (type != ESNT_CUBOID || !Manager)
        return nullptr;
    if (!parent)
        parent = Manager->getRootSceneNode();
    CuboidSceneNode* node = new CuboidSceneNode(parent, Manager);
    // The parent took its own reference on construction; dropping the creation reference leaves
    // the parent as sole owner. Without even a root node, the caller keeps that reference.
    if (parent)
        node->drop();
    return node;
}

scene::ISceneNode* CuboidSceneNodeFactory::addSceneNode(const c8* typeName,
                                                        scene::ISceneNode* parent)
{
    // A null name maps to ESNT_UNKNOWN, which the overload above rejects.
    const bool ours = typeName && std::strcmp(typeName, kCuboidTypeName) == 0;
    return addSceneNode(ours ? ESNT_CUBOID : scene::ESNT_UNKNOWN, parent);
}

scene::ESCENE_NODE_TYPE CuboidSceneNodeFactory::getCreateableSceneNodeType(u32 idx) const
{
    // Only index 0 is valid, matching the creatable type count of 1.
    return idx == 0 ? ESNT_CUBOID : scene::ESNT_UNKNOWN;
}

const c8* CuboidSceneNodeFactory::getCreateableSceneNodeTypeName(u32 idx) const
{
    return idx == 0 ? kCuboidTypeName : nullptr;
}

const c8* CuboidSceneNodeFactory::getCreateableSceneNodeTypeName(scene::ESCENE_NODE_TYPE type) const
{
    return type == ESNT_CUBOID ? kCuboidTypeName : nullptr;
}
