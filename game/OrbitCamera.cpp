#include "game/OrbitCamera.h"

#include <cmath>

using namespace irr;

namespace {
constexpr f32 kMinDistance = 0.1f;       // the orbit's smallest radius
constexpr f32 kWheelStep = 0.9f;         // the radius a wheel notch leaves
constexpr f32 kMaxWheelDistance = 20.0f; // the wheel stays well inside the far plane
} // namespace

OrbitCameraAnimator::OrbitCameraAnimator(gui::ICursorControl* cursor, f32 rotateSpeed,
                                         f32 zoomSpeed, f32 translateSpeed, f32 distance)
    : cursor_(cursor), zoomSpeed_(zoomSpeed), rotateSpeed_(rotateSpeed),
      translateSpeed_(translateSpeed), zoom_(distance)
{
    if (cursor_) {
        cursor_->grab();
        mouse_ = cursor_->getRelativePosition();
    }
}

OrbitCameraAnimator::~OrbitCameraAnimator()
{
    if (cursor_)
        cursor_->drop();
}

void OrbitCameraAnimator::alignTo(scene::ICameraSceneNode* camera)
{
    if (!camera)
        return;
    const core::vector3df target = camera->getTarget();
    const core::vector3df offset = camera->getPosition() - target;
    const f64 radius = offset.getLength();
    camera_ = camera;
    oldTarget_ = lastTarget_ = target;
    zoom_ = f32(radius);
    zooming_ = rotating_ = translating_ = false;
    if (radius <= 0) {
        rotX_ = rotY_ = 0;
        return;
    }
    // The orbit starts at (distance, 0, 0) from the target, turns up by rotY in the XY plane,
    // then by -rotX in the XZ plane.
    f64 up = f64(offset.Y) / radius;
    up = up > 1 ? 1 : (up < -1 ? -1 : up);
    rotY_ = f32(std::asin(up) * core::RADTODEG64);
    rotX_ = f32(-std::atan2(f64(offset.Z), f64(offset.X)) * core::RADTODEG64);
}

void OrbitCameraAnimator::setHome(scene::ICameraSceneNode* camera)
{
    if (!camera)
        return;
    homePosition_ = camera->getPosition();
    homeTarget_ = camera->getTarget();
    hasHome_ = true;
    alignTo(camera);
}

void OrbitCameraAnimator::goHome(scene::ICameraSceneNode* camera)
{
    if (!camera || !hasHome_)
        return;
    camera->setPosition(homePosition_);
    camera->setTarget(homeTarget_);
    camera->updateAbsolutePosition();
    alignTo(camera);
}

