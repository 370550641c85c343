#include "sprite/blur_path.h"

#include "sprite/blur_reciprocal.h"
#include "sprite/box_blur_scalar.h"

#if defined(__i386__) || defined(__x86_64__)
#define VARNATHE_X86 1
#include <cpuid.h>

#include "sprite/box_blur_vector.h"
#endif
// NEON is part of every arm64-v8a processor and of the armeabi-v7a that
// Android builds for: a build compiled for it runs it without asking.
#if defined(__ARM_NEON)
#define VARNATHE_NEON 1
#include "sprite/box_blur_neon.h"
#endif

namespace {
#if defined(VARNATHE_X86)
// AVX2 needs the instructions and a system that saves the 256-bit
// registers (XCR0 bits 1 and 2).
// Three cpuid instructions: each may be slow (a virtual machine traps it).
bool processorRunsAvx2() {
    if (__get_cpuid_max(0, nullptr) < 7) {
        return false;
    }
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    __cpuid(1, eax, ebx, ecx, edx);
    if ((ecx & bit_OSXSAVE) == 0 || (ecx & bit_AVX) == 0) {
        return false;
    }
    unsigned savedLow = 0, savedHigh = 0;
    __asm__("xgetbv" : "=a"(savedLow), "=d"(savedHigh) : "c"(0));
    if ((savedLow & 6u) != 6u) {
        return false;
    }
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    return (ebx & bit_AVX2) != 0;
}
#endif
}  // namespace

const char* blurPathName(BlurPath path) {
    switch (path) {
        case BlurPath::Scalar:
            return "scalar";
        case BlurPath::Sse2:
            return "SSE2";
        case BlurPath::Avx2:
            return "AVX2";
        case BlurPath::Neon:
            return "NEON";
    }
    return "?";
}

bool canRunBlurPath(BlurPath path) {
    switch (path) {
        case BlurPath::Scalar:
            return true;
        case BlurPath::Neon:
#if defined(VARNATHE_NEON)
            return true;
#else
            return false;
#endif
#if defined(VARNATHE_X86)
        case BlurPath::Sse2:
            return true;
        case BlurPath::Avx2:
            return processorRunsAvx2();
#else
        case BlurPath::Sse2:
        case BlurPath::Avx2:
            return false;
#endif
    }
    return false;
}

BlurPath fastestBlurPath() {
    if (canRunBlurPath(BlurPath::Neon)) {
        return BlurPath::Neon;
    }
    if (canRunBlurPath(BlurPath::Avx2)) {
        return BlurPath::Avx2;
    }
    if (canRunBlurPath(BlurPath::Sse2)) {
        return BlurPath::Sse2;
    }
    return BlurPath::Scalar;
}

namespace {
// The path for a radius, given the fastest path that may run.
BlurPath coveringPath(BlurPath runnable, int32_t radius) {
    return radius > maximumVectorRadius ? BlurPath::Scalar : runnable;
}
}  // namespace

BlurPath boxBlurPath(int32_t radius) {
    return coveringPath(fastestBlurPath(), radius);
}

void boxBlurWith(BlurPath path, uint32_t* const* rows, int32_t width, int32_t height,
                 int32_t radius) {
    boxBlurOnRunnablePath(canRunBlurPath(path) ? path : BlurPath::Scalar, rows, width, height,
                          radius);
}

void boxBlurOnRunnablePath(BlurPath path, uint32_t* const* rows, int32_t width, int32_t height,
                           int32_t radius) {
    if (width <= 0 || height <= 0 || radius < 0) {
        return;
    }
    switch (coveringPath(path, radius)) {
#if defined(VARNATHE_NEON)
        case BlurPath::Neon:
            neonBoxBlur(rows, width, height, radius);
            return;
#endif
#if defined(VARNATHE_X86)
        case BlurPath::Avx2:
            avx2BoxBlur(rows, width, height, radius);
            return;
        case BlurPath::Sse2:
            sse2BoxBlur(rows, width, height, radius);
            return;
#endif
        default:
            scalarBoxBlur(rows, width, height, radius);
            return;
    }
}
