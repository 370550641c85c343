// The choice of path: the fastest that this build has and this processor
// runs, asked once, then the path's entry (blur/entries.h); each walks
// VARNATHE_BLUR_PATHS (blur/box_blur.h).
#include "blur/box_blur.h"

#include "blur/entries.h"
#include "blur/reciprocal.h"
#include "blur/x86/processor.h"

const char* blurPathName(BlurPath path) {
    switch (path) {
#define VARNATHE_BLUR_PATH_NAME(enumerator, name, entry, built, runs) \
    case BlurPath::enumerator:                                        \
        return name;
        VARNATHE_BLUR_PATHS(VARNATHE_BLUR_PATH_NAME)
#undef VARNATHE_BLUR_PATH_NAME
    }
    return "?";
}

// A path that the build does not have is never asked about: its question
// (blur/x86/processor.h) is defined only in the builds that have it.
bool canRunBlurPath(BlurPath path) {
    switch (path) {
#define VARNATHE_BLUR_PATH_RUNS(enumerator, name, entry, built, runs) \
    case BlurPath::enumerator:                                        \
        if constexpr (built) {                                        \
            return runs();                                            \
        }                                                             \
        return false;
        VARNATHE_BLUR_PATHS(VARNATHE_BLUR_PATH_RUNS)
#undef VARNATHE_BLUR_PATH_RUNS
    }
    return false;
}

BlurPath boxBlurPath(int32_t radius) {
    if (radius > maximumVectorRadius) {
        return BlurPath::Scalar;
    }
    for (BlurPath path : everyBlurPath) {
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
#define VARNATHE_BLUR_PATH_ENTRY(enumerator, name, entry, built, runs) \
    case BlurPath::enumerator:                                         \
        if constexpr (built) {                                         \
            entry(rows, width, height, radius, passes);                \
            return;                                                    \
        }                                                              \
        break;
        VARNATHE_BLUR_PATHS(VARNATHE_BLUR_PATH_ENTRY)
#undef VARNATHE_BLUR_PATH_ENTRY
    }
    scalarBoxBlur(rows, width, height, radius, passes);
}

void boxBlur(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius) {
    boxBlurOnPath(boxBlurPath(radius), rows, width, height, radius);
}
