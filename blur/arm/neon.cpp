// The NEON path: the kernel (blur/kernel/passes.h) on four lanes of NEON
// registers, for ARM builds with NEON (every arm64-v8a processor, and
// armeabi-v7a as Android builds it). Its 32-bit sums divide by an integer
// multiply and shift (integerReciprocal, blur/reciprocal.h), which keeps
// the path fast where NEON's float conversions are slow.
#include <arm_neon.h>

#include <cstdint>

#include "blur/entries.h"
#include "blur/kernel/passes.h"
#include "blur/reciprocal.h"

namespace {

// These three casts change only the type, not the register's bits: on little-endian ARM, 32-bit
// lane k is 16-bit lanes 2k (low half) and 2k + 1.
uint16x8_t halves(uint32x4_t value) {
    return vreinterpretq_u16_u32(value);
}
uint32x4_t words(uint16x8_t value) {
    return vreinterpretq_u32_u16(value);
}
uint8x16_t bytes(uint32x4_t value) {
    return vreinterpretq_u8_u32(value);
}

// Kept apart from NeonLanes because that struct is still incomplete while its base Compound is
// instantiated, so the base cannot read the vector type or lane count from it there.
struct NeonShape {
    using Vector = uint32x4_t;
    static constexpr int32_t count = 4;
};

// The basic operations on four lanes of 32 bits (blur/kernel/operations.h);
// the 16-bit ones on the same registers seen as eight lanes.
struct NeonLanes : Compound<NeonLanes, NeonShape> {
    static Vector load(const uint32_t* words) { return vld1q_u32(words); }
    static void store(uint32_t* words, Vector value) { vst1q_u32(words, value); }
    static Vector zero() { return vdupq_n_u32(0); }
    static Vector splat(uint32_t value) { return vdupq_n_u32(value); }
    static Vector bitAnd(Vector a, Vector b) { return vandq_u32(a, b); }
    static Vector bitOr(Vector a, Vector b) { return vorrq_u32(a, b); }
    // The second operand is the inverted one: a & ~b.
    static Vector bitAndNot(Vector a, Vector b) { return vbicq_u32(a, b); }
    // The count is a template argument because the intrinsic takes only a compile-time constant.
    template <int bits>
    static Vector shiftLeft(Vector value) {
        return vshlq_n_u32(value, bits);
    }
    template <int bits>
    static Vector shiftRight(Vector value) {
        return vshrq_n_u32(value, bits);
    }
    static Vector add(Vector a, Vector b) { return vaddq_u32(a, b); }
    static Vector subtract(Vector a, Vector b) { return vsubq_u32(a, b); }
    static Vector times(Vector channel, int32_t factor) {
        return vmulq_n_u32(channel, static_cast<uint32_t>(factor));
    }
    // Both pairs are read into upper and lower before the first write, so the transpose can work
    // in place. Word 0 becomes lane 0 of all four inputs, word 2 their lane 2; a second call
    // restores the input.
    static void transpose(Vector* words) {
        const uint32x4x2_t upper = vtrnq_u32(words[0], words[1]);
        const uint32x4x2_t lower = vtrnq_u32(words[2], words[3]);
        words[0] = vcombine_u32(vget_low_u32(upper.val[0]), vget_low_u32(lower.val[0]));
        words[1] = vcombine_u32(vget_low_u32(upper.val[1]), vget_low_u32(lower.val[1]));
        words[2] = vcombine_u32(vget_high_u32(upper.val[0]), vget_high_u32(lower.val[0]));
        words[3] = vcombine_u32(vget_high_u32(upper.val[1]), vget_high_u32(lower.val[1]));
    }
    // floor(sum / n): the 64-bit products, shifted right.
    struct Divisor {
        uint32x2_t multiplier;
        int64x2_t shift;  // negative: a right shift
    };
    static Divisor divisor(int32_t windowSize) {
        const IntegerReciprocal reciprocal = integerReciprocal(windowSize);
        return {vdup_n_u32(reciprocal.multiplier), vdupq_n_s64(-reciprocal.shift)};
    }
    // A sum times the 32-bit multiplier can exceed 32 bits, so each half is widened to two 64-bit
    // products. The shift truncates, which gives the floor, and narrowing loses nothing because a
    // mean is at most 255.
    static Vector divide(Vector sum, const Divisor& by) {
        const uint64x2_t low = vmull_u32(vget_low_u32(sum), by.multiplier);
        const uint64x2_t high = vmull_u32(vget_high_u32(sum), by.multiplier);
        return vcombine_u32(vmovn_u64(vshlq_u64(low, by.shift)),
                            vmovn_u64(vshlq_u64(high, by.shift)));
    }

