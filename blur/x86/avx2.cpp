// The AVX2 path: the kernel (blur/kernel/passes.h) on eight lanes of AVX2
// registers. This file alone is compiled for AVX2, and only runs where
// canRunBlurPath allows it (processor.h).
#include <immintrin.h>

#include <cstdint>

#include "blur/entries.h"
#include "blur/kernel/passes.h"
#include "blur/reciprocal.h"

namespace {

struct Avx2Shape {
    using Vector = __m256i;
    static constexpr int32_t count = 8;
};

// The basic operations on eight lanes of 32 bits (blur/kernel/operations.h),
// and the compound ones that AVX2 does in fewer instructions.
struct Avx2Lanes : Compound<Avx2Lanes, Avx2Shape> {
    static Vector load(const uint32_t* words) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words));
    }
    static void store(uint32_t* words, Vector value) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(words), value);
    }
    static Vector zero() { return _mm256_setzero_si256(); }
    static Vector splat(uint32_t value) { return _mm256_set1_epi32(static_cast<int32_t>(value)); }
    static Vector bitAnd(Vector a, Vector b) { return _mm256_and_si256(a, b); }
    static Vector bitOr(Vector a, Vector b) { return _mm256_or_si256(a, b); }
    static Vector bitAndNot(Vector a, Vector b) { return _mm256_andnot_si256(b, a); }
    template <int bits>
    static Vector shiftLeft(Vector value) {
        return _mm256_slli_epi32(value, bits);
    }
    template <int bits>
    static Vector shiftRight(Vector value) {
        return _mm256_srli_epi32(value, bits);
    }
    static Vector add(Vector a, Vector b) { return _mm256_add_epi32(a, b); }
    static Vector subtract(Vector a, Vector b) { return _mm256_sub_epi32(a, b); }
    // The 16-bit products of the low halves, the high halves being zero.
    static Vector times(Vector channel, int32_t factor) {
        return _mm256_madd_epi16(channel, _mm256_set1_epi32(factor));
    }
    static void transpose(Vector* words) {
        Vector pairs[8];
        for (int k = 0; k < 8; k += 2) {
            pairs[k] = _mm256_unpacklo_epi32(words[k], words[k + 1]);
            pairs[k + 1] = _mm256_unpackhi_epi32(words[k], words[k + 1]);
        }
        // quads[k]: lanes k and k + 4 of four vectors (0-3 for k < 4, 4-7 after).
        Vector quads[8];
        for (int half = 0; half < 8; half += 4) {
            quads[half + 0] = _mm256_unpacklo_epi64(pairs[half + 0], pairs[half + 2]);
            quads[half + 1] = _mm256_unpackhi_epi64(pairs[half + 0], pairs[half + 2]);
            quads[half + 2] = _mm256_unpacklo_epi64(pairs[half + 1], pairs[half + 3]);
            quads[half + 3] = _mm256_unpackhi_epi64(pairs[half + 1], pairs[half + 3]);
        }
        for (int k = 0; k < 4; ++k) {
            words[k] = _mm256_permute2x128_si256(quads[k], quads[k + 4], 0x20);
            words[k + 4] = _mm256_permute2x128_si256(quads[k], quads[k + 4], 0x31);
        }
    }
    // The float reciprocal of the window size (blur/reciprocal.h).
    using Divisor = __m256;
    static Divisor divisor(int32_t windowSize) {
        return _mm256_set1_ps(blurReciprocal(windowSize));
    }
    static Vector divide(Vector sum, Divisor reciprocal) {
        return _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(sum), reciprocal));
    }

    static Vector add16(Vector a, Vector b) { return _mm256_add_epi16(a, b); }
    static Vector subtract16(Vector a, Vector b) { return _mm256_sub_epi16(a, b); }
    static Vector splat16(int32_t value) { return _mm256_set1_epi16(static_cast<int16_t>(value)); }
    static Vector multiplyLow16(Vector a, Vector b) { return _mm256_mullo_epi16(a, b); }
    static Vector multiplyHigh16(Vector a, Vector b) { return _mm256_mulhi_epu16(a, b); }
    static Vector average16(Vector a, Vector b) { return _mm256_avg_epu16(a, b); }
    using ShiftCount = __m128i;
    static ShiftCount shiftCount(int32_t bits) { return _mm_cvtsi32_si128(bits); }
    static Vector shiftRight16(Vector value, ShiftCount bits) {
        return _mm256_srl_epi16(value, bits);
    }
    // Within each 128-bit half, as the kernel's spreads expect.
    static Vector interleaveLowBytes(Vector a, Vector b) { return _mm256_unpacklo_epi8(a, b); }
    static Vector interleaveHighBytes(Vector a, Vector b) { return _mm256_unpackhi_epi8(a, b); }
    static Vector packBytes(Vector low, Vector high) { return _mm256_packus_epi16(low, high); }

    // One byte shuffle each: the byte at offset 1 or 2 of each word.
    static Vector green(Vector words) {
        return _mm256_shuffle_epi8(
            words, _mm256_setr_epi8(1, -1, -1, -1, 5, -1, -1, -1, 9, -1, -1, -1, 13, -1, -1, -1, 1,
                                    -1, -1, -1, 5, -1, -1, -1, 9, -1, -1, -1, 13, -1, -1, -1));
    }
    static Vector red(Vector words) {
        return _mm256_shuffle_epi8(
            words, _mm256_setr_epi8(2, -1, -1, -1, 6, -1, -1, -1, 10, -1, -1, -1, 14, -1, -1, -1, 2,
                                    -1, -1, -1, 6, -1, -1, -1, 10, -1, -1, -1, 14, -1, -1, -1));
    }
    // The two bytes side by side, then one multiply-add of weights 1 and -1.
    static Vector differenceLow(Vector entering, Vector leaving) {
        return _mm256_maddubs_epi16(_mm256_unpacklo_epi8(entering, leaving), differenceWeights());
    }
    static Vector differenceHigh(Vector entering, Vector leaving) {
        return _mm256_maddubs_epi16(_mm256_unpackhi_epi8(entering, leaving), differenceWeights());
    }
    static Vector differenceWeights() { return _mm256_set1_epi64x(0x0000FF01FF01FF01ll); }
    static Vector withAlpha(Vector sums, int32_t value) {
        return _mm256_blend_epi16(sums, splat16(value), 0x88);
    }

