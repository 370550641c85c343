// The NEON path's entry point, for ARM builds with NEON (every arm64-v8a
// processor, and armeabi-v7a as Android builds it). Needs width > 0,
// height > 0 and 0 <= radius <= maximumVectorRadius (blur_reciprocal.h).
#ifndef VARNATHE_SPRITE_BOX_BLUR_NEON_H
#define VARNATHE_SPRITE_BOX_BLUR_NEON_H

#include <cstdint>

void neonBoxBlur(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius);

#endif
