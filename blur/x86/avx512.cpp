// The AVX-512 path: the kernel (blur/kernel/passes.h) on sixteen lanes of
// 512-bit registers, the lines left over on four lanes of SSE2
// (sse2_lanes.h). This file alone is compiled for AVX-512 (F and BW), and
// only runs where canRunBlurPath allows it (processor.h).
//
// Built for 64-bit x86 only. In 32-bit mode only eight vector registers
// are named, so that the transposes of sixteen vectors and the sums of a
// group of sixteen lanes spill to the stack at every step, realigned to 64
// bytes; built so, the 32-bit Windows DLL ran slower on sixteen lanes than
// on the AVX2 path's eight (docs/speed.md).
#if defined(__x86_64__)

#include <immintrin.h>

#include <cstdint>

#include "blur/entries.h"
#include "blur/kernel/passes.h"
#include "blur/reciprocal.h"
#include "blur/x86/sse2_lanes.h"

namespace {

// The same 16-byte pattern of byte indices in each 128-bit lane (the
// lanes that _mm512_shuffle_epi8 picks within).
__m512i inEachLane(__m128i pattern) {
    return _mm512_broadcast_i32x4(pattern);
}

// Sixteen lanes of 32 bits: the Lanes of the kernel (channel values in the
// low byte of each lane; sums stay below 2^22).
struct Avx512Lanes {
    static constexpr int32_t count = 16;
    using Vector = __m512i;
    // The float reciprocal of the window size (blur/reciprocal.h).
    using Divisor = __m512;
    static Divisor divisor(int32_t windowSize) {
        return _mm512_set1_ps(blurReciprocal(windowSize));
    }

    static Vector load(const uint32_t* words) { return _mm512_loadu_si512(words); }
    static void store(uint32_t* words, Vector value) { _mm512_storeu_si512(words, value); }
    // Word `column` of rows[0] .. rows[15], lane k from rows[k].
    static Vector gatherColumn(uint32_t* const* rows, int32_t column) {
        alignas(64) uint32_t words[count];
        for (int k = 0; k < count; ++k) {
            words[k] = rows[k][column];
        }
        return _mm512_load_si512(words);
    }
    static void scatterColumn(uint32_t* const* rows, int32_t column, Vector value) {
        alignas(64) uint32_t words[count];
        _mm512_store_si512(words, value);
        for (int k = 0; k < count; ++k) {
            rows[k][column] = words[k];
        }
    }
    // Transposes 16 x 16 words in registers: afterwards words[k] holds lane
    // k of every vector before, vector j's in lane j.
    __attribute__((always_inline)) static void transpose(Vector* words) {
        // pairs: in each 128-bit lane, two words of two neighbouring vectors.
        Vector pairs[count];
        for (int k = 0; k < count; k += 2) {
            pairs[k] = _mm512_unpacklo_epi32(words[k], words[k + 1]);
            pairs[k + 1] = _mm512_unpackhi_epi32(words[k], words[k + 1]);
        }
        // quads[4q + c]: in 128-bit lane L, word 4L + c of vectors 4q .. 4q + 3.
        Vector quads[count];
        for (int q = 0; q < count; q += 4) {
            quads[q + 0] = _mm512_unpacklo_epi64(pairs[q + 0], pairs[q + 2]);
            quads[q + 1] = _mm512_unpackhi_epi64(pairs[q + 0], pairs[q + 2]);
            quads[q + 2] = _mm512_unpacklo_epi64(pairs[q + 1], pairs[q + 3]);
            quads[q + 3] = _mm512_unpackhi_epi64(pairs[q + 1], pairs[q + 3]);
        }
        // For each c, the 4 x 4 blocks of 128 bits of quads[c], [4 + c],
        // [8 + c] and [12 + c] transposed: words[4L + c] takes lane L of each.
        for (int c = 0; c < 4; ++c) {
            const Vector lowOfFirst = _mm512_shuffle_i32x4(quads[c], quads[4 + c], 0x44);
            const Vector highOfFirst = _mm512_shuffle_i32x4(quads[c], quads[4 + c], 0xEE);
            const Vector lowOfSecond = _mm512_shuffle_i32x4(quads[8 + c], quads[12 + c], 0x44);
            const Vector highOfSecond = _mm512_shuffle_i32x4(quads[8 + c], quads[12 + c], 0xEE);
            words[0 + c] = _mm512_shuffle_i32x4(lowOfFirst, lowOfSecond, 0x88);
            words[4 + c] = _mm512_shuffle_i32x4(lowOfFirst, lowOfSecond, 0xDD);
            words[8 + c] = _mm512_shuffle_i32x4(highOfFirst, highOfSecond, 0x88);
            words[12 + c] = _mm512_shuffle_i32x4(highOfFirst, highOfSecond, 0xDD);
        }
    }

