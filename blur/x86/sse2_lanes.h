// Four lanes of 32 bits in SSE2 registers: Sse2Lanes, the Lanes of the
// kernel (blur/kernel/lanes.h; channel values in the low byte of each lane,
// sums below 2^22), and Sse2ShortLanes, the same words in 16-bit lanes
// (blur/kernel/short_lanes.h). The SSE2 path's own, and the narrow lanes of
// the AVX2 path.
#ifndef VARNATHE_BLUR_X86_SSE2_LANES_H
#define VARNATHE_BLUR_X86_SSE2_LANES_H

#include <emmintrin.h>

#include <cstdint>

#include "blur/reciprocal.h"

namespace {

struct Sse2Lanes {
    static constexpr int32_t count = 4;
    using Vector = __m128i;
    // The float reciprocal of the window size (blur/reciprocal.h).
    using Divisor = __m128;
    static Divisor divisor(int32_t windowSize) { return _mm_set1_ps(blurReciprocal(windowSize)); }

    static Vector load(const uint32_t* words) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(words));
    }
    static void store(uint32_t* words, Vector value) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(words), value);
    }
    // Word `column` of rows[0] .. rows[3], lane k from rows[k].
    static Vector gatherColumn(uint32_t* const* rows, int32_t column) {
        return _mm_set_epi32(
            static_cast<int32_t>(rows[3][column]), static_cast<int32_t>(rows[2][column]),
            static_cast<int32_t>(rows[1][column]), static_cast<int32_t>(rows[0][column]));
    }
    static void scatterColumn(uint32_t* const* rows, int32_t column, Vector words) {
        rows[0][column] = static_cast<uint32_t>(_mm_cvtsi128_si32(words));
        rows[1][column] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(words, 4)));
        rows[2][column] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(words, 8)));
        rows[3][column] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(words, 12)));
    }
    // Transposes 4 x 4 words in registers: afterwards words[k] holds lane k
    // of every vector before, vector j's in lane j.
    static void transpose(Vector* words) {
        const Vector low01 = _mm_unpacklo_epi32(words[0], words[1]);
        const Vector high01 = _mm_unpackhi_epi32(words[0], words[1]);
        const Vector low23 = _mm_unpacklo_epi32(words[2], words[3]);
        const Vector high23 = _mm_unpackhi_epi32(words[2], words[3]);
        words[0] = _mm_unpacklo_epi64(low01, low23);
        words[1] = _mm_unpackhi_epi64(low01, low23);
        words[2] = _mm_unpacklo_epi64(high01, high23);
        words[3] = _mm_unpackhi_epi64(high01, high23);
    }

    static Vector blue(Vector words) { return _mm_and_si128(words, _mm_set1_epi32(0xFF)); }
    static Vector green(Vector words) {
        return _mm_and_si128(_mm_srli_epi32(words, 8), _mm_set1_epi32(0xFF));
    }
    static Vector red(Vector words) {
        return _mm_and_si128(_mm_srli_epi32(words, 16), _mm_set1_epi32(0xFF));
    }
    // Opaque words from channel values of at most 255.
    static Vector join(Vector blue, Vector green, Vector red) {
        const Vector alpha = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
        return _mm_or_si128(_mm_or_si128(_mm_slli_epi32(red, 16), _mm_slli_epi32(green, 8)),
                            _mm_or_si128(blue, alpha));
    }

    static Vector zero() { return _mm_setzero_si128(); }
    // Blue in the low and red in the high 16 bits of each lane.
    static Vector blueAndRed(Vector words) {
        return _mm_and_si128(words, _mm_set1_epi32(0x00FF00FF));
    }
    static Vector lowHalves(Vector pairs) { return _mm_and_si128(pairs, _mm_set1_epi32(0xFFFF)); }
    static Vector highHalves(Vector pairs) { return _mm_srli_epi32(pairs, 16); }

    static Vector add(Vector a, Vector b) { return _mm_add_epi32(a, b); }
    static Vector subtract(Vector a, Vector b) { return _mm_sub_epi32(a, b); }
    // A channel value (< 2^16) times factor (< 2^15): the 16-bit products
    // of the low halves, the high halves being zero.
    static Vector times(Vector channel, int32_t factor) {
        return _mm_madd_epi16(channel, _mm_set1_epi32(factor));
    }
    // floor(sum / n) for reciprocal = divisor(n).
    static Vector divide(Vector sum, Divisor reciprocal) {
        return _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(sum), reciprocal));
    }
};

