// The vertical pass (the recurrence of box_blur_lanes.h) over a tile of
// columns column .. column + groups x count - 1, in the three pieces that
// blurRowsAndColumnTiles (column_tiles_by_rows.h) takes, so that it can run
// a tile at a time or a row at a time across many tiles. Sums holds the
// groups' window sums between the pieces. Each piece takes the pointers to
// the rows it reads and writes once for all groups: a store through a
// vector may alias the row table, so the table would be read again after
// every store otherwise.
//
// A `Form` type says how the sums are kept (ChannelForm in
// box_blur_lanes.h: 32 bits per channel; HalfForm in
// box_blur_short_lanes.h: 16-bit halves):
//   Form::Wide       the 32-bit lane type whose rows the tile loads
//   Form::Channels   a lane's channel sums, with +, - and timesFactor
//   split(words)     the channels of Wide::count words
//   join(means)      the opaque words of the means
// and `Division` divides Channels by the window size.
#ifndef VARNATHE_SPRITE_COLUMN_TILE_H
#define VARNATHE_SPRITE_COLUMN_TILE_H

#include <cstddef>
#include <cstdint>

#include "sprite/box_blur_lanes.h"

namespace {

template <typename Form, int groups, typename Division>
struct ColumnTile {
    using Lanes = typename Form::Wide;
    using Channels = typename Form::Channels;
    static constexpr int32_t count = Lanes::count;
    static constexpr int32_t width = groups * count;
    struct Sums {
        Channels total[groups];
    };

    const Division& divide;

    static Channels words(const uint32_t* at, int g) {
        return Form::split(Lanes::load(at + static_cast<ptrdiff_t>(g) * count));
    }
    static void store(uint32_t* at, int g, Channels means) {
        Lanes::store(at + static_cast<ptrdiff_t>(g) * count, Form::join(means));
    }

    // T(0), the result at row 0, then T(1). Reads rows 0 .. min(radius + 1,
    // last), and the last row.
    void begin(uint32_t* const* rows, int32_t column, int32_t height, int32_t radius,
               Sums& sums) const {
        const int32_t last = height - 1;
        const int32_t reach = atMost(radius, last);
        // right: o[0] + .. + o[min(r, last)] + (r - min(r, last)) * o[last].
        Channels first[groups], right[groups];
        const uint32_t* top = rows[0] + column;
        for (int g = 0; g < groups; ++g) {
            first[g] = words(top, g);
            right[g] = first[g];
        }
        for (int32_t i = 1; i <= reach; ++i) {
            const uint32_t* row = rows[i] + column;
            for (int g = 0; g < groups; ++g) {
                right[g] = right[g] + words(row, g);
            }
        }
        const uint32_t* bottom = rows[last] + column;
        uint32_t* row = rows[0] + column;
        const uint32_t* aheadRow = rows[atMost(radius + 1, last)] + column;
        for (int g = 0; g < groups; ++g) {
            right[g] = right[g] + timesFactor(words(bottom, g), radius - reach);
            const Channels result = divide(timesFactor(first[g], radius) + right[g]);
            store(row, g, result);
            // T(1) = r * p[0] + right - o[0] + o[min(r + 1, last)]
            sums.total[g] =
                timesFactor(result, radius) + (right[g] - first[g] + words(aheadRow, g));
        }
    }

    // Step i, 0 < i < last: the result at `row` (row i), then T(i + 1), from
    // the rows min(i + r + 1, last) and max(i - r, 0); every pointer is at
    // the tile's first column.
    void step(uint32_t* row, const uint32_t* aheadRow, const uint32_t* leavingRow,
              Sums& sums) const {
        for (int g = 0; g < groups; ++g) {
            const Channels before = words(row, g);
            const Channels result = divide(sums.total[g]);
            store(row, g, result);
            sums.total[g] =
                sums.total[g] + result - before + (words(aheadRow, g) - words(leavingRow, g));
        }
    }

    // The result at the last row (`row`, at the tile's first column), for a
    // height above 1.
    void end(uint32_t* row, const Sums& sums) const {
        for (int g = 0; g < groups; ++g) {
            store(row, g, divide(sums.total[g]));
        }
    }
};

}  // namespace

#endif
