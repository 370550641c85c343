// The box blur's kernel runs its sliding sums on several lines at once, one
// line per vector lane, written once over the basic operations that each
// instruction set gives (blur/x86/, blur/arm/); no instruction set's header
// or type appears in blur/kernel/. A set's Lanes type derives from
// Compound<itself>, which writes the compound operations once over these:
//   count, Vector        count 32-bit lanes: the words of count lines at one
//                        position
//   load, store (unaligned), zero, splat (one 32-bit value in every lane),
//   bitAnd, bitOr, bitAndNot (a & ~b), shiftLeft<bits>, shiftRight<bits>,
//   add, subtract, times (a lane below 2^16 by a factor up to
//   maximumVectorRadius)
//   transpose            count vectors in registers: vector k then holds
//                        lane k of each, vector j's in lane j
//   Divisor, divisor(n), divide(sum, divisor)
//                        floor(sum / n) for every sum up to 255 * n, n up to
//                        maximumVectorDivisor (blur/reciprocal.h)
//   add16, subtract16, splat16, multiplyLow16, multiplyHigh16 (unsigned),
//   average16 ((a + b + 1) >> 1), ShiftCount, shiftCount(bits), shiftRight16
//                        the same vector as 16-bit lanes
//   interleaveLowBytes, interleaveHighBytes (a's and b's bytes in turn, of
//   the words that spreadLow and spreadHigh take), packBytes (16-bit lanes
//   of at most 255 back into words, in the order they were spread)
// A set defines a compound name again only where it has a better
// instruction, and settle and fewRegisters where it has only eight vector
// registers (32-bit x86). Everything here lives in an unnamed namespace:
// each set's file compiles its own copy with its own instructions.
#ifndef VARNATHE_BLUR_KERNEL_OPERATIONS_H
#define VARNATHE_BLUR_KERNEL_OPERATIONS_H

#include <cstddef>
#include <cstdint>

namespace {

inline int32_t atMost(int32_t value, int32_t limit) {
    return value < limit ? value : limit;
}
inline int32_t atLeast(int32_t value, int32_t limit) {
    return value > limit ? value : limit;
}

// The compound operations, each over the basic ones of Lanes. Their types
// are deduced, since Lanes is not complete where it derives from this.
template <typename Lanes>
struct Compound {
    // The channels of words, each in the low byte of its lane; blue and red
    // together as the low and high halves of each lane.
    template <typename Vector>
    static Vector blue(Vector words) {
        return Lanes::bitAnd(words, Lanes::splat(0xFF));
    }
    template <typename Vector>
    static Vector green(Vector words) {
        return Lanes::bitAnd(Lanes::template shiftRight<8>(words), Lanes::splat(0xFF));
    }
    template <typename Vector>
    static Vector red(Vector words) {
        return Lanes::bitAnd(Lanes::template shiftRight<16>(words), Lanes::splat(0xFF));
    }
    template <typename Vector>
    static Vector blueAndRed(Vector words) {
        return Lanes::bitAnd(words, Lanes::splat(0x00FF00FF));
    }
    template <typename Vector>
    static Vector lowHalves(Vector pairs) {
        return Lanes::bitAnd(pairs, Lanes::splat(0xFFFF));
    }
    template <typename Vector>
    static Vector highHalves(Vector pairs) {
        return Lanes::template shiftRight<16>(pairs);
    }
    // Opaque words from channel values of at most 255.
    template <typename Vector>
    static Vector join(Vector blue, Vector green, Vector red) {
        return Lanes::bitOr(
            Lanes::bitOr(Lanes::template shiftLeft<16>(red), Lanes::template shiftLeft<8>(green)),
            Lanes::bitOr(blue, Lanes::splat(0xFF000000u)));
    }

    // a where mask's bits are set, b elsewhere.
    template <typename Vector>
    static Vector select(Vector mask, Vector a, Vector b) {
        return Lanes::bitOr(Lanes::bitAnd(mask, a), Lanes::bitAndNot(b, mask));
    }

