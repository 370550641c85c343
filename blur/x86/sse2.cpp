// The SSE2 path: the kernel (blur/kernel/passes.h) on four lanes of SSE2
// registers, which every x86 processor the engine runs on has.
#include <emmintrin.h>

#include <cstdint>

#include "blur/entries.h"
#include "blur/kernel/passes.h"
#include "blur/reciprocal.h"

namespace {

struct Sse2Shape {
    using Vector = __m128i;
    static constexpr int32_t count = 4;
};

// The basic operations on four lanes of 32 bits (blur/kernel/operations.h).
struct Sse2Lanes : Compound<Sse2Lanes, Sse2Shape> {
    static Vector load(const uint32_t* words) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(words));
    }
    static void store(uint32_t* words, Vector value) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(words), value);
    }
    static Vector zero() { return _mm_setzero_si128(); }
    static Vector splat(uint32_t value) { return _mm_set1_epi32(static_cast<int32_t>(value)); }
    static Vector bitAnd(Vector a, Vector b) { return _mm_and_si128(a, b); }
    static Vector bitOr(Vector a, Vector b) { return _mm_or_si128(a, b); }
    static Vector bitAndNot(Vector a, Vector b) { return _mm_andnot_si128(b, a); }
    template <int bits>
    static Vector shiftLeft(Vector value) {
        return _mm_slli_epi32(value, bits);
    }
    template <int bits>
    static Vector shiftRight(Vector value) {
        return _mm_srli_epi32(value, bits);
    }
    static Vector add(Vector a, Vector b) { return _mm_add_epi32(a, b); }
    static Vector subtract(Vector a, Vector b) { return _mm_sub_epi32(a, b); }
    // The 16-bit products of the low halves, the high halves being zero.
    static Vector times(Vector channel, int32_t factor) {
        return _mm_madd_epi16(channel, _mm_set1_epi32(factor));
    }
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
    // The float reciprocal of the window size (blur/reciprocal.h).
    using Divisor = __m128;
    static Divisor divisor(int32_t windowSize) { return _mm_set1_ps(blurReciprocal(windowSize)); }
    static Vector divide(Vector sum, Divisor reciprocal) {
        return _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(sum), reciprocal));
    }

    static Vector add16(Vector a, Vector b) { return _mm_add_epi16(a, b); }
    static Vector subtract16(Vector a, Vector b) { return _mm_sub_epi16(a, b); }
    static Vector splat16(int32_t value) { return _mm_set1_epi16(static_cast<int16_t>(value)); }
    static Vector multiplyLow16(Vector a, Vector b) { return _mm_mullo_epi16(a, b); }
    static Vector multiplyHigh16(Vector a, Vector b) { return _mm_mulhi_epu16(a, b); }
    static Vector average16(Vector a, Vector b) { return _mm_avg_epu16(a, b); }
    using ShiftCount = __m128i;
    static ShiftCount shiftCount(int32_t bits) { return _mm_cvtsi32_si128(bits); }
    static Vector shiftRight16(Vector value, ShiftCount bits) { return _mm_srl_epi16(value, bits); }
    static Vector interleaveLowBytes(Vector a, Vector b) { return _mm_unpacklo_epi8(a, b); }
    static Vector interleaveHighBytes(Vector a, Vector b) { return _mm_unpackhi_epi8(a, b); }
    static Vector packBytes(Vector low, Vector high) { return _mm_packus_epi16(low, high); }

#if defined(__i386__)
    // Eight registers cannot hold the sums of every group of a step besides
    // its temporaries: the compiler keeps the sums on the stack and, left to
    // itself, loads each again for every use.
    static void settle(Vector& low, Vector& high) {
        __asm__("" : "+x"(low), "+x"(high));
    }
    static constexpr bool fewRegisters = true;
#endif
};

// With eight vector registers (32-bit x86), four groups in a ring strip,
// so that the steps of the others cover each group's wait on the stores of
// its sums.
struct Sse2Set : SetOf<Sse2Lanes> {
    static constexpr int ringGroups() { return Lanes::fewRegisters ? 4 : 2; }
};

}  // namespace

void sse2BoxBlur(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius,
                 BlurPasses passes) {
    throughRegisters(rows, width, height, radius, passes);
    blurPasses<Sse2Set>(rows, width, height, radius, passes);
}