void OrbitCameraAnimator::animateNode(scene::ISceneNode* node, u32)
{
    if (!node || node->getType() != scene::ESNT_CAMERA)
        return;
    auto* camera = static_cast<scene::ICameraSceneNode*>(node);
    if (!camera->isInputReceiverEnabled())
        return;
    scene::ISceneManager* smgr = camera->getSceneManager();
    if (smgr && smgr->getActiveCamera() != camera)
        return;

    // A target set from outside moves the orbit with it.
    if (camera_ != camera) {
        lastTarget_ = oldTarget_ = camera->getTarget();
        camera_ = camera;
    } else {
        oldTarget_ += camera->getTarget() - lastTarget_;
    }

    f32 rotX = rotX_, rotY = rotY_, zoom = zoom_;

    // Zoom: middle button, or left and right together; a move right or up comes closer, as the
    // engine's horizontal zoom does and as a player pushes the view away or pulls it near.
    const f32 zoomMove = (zoomStart_.X - mouse_.X) + (mouse_.Y - zoomStart_.Y);
    if ((keys_[0] && keys_[2]) || keys_[1]) {
        if (!zooming_) {
            zoomStart_ = mouse_;
            zooming_ = true;
        } else {
            zoom += zoomMove * zoomSpeed_;
            if (zoom < kMinDistance)
                zoom = kMinDistance;
        }
    } else if (zooming_) {
        const f32 old = zoom_;
        zoom_ = zoom_ + zoomMove * zoomSpeed_;
        zoom = zoom_;
        if (zoom < 0)
            zoom = zoom_ = old;
        zooming_ = false;
    }

    // Pan: right button, in the view plane.
    core::vector3df translate(oldTarget_);
    const core::vector3df upVector(camera->getUpVector());
    const core::vector3df target = camera->getTarget();
    core::vector3df pos = camera->getPosition();
    core::vector3df sideways = (pos - target).crossProduct(upVector);
    sideways.normalize();
    const scene::SViewFrustum* frustum = camera->getViewFrustum();
    core::vector3df upwards = frustum->getFarLeftDown() - frustum->getFarRightDown();
    upwards = upwards.crossProduct(upVector.Y > 0 ? pos - target : target - pos);
    upwards.normalize();

    if (keys_[2] && !zooming_) {
        if (!translating_) {
            translateStart_ = mouse_;
            translating_ = true;
        } else {
            translate += sideways * (translateStart_.X - mouse_.X) * translateSpeed_ +
                upwards * (translateStart_.Y - mouse_.Y) * translateSpeed_;
        }
    } else if (translating_) {
        translate += sideways * (translateStart_.X - mouse_.X) * translateSpeed_ +
            upwards * (translateStart_.Y - mouse_.Y) * translateSpeed_;
        oldTarget_ = translate;
        translating_ = false;
    }

    // Rotate: left button.
    if (keys_[0] && !zooming_) {
        if (!rotating_) {
            rotateStart_ = mouse_;
            rotating_ = true;
            rotX = rotX_;
            rotY = rotY_;
        } else {
            rotX += (rotateStart_.X - mouse_.X) * rotateSpeed_;
            rotY += (rotateStart_.Y - mouse_.Y) * rotateSpeed_;
        }
    } else if (rotating_) {
        rotX_ += (rotateStart_.X - mouse_.X) * rotateSpeed_;
        rotY_ += (rotateStart_.Y - mouse_.Y) * rotateSpeed_;
        rotX = rotX_;
        rotY = rotY_;
        rotating_ = false;
    }

    // The camera on its orbit.
    pos = translate;
    pos.X += zoom;
    pos.rotateXYBy(rotY, translate);
    pos.rotateXZBy(-rotX, translate);
    camera->setPosition(pos);
    camera->setTarget(translate);

    // Up vector turned with the orbit, so it never flips at the poles.
    pos.set(0, 1, 0);
    pos.rotateXYBy(-rotY);
    pos.rotateXZBy(-rotX + 180.0f);
    camera->setUpVector(pos);
    lastTarget_ = camera->getTarget();
}

bool OrbitCameraAnimator::OnEvent(const SEvent& event)
{
    if (event.EventType != EET_MOUSE_INPUT_EVENT)
        return false;
    switch (event.MouseInput.Event) {
    case EMIE_LMOUSE_PRESSED_DOWN: keys_[0] = true; break;
    case EMIE_MMOUSE_PRESSED_DOWN: keys_[1] = true; break;
    case EMIE_RMOUSE_PRESSED_DOWN: keys_[2] = true; break;
    case EMIE_LMOUSE_LEFT_UP: keys_[0] = false; break;
    case EMIE_MMOUSE_LEFT_UP: keys_[1] = false; break;
    case EMIE_RMOUSE_LEFT_UP: keys_[2] = false; break;
    case EMIE_MOUSE_MOVED:
        if (cursor_)
            mouse_ = cursor_->getRelativePosition();
        break;
    case EMIE_MOUSE_WHEEL:
        // A tenth closer a notch away from the player, a tenth further back a notch towards.
        if (!zooming_)
            zoom_ = core::clamp(zoom_ * std::pow(kWheelStep, event.MouseInput.Wheel), kMinDistance,
                                kMaxWheelDistance);
        break;
    default: return false;
    }
    return true;
}

scene::ISceneNodeAnimator* OrbitCameraAnimator::createClone(scene::ISceneNode*,
                                                            scene::ISceneManager*)
{
    auto* clone =
        new OrbitCameraAnimator(cursor_, rotateSpeed_, zoomSpeed_, translateSpeed_, zoom_);
    clone->rotX_ = rotX_;
    clone->rotY_ = rotY_;
    return clone;
}
