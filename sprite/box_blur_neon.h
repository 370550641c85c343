// The NEON path's entry point, for ARM builds with NEON (every arm64-v8a
// processor, and armeabi-v7a as Android builds it). Needs width > 0,
// height > 0 and 0 <= radius <= maximumVectorRadius (blur_reciprocal.h).
#ifndef VARNATHE_SPRITE_BOX_BLUR_NEON_H
#define VARNATHE_SPRITE_BOX_BLUR_NEON_H

#include <cstdint>

// Division by a window size n as one 32 x 32 -> 64-bit multiply and a
// shift: floor(T / n) = (T * multiplier) >> shift for every T in 0 ..
// 255n. With k = shift, e = multiplier * n - 2^k (0 <= e < n) and T = q * n
// + rest, T * multiplier = 2^k (q + (rest + T * e / 2^k) / n), whose floor
// is q while T * e < 2^k for T = 255n; neonReciprocal takes the smallest
// such shift, which keeps the multiplier below 2^32 for every n up to
// maximumVectorDivisor. Needs 1 <= divisor <= maximumVectorDivisor.
struct NeonReciprocal {
    uint32_t multiplier;
    int32_t shift;
};
NeonReciprocal neonReciprocal(int32_t divisor);

void neonBoxBlur(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius);

#endif
