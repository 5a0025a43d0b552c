/* Forced into every source file of our ODE build (gcc -include): ODE's sin, cos, atan2, asin and
 * acos become the deterministic ones of common/DetMath.h, so the library computes the same bits
 * on Linux and Windows (scripts/ode/build.sh; the build checks that no reference to the C
 * library's functions is left). The standard headers come first, so that their own declarations
 * of these names are not rewritten. */
#ifndef TUMBLOR_ODE_DETMATH_OVERRIDE_H
#define TUMBLOR_ODE_DETMATH_OVERRIDE_H
#ifdef __cplusplus
#include <cmath>
#endif
#include <math.h>
#include "DetMath.h"
#define sin(x) detSin(x)
#define cos(x) detCos(x)
#define atan2(y, x) detAtan2(y, x)
#define asin(x) detAsin(x)
#define acos(x) detAcos(x)
#endif