#if defined(__i386__)
    // With eight vector registers (32-bit x86), transpose holds all eight
    // vectors of a block and more between its stages, so the compiler would
    // spill and reload most of them. Each half of the block's words (0-3,
    // then 4-7) takes four vectors instead, vector k holding the four words
    // of row k in its low 128 bits and those of row k + 4 in its high 128
    // bits, and one 4 x 4 transpose within each 128-bit half; on the way
    // back the two halves meet in whole rows (one lane-crossing shuffle
    // each), so that a block goes back in eight stores, not sixteen.
    static void transposeQuarters(const Vector* in, Vector* quarters) {
        const Vector low01 = _mm256_unpacklo_epi32(in[0], in[1]);
        const Vector high01 = _mm256_unpackhi_epi32(in[0], in[1]);
        const Vector low23 = _mm256_unpacklo_epi32(in[2], in[3]);
        const Vector high23 = _mm256_unpackhi_epi32(in[2], in[3]);
        quarters[0] = _mm256_unpacklo_epi64(low01, low23);
        quarters[1] = _mm256_unpackhi_epi64(low01, low23);
        quarters[2] = _mm256_unpacklo_epi64(high01, high23);
        quarters[3] = _mm256_unpackhi_epi64(high01, high23);
    }
    static void loadBlock(uint32_t* const* rows, int32_t column, Vector* columns) {
        for (int half = 0; half < 2; ++half) {
            const int32_t at = column + 4 * half;
            Vector pairs[4];
            for (int k = 0; k < 4; ++k) {
                const __m128i upper =
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + at));
                const __m128i lower =
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k + 4] + at));
                pairs[k] = _mm256_inserti128_si256(_mm256_castsi128_si256(upper), lower, 1);
            }
            transposeQuarters(pairs, columns + 4 * half);
        }
    }
    static void storeBlock(uint32_t* const* rows, int32_t column, Vector* columns, int first = 0,
                           int end = count) {
        Vector left[4], right[4];
        transposeQuarters(columns, left);
        transposeQuarters(columns + 4, right);
        for (int k = 0; k < 4; ++k) {
            if (k >= first && k < end) {
                store(rows[k] + column, _mm256_permute2x128_si256(left[k], right[k], 0x20));
            }
            if (k + 4 >= first && k + 4 < end) {
                store(rows[k + 4] + column, _mm256_permute2x128_si256(left[k], right[k], 0x31));
            }
        }
    }
    // As in the SSE2 path (sse2.cpp).
    static void settle(Vector& low, Vector& high) {
        __asm__("" : "+x"(low), "+x"(high));
    }
    static constexpr bool fewRegisters = true;
#endif
};

// Tiles of four groups of 32-bit sums on a sprite that fits in the cache,
// where streaming whole lines counts for less than the spills of eight;
// four groups of 16-bit sums side by side, so that at the smallest radii,
// where a step reads the row written one step before, the other groups'
// steps cover the wait for that store (five with eight registers, where
// each group's sums also go through the stack between its steps, and four
// groups in a ring strip, as on SSE2). Rows clamped at both ends transpose
// in registers. At radius 1 the ring strips hold each step's leaving word
// in registers: loaded, it waited on the store of the step before (4096 x
// 4096 rows 1.2 times as long; no gain measured on SSE2).
struct Avx2Set : SetOf<Avx2Lanes> {
    static constexpr bool clampedRows() { return true; }
    static constexpr int wordTileGroups() { return 4; }
    static constexpr int ringGroups() { return Lanes::fewRegisters ? 4 : 2; }
    static constexpr int spreadTileGroups() { return Lanes::fewRegisters ? 5 : 4; }
    static constexpr bool holdsLeaving() { return true; }
};

}  // namespace

void avx2BoxBlur(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius,
                 BlurPasses passes) {
    throughRegisters(rows, width, height, radius, passes);
    blurPasses<Avx2Set>(rows, width, height, radius, passes);
}
