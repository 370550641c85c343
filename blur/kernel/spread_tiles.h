// 16-bit sums with every channel of a pixel spread into a 16-bit lane of
// its own (blue, green, red, alpha, then the next pixel's), two vectors for
// the words of one vector (SpreadChannels), as both passes of 16-bit sums
// keep them; and the vertical pass over them: SpreadTile, the Tile of
// lanes.h's table, which blurShortColumnTiles (short_lanes.h) runs a tile
// at a time and blurRowsAndColumnTiles (tiles_by_rows.h) a row at a time.
//
// A step of the recurrence of lanes.h,
//   T(i+1) = T(i) + (p[i] - p[max(0, i - r)]) + (o[min(i + r + 1, last)] - o[i]),
// takes the second difference straight from the two rows' bytes
// (ShortLanes::differenceLow and differenceHigh: one unpack and one
// multiply-add of byte weights 1 and -1 where the instruction set has one)
// and the first from the means just divided and the leaving row spread.
// The alpha lanes' sums are held at 255 * n: both words of the first
// difference are results of this pass (alpha 255), and the second
// difference weighs alpha 0, so every step leaves them as they are, and
// since the division is exact for every sum up to 255 * n, each alpha mean
// is 255 and the packed words come out opaque without a mask.
//
// The sums add and subtract modulo 2^16; the true window sums of every
// lane stay in 0 .. 255 * n <= 2^16 - 1, so every sum divided is exact.
#ifndef VARNATHE_BLUR_KERNEL_SPREAD_TILES_H
#define VARNATHE_BLUR_KERNEL_SPREAD_TILES_H

#include <cstddef>
#include <cstdint>

#include "blur/kernel/lanes.h"

namespace {

// The words of one vector spread: low holds the first half of its pixels
// as ShortLanes::spreadLow spreads them, high the second half.
template <typename ShortLanes>
struct SpreadChannels {
    typename ShortLanes::Vector low, high;
};

template <typename ShortLanes>
SpreadChannels<ShortLanes> spread(typename ShortLanes::Wide::Vector words) {
    return {ShortLanes::spreadLow(words), ShortLanes::spreadHigh(words)};
}

// Entering minus leaving word, blue, green and red, and 0 for alpha.
template <typename ShortLanes>
SpreadChannels<ShortLanes> difference(typename ShortLanes::Wide::Vector entering,
                                      typename ShortLanes::Wide::Vector leaving) {
    return {ShortLanes::differenceLow(entering, leaving),
            ShortLanes::differenceHigh(entering, leaving)};
}

// The words of means of at most 255.
template <typename ShortLanes>
typename ShortLanes::Wide::Vector pack(SpreadChannels<ShortLanes> means) {
    return ShortLanes::pack(means.low, means.high);
}

template <typename ShortLanes>
SpreadChannels<ShortLanes> withAlpha(SpreadChannels<ShortLanes> sums, int32_t value) {
    return {ShortLanes::withAlpha(sums.low, value), ShortLanes::withAlpha(sums.high, value)};
}

template <typename ShortLanes>
SpreadChannels<ShortLanes> operator+(SpreadChannels<ShortLanes> a, SpreadChannels<ShortLanes> b) {
    return {ShortLanes::add(a.low, b.low), ShortLanes::add(a.high, b.high)};
}

template <typename ShortLanes>
SpreadChannels<ShortLanes> operator-(SpreadChannels<ShortLanes> a, SpreadChannels<ShortLanes> b) {
    return {ShortLanes::subtract(a.low, b.low), ShortLanes::subtract(a.high, b.high)};
}

template <typename ShortLanes>
SpreadChannels<ShortLanes> timesFactor(SpreadChannels<ShortLanes> a, int32_t factor) {
    return {ShortLanes::times(a.low, factor), ShortLanes::times(a.high, factor)};
}

// On 32-bit x86, whose eight vector registers cannot hold the sums of
// every group of a step besides its temporaries, the compiler keeps the
// sums on the stack and, left to itself, loads each again for every use
// and merges the additions of a step into an order that needs more
// registers still, spilling those too. A step there takes each group's
// sums through settle as it loads them and between its additions: each
// sum is then loaded once and stored once a step, and the additions keep
// the order of nextSums. Elsewhere settle does nothing.
template <typename ShortLanes>
void settle(SpreadChannels<ShortLanes>& sums) {
#if defined(__i386__)
    __asm__("" : "+x"(sums.low), "+x"(sums.high));
#else
    (void)sums;
#endif
}

// Whether a step of the vertical pass loads every word before it stores
// its result: the loads need not then wait on that store where the rows
// lie a multiple of 4 KiB apart, at the same offset in their pages. Not on
// 32-bit x86, where the words loaded early do not fit the eight vector
// registers beside the sums and go to the stack.
#if defined(__i386__)
inline constexpr bool wordsBeforeStore = false;
#else
inline constexpr bool wordsBeforeStore = true;
#endif

// T(i+1) of the recurrence from T(i) (sums, loaded through settle), its
// means p[i] (result), o[i] (before), o[min(i + r + 1, last)] (entering)
// and line[max(0, i - r)] (leaving). The means join the sums last, so
// that only one addition stands between one step's division and the next;
// on 32-bit x86 first, so that only the sums and one temporary stay live.
template <typename ShortLanes>
SpreadChannels<ShortLanes> nextSums(SpreadChannels<ShortLanes> sums,
                                    SpreadChannels<ShortLanes> result,
                                    typename ShortLanes::Wide::Vector entering,
                                    typename ShortLanes::Wide::Vector before,
                                    typename ShortLanes::Wide::Vector leaving) {
#if defined(__i386__)
    SpreadChannels<ShortLanes> next = sums + result;
    settle(next);
    next = next + difference<ShortLanes>(entering, before);
    settle(next);
    return next - spread<ShortLanes>(leaving);
#else
    return (sums + difference<ShortLanes>(entering, before) - spread<ShortLanes>(leaving)) + result;
#endif
}

// The alpha sum of a window of opaque words.
inline int32_t opaqueSum(int32_t radius) {
    return 255 * (2 * radius + 1);
}

template <typename ShortLanes, int groups, typename Division>
struct SpreadTile {
    using Lanes = typename ShortLanes::Wide;
    using Channels = SpreadChannels<ShortLanes>;
    static constexpr int32_t width() { return groups * Lanes::count; }
    struct Sums {
        Channels total[groups];
    };

