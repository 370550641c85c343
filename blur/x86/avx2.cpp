// The AVX2 path: the kernel (blur/kernel/passes.h) on eight lanes of AVX2
// registers, the lines left over on four lanes of SSE2 (sse2_lanes.h). This
// file alone is compiled for AVX2, and only runs where canRunBlurPath
// allows it (processor.h).
#include <immintrin.h>

#include <cstdint>

#include "blur/entries.h"
#include "blur/kernel/passes.h"
#include "blur/reciprocal.h"
#include "blur/x86/sse2_lanes.h"

namespace {

// Eight lanes of 32 bits: the Lanes of the kernel (channel values in the
// low byte of each lane; sums stay below 2^22).
struct Avx2Lanes {
    static constexpr int32_t count = 8;
    using Vector = __m256i;
    // The float reciprocal of the window size (blur/reciprocal.h).
    using Divisor = __m256;
    static Divisor divisor(int32_t windowSize) {
        return _mm256_set1_ps(blurReciprocal(windowSize));
    }

    static Vector load(const uint32_t* words) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words));
    }
    static void store(uint32_t* words, Vector value) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(words), value);
    }
    // Word `column` of rows[0] .. rows[7], lane k from rows[k].
    static Vector gatherColumn(uint32_t* const* rows, int32_t column) {
        return _mm256_set_epi32(
            static_cast<int32_t>(rows[7][column]), static_cast<int32_t>(rows[6][column]),
            static_cast<int32_t>(rows[5][column]), static_cast<int32_t>(rows[4][column]),
            static_cast<int32_t>(rows[3][column]), static_cast<int32_t>(rows[2][column]),
            static_cast<int32_t>(rows[1][column]), static_cast<int32_t>(rows[0][column]));
    }
    static void scatterColumn(uint32_t* const* rows, int32_t column, Vector words) {
        const __m128i low = _mm256_castsi256_si128(words);
        const __m128i high = _mm256_extracti128_si256(words, 1);
        rows[0][column] = static_cast<uint32_t>(_mm_cvtsi128_si32(low));
        rows[1][column] = static_cast<uint32_t>(_mm_extract_epi32(low, 1));
        rows[2][column] = static_cast<uint32_t>(_mm_extract_epi32(low, 2));
        rows[3][column] = static_cast<uint32_t>(_mm_extract_epi32(low, 3));
        rows[4][column] = static_cast<uint32_t>(_mm_cvtsi128_si32(high));
        rows[5][column] = static_cast<uint32_t>(_mm_extract_epi32(high, 1));
        rows[6][column] = static_cast<uint32_t>(_mm_extract_epi32(high, 2));
        rows[7][column] = static_cast<uint32_t>(_mm_extract_epi32(high, 3));
    }
    // Transposes 8 x 8 words in registers: afterwards words[k] holds lane k
    // of every vector before, vector j's in lane j.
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

    static Vector blue(Vector words) { return _mm256_and_si256(words, _mm256_set1_epi32(0xFF)); }
    static Vector green(Vector words) {
        const Vector pick =
            _mm256_setr_epi8(1, -1, -1, -1, 5, -1, -1, -1, 9, -1, -1, -1, 13, -1, -1, -1, 1, -1, -1,
                             -1, 5, -1, -1, -1, 9, -1, -1, -1, 13, -1, -1, -1);
        return _mm256_shuffle_epi8(words, pick);
    }
    static Vector red(Vector words) {
        const Vector pick =
            _mm256_setr_epi8(2, -1, -1, -1, 6, -1, -1, -1, 10, -1, -1, -1, 14, -1, -1, -1, 2, -1,
                             -1, -1, 6, -1, -1, -1, 10, -1, -1, -1, 14, -1, -1, -1);
        return _mm256_shuffle_epi8(words, pick);
    }
    // Opaque words from channel values of at most 255.
    static Vector join(Vector blue, Vector green, Vector red) {
        const Vector alpha = _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u));
        return _mm256_or_si256(
            _mm256_or_si256(_mm256_slli_epi32(red, 16), _mm256_slli_epi32(green, 8)),
            _mm256_or_si256(blue, alpha));
    }

    static Vector zero() { return _mm256_setzero_si256(); }
    // Blue in the low and red in the high 16 bits of each lane.
    static Vector blueAndRed(Vector words) {
        return _mm256_and_si256(words, _mm256_set1_epi32(0x00FF00FF));
    }
    static Vector lowHalves(Vector pairs) {
        return _mm256_and_si256(pairs, _mm256_set1_epi32(0xFFFF));
    }
    static Vector highHalves(Vector pairs) { return _mm256_srli_epi32(pairs, 16); }

    static Vector add(Vector a, Vector b) { return _mm256_add_epi32(a, b); }
    static Vector subtract(Vector a, Vector b) { return _mm256_sub_epi32(a, b); }
    // A channel value (< 2^16) times factor (< 2^15): the 16-bit products
    // of the low halves, the high halves being zero.
    static Vector times(Vector channel, int32_t factor) {
        return _mm256_madd_epi16(channel, _mm256_set1_epi32(factor));
    }
    // floor(sum / n) for reciprocal = divisor(n).
    static Vector divide(Vector sum, Divisor reciprocal) {
        return _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(sum), reciprocal));
    }
};

