#include "common/FpuPrecision.h"

#if defined(_WIN32)
#include <float.h>
#elif defined(__i386__) || defined(__x86_64__)
#include <fpu_control.h>
#endif

void setFpuDoublePrecision()
{
#if defined(_WIN32)
    _controlfp(_PC_53, _MCW_PC);
#if defined(_WIN64) && defined(__GNUC__)
    // The 64-bit runtimes leave the x87 precision alone (Wine's keeps 0x037f), so it is set
    // directly, as on Linux: precision control bits 8-9 = 10 (53-bit mantissa).
    unsigned short cw = 0;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    const unsigned short want = static_cast<unsigned short>((cw & ~0x0300u) | 0x0200u);
    if (want != cw)
        __asm__ volatile("fldcw %0" : : "m"(want));
#endif
#elif defined(__i386__) || defined(__x86_64__)
    fpu_control_t cw;
    _FPU_GETCW(cw);
    const fpu_control_t want = static_cast<fpu_control_t>((cw & ~_FPU_EXTENDED) | _FPU_DOUBLE);
    if (want != cw)
        _FPU_SETCW(want);
#endif
}