    static Vector blue(Vector words) { return _mm512_and_si512(words, _mm512_set1_epi32(0xFF)); }
    static Vector green(Vector words) {
        return _mm512_shuffle_epi8(words, inEachLane(_mm_setr_epi8(1, -1, -1, -1, 5, -1, -1, -1, 9,
                                                                   -1, -1, -1, 13, -1, -1, -1)));
    }
    static Vector red(Vector words) {
        return _mm512_shuffle_epi8(words, inEachLane(_mm_setr_epi8(2, -1, -1, -1, 6, -1, -1, -1, 10,
                                                                   -1, -1, -1, 14, -1, -1, -1)));
    }
    // Opaque words from channel values of at most 255.
    static Vector join(Vector blue, Vector green, Vector red) {
        const Vector alpha = _mm512_set1_epi32(static_cast<int32_t>(0xFF000000u));
        return _mm512_or_si512(
            _mm512_or_si512(_mm512_slli_epi32(red, 16), _mm512_slli_epi32(green, 8)),
            _mm512_or_si512(blue, alpha));
    }

    static Vector zero() { return _mm512_setzero_si512(); }
    // Blue in the low and red in the high 16 bits of each lane.
    static Vector blueAndRed(Vector words) {
        return _mm512_and_si512(words, _mm512_set1_epi32(0x00FF00FF));
    }
    static Vector lowHalves(Vector pairs) {
        return _mm512_and_si512(pairs, _mm512_set1_epi32(0xFFFF));
    }
    static Vector highHalves(Vector pairs) { return _mm512_srli_epi32(pairs, 16); }

    static Vector add(Vector a, Vector b) { return _mm512_add_epi32(a, b); }
    static Vector subtract(Vector a, Vector b) { return _mm512_sub_epi32(a, b); }
    // A channel value (< 2^16) times factor (< 2^15): the 16-bit products
    // of the low halves, the high halves being zero.
    static Vector times(Vector channel, int32_t factor) {
        return _mm512_madd_epi16(channel, _mm512_set1_epi32(factor));
    }
    // floor(sum / n) for reciprocal = divisor(n).
    static Vector divide(Vector sum, Divisor reciprocal) {
        return _mm512_cvttps_epi32(_mm512_mul_ps(_mm512_cvtepi32_ps(sum), reciprocal));
    }
};

// The kernel's block moves of Avx512Lanes, inlined wherever they are used:
// every vector register is saved around a call, so that called from the
// horizontal pass, they would send its sums and constants to the stack at
// every block.
template <>
__attribute__((always_inline)) inline void loadBlockColumns<Avx512Lanes>(
    uint32_t* const* rows, int32_t column, Avx512Lanes::Vector* columns) {
    for (int k = 0; k < Avx512Lanes::count; ++k) {
        columns[k] = Avx512Lanes::load(rows[k] + column);
    }
    Avx512Lanes::transpose(columns);
}
template <>
__attribute__((always_inline)) inline void storeBlockColumns<Avx512Lanes>(
    uint32_t* const* rows, int32_t column, Avx512Lanes::Vector* columns) {
    Avx512Lanes::transpose(columns);
    for (int k = 0; k < Avx512Lanes::count; ++k) {
        Avx512Lanes::store(rows[k] + column, columns[k]);
    }
}

// The lanes of Avx512Lanes in 16-bit lanes: the four channels of each of
// sixteen words spread over two vectors (spread_tiles.h).
struct Avx512ShortLanes {
    using Wide = Avx512Lanes;
    using Vector = __m512i;
    // The ring's block moves inlined into the strip's loop (short_lanes.h):
    // beside their transposes, the 32 registers still hold the sums of both
    // groups and the step's constants.
    static constexpr bool inlineRingMoves = true;