#if defined(__i386__)
// A block's columns in and out of the ring of 16-bit sums (short_lanes.h)
// with the eight vector registers of 32-bit x86: Avx2Lanes::transpose
// holds all eight vectors of the block and more between its stages, so the
// compiler would spill and reload most of them. Each half of the block's
// words (0-3, then 4-7) takes four vectors instead, vector k holding the
// four words of row k in its low 128 bits and those of row k + 4 in its
// high 128 bits, and one 4 x 4 transpose within each 128-bit half. Into
// the ring, each half's rows load 128 bits at a time; out of it, the two
// halves' transposes meet in whole rows of eight words (one lane-crossing
// shuffle each), so that a block goes back in eight stores, not sixteen,
// and each row's pointer is read once. A block transposed in place (for the rows of 32-bit sums)
// still goes through Avx2Lanes::transpose: its rows must all be read before any is written, which
// these halves would hold on the stack.

// Lane k of in[0] .. in[3] in quarters[k], within each 128-bit half.
inline void transposeQuarters(const __m256i* in, __m256i* quarters) {
    const __m256i low01 = _mm256_unpacklo_epi32(in[0], in[1]);
    const __m256i high01 = _mm256_unpackhi_epi32(in[0], in[1]);
    const __m256i low23 = _mm256_unpacklo_epi32(in[2], in[3]);
    const __m256i high23 = _mm256_unpackhi_epi32(in[2], in[3]);
    quarters[0] = _mm256_unpacklo_epi64(low01, low23);
    quarters[1] = _mm256_unpackhi_epi64(low01, low23);
    quarters[2] = _mm256_unpacklo_epi64(high01, high23);
    quarters[3] = _mm256_unpackhi_epi64(high01, high23);
}

template <>
inline void loadBlockColumns<Avx2Lanes>(uint32_t* const* rows, int32_t column, __m256i* columns) {
    for (int half = 0; half < 2; ++half) {
        const int32_t at = column + 4 * half;
        __m256i pairs[4];
        for (int k = 0; k < 4; ++k) {
            const __m128i upper = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + at));
            const __m128i lower =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k + 4] + at));
            pairs[k] = _mm256_inserti128_si256(_mm256_castsi128_si256(upper), lower, 1);
        }
        transposeQuarters(pairs, columns + 4 * half);
    }
}

template <>
inline void storeBlockColumns<Avx2Lanes>(uint32_t* const* rows, int32_t column, __m256i* columns) {
    __m256i left[4], right[4];
    transposeQuarters(columns, left);
    transposeQuarters(columns + 4, right);
    for (int k = 0; k < 4; ++k) {
        Avx2Lanes::store(rows[k] + column, _mm256_permute2x128_si256(left[k], right[k], 0x20));
        Avx2Lanes::store(rows[k + 4] + column, _mm256_permute2x128_si256(left[k], right[k], 0x31));
    }
}

template <>
inline void transposeBlockInPlace<Avx2Lanes>(uint32_t* const* rows, int32_t column) {
    __m256i words[Avx2Lanes::count];
    for (int k = 0; k < Avx2Lanes::count; ++k) {
        words[k] = Avx2Lanes::load(rows[k] + column);
    }
    Avx2Lanes::transpose(words);
    for (int k = 0; k < Avx2Lanes::count; ++k) {
        Avx2Lanes::store(rows[k] + column, words[k]);
    }
}
#endif