    // The bytes of the first (spreadLow) or second half of the words'
    // pixels in 16-bit lanes, blue, green, red, alpha, then the next pixel's
    // (within each 128 bits, where the set's interleaves work so).
    template <typename Vector>
    static Vector spreadLow(Vector words) {
        return Lanes::interleaveLowBytes(words, Lanes::zero());
    }
    template <typename Vector>
    static Vector spreadHigh(Vector words) {
        return Lanes::interleaveHighBytes(words, Lanes::zero());
    }
    // Entering minus leaving byte of blue, green and red, spread, modulo
    // 2^16, and 0 for alpha.
    template <typename Vector>
    static Vector differenceLow(Vector entering, Vector leaving) {
        const Vector colours = Lanes::splat(0x00FFFFFF);
        return Lanes::subtract16(spreadLow(Lanes::bitAnd(entering, colours)),
                                 spreadLow(Lanes::bitAnd(leaving, colours)));
    }
    template <typename Vector>
    static Vector differenceHigh(Vector entering, Vector leaving) {
        const Vector colours = Lanes::splat(0x00FFFFFF);
        return Lanes::subtract16(spreadHigh(Lanes::bitAnd(entering, colours)),
                                 spreadHigh(Lanes::bitAnd(leaving, colours)));
    }
    // Every alpha lane of spread sums set to value.
    template <typename Vector>
    static Vector withAlpha(Vector sums, int32_t value) {
        const Vector alpha = Lanes::splat(0xFF000000u);
        return Lanes::select(Lanes::interleaveLowBytes(alpha, alpha), Lanes::splat16(value), sums);
    }
    template <typename Vector>
    static Vector times16(Vector halves, int32_t factor) {
        return Lanes::multiplyLow16(halves, Lanes::splat16(factor));
    }

    // Word `column` of rows[0] .. rows[count - 1], lane k from rows[k], and
    // back; where lanes first .. end - 1 only are written, the others keep
    // their words.
    static auto gatherColumn(uint32_t* const* rows, int32_t column) {
        alignas(64) uint32_t words[Lanes::count];
        for (int k = 0; k < Lanes::count; ++k) {
            words[k] = rows[k][column];
        }
        return Lanes::load(words);
    }
    template <typename Vector>
    static void scatterColumn(uint32_t* const* rows, int32_t column, Vector value, int first = 0,
                              int end = Lanes::count) {
        alignas(64) uint32_t words[Lanes::count];
        Lanes::store(words, value);
        for (int k = 0; k < Lanes::count; ++k) {
            if (k >= first && k < end) {
                rows[k][column] = words[k];
            }
        }
    }

    // Columns column .. column + count - 1 of rows[0] .. rows[count - 1] as
    // count vectors: columns[k] holds column + k, lane j from rows[j]; and
    // back (columns is overwritten), rows first .. end - 1 only.
    template <typename Vector>
    static void loadBlock(uint32_t* const* rows, int32_t column, Vector* columns) {
        for (int k = 0; k < Lanes::count; ++k) {
            columns[k] = Lanes::load(rows[k] + column);
        }
        Lanes::transpose(columns);
    }
    template <typename Vector>
    static void storeBlock(uint32_t* const* rows, int32_t column, Vector* columns, int first = 0,
                           int end = Lanes::count) {
        Lanes::transpose(columns);
        for (int k = 0; k < Lanes::count; ++k) {
            if (k >= first && k < end) {
                Lanes::store(rows[k] + column, columns[k]);
            }
        }
    }

    // With eight registers, settle keeps a sum in one register across it
    // where the compiler would load it again for every use.
    template <typename Vector>
    static void settle(Vector&, Vector&) {}
    static constexpr bool fewRegisters = false;
};

// The lanes that a tile or strip writes. A partial one, of fewer lines
// than its lanes, overlaps lines that another tile or strip blurs and
// writes only lanes first .. end - 1, its own: what it reads and works out
// for the others is thrown away. A whole one writes every lane.
template <typename Lanes, bool partial>
struct Written {
    static constexpr int first = 0, end = Lanes::count;
    static void store(uint32_t* at, typename Lanes::Vector words) { Lanes::store(at, words); }
};
template <typename Lanes>
struct Written<Lanes, true> {
    int first, end;
    typename Lanes::Vector mask;

    // All ones in lanes first .. end - 1, zero in the others.
    Written(int first, int end) : first(first), end(end) {
        alignas(64) uint32_t words[Lanes::count];
        for (int k = 0; k < Lanes::count; ++k) {
            words[k] = k >= first && k < end ? 0xFFFFFFFFu : 0;
        }
        mask = Lanes::load(words);
    }
    void store(uint32_t* at, typename Lanes::Vector words) const {
        Lanes::store(at, Lanes::select(mask, words, Lanes::load(at)));
    }
};

}  // namespace

#endif
