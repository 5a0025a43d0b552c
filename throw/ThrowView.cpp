/*
 * Recomputes the play camera's projection and view matrices from a ThrowView and a window size,
 * then uses them in two directions. rayThroughPixel builds a frustum from their product and
 * interpolates across its far plane. pixelOf pushes a world point through the same product into
 * window pixels. Both start from matricesOf, so a ray and a projection agree for the same view and
 * window.
 */
#include "throw/ThrowView.h"

using namespace irr;

namespace {
// The camera node's matrices after a frame: its projection for the window's aspect, its view
// with the engine's correction of an up vector along the line of sight.
struct CameraMatrices {
    core::matrix4 projection, view;
};

CameraMatrices matricesOf(const ThrowView& v, core::dimension2du window)
{
    CameraMatrices m;
    // Width over Height: a 1280 x 720 window gives about 1.78. A zero height is not guarded.
    const f32 aspect = f32(window.Width) / f32(window.Height);
    m.projection.buildProjectionMatrixPerspectiveFovLH(v.fieldOfView, aspect, v.nearValue,
                                                       v.farValue);
    core::vector3df toTarget = v.target - v.position;
    toTarget.normalize();
    core::vector3df up(0, 1, 0);
    up.normalize();
    // When the line of sight runs along the up axis, as with a target straight below the camera
    // (dot -1), up is tilted off that axis so the look-at basis stays defined.
    if (core::equals(core::abs_<f32>(toTarget.dotProduct(up)), 1.f))
        up.X += 0.5f;
    m.view.buildCameraLookAtMatrixLH(v.position, v.target, up);
    m.view *= core::matrix4(); // the camera's affector, the identity
    return m;
}
} // namespace

core::line3df rayThroughPixel(const ThrowView& v, core::dimension2du window,
                              core::position2di pixel)
{
    const CameraMatrices m = matricesOf(v, window);
    core::matrix4 viewProjection(core::matrix4::EM4CONST_NOTHING);
    // Projection times view, the same product pixelOf builds with *=.
    viewProjection.setbyproduct_nocheck(m.projection, m.view);
    scene::SViewFrustum frustum;
    frustum.cameraPosition = v.position;
    frustum.setFrom(viewProjection);

    const core::vector3df farLeftUp = frustum.getFarLeftUp();
    const core::vector3df leftToRight = frustum.getFarRightUp() - farLeftUp;
    const core::vector3df upToDown = frustum.getFarLeftDown() - farLeftUp;
    // Fractions across the far plane: pixel (640, 360) in 1280 x 720 gives 0.5, 0.5, the plane's
    // centre.
    const f32 dx = pixel.X / (f32)window.Width;
    const f32 dy = pixel.Y / (f32)window.Height;
    return core::line3df(frustum.cameraPosition, farLeftUp + (leftToRight * dx) + (upToDown * dy));
}

core::position2di pixelOf(const ThrowView& v, core::dimension2du window,
                          const core::vector3df& point)
{
    const CameraMatrices m = matricesOf(v, window);
    const core::dimension2du half(window.Width / 2, window.Height / 2);
    core::matrix4 trans = m.projection;
    trans *= m.view;
    f32 at[4] = {point.X, point.Y, point.Z, 1.0f};
    trans.multiplyWith1x4Matrix(at);
    // A negative w means the point lies behind the camera.
    if (at[3] < 0)
        return core::position2di(-10000, -10000);
    const f32 zDiv = at[3] == 0.0f ? 1.0f : core::reciprocal(at[3]);
    // Screen y grows downward, so y is subtracted. In 1280 x 720, normalised (0.5, 0.5) lands at
    // (960, 180).
    return core::position2di(half.Width + core::round32(half.Width * (at[0] * zDiv)),
                             half.Height - core::round32(half.Height * (at[1] * zDiv)));
}
