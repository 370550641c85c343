// The blur's kernel runs its sliding sums on a line per vector lane,
// written once over the basic operations of each instruction set
// (blur/x86/, blur/arm/). A set's Lanes derives from Compound<Lanes,
// Shape>, Shape giving Vector (count 32-bit lanes), and gives:
//   load, store (unaligned), zero, splat (one 32-bit value in every lane),
//   bitAnd, bitOr, bitAndNot (a & ~b), shiftLeft<bits>, shiftRight<bits>,
//   add, subtract, times (a lane below 2^16 by at most maximumVectorRadius);
//   transpose (count vectors: vector k then holds lane k of each);
//   Divisor, divisor(n), divide(sum, divisor): floor(sum / n) for every sum
//   up to 255 * n, n up to maximumVectorDivisor (blur/reciprocal.h);
//   as 16-bit lanes: add16, subtract16, splat16, multiplyLow16,
//   multiplyHigh16 (unsigned), average16 ((a + b + 1) >> 1), ShiftCount,
//   shiftCount(bits), shiftRight16; interleaveLowBytes, interleaveHighBytes
//   (a's and b's bytes in turn, of the words that spreadLow and spreadHigh
//   take), packBytes (16-bit lanes of at most 255 back into words, in the
//   order they were spread).
// A set defines a compound name again only where it has a better
// instruction, settle and fewRegisters where it has eight registers; each
// set's file compiles its own copy (an unnamed namespace).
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

// The compound operations over Lanes' basic ones; Shape gives Vector, count.
template <typename Lanes, typename Shape>
struct Compound : Shape {
    using V = typename Shape::Vector;

    // The channels of words, each in the low byte of its lane; blue and red
    // together as the low and high halves of each lane.
    static V blue(V words) { return Lanes::bitAnd(words, Lanes::splat(0xFF)); }
    static V green(V words) { return blue(Lanes::template shiftRight<8>(words)); }
    static V red(V words) { return blue(Lanes::template shiftRight<16>(words)); }
    static V blueAndRed(V words) { return Lanes::bitAnd(words, Lanes::splat(0x00FF00FF)); }
    static V lowHalves(V pairs) { return Lanes::bitAnd(pairs, Lanes::splat(0xFFFF)); }
    static V highHalves(V pairs) { return Lanes::template shiftRight<16>(pairs); }
    // Opaque words from channel values of at most 255.
    static V join(V blue, V green, V red) {
        return Lanes::bitOr(
            Lanes::bitOr(Lanes::template shiftLeft<16>(red), Lanes::template shiftLeft<8>(green)),
            Lanes::bitOr(blue, Lanes::splat(0xFF000000u)));
    }
    // a where mask's bits are set, b elsewhere.
    static V select(V mask, V a, V b) {
        return Lanes::bitOr(Lanes::bitAnd(mask, a), Lanes::bitAndNot(b, mask));
    }

    // The bytes of the first or second half of the words in 16-bit lanes
    // (within each 128 bits, where the set's interleaves work so).
    static V spreadLow(V words) { return Lanes::interleaveLowBytes(words, Lanes::zero()); }
    static V spreadHigh(V words) { return Lanes::interleaveHighBytes(words, Lanes::zero()); }
    // Entering minus leaving byte of blue, green and red, spread, modulo
    // 2^16, and 0 for alpha.
    static V differenceLow(V entering, V leaving) {
        return Lanes::subtract16(spreadLow(colours(entering)), spreadLow(colours(leaving)));
    }
    static V differenceHigh(V entering, V leaving) {
        return Lanes::subtract16(spreadHigh(colours(entering)), spreadHigh(colours(leaving)));
    }
    static V colours(V words) { return Lanes::bitAnd(words, Lanes::splat(0x00FFFFFF)); }
    // Every alpha lane of spread sums set to value.
    static V withAlpha(V sums, int32_t value) {
        const V alpha = Lanes::splat(0xFF000000u);
        return Lanes::select(Lanes::interleaveLowBytes(alpha, alpha), Lanes::splat16(value), sums);
    }
    static V times16(V halves, int32_t factor) {
        return Lanes::multiplyLow16(halves, Lanes::splat16(factor));
    }

    // Word `column` of rows[0] .. rows[count - 1], lane k from rows[k], and
    // back; where lanes first .. end - 1 only are written, the others keep
    // their words.
    static V gatherColumn(uint32_t* const* rows, int32_t column) {
        alignas(64) uint32_t words[Lanes::count];
        for (int k = 0; k < Lanes::count; ++k) {
            words[k] = rows[k][column];
        }
        return Lanes::load(words);
    }
    static void scatterColumn(uint32_t* const* rows, int32_t column, V value, int first = 0,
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
    static void loadBlock(uint32_t* const* rows, int32_t column, V* columns) {
        for (int k = 0; k < Lanes::count; ++k) {
            columns[k] = Lanes::load(rows[k] + column);
        }
        Lanes::transpose(columns);
    }
    static void storeBlock(uint32_t* const* rows, int32_t column, V* columns, int first = 0,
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
    static void settle(V&, V&) {}
    static constexpr bool fewRegisters = false;
};

// The lanes that a tile or strip writes: every one, or for a partial one
// overlapping lines that another blurs, lanes first .. end - 1 only.
template <typename Lanes, bool partial>
struct Written {
    enum : int { first = 0, end = Lanes::count };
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
