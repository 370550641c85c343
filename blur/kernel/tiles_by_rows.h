// The vertical pass a row at a time across many tiles of columns, and the
// two passes run together, so that a sprite larger than the cache is read
// from memory and written back once instead of twice (and so that on rows
// a multiple of 4 KiB apart no step loads right after a store to the same
// offset within a page, passes.h): the vertical pass
// runs a row at a time across the tiles, and the horizontal pass runs just
// ahead of it (RowsAhead), a chunk of rows at a time. Both passes give the
// words they give alone: a column's vertical pass reads only rows the
// horizontal pass has finished, and writes only rows it has finished too.
//
// RowByRowTile is the Tile of lanes.h's table: the vertical pass (the
// recurrence of lanes.h) over a tile of columns column .. column + groups x
// count - 1, in three pieces, so that it can run a tile at a time or a row
// at a time across many tiles:
//   width()        the tile's columns
//   Sums           the groups' window sums kept between the pieces
//   begin(rows, column, height, radius, sums)
//                  T(0), the result at row 0, then T(1), reading rows
//                  0 .. min(radius + 1, last) and the last row
//   step(row, aheadRow, leavingRow, sums)
//                  the result at row i (0 < i < last) and T(i + 1), from
//                  rows min(i + r + 1, last) and max(i - r, 0), each
//                  pointer at the tile's first column
//   end(row, sums) the result at the last row, for a height above 1
// Each piece takes the pointers to the rows it reads and writes once for
// all groups: a store through a vector may alias the row table, so the
// table would be read again after every store otherwise. Its Form (lanes.h)
// says how the sums are kept (ChannelForm: 32 bits per channel) and its
// Division divides them. SpreadTile (spread_tiles.h) is the same Tile for
// 16-bit sums.
#ifndef VARNATHE_BLUR_KERNEL_TILES_BY_ROWS_H
#define VARNATHE_BLUR_KERNEL_TILES_BY_ROWS_H

#include <cstddef>
#include <cstdint>

#include "blur/kernel/lanes.h"

// The vertical pass runs a row at a time over the tiles of at most the
// first 4096 columns, the horizontal pass 16 rows ahead of it (a multiple
// of the height of a strip of one group on every path; strips of 32 rows,
// two groups of sixteen lanes or four of eight, do not fit a chunk, so
// there the strips run one or two groups: chunks of 32 rows measured
// slower, docs/speed.md). The tiles' sums take at most 32 KiB of stack
// for 16-bit sums, 48 KiB for 32-bit sums.
constexpr int32_t maximumColumnsByRows = 4096;
constexpr int32_t rowsAheadChunk = 16;

namespace {

template <typename Form, int groups, typename Division>
struct RowByRowTile {
    using Lanes = typename Form::Wide;
    using Channels = typename Form::Channels;
    static constexpr int32_t width() { return groups * Lanes::count; }
    struct Sums {
        Channels total[groups];
    };

    const Division& divide;