    // Each half wraps modulo 2^16 by itself: 0xFFFF + 1 gives 0 and carries nothing into the
    // neighbouring half.
    static Vector add16(Vector a, Vector b) { return words(vaddq_u16(halves(a), halves(b))); }
    static Vector subtract16(Vector a, Vector b) { return words(vsubq_u16(halves(a), halves(b))); }
    static Vector splat16(int32_t value) {
        return words(vdupq_n_u16(static_cast<uint16_t>(value)));
    }
    static Vector multiplyLow16(Vector a, Vector b) {
        return words(vmulq_u16(halves(a), halves(b)));
    }
    // Keeps bits 16 to 31 of each full 32-bit product: 0x8000 * 6 = 0x30000 gives 3.
    static Vector multiplyHigh16(Vector a, Vector b) {
        const uint32x4_t low = vmull_u16(vget_low_u16(halves(a)), vget_low_u16(halves(b)));
        const uint32x4_t high = vmull_u16(vget_high_u16(halves(a)), vget_high_u16(halves(b)));
        return words(vcombine_u16(vshrn_n_u32(low, 16), vshrn_n_u32(high, 16)));
    }
    // Rounds up, (a + b + 1) >> 1, without overflowing in between: 2 and 3 give 3, and 65535 with
    // itself stays 65535.
    static Vector average16(Vector a, Vector b) { return words(vrhaddq_u16(halves(a), halves(b))); }
    using ShiftCount = int16x8_t;  // negative: a right shift
    // Negated because NEON's shift by a variable count goes left for positive counts; shiftRight16
    // relies on this sign.
    static ShiftCount shiftCount(int32_t bits) { return vdupq_n_s16(static_cast<int16_t>(-bits)); }
    static Vector shiftRight16(Vector value, ShiftCount bits) {
        return words(vshlq_u16(halves(value), bits));
    }
    // With a zero b, each of the first eight bytes of a becomes a 16-bit lane of its own value.
    static Vector interleaveLowBytes(Vector a, Vector b) {
        return vreinterpretq_u32_u8(vzipq_u8(bytes(a), bytes(b)).val[0]);
    }
    static Vector interleaveHighBytes(Vector a, Vector b) {
        return vreinterpretq_u32_u8(vzipq_u8(bytes(a), bytes(b)).val[1]);
    }
    // Narrowing drops the upper byte without saturating, so lanes must already be at most 255: 256
    // would become 0.
    static Vector packBytes(Vector low, Vector high) {
        return vreinterpretq_u32_u8(vcombine_u8(vmovn_u16(halves(low)), vmovn_u16(halves(high))));
    }

    // Chooses bit by bit, a where the mask has 1 and b where it has 0, so taking whole lanes needs
    // masks of all ones or all zeros.
    static Vector select(Vector mask, Vector a, Vector b) { return vbslq_u32(mask, a, b); }
};

struct NeonSet : SetOf<NeonLanes> {};

}  // namespace

// Checks no argument itself: boxBlurOnPath has already returned for empty sizes and negative
// radii, and sent radii above maximumVectorRadius to the scalar path.
void neonBoxBlur(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius,
                 BlurPasses passes) {
    blurPasses<NeonSet>(rows, width, height, radius, passes);
}
