// Turning lighting settings into engine state, and the light rotation towards a target.
#include "scene/LightingFile.h"

#include "physics/PhysicsSystem.h"
#include "physics/RagdollModel.h"
#include "support/NullDeviceTest.h"

#include <cstdio>
#include <string>

using namespace irr;

namespace {

// Node's +Z axis after the rotation, as the engine turns it.
core::vector3df forwardOf(const core::vector3df& rotationDegrees)
{
    // Builds the rotation matrix the engine uses for a node's Euler angles in degrees and applies
    // it to +Z, so tests compare the facing with a direction instead of comparing angles.
    core::matrix4 m;
    m.setRotationDegrees(rotationDegrees);
    core::vector3df v(0, 0, 1);
    m.rotateVect(v);
    return v;
}

} // namespace

TEST(RotationTowards, SpecialDirections)
{
    const core::vector3df p(0, 10, 0);
    // From (0, 10, 0) to the origin is straight down, which is a pitch of 90 about X with no yaw
    // or roll.
    EXPECT_EQ(rotationTowards(p, {0, 0, 0}), core::vector3df(90, 0, 0));   // straight down
    EXPECT_EQ(rotationTowards(p, {0, 20, 0}), core::vector3df(-90, 0, 0)); // straight up
    // When the two points coincide there is no direction, and the expected result is the same as
    // for straight up.
    EXPECT_EQ(rotationTowards(p, p), core::vector3df(-90, 0, 0));          // equal
    // Checks the pitch sign against the engine: the node's +Z must really turn to (0, -1, 0).
    EXPECT_TRUE(forwardOf(rotationTowards(p, {0, 0, 0})).equals({0, -1, 0}, 1e-6f));

    // From (1, 2, 3) to (1, 2, 8) points along +Z, so each angle must be 0 up to a whole turn;
    // adding 360 before fmod lets an exact 360 read as 0.
    const core::vector3df alongZ = rotationTowards({1, 2, 3}, {1, 2, 8});
    for (f32 angle : {alongZ.X, alongZ.Y, alongZ.Z})
        EXPECT_NEAR(std::fmod(angle + 360.f, 360.f), 0.f, 1e-3f) << angle;
}

TEST(RotationTowards, TurnsPlusZTowardsTheTarget)
{
    const core::vector3df targets[] = {{5, 0, 0}, {-1, -1, 2}, {0, 3, -4}, {2, 0.5f, -7}};
    for (const core::vector3df& t : targets) {
        const core::vector3df from(1, 1, 1);
        // The targets lie off every axis and on both sides of from, so yaw and pitch are both
        // exercised; the expected facing is the unit vector from from to the target.
        const core::vector3df expected = (t - from).normalize();
        EXPECT_TRUE(forwardOf(rotationTowards(from, t)).equals(expected, 1e-4f))
            << t.X << " " << t.Y << " " << t.Z;
    }
}

class ApplyLighting : public NullDeviceTest {};