// The lanes of Avx2Lanes in 16-bit lanes: the four channels of each of
// eight words spread over two vectors (spread_tiles.h).
struct Avx2ShortLanes {
    using Wide = Avx2Lanes;
    using Vector = __m256i;
    // The compiler chooses whether the ring's block moves are inlined
    // (short_lanes.h).
    static constexpr bool inlineRingMoves = false;

    static Vector broadcast(int32_t value) {
        return _mm256_set1_epi16(static_cast<int16_t>(value));
    }

    // Each lane modulo 2^16.
    static Vector add(Vector a, Vector b) { return _mm256_add_epi16(a, b); }
    static Vector subtract(Vector a, Vector b) { return _mm256_sub_epi16(a, b); }
    static Vector times(Vector halves, int32_t factor) {
        return _mm256_mullo_epi16(halves, broadcast(factor));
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
        return _mm256_srl_epi16(_mm256_mulhi_epu16(sum, by.multiplier), by.shift);
    }
    // The same for a shortReciprocal(n) with addBack.
    static Vector divideAddingBack(Vector sum, const Divisor& by) {
        return _mm256_srl_epi16(_mm256_avg_epu16(_mm256_mulhi_epu16(sum, by.multiplier), sum),
                                by.shift);
    }
    // The same for a shortReciprocal(n) of shift 0: the multiply-high alone.
    static Vector multiplyHigh(Vector sum, const Divisor& by) {
        return _mm256_mulhi_epu16(sum, by.multiplier);
    }

    // The bytes of words 0, 1, 4 and 5 (spreadLow) or 2, 3, 6 and 7
    // (spreadHigh) in 16-bit lanes, in their order: each 128-bit half
    // unpacks its own low or high words.
    static Vector spreadLow(Vector words) {
        return _mm256_unpacklo_epi8(words, _mm256_setzero_si256());
    }
    static Vector spreadHigh(Vector words) {
        return _mm256_unpackhi_epi8(words, _mm256_setzero_si256());
    }
    // Entering minus leaving byte of blue, green and red, spread as
    // spreadLow or spreadHigh, modulo 2^16, and 0 for alpha: the two bytes
    // side by side, then one multiply-add of byte weights 1 and -1.
    static Vector differenceWeights() { return _mm256_set1_epi64x(0x0000FF01FF01FF01ll); }
    static Vector differenceLow(Vector entering, Vector leaving) {
        return _mm256_maddubs_epi16(_mm256_unpacklo_epi8(entering, leaving), differenceWeights());
    }
    static Vector differenceHigh(Vector entering, Vector leaving) {
        return _mm256_maddubs_epi16(_mm256_unpackhi_epi8(entering, leaving), differenceWeights());
    }
    // The words whose bytes are the 16-bit lanes (each at most 255) of
    // spreadLow and spreadHigh.
    static Vector pack(Vector low, Vector high) { return _mm256_packus_epi16(low, high); }
    // Every alpha lane of spread sums set to value.
    static Vector withAlpha(Vector sums, int32_t value) {
        return _mm256_blend_epi16(sums, broadcast(value), 0x88);
    }
};

// On a sprite that fits in the cache, streaming whole lines counts for
// less than the spills of eight groups of 32-bit sums: tiles of four
// groups (32 columns) there. The tiles of 16-bit sums run four groups side
// by side too: at the smallest radii a step reads the row written one step
// before, and the other groups' steps cover the wait for that store. On
// 32-bit x86, where each group's sums also go through the stack between
// its steps (spread_tiles.h), five groups (40 columns), so that more steps
// stand between the store of a group's sums and their load.
#if defined(__i386__)
constexpr int avx2ShortColumnGroups = 5;
#else
constexpr int avx2ShortColumnGroups = 4;
#endif
struct Avx2Set : LaneSet<Avx2Lanes, Avx2ShortLanes, Sse2Lanes, Sse2ShortLanes> {
    static constexpr int cachedTileGroups() { return 4; }
    static constexpr int shortColumnGroups() { return avx2ShortColumnGroups; }
    static constexpr bool clampedRowsInRegisters() { return true; }
};

}  // namespace

void avx2BoxBlur(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius,
                 BlurPasses passes) {
    throughRegisters(rows, width, height, radius, passes);
    blurPasses<Avx2Set>(rows, width, height, radius, passes);
}
