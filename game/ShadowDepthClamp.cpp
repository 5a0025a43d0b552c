#include "game/ShadowDepthClamp.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>

using namespace irr;

#ifndef GL_DEPTH_CLAMP
#define GL_DEPTH_CLAMP 0x864F
#endif

namespace {
// Type id of the hook node: "SHDC".
const scene::ESCENE_NODE_TYPE kHookType =
    static_cast<scene::ESCENE_NODE_TYPE>(MAKE_IRR_ID('S', 'H', 'D', 'C'));

// World units: beyond the volumes' extrusion (10000) from anywhere in the room.
constexpr float kShadowReach = 1.0e6f;

bool gClampOn = false;
scene::ICameraSceneNode* gCamera = nullptr; // whose frustum was widened; one reference
core::plane3df gSavedFarPlane;

// Depth clamping is core from OpenGL 3.2 and an extension before.
bool contextHasDepthClamp()
{
    static int known = -1;
    if (known < 0) {
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        int major = 0, minor = 0;
        if (version)
            std::sscanf(version, "%d.%d", &major, &minor);
        const bool core = major > 3 || (major == 3 && minor >= 2);
        const bool extension = extensions &&
            (std::strstr(extensions, "GL_ARB_depth_clamp") ||
             std::strstr(extensions, "GL_NV_depth_clamp"));
        known = (core || extension) ? 1 : 0;
    }
    return known == 1;
}

class ShadowDepthClampHook : public scene::ISceneNode {
public:
    ShadowDepthClampHook(scene::ISceneNode* parent, scene::ISceneManager* smgr)
        : ISceneNode(parent, smgr, -1)
    {
        setAutomaticCulling(scene::EAC_OFF);
        setName("shadow_depth_clamp");
    }
    void OnRegisterSceneNode() override
    {
        // A frame drawn without endShadowDepthClamp must not take the clamp into the next one.
        endShadowDepthClamp(SceneManager->getVideoDriver());
        if (IsVisible)
            SceneManager->registerNodeForRendering(this, scene::ESNRP_SHADOW);
        ISceneNode::OnRegisterSceneNode();
    }
    void render() override
    {
        video::IVideoDriver* driver = SceneManager->getVideoDriver();
        scene::ICameraSceneNode* camera = SceneManager->getActiveCamera();
        if (!driver || !camera || driver->getDriverType() != video::EDT_OPENGL ||
            !contextHasDepthClamp())
            return;
        // The engine skips a z-fail volume whose far corner lies beyond the camera's far plane
        // (checked against the camera's view frustum). Move that plane out for this pass only;
        // the projection the volumes are drawn with keeps the camera's own far plane, and the
        // clamp keeps their far caps on it.
        auto* frustum = const_cast<scene::SViewFrustum*>(camera->getViewFrustum());
        core::plane3df& farPlane = frustum->planes[scene::SViewFrustum::VF_FAR_PLANE];
        gSavedFarPlane = farPlane;
        core::vector3df view = camera->getTarget() - camera->getAbsolutePosition();
        view.normalize();
        const core::vector3df farPoint = camera->getAbsolutePosition() + view * kShadowReach;
        farPlane.D = -farPlane.Normal.dotProduct(farPoint);
        if (gCamera)
            gCamera->drop();
        gCamera = camera;
        gCamera->grab();
        glEnable(GL_DEPTH_CLAMP);
        gClampOn = true;
    }
    const core::aabbox3df& getBoundingBox() const override { return box_; }
    scene::ESCENE_NODE_TYPE getType() const override { return kHookType; }

private:
    core::aabbox3df box_{0, 0, 0, 0, 0, 0};
};
} // namespace

scene::ISceneNode* addShadowDepthClampHook(scene::ISceneManager* smgr, scene::ISceneNode* after)
{
    if (!smgr)
        return nullptr;
    scene::ISceneNode* root = smgr->getRootSceneNode();
    if (after && after->getParent() != root)
        after = nullptr;
    auto* hook = new ShadowDepthClampHook(root, smgr);
    // The root keeps its children in order: move those behind the hook's place to the end of
    // the list, after the hook.
    core::list<scene::ISceneNode*> behind;
    bool reached = after == nullptr;
    const core::list<scene::ISceneNode*>& children = root->getChildren();
    for (auto it = children.begin(); it != children.end(); ++it) {
        if (*it != hook && reached)
            behind.push_back(*it);
        if (*it == after)
            reached = true;
    }
    for (auto it = behind.begin(); it != behind.end(); ++it) {
        scene::ISceneNode* child = *it;
        child->grab();
        child->remove();
        root->addChild(child);
        child->drop();
    }
    hook->drop();
    return hook;
}

void endShadowDepthClamp(video::IVideoDriver* driver)
{
    if (!gClampOn)
        return;
    if (driver && driver->getDriverType() == video::EDT_OPENGL)
        glDisable(GL_DEPTH_CLAMP);
    if (gCamera) {
        auto* frustum = const_cast<scene::SViewFrustum*>(gCamera->getViewFrustum());
        frustum->planes[scene::SViewFrustum::VF_FAR_PLANE] = gSavedFarPlane;
        gCamera->drop();
        gCamera = nullptr;
    }
    gClampOn = false;
}

bool shadowDepthClampActive()
{
    return gClampOn;
}
