// The choice of path: the fastest that this build has and this processor
// runs, asked once, then the path's entry (blur/entries.h).
#include "blur/box_blur.h"

#include "blur/entries.h"
#include "blur/reciprocal.h"
#if defined(__i386__) || defined(__x86_64__)
#include "blur/x86/processor.h"
#endif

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
        case BlurPath::Avx512:
            return "AVX-512";
    }
    return "?";
}

// SSE2 is part of every x86 processor the engine runs on, and NEON of every
// arm64-v8a processor and of the armeabi-v7a that Android builds for: a
// build compiled for either runs it without asking.
bool canRunBlurPath(BlurPath path) {
    switch (path) {
        case BlurPath::Scalar:
            return true;
#if defined(__i386__) || defined(__x86_64__)
        case BlurPath::Sse2:
            return true;
        case BlurPath::Avx2:
            return processorRunsAvx2();
        case BlurPath::Avx512:
#if defined(__x86_64__)
            return processorRunsAvx512();
#else
            return false;
#endif
        case BlurPath::Neon:
            return false;
#elif defined(__ARM_NEON)
        case BlurPath::Neon:
            return true;
        case BlurPath::Sse2:
        case BlurPath::Avx2:
        case BlurPath::Avx512:
            return false;
#else
        case BlurPath::Sse2:
        case BlurPath::Avx2:
        case BlurPath::Neon:
        case BlurPath::Avx512:
            return false;
#endif
    }
    return false;
}

BlurPath boxBlurPath(int32_t radius) {
    if (radius > maximumVectorRadius) {
        return BlurPath::Scalar;
    }
#if defined(__x86_64__)
    if (processorRunsAvx512()) {
        return BlurPath::Avx512;
    }
#endif
#if defined(__i386__) || defined(__x86_64__)
    return processorRunsAvx2() ? BlurPath::Avx2 : BlurPath::Sse2;
#elif defined(__ARM_NEON)
    return BlurPath::Neon;
#else
    return BlurPath::Scalar;
#endif
}

void boxBlurOnPath(BlurPath path, uint32_t* const* rows, int32_t width, int32_t height,
                   int32_t radius, BlurPasses passes) {
    if (width <= 0 || height <= 0 || radius < 0) {
        return;
    }
    if (radius > maximumVectorRadius) {
        path = BlurPath::Scalar;
    }
    switch (path) {
#if defined(__x86_64__)
        case BlurPath::Avx512:
            avx512BoxBlur(rows, width, height, radius, passes);
            return;
#endif
#if defined(__i386__) || defined(__x86_64__)
        case BlurPath::Avx2:
            avx2BoxBlur(rows, width, height, radius, passes);
            return;
        case BlurPath::Sse2:
            sse2BoxBlur(rows, width, height, radius, passes);
            return;
#endif
#if defined(__ARM_NEON)
        case BlurPath::Neon:
            neonBoxBlur(rows, width, height, radius, passes);
            return;
#endif
        default:
            scalarBoxBlur(rows, width, height, radius, passes);
            return;
    }
}

void boxBlur(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius) {
    boxBlurOnPath(boxBlurPath(radius), rows, width, height, radius);
}