    const Division& divide;

    static typename Lanes::Vector words(const uint32_t* at, int g) {
        return Lanes::load(at + static_cast<ptrdiff_t>(g) * Lanes::count);
    }
    static void store(uint32_t* at, int g, Channels means) {
        Lanes::store(at + static_cast<ptrdiff_t>(g) * Lanes::count, pack(means));
    }

    // T(0), the result at row 0, then T(1), as RowByRowTile (tiles_by_rows.h)
    // takes them, with every alpha sum set to 255 * n.
    void begin(uint32_t* const* rows, int32_t column, int32_t height, int32_t radius,
               Sums& sums) const {
        const int32_t last = height - 1;
        const int32_t reach = atMost(radius, last);
        Channels first[groups], right[groups];
        const uint32_t* top = rows[0] + column;
        for (int g = 0; g < groups; ++g) {
            first[g] = spread<ShortLanes>(words(top, g));
            right[g] = first[g];
        }
        for (int32_t i = 1; i <= reach; ++i) {
            const uint32_t* row = rows[i] + column;
            for (int g = 0; g < groups; ++g) {
                right[g] = right[g] + spread<ShortLanes>(words(row, g));
            }
        }
        const uint32_t* bottom = rows[last] + column;
        uint32_t* row = rows[0] + column;
        const uint32_t* aheadRow = rows[atMost(radius + 1, last)] + column;
        for (int g = 0; g < groups; ++g) {
            right[g] = right[g] + timesFactor(spread<ShortLanes>(words(bottom, g)), radius - reach);
            const Channels result =
                divide(withAlpha(timesFactor(first[g], radius) + right[g], opaqueSum(radius)));
            store(row, g, result);
            // T(1) = r * p[0] + right - o[0] + o[min(r + 1, last)]
            sums.total[g] =
                withAlpha(timesFactor(result, radius) +
                              (right[g] - first[g] + spread<ShortLanes>(words(aheadRow, g))),
                          opaqueSum(radius));
        }
    }

    // Step i, 0 < i < last, as RowByRowTile's. Where wordsBeforeStore,
    // every word is loaded before the result is stored, as in RowByRowTile.
    void step(uint32_t* row, const uint32_t* aheadRow, const uint32_t* leavingRow,
              Sums& sums) const {
        const Division divideHere = divide;
        for (int g = 0; g < groups; ++g) {
            const typename Lanes::Vector before = words(row, g);
            typename Lanes::Vector ahead{}, leaving{};
            if constexpr (wordsBeforeStore) {
                ahead = words(aheadRow, g);
                leaving = words(leavingRow, g);
            }
            Channels total = sums.total[g];
            settle(total);
            const Channels result = divideHere(total);
            store(row, g, result);
            if constexpr (!wordsBeforeStore) {
                ahead = words(aheadRow, g);
                leaving = words(leavingRow, g);
            }
            sums.total[g] = nextSums<ShortLanes>(total, result, ahead, before, leaving);
        }
    }

    // The result at the last row, for a height above 1.
    void end(uint32_t* row, const Sums& sums) const {
        for (int g = 0; g < groups; ++g) {
            store(row, g, divide(sums.total[g]));
        }
    }
};

}  // namespace

#endif
