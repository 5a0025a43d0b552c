#include "scene/Ground.h"

#include "scene/CuboidMesh.h"

using namespace irr;

namespace {

// Ring tiles are enlarged slightly so that no seam opens between neighbours.
constexpr f32 kRingOverlap = 1.001f;

// A mesh node that draws in the shadow pass, after every solid node and ahead of the shadow
// volumes registered after it. The room covers almost all of the floor, and the engine sorts
// the solid pass by texture, so an untextured floor drawn there would always come first and
// shade every covered pixel twice; drawn after the room, the depth test rejects those pixels
// early. Where the floor does show it still takes the volumes' depth and the shadow colour.
class GroundTileNode : public scene::IMeshSceneNode {
public:
    GroundTileNode(scene::IMesh* mesh, scene::ISceneNode* parent, scene::ISceneManager* smgr,
                   s32 id)
        : IMeshSceneNode(parent, smgr, id)
    {
        setMesh(mesh);
    }
    ~GroundTileNode() override
    {
        if (mesh_)
            mesh_->drop();
    }

    void OnRegisterSceneNode() override
    {
        if (IsVisible && mesh_)
            SceneManager->registerNodeForRendering(this, scene::ESNRP_SHADOW);
        ISceneNode::OnRegisterSceneNode();
    }
    void render() override
    {
        video::IVideoDriver* driver = SceneManager->getVideoDriver();
        if (!mesh_ || !driver)
            return;
        driver->setTransform(video::ETS_WORLD, AbsoluteTransformation);
        for (u32 i = 0; i < mesh_->getMeshBufferCount(); ++i) {
            scene::IMeshBuffer* buffer = mesh_->getMeshBuffer(i);
            if (!buffer)
                continue;
            driver->setMaterial(readOnly_ ? buffer->getMaterial() : materials_[i]);
            driver->drawMeshBuffer(buffer);
        }
    }
    const core::aabbox3d<f32>& getBoundingBox() const override
    {
        return mesh_ ? mesh_->getBoundingBox() : empty_;
    }
    video::SMaterial& getMaterial(u32 i) override
    {
        if (readOnly_ || i >= materials_.size())
            return ISceneNode::getMaterial(i);
        return materials_[i];
    }
    u32 getMaterialCount() const override { return mesh_ ? mesh_->getMeshBufferCount() : 0; }
    scene::ESCENE_NODE_TYPE getType() const override { return scene::ESNT_MESH; }

    void setMesh(scene::IMesh* mesh) override
    {
        if (!mesh)
            return;
        mesh->grab();
        if (mesh_)
            mesh_->drop();
        mesh_ = mesh;
        materials_.clear();
        for (u32 i = 0; i < mesh_->getMeshBufferCount(); ++i)
            materials_.push_back(mesh_->getMeshBuffer(i) ? mesh_->getMeshBuffer(i)->getMaterial()
                                                         : video::SMaterial());
    }
    scene::IMesh* getMesh() override { return mesh_; }
    // The floor casts no shadow.
    scene::IShadowVolumeSceneNode* addShadowVolumeSceneNode(const scene::IMesh*, s32, bool,
                                                            f32) override
    {
        return nullptr;
    }
    void setReadOnlyMaterials(bool readonly) override { readOnly_ = readonly; }
    bool isReadOnlyMaterials() const override { return readOnly_; }

private:
    scene::IMesh* mesh_ = nullptr;
    core::array<video::SMaterial> materials_;
    bool readOnly_ = false;
    core::aabbox3d<f32> empty_{0, 0, 0, 0, 0, 0};
};

// A ground node showing one face-up grid; the node keeps the only mesh reference.
scene::IMeshSceneNode* addGridNode(scene::ISceneManager* smgr, scene::ISceneNode* parent,
                                   uint32_t runningNumber, const video::SMaterial* material,
                                   video::SColor color, const core::dimension2du& counts,
                                   const core::dimension2df& tileSize)
{
    scene::SMeshBuffer* buffer = buildFaceGrid(
        counts, core::vector3df(0, 0, 0), core::dimension2df(1, 1), tileSize, FACE_POS_Y, material);
    scene::SMesh* mesh = new scene::SMesh();
    mesh->addMeshBuffer(buffer);
    mesh->recalculateBoundingBox();
    buffer->drop();
    smgr->getMeshManipulator()->setVertexColors(mesh, color);

    auto* node = new GroundTileNode(mesh, parent ? parent : smgr->getRootSceneNode(), smgr,
                                    groundNodeId(runningNumber));
    mesh->drop();
    node->drop(); // the parent holds it
    return node;
}

} // namespace

scene::IMeshSceneNode* createGround(scene::ISceneManager* smgr, const video::SMaterial* material,
                                    video::SColor vertexColor)
{
    if (!smgr)
        return nullptr;
    scene::IMeshSceneNode* centre =
        addGridNode(smgr, nullptr, 0, material, vertexColor, core::dimension2du(60, 60),
                    core::dimension2df(0.5f, 0.5f));
    if (!centre)
        return nullptr;
    centre->setPosition(core::vector3df(0, 0, 0));

    addGroundRing(smgr, centre, 8, material, vertexColor, 2.0f, 2.0f, 15, 15);
    addGroundRing(smgr, centre, 16, material, vertexColor, 9.0f, 9.0f, 10, 10);
    addGroundRing(smgr, centre, 24, material, vertexColor, 45.0f, 45.0f, 6, 6);
    addGroundRing(smgr, centre, 32, material, vertexColor, 270.0f, 270.0f, 3, 3);
    return centre;
}

void addGroundRing(scene::ISceneManager* smgr, scene::ISceneNode* parent, uint32_t firstNumber,
                   const video::SMaterial* material, video::SColor vertexColor, float tileEdgeX,
                   float tileEdgeZ, uint32_t countX, uint32_t countZ)
{
    if (!smgr)
        return;
    const f32 wx = static_cast<f32>(countX) * tileEdgeX;
    const f32 wz = static_cast<f32>(countZ) * tileEdgeZ;
    // Slots around the middle, row by row from -z to +z.
    const f32 slots[8][2] = {{-wx, -wz}, {0, -wz},  {wx, -wz}, {-wx, 0},
                             {wx, 0},    {-wx, wz}, {0, wz},   {wx, wz}};
    for (uint32_t k = 0; k < 8; ++k) {
        scene::IMeshSceneNode* node =
            addGridNode(smgr, parent, firstNumber + k, material, vertexColor,
                        core::dimension2du(countX, countZ),
                        core::dimension2df(tileEdgeX * kRingOverlap, tileEdgeZ * kRingOverlap));
        if (node)
            node->setPosition(core::vector3df(slots[k][0], 0, slots[k][1]));
    }
}
