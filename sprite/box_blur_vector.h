// The vector paths' entry points. Both need width > 0, height > 0 and
// 0 <= radius <= maximumVectorRadius, and a processor that runs them.
#ifndef VARNATHE_SPRITE_BOX_BLUR_VECTOR_H
#define VARNATHE_SPRITE_BOX_BLUR_VECTOR_H

#include <cstdint>

// The engine may call with a stack aligned to 4 bytes only (32-bit
// Windows); the vector paths realign it on entry for their 16- and 32-byte
// spills.
#if defined(__i386__)
#define VARNATHE_REALIGN_STACK __attribute__((force_align_arg_pointer))
#else
#define VARNATHE_REALIGN_STACK
#endif

VARNATHE_REALIGN_STACK void sse2BoxBlur(uint32_t* const* rows, int32_t width, int32_t height,
                                        int32_t radius);
VARNATHE_REALIGN_STACK void avx2BoxBlur(uint32_t* const* rows, int32_t width, int32_t height,
                                        int32_t radius);

#endif