    static Channels words(const uint32_t* at, int g) {
        return Form::split(Lanes::load(at + static_cast<ptrdiff_t>(g) * Lanes::count));
    }
    static void store(uint32_t* at, int g, Channels means) {
        Lanes::store(at + static_cast<ptrdiff_t>(g) * Lanes::count, Form::join(means));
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
    // the tile's first column. Every word is loaded before the result is
    // stored: where rows lie a multiple of 4 KiB apart, a load after a store
    // to the same offset within a page waits until the processor has told
    // the two addresses apart. The three rows are distinct for radii above
    // 0; at radius 0 the leaving row is `row`, whose word before the store
    // has the channels of its result, which the sums take.
    void step(uint32_t* row, const uint32_t* aheadRow, const uint32_t* leavingRow,
              Sums& sums) const {
        for (int g = 0; g < groups; ++g) {
            const Channels before = words(row, g);
            const Channels ahead = words(aheadRow, g);
            const Channels leaving = words(leavingRow, g);
            const Channels result = divide(sums.total[g]);
            store(row, g, result);
            sums.total[g] = (sums.total[g] - before + (ahead - leaving)) + result;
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

// Whether a sprite is larger than the last-level caches of the processors
// the engine runs on (16 MiB: 2^22 words), so that the vertical pass gains
// by running a row at a time with the horizontal pass: on a sprite that
// stays in the cache between the passes, the two passes one after the
// other do less work (no chunks of rows to switch between, a tile's sums
// in registers), and a vertical pass that rereads rows it could have kept
// (RowByRowTile of 32-bit sums) costs more still.
inline bool largerThanCache(int32_t width, int32_t height) {
    constexpr int64_t cacheWords = int64_t{1} << 22;
    return static_cast<int64_t>(width) * height > cacheWords;
}

// The horizontal pass run just ahead of blurRowsAndColumnTiles: asked for
// rows 0 .. end - 1, it blurs the rows not yet done through blurRows(from,
// to), in chunks of `chunk` rows (a multiple of one group's strip height,
// so that only the last chunk has rows left over for narrower strips).
template <typename BlurRows>
class RowsAhead {
public:
    RowsAhead(int32_t height, int32_t chunk, const BlurRows& blurRows)
        : height(height), chunk(chunk), blurRows(blurRows) {}

    void operator()(int32_t end) {
        while (done < end) {
            const int32_t to = atMost(done + chunk, height);
            blurRows(done, to);
            done = to;
        }
    }

private:
    int32_t height, chunk;
    const BlurRows& blurRows;
    int32_t done = 0;
};

// Both passes together: the horizontal pass over every row (blurRows(from,
// to), a BlurRows, run ahead of the vertical pass in chunks of rowsAheadChunk rows),
// and the vertical pass over the first whole tiles of the sprite, within
// maximumColumnsByRows, a row at a time across all of them: each row is
// read once for every tile while it is still in the cache, where a tile at
// a time reads the whole sprite once per tile. Each row is blurred
// horizontally just before the vertical pass first reads it. Returns the
// first column whose vertical pass is left to the caller. The tiles' sums
// take maximumColumnsByRows / Tile::width() x sizeof(Tile::Sums) of stack.
template <typename Tile, typename BlurRows>
int32_t blurRowsAndColumnTiles(uint32_t* const* rows, int32_t width, int32_t height,
                               int32_t firstColumn, int32_t radius, const Tile& tile,
                               const BlurRows& blurRows) {
    RowsAhead<BlurRows> rowsAhead(height, rowsAheadChunk, blurRows);
    constexpr int32_t maximumTiles = maximumColumnsByRows / Tile::width();
    const int32_t tiles = atMost((width - firstColumn) / Tile::width(), maximumTiles);
    const int32_t last = height - 1;
    typename Tile::Sums sums[maximumTiles];

    // Rows 0 .. min(r + 1, last), and the last row where r > last.
    rowsAhead(atMost(radius + 1, last) + 1);
    for (int32_t t = 0; t < tiles; ++t) {
        tile.begin(rows, firstColumn + t * Tile::width(), height, radius, sums[t]);
    }
    for (int32_t i = 1; i < last; ++i) {
        const int32_t ahead = atMost(i + radius + 1, last);
        rowsAhead(ahead + 1);
        uint32_t* row = rows[i] + firstColumn;
        const uint32_t* aheadRow = rows[ahead] + firstColumn;
        const uint32_t* leavingRow = rows[atLeast(i - radius, 0)] + firstColumn;
        for (int32_t t = 0; t < tiles; ++t) {
            const int32_t column = t * Tile::width();
            tile.step(row + column, aheadRow + column, leavingRow + column, sums[t]);
        }
    }
    if (last > 0) {
        uint32_t* row = rows[last] + firstColumn;
        for (int32_t t = 0; t < tiles; ++t) {
            tile.end(row + t * Tile::width(), sums[t]);
        }
    }
    rowsAhead(height);
    return firstColumn + tiles * Tile::width();
}

}  // namespace

#endif
