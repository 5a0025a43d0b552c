#pragma once
// The play camera's mouse control: the engine's Maya-style orbit camera (left drag rotates about
// the target, middle drag or left and right together zoom, right drag pans), with the engine's
// buttons, speeds and arithmetic, so a drag moves the view as the engine's own animator would; a
// zoom drag also takes vertical motion (up comes closer), and the mouse wheel zooms by a tenth
// of the distance a notch. The difference: the engine's animator starts on an orbit of its own
// (angles 0, behind the target along +X) and keeps its angles private, so it would throw the camera
// off a placed view at the first frame. alignTo takes the orbit state from a placed camera instead:
// target, distance and the two angles that put the camera back where it stands.
//
// Mouse positions are read from the cursor control as the engine's animator does (relative to
// the window, 0 to 1).
#include <irrlicht.h>

class OrbitCameraAnimator : public irr::scene::ISceneNodeAnimatorCameraMaya {
public:
    OrbitCameraAnimator(irr::gui::ICursorControl* cursor, irr::f32 rotateSpeed, irr::f32 zoomSpeed,
                        irr::f32 translateSpeed, irr::f32 distance = 70.0f);
    ~OrbitCameraAnimator() override;

    // Orbit state from the camera as it stands: target = its target, distance = its distance
    // from the target, angles such that the orbit puts it at its position. The next frame then
    // shows the same view (the up vector becomes the orbit's, which views the same as any up
    // vector in the plane of up and view direction).
    void alignTo(irr::scene::ICameraSceneNode* camera);
    // Keeps the camera's placement as its home, then aligns to it.
    void setHome(irr::scene::ICameraSceneNode* camera);
    // Puts the camera back at its home placement (a drag under way starts afresh from there).
    void goHome(irr::scene::ICameraSceneNode* camera);

    void animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs) override;
    bool OnEvent(const irr::SEvent& event) override;
    bool isEventReceiverEnabled() const override { return true; }
    irr::scene::ESCENE_NODE_ANIMATOR_TYPE getType() const override
    {
        return irr::scene::ESNAT_CAMERA_MAYA;
    }
    irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode* node,
                                                irr::scene::ISceneManager* newManager) override;

    irr::f32 getMoveSpeed() const override { return translateSpeed_; }
    void setMoveSpeed(irr::f32 speed) override { translateSpeed_ = speed; }
    irr::f32 getRotateSpeed() const override { return rotateSpeed_; }
    void setRotateSpeed(irr::f32 speed) override { rotateSpeed_ = speed; }
    irr::f32 getZoomSpeed() const override { return zoomSpeed_; }
    void setZoomSpeed(irr::f32 speed) override { zoomSpeed_ = speed; }
    irr::f32 getDistance() const override { return zoom_; }
    void setDistance(irr::f32 distance) override { zoom_ = distance; }

    // Orbit angles in degrees: rotationX about the vertical, rotationY up from the horizontal.
    irr::f32 rotationX() const { return rotX_; }
    irr::f32 rotationY() const { return rotY_; }

private:
    irr::gui::ICursorControl* cursor_;
    irr::scene::ICameraSceneNode* camera_ = nullptr; // whose target oldTarget_ follows
    irr::core::vector3df oldTarget_;                 // the orbit's centre between drags
    irr::core::vector3df lastTarget_;                // the camera's target after the last frame
    irr::core::vector3df homePosition_, homeTarget_; // the placement setHome kept
    bool hasHome_ = false;
    irr::core::position2df mouse_{0.5f, 0.5f};
    irr::core::position2df rotateStart_, zoomStart_, translateStart_;
    irr::f32 zoomSpeed_, rotateSpeed_, translateSpeed_;
    irr::f32 zoom_; // orbit radius
    irr::f32 rotX_ = 0, rotY_ = 0;
    bool zooming_ = false, rotating_ = false, translating_ = false;
    bool keys_[3] = {false, false, false}; // left, middle, right
};