TEST_F(ApplyLighting, ReplacesTheScenesLightsAndSkies)
{
    // What a scene file may bring: lights nested anywhere, a sky box and a sky dome.
    scene::ISceneNode* holder = smgr->addEmptySceneNode();
    // Lights at the root, one level down and two levels down: applyLighting must remove all of
    // them, not only the root's direct children.
    smgr->addLightSceneNode();
    smgr->addLightSceneNode(holder);
    smgr->addLightSceneNode(smgr->addEmptySceneNode(holder));
    // A driver texture under the same name the settings ask for below; the box and dome built from
    // it are skies already in the scene.
    video::ITexture* tex = driver->addTexture(core::dimension2du(4, 4), "sky.png");
    smgr->addSkyBoxSceneNode(tex, tex, tex, tex, tex, tex);
    smgr->addSkyDomeSceneNode(tex);

    LightingSettings s;
    s.skyTexture = "sky.png";
    // Turned off so the dome's material can be checked on texture layers 0 and 3 afterwards.
    s.skyBilinear = false;
    s.ambient = video::SColorf(0.25f, 0.5f, 0.75f, 1);
    // Alpha 0.5 is 127.5 as a byte; the expected shadow colour later has alpha 128.
    s.shadowColor = video::SColorf(0, 0, 0, 0.5f);
    s.fogEnabled = true;
    s.fogColor = video::SColor(255, 10, 20, 30);
    s.fogStart = 2;
    s.fogEnd = 20;
    s.lights.resize(2);
    s.lights[0].name = "key";
    // No target is set, and the expected rotation (90, 0, 0) is the straight-down case from the
    // first test, towards the origin.
    s.lights[0].position = core::vector3df(0, 10, 0);
    s.lights[0].light.Type = video::ELT_SPOT;
    s.lights[0].light.Radius = 30;
    s.lights[0].light.DiffuseColor = video::SColorf(1, 0.5f, 0.25f);
    s.lights[1].name = "fill";
    s.lights[1].position = core::vector3df(1, 2, 3);
    s.lights[1].target = core::vector3df(1, 2, 9);
    s.lights[1].hasParentBody = true; // no physics here: stays at the root
    s.lights[1].parentBodyName = "Head";

    applyLighting(driver, smgr, s);

    core::array<scene::ISceneNode*> lights, boxes, domes;
    smgr->getSceneNodesFromType(scene::ESNT_LIGHT, lights);
    smgr->getSceneNodesFromType(scene::ESNT_SKY_BOX, boxes);
    smgr->getSceneNodesFromType(scene::ESNT_SKY_DOME, domes);
    // Two lights means the three made above are gone and only the two from the settings remain.
    ASSERT_EQ(lights.size(), 2u);
    // The sky box is removed although the settings describe only a dome.
    EXPECT_EQ(boxes.size(), 0u);
    ASSERT_EQ(domes.size(), 1u);
    EXPECT_FALSE(domes[0]->getMaterial(0).TextureLayer[0].BilinearFilter);
    EXPECT_FALSE(domes[0]->getMaterial(0).TextureLayer[3].BilinearFilter);

    auto* key = static_cast<scene::ILightSceneNode*>(smgr->getSceneNodeFromName("key"));
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->getParent(), smgr->getRootSceneNode());
    EXPECT_EQ(key->getPosition(), core::vector3df(0, 10, 0));
    EXPECT_EQ(key->getRotation(), core::vector3df(90, 0, 0));
    EXPECT_EQ(key->getLightType(), video::ELT_SPOT);
    EXPECT_EQ(key->getRadius(), 30.f);
    EXPECT_EQ(key->getLightData().DiffuseColor.g, 0.5f);
    // Expected true although the settings never turn shadows on for this light.
    EXPECT_TRUE(key->getCastShadow());
    auto* fill = smgr->getSceneNodeFromName("fill");
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->getParent(), smgr->getRootSceneNode());

    EXPECT_EQ(smgr->getAmbientLight().b, 0.75f);
    EXPECT_EQ(smgr->getShadowColor(), video::SColor(128, 0, 0, 0)); // the engine's toSColor
    video::SColor fogColor;
    video::E_FOG_TYPE fogType;
    f32 start, end, density;
    bool pixel, range;
    driver->getFog(fogColor, fogType, start, end, density, pixel, range);
    EXPECT_EQ(fogColor, s.fogColor);
    // Linear fog, density 0.01 and per-vertex, non-range fog are not in the settings;
    // applyLighting supplies them itself.
    EXPECT_EQ(fogType, video::EFT_FOG_LINEAR);
    EXPECT_EQ(start, 2.f);
    EXPECT_EQ(end, 20.f);
    EXPECT_EQ(density, 0.01f);
    EXPECT_FALSE(pixel);
    EXPECT_FALSE(range);

    // Applying again replaces our own lights and dome too.
    s.lights.resize(1);
    // One light and one dome after the second call show that the first call's nodes are removed
    // rather than added to.
    applyLighting(driver, smgr, s);
    lights.clear();
    smgr->getSceneNodesFromType(scene::ESNT_LIGHT, lights);
    domes.clear();
    smgr->getSceneNodesFromType(scene::ESNT_SKY_DOME, domes);
    EXPECT_EQ(lights.size(), 1u);
    EXPECT_EQ(domes.size(), 1u);
}

TEST_F(ApplyLighting, DefaultsWhenTheFileIsMissing)
{
    // Default settings hold no lights, so this light is removed and nothing replaces it; the
    // ambient and shadow colours come from the settings' zero defaults.
    smgr->addLightSceneNode();
    LightingSettings s;
    s.skyTexture = "no-such-texture.png"; // cannot be loaded: no dome
    applyLighting(driver, smgr, s);
    EXPECT_EQ(smgr->getSceneNodeFromType(scene::ESNT_LIGHT), nullptr);
    EXPECT_EQ(smgr->getSceneNodeFromType(scene::ESNT_SKY_DOME), nullptr);
    EXPECT_EQ(smgr->getAmbientLight().r, 0.f);
    EXPECT_EQ(smgr->getShadowColor(), video::SColor(0));
}

TEST_F(ApplyLighting, SkyTextureFilesAreCheckedBeforeTheEngineDecodesThem)
{
    // A sane PNG gives the dome; the same image as BMP bytes under a ".png" name (which the
    // engine's loaders would decode, or crash on) and a stub do not.
    const std::string dir = std::string(TUMBLOR_BINARY_DIR) + "/scene_sky_";
    // One 8 by 4 image of a single colour, written once as PNG and once as BMP.
    video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(8, 4));
    image->fill(video::SColor(255, 90, 120, 200));
    ASSERT_TRUE(driver->writeImageToFile(image, (dir + "sane.png").c_str()));
    ASSERT_TRUE(driver->writeImageToFile(image, (dir + "bitmap.bmp").c_str()));
    image->drop();
    // Renaming gives a file whose bytes are BMP but whose name ends in .png.
    std::rename((dir + "bitmap.bmp").c_str(), (dir + "bitmap.png").c_str());
    std::FILE* stub = std::fopen((dir + "stub.png").c_str(), "wb");
    ASSERT_NE(stub, nullptr);
    // A file of only three bytes, too short to be an image.
    std::fputs("\x89PN", stub);
    std::fclose(stub);

    // Each file goes through its own apply; missing.png is never written.
    for (const char* name : {"sane.png", "bitmap.png", "stub.png", "missing.png"}) {
        LightingSettings s;
        s.skyTexture = dir + name;
        applyLighting(driver, smgr, s);
        const bool sane = std::string(name) == "sane.png";
        EXPECT_EQ(smgr->getSceneNodeFromType(scene::ESNT_SKY_DOME) != nullptr, sane) << name;
        // Refused files must also leave no texture in the driver's cache under their name.
        EXPECT_EQ(driver->findTexture(s.skyTexture.c_str()) != nullptr, sane) << name;
    }
}

