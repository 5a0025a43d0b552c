/* The transcendental functions of the simulation, giving the same bits on every platform.
 *
 * A throw must come out bit for bit the same wherever a replay is played. The C libraries differ
 * in the last bit of sin, cos and atan2 (glibc, the Windows runtimes, Wine's), and a chaotic
 * ragdoll turns one bit into another score within a second. So everything the simulation
 * computes with them goes through these functions instead: ODE itself (built from source with
 * scripts/ode/detmath-override.h, which maps its sin, cos, atan2, asin and acos here) and our
 * own physics code.
 *
 * They use only additions, subtractions, multiplications, divisions and square roots of
 * doubles, which IEEE 754 rounds exactly; every target compiles them with SSE2 and without
 * contraction into fused multiply-adds (-ffp-contract=off), so each gives the same bits
 * everywhere. The algorithms are the classic ones of Sun's fdlibm (argument reduction by pi/2 in
 * three parts, minimax polynomials on [-pi/4, pi/4]; atan on five intervals), written anew here
 * with its published coefficients: under one unit in the last place over the ranges the
 * simulation meets. Beyond |x| = 1.6e6 sin and cos lose accuracy (still deterministic).
 *
 * Plain C as well as C++, since ODE's C sources include it too. */
#ifndef TUMBLOR_COMMON_DETMATH_H
#define TUMBLOR_COMMON_DETMATH_H

#include <string.h>

#ifdef __cplusplus
#define DETMATH_INLINE inline
#else
#define DETMATH_INLINE static inline
#endif

/* The biased exponent of a double (0 for zero and subnormals, 2047 for inf and NaN). */
DETMATH_INLINE int detExponentBits(double x)
{
    unsigned long long bits;
    memcpy(&bits, &x, sizeof bits);
    return (int)((bits >> 52) & 0x7ff);
}

DETMATH_INLINE int detSignBit(double x)
{
    unsigned long long bits;
    memcpy(&bits, &x, sizeof bits);
    return (int)(bits >> 63);
}

DETMATH_INLINE double detFabs(double x)
{
    return detSignBit(x) ? -x : x;
}

/* sin(x + y) on [-pi/4, pi/4], y the tail of a reduced argument. */
DETMATH_INLINE double detKernelSin(double x, double y)
{
    const double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                 S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                 S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
    const double z = x * x;
    const double v = z * x;
    const double r = S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)));
    return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

/* cos(x + y) on [-pi/4, pi/4]. */
DETMATH_INLINE double detKernelCos(double x, double y)
{
    const double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
                 C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
                 C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;
    const double z = x * x;
    const double r = z * (C1 + z * (C2 + z * (C3 + z * (C4 + z * (C5 + z * C6)))));
    const double hz = 0.5 * z;
    const double w = 1.0 - hz;
    return w + (((1.0 - w) - hz) + (z * r - x * y));
}

/* x - n * pi/2 as y0 + y1 with |y0| <= pi/4 (about); returns n mod 4. */
DETMATH_INLINE int detReduceHalfPi(double x, double* y0, double* y1)
{
    const double invpio2 = 6.36619772367581382433e-01;
    const double pio2_1 = 1.57079632673412561417e+00, pio2_2 = 6.07710050630396597660e-11,
                 pio2_2t = 2.02226624879595063154e-21;
    /* Round to the nearest integer by adding and removing 1.5 * 2^52 (exact below 2^51). */
    double q = x * invpio2;
    if (detFabs(q) > 2251799813685248.0) /* 2^51: keep the rounding trick valid */
        q = detSignBit(q) ? -2251799813685248.0 : 2251799813685248.0;
    const double fn = (q + 6755399441055744.0) - 6755399441055744.0;
    const double r1 = x - fn * pio2_1;
    const double w1 = fn * pio2_2;
    const double r2 = r1 - w1;
    const double w2 = fn * pio2_2t - ((r1 - r2) - w1);
    *y0 = r2 - w2;
    *y1 = (r2 - *y0) - w2;
    /* fn's lowest two bits, as an integer of any size. */
    const double quarter = fn * 0.25;
    const double whole = (quarter + 6755399441055744.0) - 6755399441055744.0;
    double low = fn - 4.0 * (whole > quarter ? whole - 1.0 : whole);
    return (int)low & 3;
}

DETMATH_INLINE double detSin(double x)
{
    if (detExponentBits(x) == 0x7ff)
        return x - x; /* NaN for inf and NaN */
    if (detFabs(x) <= 7.85398163397448278999e-01)
        return detKernelSin(x, 0.0);
    double y0, y1;
    switch (detReduceHalfPi(x, &y0, &y1)) {
    case 0: return detKernelSin(y0, y1);
    case 1: return detKernelCos(y0, y1);
    case 2: return -detKernelSin(y0, y1);
    default: return -detKernelCos(y0, y1);
    }
}

DETMATH_INLINE double detCos(double x)
{
    if (detExponentBits(x) == 0x7ff)
        return x - x;
    if (detFabs(x) <= 7.85398163397448278999e-01)
        return detKernelCos(x, 0.0);
    double y0, y1;
    switch (detReduceHalfPi(x, &y0, &y1)) {
    case 0: return detKernelCos(y0, y1);
    case 1: return -detKernelSin(y0, y1);
    case 2: return -detKernelCos(y0, y1);
    default: return detKernelSin(y0, y1);
    }
}