// The lanes of Sse2Lanes in 16-bit lanes: the four channels of each of
// four words spread over two vectors (spread_tiles.h).
struct Sse2ShortLanes {
    using Wide = Sse2Lanes;
    using Vector = __m128i;
    // The compiler chooses whether the ring's block moves are inlined
    // (short_lanes.h).
    static constexpr bool inlineRingMoves = false;

    static Vector broadcast(int32_t value) { return _mm_set1_epi16(static_cast<int16_t>(value)); }

    // Each lane modulo 2^16.
    static Vector add(Vector a, Vector b) { return _mm_add_epi16(a, b); }
    static Vector subtract(Vector a, Vector b) { return _mm_sub_epi16(a, b); }
    static Vector times(Vector halves, int32_t factor) {
        return _mm_mullo_epi16(halves, broadcast(factor));
    }
    // The multiplier of shortReciprocal(n) in every half, and its shift.
    struct Divisor {
        Vector multiplier;
        __m128i shift;
    };
    static Divisor divisor(ShortReciprocal reciprocal) {
        return {broadcast(reciprocal.multiplier), _mm_cvtsi32_si128(reciprocal.shift)};
    }
    // floor(sum / n) in each half for divisor(shortReciprocal(n)).
    static Vector divide(Vector sum, const Divisor& by) {
        return _mm_srl_epi16(_mm_mulhi_epu16(sum, by.multiplier), by.shift);
    }
    // The same for a shortReciprocal(n) with addBack.
    static Vector divideAddingBack(Vector sum, const Divisor& by) {
        return _mm_srl_epi16(_mm_avg_epu16(_mm_mulhi_epu16(sum, by.multiplier), sum), by.shift);
    }
    // The same for a shortReciprocal(n) of shift 0: the multiply-high alone.
    static Vector multiplyHigh(Vector sum, const Divisor& by) {
        return _mm_mulhi_epu16(sum, by.multiplier);
    }

    // The bytes of words 0 and 1 (spreadLow) or 2 and 3 (spreadHigh) in
    // 16-bit lanes, in their order.
    static Vector spreadLow(Vector words) { return _mm_unpacklo_epi8(words, _mm_setzero_si128()); }
    static Vector spreadHigh(Vector words) { return _mm_unpackhi_epi8(words, _mm_setzero_si128()); }
    // Entering minus leaving byte of blue, green and red, spread as
    // spreadLow or spreadHigh, modulo 2^16, and 0 for alpha (SSE2 has no
    // multiply-add of bytes: the alpha bytes are masked off first).
    static Vector colours(Vector words) { return _mm_and_si128(words, _mm_set1_epi32(0x00FFFFFF)); }
    static Vector differenceLow(Vector entering, Vector leaving) {
        return _mm_sub_epi16(spreadLow(colours(entering)), spreadLow(colours(leaving)));
    }
    static Vector differenceHigh(Vector entering, Vector leaving) {
        return _mm_sub_epi16(spreadHigh(colours(entering)), spreadHigh(colours(leaving)));
    }
    // The words whose bytes are the 16-bit lanes (each at most 255) of
    // spreadLow and spreadHigh.
    static Vector pack(Vector low, Vector high) { return _mm_packus_epi16(low, high); }
    // Every alpha lane of spread sums set to value.
    static Vector withAlpha(Vector sums, int32_t value) {
        const Vector alphaLanes = _mm_set1_epi64x(static_cast<long long>(0xFFFF000000000000ull));
        return _mm_or_si128(_mm_andnot_si128(alphaLanes, sums),
                            _mm_and_si128(alphaLanes, broadcast(value)));
    }
};

}  // namespace

#endif
