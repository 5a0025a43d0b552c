// Writes the sauna layout as an .irr scene: every node's attributes come from the engine's own
// serialisation (base node attributes, particle system, light, materials), the cuboid settings
// are added under the names the "qzCuboid" node reads.
#include "tools/content/Content3DScene.h"

#include "tools/content/ContentXml.h"

#include <irrlicht.h>

#include <cstdio>

using namespace irr;

namespace {
// For each attribute, in index order, adds a child of one <attributes> element, named by the
// attribute's type string and holding "name" and "value"; texture and colour values are rewritten
// first so the engine's .irr reader parses them back.
void writeAttributes(TiXmlElement* parent, io::IAttributes* attributes)
{
    TiXmlElement* list = addXmlElement(parent, "attributes");
    for (u32 i = 0; i < attributes->getAttributeCount(); ++i) {
        const std::string type = core::stringc(attributes->getAttributeTypeString(i)).c_str();
        std::string value = attributes->getAttributeAsString(i).c_str();
        if (type == "texture" && value == "0")
            value.clear(); // an unused texture layer
        if (type == "color") {
            // The engine prints colours as decimal lists but reads them back as hex first (and
            // then misreads "232, 224, ..." as 0x232): write the hex ARGB form it parses.
            char hex[16];
            // "%08x" gives eight zero-padded lowercase hex digits of the packed ARGB value, alpha
            // in the top byte: opaque white becomes "ffffffff".
            std::snprintf(hex, sizeof hex, "%08x", attributes->getAttributeAsColor(i).color);
            value = hex;
        }
        TiXmlElement* entry = addXmlElement(list, type.c_str());
        entry->SetAttribute("name", attributes->getAttributeName(i));
        entry->SetAttribute("value", value);
    }
}

void writeMaterial(TiXmlElement* node, video::IVideoDriver* driver,
                   const video::SMaterial& material)
{
    // The driver builds the material's attributes; they are dropped once written, so no reference
    // outlives the call.
    io::IAttributes* attributes = driver->createAttributesFromMaterial(material);
    writeAttributes(addXmlElement(node, "materials"), attributes);
    attributes->drop();
}

// A <node type="..."> with the given attributes (dropped here).
TiXmlElement* writeNode(TiXmlElement* scene, const char* type, io::IAttributes* attributes)
{
    TiXmlElement* node = addXmlElement(scene, "node");
    node->SetAttribute("type", type);
    writeAttributes(node, attributes);
    // The caller's reference is released here, so callers must not touch the attributes after this
    // call. The node is returned so that a material can follow its attributes.
    attributes->drop();
    return node;
}

// Base node attributes (name, id, transform, Scale and Visible always present).
io::IAttributes* baseAttributes(IrrlichtDevice* device, const std::string& name, int id, Vec3d pos,
                                Vec3d rot)
{
    scene::ISceneManager* smgr = device->getSceneManager();
    // A temporary empty node supplies the engine's own base attribute names and layout; it is
    // removed once serialised, leaving the scene manager as it was.
    scene::ISceneNode* node = smgr->addEmptySceneNode(nullptr, id);
    node->setName(name.c_str());
    node->setPosition(core::vector3df(f32(pos.x), f32(pos.y), f32(pos.z)));
    node->setRotation(core::vector3df(f32(rot.x), f32(rot.y), f32(rot.z)));
    node->setScale(core::vector3df(1, 1, 1));
    node->setVisible(true);
    io::IAttributes* attributes =
        device->getFileSystem()->createEmptyAttributes(device->getVideoDriver());
    // Serialisation has to come before remove(), which may free the node. The caller owns the
    // returned attributes; writeNode drops them.
    node->serializeAttributes(attributes);
    node->remove();
    return attributes;
}

video::ITexture* namedTexture(video::IVideoDriver* driver, const std::string& name)
{
    video::ITexture* texture = driver->findTexture(name.c_str());
    // An unknown name gets a 1x1 texture registered under it, so a material can refer to the name
    // without loading the image; later lookups find that texture.
    return texture ? texture : driver->addTexture(core::dimension2du(1, 1), name.c_str());
}

video::SMaterial roomMaterial(video::IVideoDriver* driver, const CuboidDef& c)
{
    video::SMaterial m;
    m.setTexture(0, namedTexture(driver, c.texture));
    m.Lighting = true;
    m.FogEnable = true;
    m.BackfaceCulling = true;
    m.AmbientColor = video::SColor(255, 255, 255, 255);
    m.DiffuseColor = video::SColor(255, 255, 255, 255);
    m.Shininess = c.shininess;
    m.SpecularColor =
        c.shininess > 0 ? video::SColor(255, 60, 55, 50) : video::SColor(255, 0, 0, 0);
    m.TextureLayer[0].BilinearFilter = true;
    m.TextureLayer[0].TrilinearFilter = false;
    return m;
}
} // namespace

