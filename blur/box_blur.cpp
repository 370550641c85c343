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

namespace {
// Every vector path, fastest first: boxBlurPath takes the first one that
// canRunBlurPath allows, so which paths a build and a processor have is
// said once, above.
constexpr BlurPath vectorPathsFastestFirst[] = {BlurPath::Avx512, BlurPath::Avx2, BlurPath::Sse2,
                                                BlurPath::Neon};
}  // namespace

BlurPath boxBlurPath(int32_t radius) {
    if (radius > maximumVectorRadius) {
        return BlurPath::Scalar;
    }
    for (BlurPath path : vectorPathsFastestFirst) {
        if (canRunBlurPath(path)) {
            return path;
        }
    }
    return BlurPath::Scalar;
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
