// Division by the window size 2r + 1 without a divide instruction, for the
// vector paths: as one float multiply (blurReciprocal), as one 32 x 32 ->
// 64-bit multiply and a shift (integerReciprocal), and for small windows
// in 16-bit arithmetic (shortReciprocal).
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
#ifndef VARNATHE_BLUR_RECIPROCAL_H
#define VARNATHE_BLUR_RECIPROCAL_H

#include <cstdint>

constexpr int32_t maximumVectorRadius = 8191;
constexpr int32_t maximumVectorDivisor = 2 * maximumVectorRadius + 1;

// The smallest float m with m * divisor >= 1. Needs 1 <= divisor <=
// maximumVectorDivisor.
float blurReciprocal(int32_t divisor);

// Division by a window size n as one 32 x 32 -> 64-bit multiply and a
// shift, for lanes whose float conversions are slow: floor(T / n) = (T *
// multiplier) >> shift for every T in 0 .. 255n. With k = shift, e =
// multiplier * n - 2^k (0 <= e < n) and T = q * n + rest, T * multiplier =
// 2^k (q + (rest + T * e / 2^k) / n), whose floor is q while T * e < 2^k
// for T = 255n; integerReciprocal takes the smallest such shift, which
// keeps the multiplier below 2^32 for every n up to maximumVectorDivisor.
struct IntegerReciprocal {
    uint32_t multiplier;
    int32_t shift;
};

// Needs 1 <= divisor <= maximumVectorDivisor.
IntegerReciprocal integerReciprocal(int32_t divisor);

// Division by a small window size in 16-bit arithmetic, for sums below
// 2^16: n = 2r + 1 <= maximumShortDivisor = 257 gives sums of at most
// 255 * 257 = 65535.
//
// For n = 3 to 15, 21, 29, 33 and 99, one 16-bit multiply-high:
//   floor(T / n) = (T * multiplier) >> 16   for every T in 0 .. 255n
// with multiplier = ceil(2^16 / n): writing e = multiplier * n - 2^16 (0 <=
// e < n) and T = q * n + rest, the product is 2^16 (q + (rest + T * e /
// 2^16) / n), whose floor is q as long as T * e < 2^16 for the largest T,
// 255n - 1 (n = 1 would need the multiplier 2^16, so radius 0 divides by
// float).
//
// For every other odd n up to 257 the multiplier takes 17 bits, whose top
// bit is added back within 16 bits by an average (addBack):
//   t = (T * multiplier) >> 16,  floor(T / n) = ((t + T + 1) >> 1) >> shift
// with l = ceil(log2 n), multiplier = floor(2^(16 + l) / n) - 2^16 (below
// 2^16, as 2^(l - 1) < n < 2^l) and shift = l - 1 (the average of two 16-bit
// values needs no 17th bit). The result is floor((T * m + 2^16) / 2^(16 +
// l)) for m = multiplier + 2^16; with m * n = 2^(16 + l) - d (0 < d < n) and
// T = q * n + rest, that is q plus rest / n - (T * d / n - 2^16) / 2^(16 +
// l), which stays in 0 .. 1: below 1 because n < 2^l, at least 0 because q
// * d < 255 * 257 < 2^16 for rest = 0 and far more room for rest > 0.
constexpr int32_t minimumShortRadius = 1;
constexpr int32_t maximumShortRadius = 128;
constexpr int32_t maximumShortDivisor = 2 * maximumShortRadius + 1;
struct ShortReciprocal {
    int32_t multiplier;
    int32_t shift;
    bool addBack;
};

// Needs 3 <= divisor <= maximumShortDivisor.
ShortReciprocal shortReciprocal(int32_t divisor);

#endif
