#pragma once
// The game's own scene node for box-shaped room parts, known to the engine's scene files as
// "qzCuboid" (type id CUBD). A node carries a box size, the settings for how finely each face
// is tessellated, one vertex colour and two physics settings; it builds its own box mesh
// (scene/CuboidMesh.h) and exchanges its settings through the engine's attributes, which is how
// .irr scene files store them. Settings change only through deserializeAttributes (or
// construction and cloning); the scene loader reads them through the getters below.
//
// CuboidSceneNodeFactory makes the type known to a scene manager so that loadScene creates
// these nodes and saveScene writes their type name.
#include <irrlicht.h>

#include <cstdint>

// Type id CUBD: the letters C, U, B, D from the lowest byte up (0x44425543).
constexpr irr::scene::ESCENE_NODE_TYPE ESNT_CUBOID =
    static_cast<irr::scene::ESCENE_NODE_TYPE>(MAKE_IRR_ID('C', 'U', 'B', 'D'));
// The type name in scene files; matched exactly (case-sensitive, whole string).
constexpr const char* kCuboidTypeName = "qzCuboid";

class CuboidSceneNode : public irr::scene::ISceneNode {
public:
    // Defaults: size (1, 1, 1), size guide 0.5, faces "111011" (bottom not subdivided), opaque
    // white vertices, static, physics material "default"; the mesh is built at once.
    CuboidSceneNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* smgr);
    ~CuboidSceneNode() override;

    // Bit i set: face code i (scene/CuboidMesh.h) is subdivided. Character i of the face string
    // switches bit i off when it is '0' or '.'; missing characters leave bits on, characters
    // after the sixth are ignored.
    uint32_t faceMask() const;
    // Rewrites the face string as exactly six '1'/'0' characters from faceMask().
    void normaliseFaceString();
    // Regenerates the mesh from the current settings and gives every vertex VertexColors.
    void rebuildMesh();

    const irr::core::vector3df& getSize() const { return Size; } // full extents, world units
    float getSubdivisionValue() const { return SubdivisionValue; }
    bool getSubdivIsCount() const { return SubdivIsCountAndNotSizeGuide; }
    const irr::core::stringc& getFaceSubDivEnabled() const { return FaceSubDivEnabled; }
    irr::video::SColor getVertexColors() const { return VertexColors; }
    bool getDynamicSimulation() const { return DynamicSimulation; }
    const irr::core::stringc& getPhysicsMaterialName() const { return PhysicsMaterialName; }
    irr::scene::IAnimatedMesh* getMesh() const { return Mesh; } // shared with clones

    void serializeAttributes(irr::io::IAttributes* out,
                             irr::io::SAttributeReadWriteOptions* options = 0) const override;
    void deserializeAttributes(irr::io::IAttributes* in,
                               irr::io::SAttributeReadWriteOptions* options = 0) override;
    void OnRegisterSceneNode() override;
    void render() override;
    const irr::core::aabbox3d<irr::f32>& getBoundingBox() const override;
    irr::video::SMaterial& getMaterial(irr::u32 i) override; // one material for every index
    irr::u32 getMaterialCount() const override { return 1; }
    irr::scene::ESCENE_NODE_TYPE getType() const override { return ESNT_CUBOID; }
    // A copy that shares this node's mesh. With a parent (newParent, else this node's parent)
    // the parent holds the clone. With no parent at all the caller holds the one reference and
    // must drop it.
    irr::scene::ISceneNode* clone(irr::scene::ISceneNode* newParent = 0,
                                  irr::scene::ISceneManager* newManager = 0) override;

private:
    struct CloneTag {};
    CuboidSceneNode(CloneTag, const CuboidSceneNode& source, irr::scene::ISceneNode* parent,
                    irr::scene::ISceneManager* smgr);

    irr::video::SMaterial Material;            // drawn with; also copied into the mesh's buffers
    irr::scene::IAnimatedMesh* Mesh = nullptr; // one reference held
    irr::core::vector3df Size{1, 1, 1};        // full extents, centred on the node's origin
    float SubdivisionValue = 0.5f;             // tile count or tile edge length (world units)
    bool SubdivIsCountAndNotSizeGuide = false;
    irr::core::stringc FaceSubDivEnabled{"111011"};
    irr::video::SColor VertexColors{0xFFFFFFFF}; // ARGB, alpha from "VertexAlpha"
    bool DynamicSimulation = false;
    irr::core::stringc PhysicsMaterialName{"default"};
};

// Creates CuboidSceneNode objects for one scene manager (kept without a reference).
class CuboidSceneNodeFactory : public irr::scene::ISceneNodeFactory {
public:
    explicit CuboidSceneNodeFactory(irr::scene::ISceneManager* smgr) : Manager(smgr) {}

    // Only kCuboidTypeName / ESNT_CUBOID create a node (under the root when parent is null);
    // the parent holds the new node. Anything else yields null.
    irr::scene::ISceneNode* addSceneNode(irr::scene::ESCENE_NODE_TYPE type,
                                         irr::scene::ISceneNode* parent = 0) override;
    irr::scene::ISceneNode* addSceneNode(const irr::c8* typeName,
                                         irr::scene::ISceneNode* parent = 0) override;
    irr::u32 getCreatableSceneNodeTypeCount() const override { return 1; }
    irr::scene::ESCENE_NODE_TYPE getCreateableSceneNodeType(irr::u32 idx) const override;
    const irr::c8* getCreateableSceneNodeTypeName(irr::u32 idx) const override;
    const irr::c8* getCreateableSceneNodeTypeName(irr::scene::ESCENE_NODE_TYPE type) const override;

private:
    irr::scene::ISceneManager* Manager;
};