DETMATH_INLINE double detAtan(double x)
{
    static const double atanhi[4] = {4.63647609000806093515e-01, 7.85398163397448278999e-01,
                                     9.82793723247329054082e-01, 1.57079632679489655800e+00};
    static const double atanlo[4] = {2.26987774529616870924e-17, 3.06161699786838301793e-17,
                                     1.39033110312309984516e-17, 6.12323399573676603587e-17};
    static const double aT[11] = {
        3.33333333333329318027e-01,  -1.99999999998764832476e-01, 1.42857142725034663711e-01,
        -1.11111104054623557880e-01, 9.09088713343650656196e-02,  -7.69187620504482999495e-02,
        6.66107313738753120669e-02,  -5.83357013379057348645e-02, 4.97687799461593236017e-02,
        -3.65315727442169155270e-02, 1.62858201153657823623e-02};
    if (x != x)
        return x + x;
    const int negative = detSignBit(x);
    double a = detFabs(x);
    if (a >= 7.3786976294838206464e19) /* 2^66: atan is pi/2 to the last bit */
        return negative ? -(atanhi[3] + atanlo[3]) : atanhi[3] + atanlo[3];
    int id;
    if (a < 0.4375) {
        if (a < 7.450580596923828125e-9) /* 2^-27 */
            return x;
        id = -1;
    } else if (a < 1.1875) {
        if (a < 0.6875) {
            id = 0;
            a = (2.0 * a - 1.0) / (2.0 + a);
        } else {
            id = 1;
            a = (a - 1.0) / (a + 1.0);
        }
    } else if (a < 2.4375) {
        id = 2;
        a = (a - 1.5) / (1.0 + 1.5 * a);
    } else {
        id = 3;
        a = -1.0 / a;
    }
    const double z = a * a;
    const double w = z * z;
    const double s1 =
        z * (aT[0] + w * (aT[2] + w * (aT[4] + w * (aT[6] + w * (aT[8] + w * aT[10])))));
    const double s2 = w * (aT[1] + w * (aT[3] + w * (aT[5] + w * (aT[7] + w * aT[9]))));
    if (id < 0)
        return negative ? -(a - a * (s1 + s2)) : a - a * (s1 + s2);
    const double r = atanhi[id] - ((a * (s1 + s2) - atanlo[id]) - a);
    return negative ? -r : r;
}

DETMATH_INLINE double detAtan2(double y, double x)
{
    const double pi_o_4 = 7.8539816339744827900e-01, pi_o_2 = 1.5707963267948965580e+00,
                 pi = 3.1415926535897931160e+00, pi_lo = 1.2246467991473531772e-16;
    if (x != x || y != y)
        return x + y;
    if (x == 1.0)
        return detAtan(y);
    const int m = detSignBit(y) | (detSignBit(x) << 1);
    if (y == 0.0) {
        switch (m) {
        case 0:
        case 1: return y; /* atan2(+-0, +anything) = +-0 */
        case 2: return pi;
        default: return -pi;
        }
    }
    if (x == 0.0)
        return m & 1 ? -pi_o_2 : pi_o_2;
    const int ex = detExponentBits(x), ey = detExponentBits(y);
    if (ex == 0x7ff) {
        if (ey == 0x7ff) {
            switch (m) {
            case 0: return pi_o_4;
            case 1: return -pi_o_4;
            case 2: return 3.0 * pi_o_4;
            default: return -3.0 * pi_o_4;
            }
        }
        switch (m) {
        case 0: return 0.0;
        case 1: return -0.0;
        case 2: return pi;
        default: return -pi;
        }
    }
    if (ey == 0x7ff)
        return m & 1 ? -pi_o_2 : pi_o_2;
    /* |y/x| from the exponents: far above 2^60 the angle is pi/2, far below (x < 0) it is 0. */
    const int k = ey - ex;
    double z;
    if (k > 60)
        z = pi_o_2 + 0.5 * pi_lo;
    else if (m & 2 && k < -60)
        z = 0.0;
    else
        z = detAtan(detFabs(y / x));
    if (k > 60)
        return m & 1 ? -z : z;
    switch (m) {
    case 0: return z;
    case 1: return -z;
    case 2: return pi - (z - pi_lo);
    default: return (z - pi_lo) - pi;
    }
}

/* sqrt(1 - x^2) for |x| <= 1: the square root is the exact IEEE operation (the compiler's builtin,
 * which needs no <math.h>). */
DETMATH_INLINE double detCosOfAsin(double x)
{
    const double s = (1.0 - x) * (1.0 + x);
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_sqrt(s);
#else
    return sqrt(s);
#endif
}

/* Through atan2 and a square root, both exact to the rules above; NaN outside [-1, 1]. */
DETMATH_INLINE double detAsin(double x)
{
    if (x != x || x > 1.0 || x < -1.0)
        return (x - x) / (x - x);
    return detAtan2(x, detCosOfAsin(x));
}

DETMATH_INLINE double detAcos(double x)
{
    if (x != x || x > 1.0 || x < -1.0)
        return (x - x) / (x - x);
    return detAtan2(detCosOfAsin(x), x);
}

#undef DETMATH_INLINE

#endif
