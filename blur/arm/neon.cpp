// The NEON path: the kernel (blur/kernel/passes.h) on four lanes of NEON
// registers, for ARM builds with NEON (every arm64-v8a processor, and
// armeabi-v7a as Android builds it). Its 32-bit sums divide by an integer
// multiply and shift (integerReciprocal, blur/reciprocal.h), which keeps
// the path fast where NEON's float conversions are slow, as under
// emulation.
#include <arm_neon.h>

#include <cstdint>

#include "blur/entries.h"
#include "blur/kernel/passes.h"
#include "blur/reciprocal.h"

namespace {

// Four lanes of 32 bits: the Lanes of the kernel (channel values in the low
// byte of each lane; sums stay below 2^22).
struct NeonLanes {
    static constexpr int32_t count = 4;
    using Vector = uint32x4_t;

    struct Divisor {
        uint32x2_t multiplier;
        int64x2_t shift;  // negative: a right shift
    };
    static Divisor divisor(int32_t windowSize) {
        const IntegerReciprocal reciprocal = integerReciprocal(windowSize);
        return {vdup_n_u32(reciprocal.multiplier), vdupq_n_s64(-reciprocal.shift)};
    }

    static Vector load(const uint32_t* words) { return vld1q_u32(words); }
    static void store(uint32_t* words, Vector value) { vst1q_u32(words, value); }
    // Word `column` of rows[0] .. rows[3], lane k from rows[k].
    static Vector gatherColumn(uint32_t* const* rows, int32_t column) {
        Vector words = vdupq_n_u32(rows[0][column]);
        words = vsetq_lane_u32(rows[1][column], words, 1);
        words = vsetq_lane_u32(rows[2][column], words, 2);
        return vsetq_lane_u32(rows[3][column], words, 3);
    }
    static void scatterColumn(uint32_t* const* rows, int32_t column, Vector words) {
        rows[0][column] = vgetq_lane_u32(words, 0);
        rows[1][column] = vgetq_lane_u32(words, 1);
        rows[2][column] = vgetq_lane_u32(words, 2);
        rows[3][column] = vgetq_lane_u32(words, 3);
    }
    // Transposes 4 x 4 words in registers: afterwards words[k] holds lane k
    // of every vector before, vector j's in lane j.
    static void transpose(Vector* words) {
        const uint32x4x2_t upper = vtrnq_u32(words[0], words[1]);
        const uint32x4x2_t lower = vtrnq_u32(words[2], words[3]);
        words[0] = vcombine_u32(vget_low_u32(upper.val[0]), vget_low_u32(lower.val[0]));
        words[1] = vcombine_u32(vget_low_u32(upper.val[1]), vget_low_u32(lower.val[1]));
        words[2] = vcombine_u32(vget_high_u32(upper.val[0]), vget_high_u32(lower.val[0]));
        words[3] = vcombine_u32(vget_high_u32(upper.val[1]), vget_high_u32(lower.val[1]));
    }

    static Vector blue(Vector words) { return vandq_u32(words, vdupq_n_u32(0xFF)); }
    static Vector green(Vector words) {
        return vandq_u32(vshrq_n_u32(words, 8), vdupq_n_u32(0xFF));
    }
    static Vector red(Vector words) { return vandq_u32(vshrq_n_u32(words, 16), vdupq_n_u32(0xFF)); }
    // Opaque words from channel values of at most 255.
    static Vector join(Vector blue, Vector green, Vector red) {
        const Vector alpha = vdupq_n_u32(0xFF000000u);
        return vorrq_u32(vorrq_u32(vshlq_n_u32(red, 16), vshlq_n_u32(green, 8)),
                         vorrq_u32(blue, alpha));
    }

    static Vector zero() { return vdupq_n_u32(0); }
    // Blue in the low and red in the high 16 bits of each lane.
    static Vector blueAndRed(Vector words) { return vandq_u32(words, vdupq_n_u32(0x00FF00FF)); }
    static Vector lowHalves(Vector pairs) { return vandq_u32(pairs, vdupq_n_u32(0xFFFF)); }
    static Vector highHalves(Vector pairs) { return vshrq_n_u32(pairs, 16); }

