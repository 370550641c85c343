// The box blur's implementations ("paths"), all giving the same words, and
// the choice among them. boxBlur (box_blur.h) runs the fastest one this
// processor can run; boxBlurWith runs a chosen one, so that each can be
// compared with the others and timed.
#ifndef VARNATHE_SPRITE_BLUR_PATH_H
#define VARNATHE_SPRITE_BLUR_PATH_H

#include <cstdint>

enum class BlurPath {
    Scalar,  // portable, any radius
    Sse2,    // four lines at once; every x86 processor the engine runs on
    Avx2,    // eight lines at once, where the processor and system allow
    Neon,    // four lines at once; ARM builds with NEON
};

// The path's name as tests and timings print it ("scalar", "SSE2", "AVX2",
// "NEON"): constant text.
const char* blurPathName(BlurPath path);

// Whether this build and this processor can run the path. Asks the
// processor on every call; keeps nothing.
bool canRunBlurPath(BlurPath path);
// The fastest path that canRunBlurPath allows.
BlurPath fastestBlurPath();
// The path boxBlur takes for this radius on this machine: the fastest one,
// or the scalar path for a radius above what the vector paths cover
// (maximumVectorRadius in blur_reciprocal.h). Asks the processor.
BlurPath boxBlurPath(int32_t radius);

// boxBlur (box_blur.h) on the given path. A path that cannot run here, or a
// radius above what the vector paths cover (maximumVectorRadius in
// blur_reciprocal.h), runs the scalar path.
void boxBlurWith(BlurPath path, uint32_t* const* rows, int32_t width, int32_t height,
                 int32_t radius);
// boxBlurWith for a path that canRunBlurPath has allowed (or that the
// caller knows this processor runs), without asking the processor again.
void boxBlurOnRunnablePath(BlurPath path, uint32_t* const* rows, int32_t width, int32_t height,
                           int32_t radius);

#endif
