// The helpers of freestanding/runtime.cpp, which the Android libraries call
// in place of a C library and of libgcc: this program links them as its
// own, so every memcpy, memmove, memset and memcmp below and, on 32-bit x86
// and ARM, every 64-bit division (and on ARM every 32-bit one), which the
// compiler turns into calls of the helpers, runs our code. The divisions
// are checked by their defining property, not against `/`, which here is
// the code under test: n = q * d + r with 0 <= |r| < |d|, r carrying n's
// sign (so q is rounded towards zero).
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <random>
#include <type_traits>

namespace {

// Volatile, so that the compiler cannot work a quotient out at build time
// and must call the helper.
template <typename Word>
Word divided(Word dividend, Word divisor) {
    volatile Word n = dividend, d = divisor;
    return n / d;
}
template <typename Word>
Word remainderOf(Word dividend, Word divisor) {
    volatile Word n = dividend, d = divisor;
    return n % d;
}

// Whether q * d + r stays below 2^64, worked out in 32-bit halves (the
// product of two halves fits 64 bits), so that the equation below holds
// as numbers and not only modulo 2^64.
bool fitsWithoutWrapping(uint64_t q, uint64_t d, uint64_t r) {
    const uint64_t qHigh = q >> 32, qLow = q & 0xFFFFFFFF;
    const uint64_t dHigh = d >> 32, dLow = d & 0xFFFFFFFF;
    if (qHigh != 0 && dHigh != 0) {
        return false;
    }
    const uint64_t middle = qHigh * dLow + qLow * dHigh;
    if (middle >> 32 != 0) {
        return false;
    }
    const uint64_t low = qLow * dLow;
    const uint64_t product = (middle << 32) + low;
    return product >= low && product + r >= product;
}

template <typename Word>
void expectUnsignedDivision(Word dividend, Word divisor) {
    const Word quotient = divided(dividend, divisor);
    const Word rest = remainderOf(dividend, divisor);
    EXPECT_LT(rest, divisor) << dividend << " / " << divisor;
    EXPECT_TRUE(fitsWithoutWrapping(quotient, divisor, rest))
        << dividend << " / " << divisor << ": " << quotient << " rest " << rest;
    EXPECT_EQ(static_cast<Word>(quotient * divisor + rest), dividend)
        << dividend << " / " << divisor << ": " << quotient << " rest " << rest;
}

template <typename Signed>
void expectSignedDivision(Signed dividend, Signed divisor) {
    const Signed quotient = divided(dividend, divisor);
    const Signed rest = remainderOf(dividend, divisor);
    using Unsigned = std::make_unsigned_t<Signed>;
    // In unsigned arithmetic, so that the check cannot overflow itself.
    EXPECT_EQ(
        static_cast<Unsigned>(static_cast<Unsigned>(quotient) * static_cast<Unsigned>(divisor) +
                              static_cast<Unsigned>(rest)),
        static_cast<Unsigned>(dividend))
        << dividend << " / " << divisor << ": " << quotient << " rest " << rest;
    const Unsigned restSize = rest < 0 ? Unsigned{0} - static_cast<Unsigned>(rest) : rest;
    const Unsigned divisorSize =
        divisor < 0 ? Unsigned{0} - static_cast<Unsigned>(divisor) : divisor;
    EXPECT_LT(restSize, divisorSize) << dividend << " / " << divisor;
    EXPECT_TRUE(rest == 0 || (rest < 0) == (dividend < 0))
        << dividend << " / " << divisor << ": rest " << rest;
}

TEST(FreestandingDivision, EdgeCases) {
    for (uint64_t n : {uint64_t{0}, uint64_t{1}, uint64_t{7}, uint64_t{0xFFFFFFFF},
                       uint64_t{0x100000000}, uint64_t{0x8000000000000000}, UINT64_MAX}) {
        for (uint64_t d : {uint64_t{1}, uint64_t{2}, uint64_t{3}, uint64_t{7}, uint64_t{0xFFFFFFFF},
                           uint64_t{0x100000000}, uint64_t{0x8000000000000000}, UINT64_MAX}) {
            expectUnsignedDivision(n, d);
        }
    }
    // Every sign, the most negative value, and a quotient that must round
    // towards zero (-7 / 2 = -3, rest -1; 7 / -2 = -3, rest 1).
    for (int64_t n : {int64_t{0}, int64_t{7}, int64_t{-7}, INT64_MAX, INT64_MIN, INT64_MIN + 1}) {
        for (int64_t d : {int64_t{1}, int64_t{-1}, int64_t{2}, int64_t{-2}, INT64_MAX, INT64_MIN}) {
            if (n == INT64_MIN && d == -1) {
                continue;  // overflows in C++ too
            }
            expectSignedDivision(n, d);
        }
    }
    EXPECT_EQ(divided<int64_t>(-7, 2), -3);
    EXPECT_EQ(remainderOf<int64_t>(7, -2), 1);
    EXPECT_EQ(divided<int32_t>(-7, 2), -3);
    EXPECT_EQ(remainderOf<int32_t>(-7, 2), -1);
    EXPECT_EQ(divided<uint32_t>(UINT32_MAX, 1), UINT32_MAX);
    EXPECT_EQ(divided<int32_t>(INT32_MIN, 1), INT32_MIN);
}

// Random operands of every width, small divisors as often as large ones:
// the blur divides window sums by 2r + 1.
TEST(FreestandingDivision, RandomOperandsKeepTheDivisionProperty) {
    std::mt19937_64 random(12);
    for (int round = 0; round < 20000; ++round) {
        const int dividendBits = 1 + static_cast<int>(random() % 64);
        const int divisorBits = 1 + static_cast<int>(random() % 64);
        const uint64_t n = random() >> (64 - dividendBits);
        uint64_t d = random() >> (64 - divisorBits);
        if (d == 0) {
            d = 1;
        }
        expectUnsignedDivision(n, d);
        expectSignedDivision(static_cast<int64_t>(random()), static_cast<int64_t>(d) | 1);
        expectUnsignedDivision(static_cast<uint32_t>(n), static_cast<uint32_t>(d) | 1u);
        const int32_t signedDivisor = static_cast<int32_t>(random()) | 1;
        expectSignedDivision(static_cast<int32_t>(n), signedDivisor);
    }
}

TEST(FreestandingMemory, CopyMoveSetAndCompare) {
    unsigned char bytes[32];
    for (int i = 0; i < 32; ++i) {
        bytes[i] = static_cast<unsigned char>(i);
    }
    unsigned char copy[32] = {};
    EXPECT_EQ(memcpy(copy, bytes, 32), copy);
    EXPECT_EQ(memcmp(copy, bytes, 32), 0);

    // Overlapping both ways: every byte moves as if through a second buffer.
    EXPECT_EQ(memmove(copy + 4, copy, 20), copy + 4);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(copy[i + 4], i) << i;
    }
    memcpy(copy, bytes, 32);
    memmove(copy, copy + 5, 20);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(copy[i], i + 5) << i;
    }

    // Only the low byte of the value, only the bytes asked for.
    memcpy(copy, bytes, 32);
    const int wide = 0xAB + 0x100 * copy[1];  // 0x1AB: bits past the low byte
    EXPECT_EQ(memset(copy + 3, wide, 10), copy + 3);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(copy[i], i >= 3 && i < 13 ? 0xAB : i) << i;
    }

    // The first differing byte decides, compared as unsigned.
    const unsigned char low[3] = {1, 2, 0x01}, high[3] = {1, 2, 0xF0};
    EXPECT_LT(memcmp(low, high, 3), 0);
    EXPECT_GT(memcmp(high, low, 3), 0);
    EXPECT_EQ(memcmp(low, high, 2), 0);
    EXPECT_EQ(memcmp(low, high, 0), 0);
}

#if defined(__arm__)
extern "C" {
void __aeabi_memcpy8(void* target, const void* source, size_t size);
void __aeabi_memmove4(void* target, const void* source, size_t size);
void __aeabi_memset8(void* target, size_t size, int value);
void __aeabi_memclr4(void* target, size_t size);
}

// The run-time ABI's forms: the same bytes as memcpy, memmove and memset,
// with __aeabi_memset's size before its value, and only the bytes asked for.
TEST(FreestandingMemory, ArmRunTimeAbiForms) {
    alignas(8) unsigned char bytes[32];
    for (int i = 0; i < 32; ++i) {
        bytes[i] = static_cast<unsigned char>(i);
    }
    alignas(8) unsigned char copy[32] = {};
    __aeabi_memcpy8(copy, bytes, 24);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(copy[i], i < 24 ? i : 0) << i;
    }
    __aeabi_memmove4(copy + 4, copy, 16);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(copy[i + 4], i) << i;
    }
    __aeabi_memset8(copy, 8, 0x1CD);
    __aeabi_memclr4(copy + 8, 4);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(copy[i], i < 8 ? 0xCD : 0) << i;
    }
    EXPECT_EQ(copy[12], 8);
}
#endif

}  // namespace
