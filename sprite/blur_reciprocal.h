// Division by the window size 2r + 1 as one float multiply, for the vector
// paths.
//
// For a window size n <= maximumVectorDivisor and every channel sum T in
// 0 .. 255 * n, truncating the float product T * blurReciprocal(n) gives
// exactly floor(T / n), under any rounding mode:
//   m = blurReciprocal(n) is the smallest float >= 1/n, so m < (1/n)(1 + 2^-23).
//   T < 2^24 converts to float exactly. T * m >= T/n >= k = floor(T/n), and
//   k is a float, so the rounded product is >= k. T <= k*n + n - 1 gives
//   T * m < k + 1 - 1/n + 256 * 2^-23, and rounding adds at most one ulp
//   below 256 (2^-16): the product stays below k + 1 - 1/n + 2^-15 + 2^-16,
//   which is below k + 1 while 1/n > 2^-15 + 2^-16, i.e. n < 21845.
// The limit keeps a margin under that.
#ifndef VARNATHE_SPRITE_BLUR_RECIPROCAL_H
#define VARNATHE_SPRITE_BLUR_RECIPROCAL_H

#include <cstdint>

constexpr int32_t maximumVectorRadius = 8191;
constexpr int32_t maximumVectorDivisor = 2 * maximumVectorRadius + 1;

// The smallest float m with m * divisor >= 1. Needs 1 <= divisor <=
// maximumVectorDivisor.
float blurReciprocal(int32_t divisor);

#endif
