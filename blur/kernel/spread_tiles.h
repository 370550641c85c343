// The vertical pass of 16-bit sums with every channel of a pixel spread
// into a 16-bit lane of its own (blue, green, red, alpha, then the next
// pixel's), two vectors for the words of one vector: SpreadTile, the Tile
// of lanes.h's table, which blurShortColumnTiles (short_lanes.h) runs a
// tile at a time and blurRowsAndColumnTiles (tiles_by_rows.h) a row at a
// time.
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

template <typename ShortLanes, int groups, typename Division>
struct SpreadTile {
    using Lanes = typename ShortLanes::Wide;
    using Vector = typename ShortLanes::Vector;
    static constexpr int32_t width() { return groups * Lanes::count; }
    // low[g] holds the first half of group g's pixels as ShortLanes spreads
    // them, high[g] the second half.
    struct Sums {
        Vector low[groups], high[groups];
    };

    const Division& divide;

    static typename Lanes::Vector words(const uint32_t* at, int g) {
        return Lanes::load(at + static_cast<ptrdiff_t>(g) * Lanes::count);
    }

    // T(0), the result at row 0, then T(1), as RowByRowTile (tiles_by_rows.h)
    // takes them, with every alpha sum set to 255 * n.
    void begin(uint32_t* const* rows, int32_t column, int32_t height, int32_t radius,
               Sums& sums) const {
        const int32_t last = height - 1;
        const int32_t reach = atMost(radius, last);
        const int32_t opaqueSum = 255 * (2 * radius + 1);
        Vector firstLow[groups], firstHigh[groups], rightLow[groups], rightHigh[groups];
        const uint32_t* top = rows[0] + column;
        for (int g = 0; g < groups; ++g) {
            firstLow[g] = ShortLanes::spreadLow(words(top, g));
            firstHigh[g] = ShortLanes::spreadHigh(words(top, g));
            rightLow[g] = firstLow[g];
            rightHigh[g] = firstHigh[g];
        }
        for (int32_t i = 1; i <= reach; ++i) {
            const uint32_t* row = rows[i] + column;
            for (int g = 0; g < groups; ++g) {
                rightLow[g] = ShortLanes::add(rightLow[g], ShortLanes::spreadLow(words(row, g)));
                rightHigh[g] = ShortLanes::add(rightHigh[g], ShortLanes::spreadHigh(words(row, g)));
            }
        }
        const uint32_t* bottom = rows[last] + column;
        uint32_t* row = rows[0] + column;
        const uint32_t* aheadRow = rows[atMost(radius + 1, last)] + column;
        for (int g = 0; g < groups; ++g) {
            rightLow[g] = ShortLanes::add(
                rightLow[g],
                ShortLanes::times(ShortLanes::spreadLow(words(bottom, g)), radius - reach));
            rightHigh[g] = ShortLanes::add(
                rightHigh[g],
                ShortLanes::times(ShortLanes::spreadHigh(words(bottom, g)), radius - reach));
            const Vector low = divide.divide(ShortLanes::withAlpha(
                ShortLanes::add(ShortLanes::times(firstLow[g], radius), rightLow[g]), opaqueSum));
            const Vector high = divide.divide(ShortLanes::withAlpha(
                ShortLanes::add(ShortLanes::times(firstHigh[g], radius), rightHigh[g]), opaqueSum));
            Lanes::store(row + static_cast<ptrdiff_t>(g) * Lanes::count,
                         ShortLanes::pack(low, high));
            // T(1) = r * p[0] + right - o[0] + o[min(r + 1, last)]
            const typename Lanes::Vector ahead = words(aheadRow, g);
            sums.low[g] = ShortLanes::withAlpha(
                ShortLanes::add(ShortLanes::times(low, radius),
                                ShortLanes::add(ShortLanes::subtract(rightLow[g], firstLow[g]),
                                                ShortLanes::spreadLow(ahead))),
                opaqueSum);
            sums.high[g] = ShortLanes::withAlpha(
                ShortLanes::add(ShortLanes::times(high, radius),
                                ShortLanes::add(ShortLanes::subtract(rightHigh[g], firstHigh[g]),
                                                ShortLanes::spreadHigh(ahead))),
                opaqueSum);
        }
    }

    // Step i, 0 < i < last, as RowByRowTile's. The means join the sums
    // last, so that only one addition stands between one step's division
    // and the next.
    void step(uint32_t* row, const uint32_t* aheadRow, const uint32_t* leavingRow,
              Sums& sums) const {
        for (int g = 0; g < groups; ++g) {
            const typename Lanes::Vector before = words(row, g);
            const Vector low = divide.divide(sums.low[g]);
            const Vector high = divide.divide(sums.high[g]);
            Lanes::store(row + static_cast<ptrdiff_t>(g) * Lanes::count,
                         ShortLanes::pack(low, high));
            const typename Lanes::Vector ahead = words(aheadRow, g);
            const typename Lanes::Vector leaving = words(leavingRow, g);
            sums.low[g] = ShortLanes::add(
                ShortLanes::subtract(
                    ShortLanes::add(sums.low[g], ShortLanes::differenceLow(ahead, before)),
                    ShortLanes::spreadLow(leaving)),
                low);
            sums.high[g] = ShortLanes::add(
                ShortLanes::subtract(
                    ShortLanes::add(sums.high[g], ShortLanes::differenceHigh(ahead, before)),
                    ShortLanes::spreadHigh(leaving)),
                high);
        }
    }

    // The result at the last row, for a height above 1.
    void end(uint32_t* row, const Sums& sums) const {
        for (int g = 0; g < groups; ++g) {
            Lanes::store(row + static_cast<ptrdiff_t>(g) * Lanes::count,
                         ShortLanes::pack(divide.divide(sums.low[g]), divide.divide(sums.high[g])));
        }
    }
};

}  // namespace

#endif