    static Vector broadcast(int32_t value) {
        return _mm512_set1_epi16(static_cast<int16_t>(value));
    }

    // Each lane modulo 2^16.
    static Vector add(Vector a, Vector b) { return _mm512_add_epi16(a, b); }
    static Vector subtract(Vector a, Vector b) { return _mm512_sub_epi16(a, b); }
    static Vector times(Vector halves, int32_t factor) {
        return _mm512_mullo_epi16(halves, broadcast(factor));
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
        return _mm512_srl_epi16(_mm512_mulhi_epu16(sum, by.multiplier), by.shift);
    }
    // The same for a shortReciprocal(n) with addBack.
    static Vector divideAddingBack(Vector sum, const Divisor& by) {
        return _mm512_srl_epi16(_mm512_avg_epu16(_mm512_mulhi_epu16(sum, by.multiplier), sum),
                                by.shift);
    }
    // The same for a shortReciprocal(n) of shift 0: the multiply-high alone.
    static Vector multiplyHigh(Vector sum, const Divisor& by) {
        return _mm512_mulhi_epu16(sum, by.multiplier);
    }

    // The bytes of words 0, 1, 4, 5, 8, 9, 12 and 13 (spreadLow) or of the
    // others (spreadHigh) in 16-bit lanes, in their order: each 128-bit
    // quarter unpacks its own low or high words.
    static Vector spreadLow(Vector words) {
        return _mm512_unpacklo_epi8(words, _mm512_setzero_si512());
    }
    static Vector spreadHigh(Vector words) {
        return _mm512_unpackhi_epi8(words, _mm512_setzero_si512());
    }
    // Entering minus leaving byte of blue, green and red, spread as
    // spreadLow or spreadHigh, modulo 2^16, and 0 for alpha: the two bytes
    // side by side, then one multiply-add of byte weights 1 and -1.
    static Vector differenceWeights() { return _mm512_set1_epi64(0x0000FF01FF01FF01ll); }
    static Vector differenceLow(Vector entering, Vector leaving) {
        return _mm512_maddubs_epi16(_mm512_unpacklo_epi8(entering, leaving), differenceWeights());
    }
    static Vector differenceHigh(Vector entering, Vector leaving) {
        return _mm512_maddubs_epi16(_mm512_unpackhi_epi8(entering, leaving), differenceWeights());
    }
    // The words whose bytes are the 16-bit lanes (each at most 255) of
    // spreadLow and spreadHigh.
    static Vector pack(Vector low, Vector high) { return _mm512_packus_epi16(low, high); }
    // Every alpha lane (every fourth, from the fourth) of spread sums set to
    // value.
    static Vector withAlpha(Vector sums, int32_t value) {
        return _mm512_mask_blend_epi16(0x88888888u, sums, broadcast(value));
    }
};

// The tiles of 16-bit sums run four groups side by side (64 columns): the
// 32 registers hold their eight sums with the step's constants and
// temporaries, and the more groups a turn, the more of each step's wait
// for its division the others' steps fill.
struct Avx512Set : LaneSet<Avx512Lanes, Avx512ShortLanes, Sse2Lanes, Sse2ShortLanes> {
    static constexpr int shortColumnGroups() { return 4; }
};

}  // namespace

void avx512BoxBlur(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius,
                   BlurPasses passes) {
    blurPasses<Avx512Set>(rows, width, height, radius, passes);
}

#endif
