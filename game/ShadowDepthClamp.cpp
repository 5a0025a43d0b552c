#include "game/ShadowDepthClamp.h"

#if defined(_WIN32)
#include <windows.h>
#endif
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
// The user clip plane that stands in for the far plane under the infinite projection.
constexpr u32 kFarClipPlane = 0;

ShadowFarCaps gForced = ShadowFarCaps::Automatic;

// What the hook changed this frame.
bool gClampOn = false;
bool gClipPlaneSet = false;
bool gProjectionReplaced = false;
scene::ICameraSceneNode* gCamera = nullptr; // whose frustum or projection was changed; one ref
bool gFrustumWidened = false;
core::plane3df gSavedFarPlane;
core::plane3df gFarClipPlane;

// Sets the far clip plane in world space (OpenGL takes the plane through the current model
// transform; every node sets its own before it draws).
void setFarClipPlane(video::IVideoDriver* driver)
{
    driver->setTransform(video::ETS_WORLD, core::IdentityMatrix);
    gClipPlaneSet = driver->setClipPlane(kFarClipPlane, gFarClipPlane, true);
}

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

void holdCamera(scene::ICameraSceneNode* camera)
{
    if (gCamera == camera)
        return;
    if (gCamera)
        gCamera->drop();
    gCamera = camera;
    if (gCamera)
        gCamera->grab();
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
        video::IVideoDriver* driver = SceneManager->getVideoDriver();
        // A frame drawn without endShadowDepthClamp must not take its changes into the next one.
        endShadowDepthClamp(driver);
        method_ = IsVisible ? shadowFarCapsFor(driver) : ShadowFarCaps::None;
        if (method_ == ShadowFarCaps::InfiniteFarPlane) {
            SceneManager->registerNodeForRendering(this, scene::ESNRP_CAMERA);
            // The transparent pass draws its nodes from the farthest to the nearest: from out
            // here the hook comes first.
            if (scene::ICameraSceneNode* camera = SceneManager->getActiveCamera())
                AbsoluteTransformation.setTranslation(camera->getAbsolutePosition() +
                                                      core::vector3df(kShadowReach, 0, 0));
            SceneManager->registerNodeForRendering(this, scene::ESNRP_TRANSPARENT);
        }
        if (method_ != ShadowFarCaps::None)
            SceneManager->registerNodeForRendering(this, scene::ESNRP_SHADOW);
        ISceneNode::OnRegisterSceneNode();
    }
    void render() override
    {
        video::IVideoDriver* driver = SceneManager->getVideoDriver();
        scene::ICameraSceneNode* camera = SceneManager->getActiveCamera();
        if (!driver || !camera)
            return;
        switch (SceneManager->getSceneNodeRenderPass()) {
        case scene::ESNRP_CAMERA: beginInfiniteFarPlane(driver, camera); break;
        case scene::ESNRP_SHADOW: beginShadowVolumes(driver, camera); break;
        case scene::ESNRP_TRANSPARENT:
            if (gClipPlaneSet)
                setFarClipPlane(driver);
            break;
        default: break;
        }
    }
    const core::aabbox3df& getBoundingBox() const override { return box_; }
    scene::ESCENE_NODE_TYPE getType() const override { return kHookType; }

private:
    // After the camera has set its projection: the same one with the far plane at infinity, and
    // the far plane as a clip plane.
    void beginInfiniteFarPlane(video::IVideoDriver* driver, scene::ICameraSceneNode* camera)
    {
        if (method_ != ShadowFarCaps::InfiniteFarPlane || camera->isOrthogonal())
            return;
        core::matrix4 infinite;
        infinite.buildProjectionMatrixPerspectiveFovInfinityLH(
            camera->getFOV(), camera->getAspectRatio(), camera->getNearValue());
        holdCamera(camera);
        driver->setTransform(video::ETS_PROJECTION, infinite);
        gProjectionReplaced = true;
        // The frustum's planes face outwards; a clip plane keeps what lies on its positive side.
        const core::plane3df& cameraFar =
            camera->getViewFrustum()->planes[scene::SViewFrustum::VF_FAR_PLANE];
        gFarClipPlane = core::plane3df(-cameraFar.Normal, -cameraFar.D);
        setFarClipPlane(driver);
    }
    void beginShadowVolumes(video::IVideoDriver* driver, scene::ICameraSceneNode* camera)
    {
        if (method_ == ShadowFarCaps::InfiniteFarPlane) {
            if (!gProjectionReplaced)
                return; // no infinite projection (an orthogonal camera): caps would be clipped
            if (gClipPlaneSet)
                driver->enableClipPlane(kFarClipPlane, false);
        }
        // The engine skips a z-fail volume whose far corner lies beyond the camera's far plane
        // (checked against the camera's view frustum). Move that plane out for this pass only.
        auto* frustum = const_cast<scene::SViewFrustum*>(camera->getViewFrustum());
        core::plane3df& farPlane = frustum->planes[scene::SViewFrustum::VF_FAR_PLANE];
        holdCamera(camera);
        gSavedFarPlane = farPlane;
        gFrustumWidened = true;
        core::vector3df view = camera->getTarget() - camera->getAbsolutePosition();
        view.normalize();
        const core::vector3df farPoint = camera->getAbsolutePosition() + view * kShadowReach;
        farPlane.D = -farPlane.Normal.dotProduct(farPoint);
        if (method_ == ShadowFarCaps::DepthClamp) {
            // The projection the volumes are drawn with keeps the camera's own far plane; the
            // clamp keeps their far caps on it.
            glEnable(GL_DEPTH_CLAMP);
            gClampOn = true;
        }
    }

    core::aabbox3df box_{0, 0, 0, 0, 0, 0};
    ShadowFarCaps method_ = ShadowFarCaps::None;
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
    if (gClampOn && driver && driver->getDriverType() == video::EDT_OPENGL)
        glDisable(GL_DEPTH_CLAMP);
    gClampOn = false;
    if (gClipPlaneSet && driver)
        driver->enableClipPlane(kFarClipPlane, false);
    gClipPlaneSet = false;
    if (gProjectionReplaced && driver && gCamera)
        driver->setTransform(video::ETS_PROJECTION, gCamera->getProjectionMatrix());
    gProjectionReplaced = false;
    if (gFrustumWidened && gCamera) {
        auto* frustum = const_cast<scene::SViewFrustum*>(gCamera->getViewFrustum());
        frustum->planes[scene::SViewFrustum::VF_FAR_PLANE] = gSavedFarPlane;
    }
    gFrustumWidened = false;
    holdCamera(nullptr);
}

bool shadowDepthClampActive()
{
    return gClampOn || gClipPlaneSet || gProjectionReplaced || gFrustumWidened;
}

void forceShadowFarCaps(ShadowFarCaps method)
{
    gForced = method;
}

ShadowFarCaps shadowFarCapsFor(video::IVideoDriver* driver)
{
    if (!driver)
        return ShadowFarCaps::None;
    const bool openGL = driver->getDriverType() == video::EDT_OPENGL;
    if (gForced != ShadowFarCaps::Automatic)
        return gForced == ShadowFarCaps::DepthClamp && !openGL ? ShadowFarCaps::None : gForced;
    switch (driver->getDriverType()) {
    case video::EDT_OPENGL:
        return contextHasDepthClamp() ? ShadowFarCaps::DepthClamp : ShadowFarCaps::InfiniteFarPlane;
    case video::EDT_DIRECT3D9:
    case video::EDT_DIRECT3D8: return ShadowFarCaps::InfiniteFarPlane;
    default: return ShadowFarCaps::None;
    }
}
