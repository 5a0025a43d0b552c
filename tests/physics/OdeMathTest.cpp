// Our ODE build computes with the deterministic math of common/DetMath.h, not the C library's:
// where the two differ in the last bit, ODE's rotation matrix holds DetMath's bits.
#include "common/DetMath.h"

#include <ode/ode.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(OdeMath, RotationsUseTheDeterministicSineAndCosine)
{
    // An angle whose sine or cosine the C library rounds the other way.
    double angle = 0;
    bool sineDiffers = false;
    for (int i = 1; i < 2000000 && angle == 0; ++i) {
        const double x = i * 1.0e-6;
        if (detSin(x) != std::sin(x)) {
            angle = x;
            sineDiffers = true;
        } else if (detCos(x) != std::cos(x)) {
            angle = x;
        }
    }
    ASSERT_NE(angle, 0) << "no angle tells the two apart";
    dMatrix3 R;
    dRFromEulerAngles(R, 0, angle, 0); // R(0,0) = cos(theta), R(0,2) = -sin(theta)
    if (sineDiffers)
        EXPECT_TRUE(sameBits(R[2], -detSin(angle))) << angle;
    else
        EXPECT_TRUE(sameBits(R[0], detCos(angle))) << angle;
}

} // namespace
