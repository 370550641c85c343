/*
 * Computes the constants that replace division by a window size: the float one by stepping between
 * neighbouring values, the integer ones by testing a rounded-up multiplier's error against the
 * largest sum.
 */
#include "blur/reciprocal.h"

namespace {
// The neighbouring floats of a positive finite float.
float nextAbove(float value) {
    // Positive floats ascend with their bit patterns, so one step reaches the neighbour.
    uint32_t bits;
    __builtin_memcpy(&bits, &value, sizeof bits);
    ++bits;
    __builtin_memcpy(&value, &bits, sizeof bits);
    return value;
}

float nextBelow(float value) {
    uint32_t bits;
    __builtin_memcpy(&bits, &value, sizeof bits);
    --bits;
    __builtin_memcpy(&value, &bits, sizeof bits);
    return value;
}

// m * divisor in double is exact: 24 bits times at most 15 bits.
bool reachesOne(float m, int32_t divisor) {
    return static_cast<double>(m) * static_cast<double>(divisor) >= 1.0;
}
}  // namespace

float blurReciprocal(int32_t divisor) {
    float m = 1.0f / static_cast<float>(divisor);
    // Rounding may leave m on either side of 1 / divisor, so it climbs first, then descends to the
    // smallest that still passes.
    while (!reachesOne(m, divisor)) {
        m = nextAbove(m);
    }
    while (reachesOne(nextBelow(m), divisor)) {
        m = nextBelow(m);
    }
    return m;
}

ShortReciprocal shortReciprocal(int32_t divisor) {
    const int64_t power = int64_t{1} << 16;
    const int64_t plain = (power + divisor - 1) / divisor;
    // For 17, plain is 3856 and its error 16; 4334 * 16 = 69344 fails, giving multiplier 57825 and
    // shift 4.
    if ((255 * static_cast<int64_t>(divisor) - 1) * (plain * divisor - power) < power) {
        return {static_cast<int32_t>(plain), 0, false};
    }
    int32_t bits = 0;
    while ((int32_t{1} << bits) < divisor) {
        ++bits;
    }
    const int64_t multiplier = (int64_t{1} << (16 + bits)) / divisor - power;
    return {static_cast<int32_t>(multiplier), bits - 1, true};
}

IntegerReciprocal integerReciprocal(int32_t divisor) {
    const uint64_t n = static_cast<uint64_t>(divisor);
    for (int32_t shift = 0; shift < 64; ++shift) {
        const uint64_t power = uint64_t{1} << shift;
        const uint64_t multiplier = (power + n - 1) / n;
        // A larger shift never gives a smaller multiplier.
        if (multiplier > 0xFFFFFFFFu) {
            break;
        }
        // For 3, shift 11 passes first, with multiplier 683: the error is 1, and 765 < 2048.
        if (255 * n * (multiplier * n - power) < power) {
            return {static_cast<uint32_t>(multiplier), shift};
        }
    }
    return {0, 0};
}