    static Vector add(Vector a, Vector b) { return vaddq_u32(a, b); }
    static Vector subtract(Vector a, Vector b) { return vsubq_u32(a, b); }
    static Vector times(Vector channel, int32_t factor) {
        return vmulq_n_u32(channel, static_cast<uint32_t>(factor));
    }
    // floor(sum / n) for divisor(n): the 64-bit products, shifted right.
    static Vector divide(Vector sum, const Divisor& by) {
        const uint64x2_t low = vmull_u32(vget_low_u32(sum), by.multiplier);
        const uint64x2_t high = vmull_u32(vget_high_u32(sum), by.multiplier);
        return vcombine_u32(vmovn_u64(vshlq_u64(low, by.shift)),
                            vmovn_u64(vshlq_u64(high, by.shift)));
    }
};

// The lanes of NeonLanes in 16-bit lanes: the four channels of each of
// four words spread over two vectors (spread_tiles.h).
struct NeonShortLanes {
    using Wide = NeonLanes;
    using Vector = uint16x8_t;
    // The compiler chooses whether the ring's block moves are inlined
    // (short_lanes.h).
    static constexpr bool inlineRingMoves = false;

    // Each lane modulo 2^16.
    static Vector add(Vector a, Vector b) { return vaddq_u16(a, b); }
    static Vector subtract(Vector a, Vector b) { return vsubq_u16(a, b); }
    static Vector times(Vector halves, int32_t factor) {
        return vmulq_n_u16(halves, static_cast<uint16_t>(factor));
    }

    // The multiplier of shortReciprocal(n), and its shift as a negative
    // count (a right shift) in every half.
    struct Divisor {
        uint16x4_t multiplier;
        int16x8_t shift;
    };
    static Divisor divisor(ShortReciprocal reciprocal) {
        return {vdup_n_u16(static_cast<uint16_t>(reciprocal.multiplier)),
                vdupq_n_s16(static_cast<int16_t>(-reciprocal.shift))};
    }
    // The high 16 bits of each half times the multiplier.
    static Vector multiplyHigh(Vector sum, uint16x4_t multiplier) {
        const uint32x4_t low = vmull_u16(vget_low_u16(sum), multiplier);
        const uint32x4_t high = vmull_u16(vget_high_u16(sum), multiplier);
        return vcombine_u16(vshrn_n_u32(low, 16), vshrn_n_u32(high, 16));
    }
    // floor(sum / n) in each half for divisor(shortReciprocal(n)).
    static Vector divide(Vector sum, const Divisor& by) {
        return vshlq_u16(multiplyHigh(sum, by.multiplier), by.shift);
    }
    // The same for a shortReciprocal(n) with addBack: (t + sum + 1) >> 1.
    static Vector divideAddingBack(Vector sum, const Divisor& by) {
        return vshlq_u16(vrhaddq_u16(multiplyHigh(sum, by.multiplier), sum), by.shift);
    }
    // The same for a shortReciprocal(n) of shift 0: the multiply-high alone.
    static Vector multiplyHigh(Vector sum, const Divisor& by) {
        return multiplyHigh(sum, by.multiplier);
    }

    // The bytes of words 0 and 1 (spreadLow) or 2 and 3 (spreadHigh) in
    // 16-bit lanes, in their order.
    static Vector spreadLow(Wide::Vector words) {
        return vmovl_u8(vget_low_u8(vreinterpretq_u8_u32(words)));
    }
    static Vector spreadHigh(Wide::Vector words) {
        return vmovl_u8(vget_high_u8(vreinterpretq_u8_u32(words)));
    }
    // Entering minus leaving byte of blue, green and red, spread as
    // spreadLow or spreadHigh, modulo 2^16, and 0 for alpha: one widening
    // subtract of the bytes with alpha masked off.
    static uint8x16_t colours(Wide::Vector words) {
        return vreinterpretq_u8_u32(vandq_u32(words, vdupq_n_u32(0x00FFFFFFu)));
    }
    static Vector differenceLow(Wide::Vector entering, Wide::Vector leaving) {
        return vsubl_u8(vget_low_u8(colours(entering)), vget_low_u8(colours(leaving)));
    }
    static Vector differenceHigh(Wide::Vector entering, Wide::Vector leaving) {
        return vsubl_u8(vget_high_u8(colours(entering)), vget_high_u8(colours(leaving)));
    }
    // The words whose bytes are the 16-bit lanes (each at most 255) of
    // spreadLow and spreadHigh.
    static Wide::Vector pack(Vector low, Vector high) {
        return vreinterpretq_u32_u8(vcombine_u8(vmovn_u16(low), vmovn_u16(high)));
    }
    // Every alpha lane of spread sums set to value.
    static Vector withAlpha(Vector sums, int32_t value) {
        const Vector alphaLanes = vreinterpretq_u16_u64(vdupq_n_u64(0xFFFF000000000000ull));
        return vbslq_u16(alphaLanes, vdupq_n_u16(static_cast<uint16_t>(value)), sums);
    }
};

struct NeonSet : LaneSet<NeonLanes, NeonShortLanes> {};

}  // namespace

void neonBoxBlur(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius,
                 BlurPasses passes) {
    blurPasses<NeonSet>(rows, width, height, radius, passes);
}
