// The AVX-512 path: the kernel (blur/kernel/passes.h) on sixteen lanes of
// 512-bit registers. This file alone is compiled for AVX-512 (F and BW),
// and only runs where canRunBlurPath allows it (processor.h).
//
// Built for 64-bit x86 only. In 32-bit mode only eight vector registers
// are named, so that the transposes of sixteen vectors and the sums of a
// group of sixteen lanes spill to the stack at every step; built so, the
// 32-bit Windows DLL ran slower on sixteen lanes than on AVX2's eight.
#if defined(__x86_64__)

#include <immintrin.h>

#include <cstdint>

#include "blur/entries.h"
#include "blur/kernel/passes.h"
#include "blur/reciprocal.h"

namespace {

// The same 16-byte pattern of byte indices in each 128-bit lane (the
// lanes that _mm512_shuffle_epi8 picks within).
__m512i inEachLane(__m128i pattern) {
    return _mm512_broadcast_i32x4(pattern);
}

struct Avx512Shape {
    using Vector = __m512i;
    static constexpr int32_t count = 16;
};

// The basic operations on sixteen lanes of 32 bits
// (blur/kernel/operations.h), and the compound ones that AVX-512 does in
// fewer instructions.
struct Avx512Lanes : Compound<Avx512Lanes, Avx512Shape> {
    static Vector load(const uint32_t* words) { return _mm512_loadu_si512(words); }
    static void store(uint32_t* words, Vector value) { _mm512_storeu_si512(words, value); }
    static Vector zero() { return _mm512_setzero_si512(); }
    static Vector splat(uint32_t value) { return _mm512_set1_epi32(static_cast<int32_t>(value)); }
    static Vector bitAnd(Vector a, Vector b) { return _mm512_and_si512(a, b); }
    static Vector bitOr(Vector a, Vector b) { return _mm512_or_si512(a, b); }
    static Vector bitAndNot(Vector a, Vector b) { return _mm512_andnot_si512(b, a); }
    template <int bits>
    static Vector shiftLeft(Vector value) {
        return _mm512_slli_epi32(value, bits);
    }
    template <int bits>
    static Vector shiftRight(Vector value) {
        return _mm512_srli_epi32(value, bits);
    }
    static Vector add(Vector a, Vector b) { return _mm512_add_epi32(a, b); }
    static Vector subtract(Vector a, Vector b) { return _mm512_sub_epi32(a, b); }
    // The 16-bit products of the low halves, the high halves being zero.
    static Vector times(Vector channel, int32_t factor) {
        return _mm512_madd_epi16(channel, _mm512_set1_epi32(factor));
    }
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
    // The float reciprocal of the window size (blur/reciprocal.h).
    using Divisor = __m512;
    static Divisor divisor(int32_t windowSize) {
        return _mm512_set1_ps(blurReciprocal(windowSize));
    }
    static Vector divide(Vector sum, Divisor reciprocal) {
        return _mm512_cvttps_epi32(_mm512_mul_ps(_mm512_cvtepi32_ps(sum), reciprocal));
    }

    static Vector add16(Vector a, Vector b) { return _mm512_add_epi16(a, b); }
    static Vector subtract16(Vector a, Vector b) { return _mm512_sub_epi16(a, b); }
    static Vector splat16(int32_t value) { return _mm512_set1_epi16(static_cast<int16_t>(value)); }
    static Vector multiplyLow16(Vector a, Vector b) { return _mm512_mullo_epi16(a, b); }
    static Vector multiplyHigh16(Vector a, Vector b) { return _mm512_mulhi_epu16(a, b); }
    static Vector average16(Vector a, Vector b) { return _mm512_avg_epu16(a, b); }
    using ShiftCount = __m128i;
    static ShiftCount shiftCount(int32_t bits) { return _mm_cvtsi32_si128(bits); }
    static Vector shiftRight16(Vector value, ShiftCount bits) {
        return _mm512_srl_epi16(value, bits);
    }
    // Within each 128-bit quarter, as the kernel's spreads expect.
    static Vector interleaveLowBytes(Vector a, Vector b) { return _mm512_unpacklo_epi8(a, b); }
    static Vector interleaveHighBytes(Vector a, Vector b) { return _mm512_unpackhi_epi8(a, b); }
    static Vector packBytes(Vector low, Vector high) { return _mm512_packus_epi16(low, high); }

    // One byte shuffle each: the byte at offset 1 or 2 of each word.
    static Vector green(Vector words) {
        return _mm512_shuffle_epi8(words, inEachLane(_mm_setr_epi8(1, -1, -1, -1, 5, -1, -1, -1, 9,
                                                                   -1, -1, -1, 13, -1, -1, -1)));
    }
    static Vector red(Vector words) {
        return _mm512_shuffle_epi8(words, inEachLane(_mm_setr_epi8(2, -1, -1, -1, 6, -1, -1, -1, 10,
                                                                   -1, -1, -1, 14, -1, -1, -1)));
    }
    // The two bytes side by side, then one multiply-add of weights 1 and -1.
    static Vector differenceLow(Vector entering, Vector leaving) {
        return _mm512_maddubs_epi16(_mm512_unpacklo_epi8(entering, leaving), differenceWeights());
    }
    static Vector differenceHigh(Vector entering, Vector leaving) {
        return _mm512_maddubs_epi16(_mm512_unpackhi_epi8(entering, leaving), differenceWeights());
    }
    static Vector differenceWeights() { return _mm512_set1_epi64(0x0000FF01FF01FF01ll); }
    static Vector withAlpha(Vector sums, int32_t value) {
        return _mm512_mask_blend_epi16(0x88888888u, sums, splat16(value));
    }
    static Vector select(Vector mask, Vector a, Vector b) {
        return _mm512_ternarylogic_epi32(mask, a, b, 0xCA);
    }

    // The block moves inlined wherever they are used: every vector register
    // is saved around a call, so that called from the horizontal pass, they
    // would send its sums and constants to the stack at every block.
    __attribute__((always_inline)) static void loadBlock(uint32_t* const* rows, int32_t column,
                                                         Vector* columns) {
        for (int k = 0; k < count; ++k) {
            columns[k] = load(rows[k] + column);
        }
        transpose(columns);
    }
    __attribute__((always_inline)) static void storeBlock(uint32_t* const* rows, int32_t column,
                                                          Vector* columns, int first = 0,
                                                          int end = count) {
        transpose(columns);
        // Sixteen rows are asked one by one only where some are left out.
        if (first == 0 && end == count) {
            for (int k = 0; k < count; ++k) {
                store(rows[k] + column, columns[k]);
            }
            return;
        }
        for (int k = 0; k < count; ++k) {
            if (k >= first && k < end) {
                store(rows[k] + column, columns[k]);
            }
        }
    }
};

// Tiles of four groups of 16-bit sums side by side: the 32 registers hold
// their eight sums with the step's constants and temporaries, and the more
// groups a turn, the more of each step's wait for its division the others'
// steps fill.
struct Avx512Set : SetOf<Avx512Lanes> {
    static constexpr int spreadTileGroups() { return 4; }
};

}  // namespace

void avx512BoxBlur(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius,
                   BlurPasses passes) {
    blurPasses<Avx512Set>(rows, width, height, radius, passes);
}

#endif
