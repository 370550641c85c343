// Every path's entry, one per instruction set (blur/x86/, blur/arm/) and
// the scalar one, as boxBlurOnPath (blur/box_blur.cpp) calls them, and the
// builds that have them, as VARNATHE_BLUR_PATHS (blur/box_blur.h) names
// them. Each entry needs width > 0, height > 0 and 0 <= radius (the vector
// entries: radius <= maximumVectorRadius, blur/reciprocal.h), and a build
// and processor that run it. Every entry is declared on every build but
// defined only in a build that has it; box_blur.cpp names the others only
// in discarded branches of `if constexpr`.
#ifndef VARNATHE_BLUR_ENTRIES_H
#define VARNATHE_BLUR_ENTRIES_H

#include <cstdint>

#include "blur/blur_passes.h"

// The engine may call with a stack aligned to 4 bytes only (32-bit
// Windows, and any 32-bit x86 caller on Linux); the vector entries realign
// it on entry for their 16- and 32-byte spills.
#if defined(__i386__)
#define VARNATHE_REALIGN_STACK __attribute__((force_align_arg_pointer))
#else
#define VARNATHE_REALIGN_STACK
#endif

// A realigning entry's arguments still lie on the caller's stack, aligned
// to 4 bytes only; yet clang passes them on to the kernel with one aligned
// 16-byte copy, as if they lay on the realigned stack (a fault when the
// caller's stack is not 16-byte aligned). Taking each through a register
// first makes every copy one word. Nothing to do elsewhere.
template <typename Value>
inline void throughRegister(Value& value) {
#if defined(__i386__)
    __asm__("" : "+r"(value));
#else
    (void)value;
#endif
}
template <typename... Values>
inline void throughRegisters(Values&... values) {
    (throughRegister(values), ...);
}

#if defined(__i386__) || defined(__x86_64__)
constexpr bool x86Build = true;
#else
constexpr bool x86Build = false;
#endif
// The AVX-512 path needs the sixteen more vector registers of 64-bit x86
// (blur/x86/avx512.cpp).
#if defined(__x86_64__)
constexpr bool x86_64Build = true;
#else
constexpr bool x86_64Build = false;
#endif
#if defined(__ARM_NEON)
constexpr bool neonBuild = true;
#else
constexpr bool neonBuild = false;
#endif

// The question for a path that every processor of its builds runs: SSE2 is
// part of every x86 processor the engine runs on, and NEON of every
// arm64-v8a processor and of the armeabi-v7a that Android builds for.
inline bool alwaysRuns() {
    return true;
}

void scalarBoxBlur(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius,
                   BlurPasses passes);
VARNATHE_REALIGN_STACK void sse2BoxBlur(uint32_t* const* rows, int32_t width, int32_t height,
                                        int32_t radius, BlurPasses passes);
VARNATHE_REALIGN_STACK void avx2BoxBlur(uint32_t* const* rows, int32_t width, int32_t height,
                                        int32_t radius, BlurPasses passes);
void avx512BoxBlur(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius,
                   BlurPasses passes);
void neonBoxBlur(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius,
                 BlurPasses passes);

#endif
