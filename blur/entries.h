// Every path's entry, one per instruction set (blur/x86/, blur/arm/) and
// the scalar one, as boxBlurOnPath (blur/box_blur.cpp) calls them. Each
// needs width > 0, height > 0 and 0 <= radius (the vector entries: radius
// <= maximumVectorRadius, blur/reciprocal.h), and a build and processor
// that run it.
#ifndef VARNATHE_BLUR_ENTRIES_H
#define VARNATHE_BLUR_ENTRIES_H

#include <cstdint>

#include "blur/box_blur.h"

// The engine may call with a stack aligned to 4 bytes only (32-bit
// Windows, and any 32-bit x86 caller on Linux); the vector entries realign
// it on entry for their 16- and 32-byte spills.
#if defined(__i386__)
#define VARNATHE_REALIGN_STACK __attribute__((force_align_arg_pointer))
#else
#define VARNATHE_REALIGN_STACK
#endif

// A realigned entry's own arguments still lie where the caller put them,
// perhaps 4 bytes past a 16-byte boundary, and a compiler may read
// neighbouring ones as one 16-byte block with an aligned load all the same
// (clang does, for the four words of rows, width, height and radius). The
// entries take each argument through a register of its own, which keeps
// every read of them to its own 4 bytes.
template <typename Value>
inline Value entryArgument(Value value) {
#if defined(__i386__)
    __asm__("" : "+r"(value));
#endif
    return value;
}

void scalarBoxBlur(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius,
                   BlurPasses passes);

#if defined(__i386__) || defined(__x86_64__)
VARNATHE_REALIGN_STACK void sse2BoxBlur(uint32_t* const* rows, int32_t width, int32_t height,
                                        int32_t radius, BlurPasses passes);
VARNATHE_REALIGN_STACK void avx2BoxBlur(uint32_t* const* rows, int32_t width, int32_t height,
                                        int32_t radius, BlurPasses passes);
#endif

#if defined(__ARM_NEON)
void neonBoxBlur(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius,
                 BlurPasses passes);
#endif

#endif