// Node order in the scene is cuboids, meshes, the steam particle system, one light and the three
// markers. Each engine node is made only to be serialised and is removed again; the only lasting
// change is the textures that namedTexture registers.
std::string saunaSceneXml(IrrlichtDevice* device)
{
    const SceneLayout& layout = saunaLayout();
    scene::ISceneManager* smgr = device->getSceneManager();
    video::IVideoDriver* driver = device->getVideoDriver();
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
    TiXmlElement* root = addXmlElement(&document, "irr_scene");

    for (const CuboidDef& c : layout.cuboids) {
        io::IAttributes* a = baseAttributes(device, c.name, c.id, c.position, c.rotation);
        a->addVector3d("Size", core::vector3df(f32(c.size.x), f32(c.size.y), f32(c.size.z)));
        a->addFloat("SubdivisionValue", c.subdivision);
        a->addBool("SubdivIsCountAndNotSizeGuide", c.subdivIsCount);
        a->addString("FaceSubDivEnabled", c.faces.c_str());
        a->addColor("VertexColors", video::SColor(c.vertexColor));
        // The top byte of the packed colour is its alpha: 0x80ffffff gives a VertexAlpha of 128.
        a->addInt("VertexAlpha", static_cast<s32>(c.vertexColor >> 24));
        a->addBool("DynamicSimulation", false);
        // "kivi" gets "stone", "kiuas" gets "metal" and every other cuboid gets "wood".
        a->addString("PhysicsMaterialName",
                     c.name == "kivi" ? "stone" : (c.name == "kiuas" ? "metal" : "wood"));
        writeMaterial(writeNode(root, "qzCuboid", a), driver, roomMaterial(driver, c));
    }

    for (const MeshNodeDef& m : layout.meshes) {
        io::IAttributes* a = baseAttributes(device, m.name, m.id, m.position, m.rotation);
        a->addString("Mesh", m.mesh.c_str());
        a->addBool("ReadOnlyMaterials", false);
        writeNode(root, "mesh", a);
    }

    // Steam over the stones: a box emitter, slow rise, fading out.
    {
        // No default emitter, so the box emitter below is the only one; 400 is the node's id.
        scene::IParticleSystemSceneNode* ps = smgr->addParticleSystemSceneNode(false, nullptr, 400);
        ps->setName("haze_PS");
        ps->setPosition(
            core::vector3df(f32(layout.steam.x), f32(layout.steam.y), f32(layout.steam.z)));
        // Particles start in a 0.5 by 0.1 by 0.5 box, rise at 0.00035 units per millisecond within
        // 12 degrees of vertical, and appear at 6 to 12 per second. Each lives 1800 to 3200 ms,
        // starts at a size between 0.25 and 0.55, and takes a colour between the two dark greys.
        scene::IParticleEmitter* emitter = ps->createBoxEmitter(
            core::aabbox3df(-0.25f, -0.05f, -0.25f, 0.25f, 0.05f, 0.25f),
            core::vector3df(0, 0.00035f, 0), 6, 12, video::SColor(255, 40, 38, 36),
            video::SColor(255, 70, 66, 62), 1800, 3200, 12, core::dimension2df(0.25f, 0.25f),
            core::dimension2df(0.55f, 0.55f));
        ps->setEmitter(emitter);
        // setEmitter holds its own reference, so the local one is dropped; the affectors below are
        // handled the same way.
        emitter->drop();
        scene::IParticleAffector* fade =
            ps->createFadeOutParticleAffector(video::SColor(0, 0, 0, 0), 1500);
        ps->addAffector(fade);
        fade->drop();
        scene::IParticleAffector* grow =
            ps->createScaleParticleAffector(core::dimension2df(0.5f, 0.5f));
        ps->addAffector(grow);
        grow->drop();
        video::SMaterial& m = ps->getMaterial(0);
        m.setTexture(0, namedTexture(driver, "steam.png"));
        m.MaterialType = video::EMT_TRANSPARENT_ADD_COLOR;
        m.Lighting = false;
        // Additive blending without depth writes keeps overlapping particles from hiding one
        // another.
        m.ZWriteEnable = false;
        m.FogEnable = true;
        io::IAttributes* a = device->getFileSystem()->createEmptyAttributes(driver);
        ps->serializeAttributes(a);
        // The material is written from m, the node's first material as set above.
        writeMaterial(writeNode(root, "particleSystem", a), driver, m);
        ps->remove();
    }

    // One engine light, as an editor would leave it; the lighting step replaces it.
    {
        // Warm light of radius 5 with id 900, placed at the layout's scene light.
        scene::ILightSceneNode* light = smgr->addLightSceneNode(
            nullptr,
            core::vector3df(f32(layout.sceneLight.x), f32(layout.sceneLight.y),
                            f32(layout.sceneLight.z)),
            video::SColorf(1.0f, 0.8f, 0.6f), 5.0f, 900);
        light->setName("editor_light");
        io::IAttributes* a = device->getFileSystem()->createEmptyAttributes(driver);
        light->serializeAttributes(a);
        writeNode(root, "light", a);
        light->remove();
    }

    const struct {
        const char* name;
        Vec3d pos;
        int id;
    } markers[] = {{"spawn", layout.spawn, 901},
                   {"camera_pos", layout.cameraPos, 902},
                   {"camera_target", layout.cameraTarget, 903}};
    for (const auto& marker : markers) {
        Vec3d pos = marker.pos;
        // Only the spawn marker is moved; the camera markers keep their layout positions.
        if (std::string(marker.name) == "spawn") {
            // The game lowers the spawn point by half the marker's box height: lift it as much.
            scene::ISceneNode* probe = smgr->addEmptySceneNode();
            const core::aabbox3df& box = probe->getBoundingBox();
            // The lift is half the height of an empty node's box: a box from -1 to 1 in Y raises
            // the spawn by 1.
            pos.y += (box.MaxEdge.Y - box.MinEdge.Y) * 0.5;
            probe->remove();
        }
        // Markers get no rotation ({} is all zeros).
        io::IAttributes* a = baseAttributes(device, marker.name, marker.id, pos, {});
        writeNode(root, "empty", a);
    }
    return printXml(document);
}
