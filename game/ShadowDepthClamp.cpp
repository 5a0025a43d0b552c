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

// What the hook changed this frame, kept by the hook node of its scene.
struct ClampState {
    ShadowFarCaps forced = ShadowFarCaps::Automatic;
    bool clampOn = false;
    bool clipPlaneSet = false;
    bool projectionReplaced = false;
    scene::ICameraSceneNode* camera = nullptr; // whose frustum or projection was changed; one ref
    bool frustumWidened = false;
    core::plane3df savedFarPlane;
    core::plane3df farClipPlane;

    // Sets the far clip plane in world space (OpenGL takes the plane through the current model
    // transform; every node sets its own before it draws).
    void setFarClipPlane(video::IVideoDriver* driver)
    {
        driver->setTransform(video::ETS_WORLD, core::IdentityMatrix);
        clipPlaneSet = driver->setClipPlane(kFarClipPlane, farClipPlane, true);
    }
    void holdCamera(scene::ICameraSceneNode* held)
    {
        if (camera == held)
            return;
        if (camera)
            camera->drop();
        camera = held;
        if (camera)
            camera->grab();
    }
    void end(video::IVideoDriver* driver);
    bool active() const { return clampOn || clipPlaneSet || projectionReplaced || frustumWidened; }
};

ShadowFarCaps methodFor(video::IVideoDriver* driver, ShadowFarCaps forced);

// Depth clamping is core from OpenGL 3.2 and an extension before.
bool contextHasDepthClamp()
{
    static int known = -1; // one answer per process: the game draws through one GL library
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
    ~ShadowDepthClampHook() override { state.holdCamera(nullptr); }
    void OnRegisterSceneNode() override
    {
        video::IVideoDriver* driver = SceneManager->getVideoDriver();
        // A frame drawn without endShadowDepthClamp must not take its changes into the next one.
        state.end(driver);
        method_ = IsVisible ? methodFor(driver, state.forced) : ShadowFarCaps::None;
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
            if (state.clipPlaneSet)
                state.setFarClipPlane(driver);
            break;
        default: break;
        }
    }
    const core::aabbox3df& getBoundingBox() const override { return box_; }
    ClampState state;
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
        state.holdCamera(camera);
        driver->setTransform(video::ETS_PROJECTION, infinite);
        state.projectionReplaced = true;
        // The frustum's planes face outwards; a clip plane keeps what lies on its positive side.
        const core::plane3df& cameraFar =
            camera->getViewFrustum()->planes[scene::SViewFrustum::VF_FAR_PLANE];
        state.farClipPlane = core::plane3df(-cameraFar.Normal, -cameraFar.D);
        state.setFarClipPlane(driver);
    }
    void beginShadowVolumes(video::IVideoDriver* driver, scene::ICameraSceneNode* camera)
    {
        if (method_ == ShadowFarCaps::InfiniteFarPlane) {
            if (!state.projectionReplaced)
                return; // no infinite projection (an orthogonal camera): caps would be clipped
            if (state.clipPlaneSet)
                driver->enableClipPlane(kFarClipPlane, false);
        }
        // The engine skips a z-fail volume whose far corner lies beyond the camera's far plane
        // (checked against the camera's view frustum). Move that plane out for this pass only.
        auto* frustum = const_cast<scene::SViewFrustum*>(camera->getViewFrustum());
        core::plane3df& farPlane = frustum->planes[scene::SViewFrustum::VF_FAR_PLANE];
        state.holdCamera(camera);
        state.savedFarPlane = farPlane;
        state.frustumWidened = true;
        core::vector3df view = camera->getTarget() - camera->getAbsolutePosition();
        view.normalize();
        const core::vector3df farPoint = camera->getAbsolutePosition() + view * kShadowReach;
        farPlane.D = -farPlane.Normal.dotProduct(farPoint);
        if (method_ == ShadowFarCaps::DepthClamp) {
            // The projection the volumes are drawn with keeps the camera's own far plane; the
            // clamp keeps their far caps on it.
            glEnable(GL_DEPTH_CLAMP);
            state.clampOn = true;
        }
    }

    core::aabbox3df box_{0, 0, 0, 0, 0, 0};
    ShadowFarCaps method_ = ShadowFarCaps::None;
};

void ClampState::end(video::IVideoDriver* driver)
{
    if (clampOn && driver && driver->getDriverType() == video::EDT_OPENGL)
        glDisable(GL_DEPTH_CLAMP);
    clampOn = false;
    if (clipPlaneSet && driver)
        driver->enableClipPlane(kFarClipPlane, false);
    clipPlaneSet = false;
    if (projectionReplaced && driver && camera)
        driver->setTransform(video::ETS_PROJECTION, camera->getProjectionMatrix());
    projectionReplaced = false;
    if (frustumWidened && camera) {
        auto* frustum = const_cast<scene::SViewFrustum*>(camera->getViewFrustum());
        frustum->planes[scene::SViewFrustum::VF_FAR_PLANE] = savedFarPlane;
    }
    frustumWidened = false;
    holdCamera(nullptr);
}

// The scene's hook: a child of the root.
ShadowDepthClampHook* hookOf(scene::ISceneManager* smgr)
{
    if (!smgr)
        return nullptr;
    const core::list<scene::ISceneNode*>& children = smgr->getRootSceneNode()->getChildren();
    for (auto it = children.begin(); it != children.end(); ++it)
        if ((*it)->getType() == kHookType)
            return static_cast<ShadowDepthClampHook*>(*it);
    return nullptr;
}

ShadowFarCaps methodFor(video::IVideoDriver* driver, ShadowFarCaps forced)
{
    if (!driver)
        return ShadowFarCaps::None;
    const bool openGL = driver->getDriverType() == video::EDT_OPENGL;
    if (forced != ShadowFarCaps::Automatic)
        return forced == ShadowFarCaps::DepthClamp && !openGL ? ShadowFarCaps::None : forced;
    switch (driver->getDriverType()) {
    case video::EDT_OPENGL:
        return contextHasDepthClamp() ? ShadowFarCaps::DepthClamp : ShadowFarCaps::InfiniteFarPlane;
    case video::EDT_DIRECT3D9:
    case video::EDT_DIRECT3D8: return ShadowFarCaps::InfiniteFarPlane;
    default: return ShadowFarCaps::None;
    }
}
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

void endShadowDepthClamp(scene::ISceneManager* smgr)
{
    if (ShadowDepthClampHook* hook = hookOf(smgr))
        hook->state.end(smgr->getVideoDriver());
}

bool shadowDepthClampActive(scene::ISceneManager* smgr)
{
    const ShadowDepthClampHook* hook = hookOf(smgr);
    return hook && hook->state.active();
}

void forceShadowFarCaps(scene::ISceneManager* smgr, ShadowFarCaps method)
{
    if (ShadowDepthClampHook* hook = hookOf(smgr))
        hook->state.forced = method;
}

ShadowFarCaps shadowFarCapsFor(scene::ISceneManager* smgr)
{
    const ShadowDepthClampHook* hook = hookOf(smgr);
    return methodFor(smgr ? smgr->getVideoDriver() : nullptr,
                     hook ? hook->state.forced : ShadowFarCaps::Automatic);
}