TEST_F(ApplyLighting, ShadowColourChannelsAreClampedToBytes)
{
    const struct {
        const char* shadow;
        video::SColor color;
    } cases[] = {
        {"<shadow r=\"1e9\" g=\"-1e9\" b=\"nan\" a=\"0.5\"/>", video::SColor(128, 255, 0, 0)},
        {"<shadow r=\"-nan\" g=\"inf\" b=\"-inf\" a=\"1e300\"/>", video::SColor(255, 0, 255, 0)},
        {"<shadow r=\"0.2\" g=\"1\" b=\"1.0001\" a=\"-0.0001\"/>", video::SColor(0, 51, 255, 255)},
    };
    // Shadow channels are scaled by 255 and clamped. 1e9 and inf give 255, while -1e9, -inf and
    // NaN of either sign give 0. 0.2 gives 51, 1.0001 gives 255 and -0.0001 gives 0. This differs
    // from the fog colour read in the file tests, which wraps instead.
    for (const auto& c : cases) {
        const std::string text = std::string("<lighting version=\"1\">") + c.shadow + "</lighting>";
        LightingSettings s;
        // The text has no light, so readLightingBytes returns false, but the shadow element is
        // read before that; the return value is therefore ignored.
        readLightingBytes(ByteBuffer(text.begin(), text.end()), s);
        applyLighting(driver, smgr, s);
        EXPECT_EQ(smgr->getShadowColor(), c.color)
            << c.shadow << " got " << std::hex << smgr->getShadowColor().color;
    }
}

TEST_F(ApplyLighting, LightsAttachToRagdollPartsFoundIgnoringCase)
{
    // A physics system holding a model with two bodies: a head tied to a scene node and a hand
    // without one.
    PhysicsSystem physics;
    physics.model = new RagdollModel(); // deleted by the physics system
    // The head's node sits at height 1.7, the base for the attached light's absolute position.
    scene::ISceneNode* headNode = smgr->addEmptySceneNode(nullptr, 5);
    headNode->setPosition(core::vector3df(0, 1.7f, 0));
    RagdollBody* head = new RagdollBody(&physics);
    head->fileName = "Head";
    head->sceneNode = headNode;
    physics.model->bodies[0x80000001u] = head;
    RagdollBody* hand = new RagdollBody(&physics); // a part without a scene node
    hand->fileName = "LeftHand";
    physics.model->bodies[0x80000002u] = hand;

    LightingSettings s;
    // Lights with a parent body are attached through this callback, which asks the physics system
    // for the named part's node.
    s.partNode = [&physics](const std::string& name) { return ragdollPartNode(&physics, name); };
    // Only hEAD should attach, because it matches Head when case is ignored. Nose names no part,
    // LeftHand is a part with no node, and the empty name matches nothing, so these lights stay at
    // the root.
    const char* parents[] = {"hEAD", "Nose", "LeftHand", ""};
    for (const char* parent : parents) {
        LightDesc light;
        light.name = std::string("on ") + parent;
        light.position = core::vector3df(0, 0.5f, 0);
        light.hasParentBody = true;
        light.parentBodyName = parent;
        s.lights.push_back(light);
    }
    s.lights.push_back(LightDesc());
    s.lights.back().name = "free";
    applyLighting(driver, smgr, s);

    scene::ISceneNode* onHead = smgr->getSceneNodeFromName("on hEAD");
    ASSERT_NE(onHead, nullptr);
    EXPECT_EQ(onHead->getParent(), headNode);
    headNode->updateAbsolutePosition();
    onHead->updateAbsolutePosition();
    // Its position counts relative to the part.
    EXPECT_TRUE(onHead->getAbsolutePosition().equals({0, 2.2f, 0}));
    for (const char* name : {"on Nose", "on LeftHand", "on ", "free"}) {
        scene::ISceneNode* node = smgr->getSceneNodeFromName(name);
        ASSERT_NE(node, nullptr) << name;
        EXPECT_EQ(node->getParent(), smgr->getRootSceneNode()) << name;
    }

    // Without a model every light stays at the root.
    delete physics.model;
    physics.model = nullptr;
    // The callback is still set but now finds no model. The second apply also replaces the first
    // call's lights, so the name lookup below finds the new one.
    applyLighting(driver, smgr, s);
    EXPECT_EQ(smgr->getSceneNodeFromName("on hEAD")->getParent(), smgr->getRootSceneNode());
}
