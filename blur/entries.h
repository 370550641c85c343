// Every path's entry, one per instruction set (blur/x86/, blur/arm/) and
// the scalar one, as boxBlurOnPath (blur/box_blur.cpp) calls them. Each
// needs width > 0, height > 0 and 0 <= radius (the vector entries: radius
// <= maximumVectorRadius, blur/reciprocal.h), and a build and processor
// that run it.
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

void scalarBoxBlur(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius,
                   BlurPasses passes);

#if defined(__i386__) || defined(__x86_64__)
VARNATHE_REALIGN_STACK void sse2BoxBlur(uint32_t* const* rows, int32_t width, int32_t height,
                                        int32_t radius, BlurPasses passes);
VARNATHE_REALIGN_STACK void avx2BoxBlur(uint32_t* const* rows, int32_t width, int32_t height,
                                        int32_t radius, BlurPasses passes);
#endif
#if defined(__x86_64__)
void avx512BoxBlur(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius,
                   BlurPasses passes);
#endif

#if defined(__ARM_NEON)
void neonBoxBlur(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius,
                 BlurPasses passes);
#endif

#endif
