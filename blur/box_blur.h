// The box blur over raw rows, without a host: a horizontal then a vertical
// pass, in place, each pixel the floor of its window's channel means with
// the window of 2 * radius + 1 positions clamped at the edges (an outside
// position counts the edge pixel as it is at that moment), and alpha 255.
// Within a pass every read sees the words already written, so colour is
// carried rightwards, then downwards.
//
// rows: height pointers to width 32-bit words each, row 0 at the top; a
// word holds blue in bits 0-7, green in 8-15, red in 16-23 and alpha in
// 24-31, which is never read.
//
// The blur has several implementations ("paths"), all giving the same
// words: the scalar one and one per instruction set (blur/x86/,
// blur/arm/), listed once in VARNATHE_BLUR_PATHS. boxBlur takes the
// fastest that this processor runs; tests and timings run and name a
// chosen one.
//
// A new instruction set:
//   1. blur/<architecture>/<set>.cpp: its basic operations
//      (blur/kernel/operations.h lists them), its Set (blur/kernel/passes.h)
//      and its entry, <set>BoxBlur, which calls blurPasses<Set>;
//   2. the entry's declaration in blur/entries.h, with the build that has
//      it (a constant there) and, if the processor must be asked, the
//      question (blur/x86/processor.h for x86);
//   3. its row in VARNATHE_BLUR_PATHS below, at its place by speed;
//   4. its source and compiler options in blur/CMakeLists.txt;
//   5. machineRuns in tests/box_blur_kernels_test.cpp (the compiler's own
//      check, which the build requires for every path), and its name in
//      docs/building.md.
#ifndef VARNATHE_BLUR_BOX_BLUR_H
#define VARNATHE_BLUR_BOX_BLUR_H

#include <cstdint>

#include "blur/blur_passes.h"

// A negative radius, or a width or height of 0 or less, leaves the rows
// untouched. The sums are wide enough for every radius. Allocates nothing,
// keeps nothing but the processor's answer (asked once per process), uses
// no second pixel buffer; the cost per pixel does not depend on the radius.
void boxBlur(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius);

// Every path, fastest first: PATH(enumerator, name as tests and timings
// print it, entry, the build that has it, the question whether this
// processor runs it), the last three in blur/entries.h.
//   Avx512  sixteen lines at once; 64-bit x86 builds, where the processor
//           and system allow
//   Avx2    eight lines at once, where the processor and system allow
//   Sse2    four lines at once; every x86 processor the engine runs on
//   Neon    four lines at once; ARM builds with NEON
//   Scalar  portable, any radius; the path when no other runs
// clang-format off
#define VARNATHE_BLUR_PATHS(PATH) \
    PATH(Avx512, "AVX-512", avx512BoxBlur, x86_64Build, processorRunsAvx512) \
    PATH(Avx2, "AVX2", avx2BoxBlur, x86Build, processorRunsAvx2) \
    PATH(Sse2, "SSE2", sse2BoxBlur, x86Build, alwaysRuns) \
    PATH(Neon, "NEON", neonBoxBlur, neonBuild, alwaysRuns) \
    PATH(Scalar, "scalar", scalarBoxBlur, true, alwaysRuns)
// clang-format on

#define VARNATHE_BLUR_PATH_ENUMERATOR(enumerator, name, entry, built, runs) enumerator,
enum class BlurPath { VARNATHE_BLUR_PATHS(VARNATHE_BLUR_PATH_ENUMERATOR) };
#undef VARNATHE_BLUR_PATH_ENUMERATOR

// Every path, fastest first.
#define VARNATHE_BLUR_PATH_VALUE(enumerator, name, entry, built, runs) BlurPath::enumerator,
constexpr BlurPath everyBlurPath[] = {VARNATHE_BLUR_PATHS(VARNATHE_BLUR_PATH_VALUE)};
#undef VARNATHE_BLUR_PATH_VALUE

// The path's name as tests and timings print it ("AVX-512", "AVX2",
// "SSE2", "NEON", "scalar"): constant text.
const char* blurPathName(BlurPath path);

// Whether this build and this processor can run the path. The processor is
// asked at the first call only.
bool canRunBlurPath(BlurPath path);

// The path boxBlur takes for this radius: the fastest one canRunBlurPath
// allows, or the scalar path for a radius above what the vector paths
// cover (maximumVectorRadius in blur/reciprocal.h).
BlurPath boxBlurPath(int32_t radius);

// boxBlur on the given path, without asking the processor: the caller
// knows that it runs the path. passes says which of the two passes run
// (blur/blur_passes.h). A path that this build does not have, or a
// radius above what the vector paths cover, runs the scalar path.
void boxBlurOnPath(BlurPath path, uint32_t* const* rows, int32_t width, int32_t height,
                   int32_t radius, BlurPasses passes = BlurPasses::Both);

#endif
