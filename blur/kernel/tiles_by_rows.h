// The vertical pass a row at a time across many tiles of columns, with the
// horizontal pass run just ahead of it (RowsAhead), a chunk of rows at a
// time: on a sprite larger than the cache, each row is read from memory
// and written back once instead of twice, and on rows a multiple of 4 KiB
// apart no step loads right after a store to the same offset within a
// page. Both passes give the words they give alone: a column's vertical
// pass reads only rows the horizontal pass has finished, and writes only
// rows it has finished too.
#ifndef VARNATHE_BLUR_KERNEL_TILES_BY_ROWS_H
#define VARNATHE_BLUR_KERNEL_TILES_BY_ROWS_H

#include <cstddef>
#include <cstdint>

#include "blur/kernel/lines.h"
#include "blur/kernel/operations.h"
#include "blur/kernel/sum_forms.h"

// The vertical pass runs a row at a time over the tiles of at most the
// first 4096 columns, the horizontal pass 16 rows ahead of it (a multiple
// of the height of a strip of one group on every path; chunks of 32 rows
// measured slower). The tiles' sums take at most 32 KiB of stack for
// 16-bit sums, 48 KiB for 32-bit sums.
constexpr int32_t maximumColumnsByRows = 4096;
constexpr int32_t rowsAheadChunk = 16;

namespace {

// Whether a sprite is larger than the last-level caches of the processors
// the engine runs on (16 MiB: 2^22 words). On a sprite that stays in the
// cache between the passes, the two passes one after the other do less
// work (no chunks of rows to switch between, a tile's sums in registers).
inline bool largerThanCache(int32_t width, int32_t height) {
    constexpr int64_t cacheWords = int64_t{1} << 22;
    return static_cast<int64_t>(width) * height > cacheWords;
}

// Whether every one of the `count` rows starts at the same offset within a
// 4 KiB page, as the rows of a sprite whose pitch is a multiple of 4 KiB
// do: the same column of all of them then falls into one set of the
// first-level cache (64 sets of 64-byte lines), and more rows than the set
// has ways evict each other's lines. (The compiler's own address type: the
// C library's uintptr_t is not at hand on every build.)
inline bool inOneCacheSet(uint32_t* const* rows, int32_t count) {
    using Address = __UINTPTR_TYPE__;
    constexpr Address setBits = 0xFC0;
    const Address set = reinterpret_cast<Address>(rows[0]) & setBits;
    for (int32_t k = 1; k < count; ++k) {
        if ((reinterpret_cast<Address>(rows[k]) & setBits) != set) {
            return false;
        }
    }
    return true;
}

// The horizontal pass run just ahead of the vertical one: asked for rows
// 0 .. end - 1, it blurs the rows not yet done through blurRows(from, to),
// in chunks of `chunk` rows.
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
// to)), and the vertical pass over the first whole tiles of `groups` x
// count columns from firstColumn on, within maximumColumnsByRows, a row at
// a time across all of them: each row is read once for every tile while it
// is still in the cache. Returns the first column whose vertical pass is
// left to the caller. Each step takes the pointers to its rows once for all
// tiles: a store through a vector may alias the row table.
template <int groups, typename Form, typename BlurRows>
int32_t blurRowsAndColumnTiles(const Form& form, uint32_t* const* rows, int32_t width,
                               int32_t height, int32_t firstColumn, int32_t radius,
                               const BlurRows& blurRows) {
    using L = typename Form::Lanes;
    using Vector = typename L::Vector;
    struct Sums {
        typename Form::Sums total[groups];
    };
    constexpr int32_t tileWidth = groups * L::count;
    constexpr int32_t maximumTiles = maximumColumnsByRows / tileWidth;
    RowsAhead<BlurRows> rowsAhead(height, rowsAheadChunk, blurRows);
    const int32_t tiles = atMost((width - firstColumn) / tileWidth, maximumTiles);
    const int32_t last = height - 1;
    Sums sums[maximumTiles];

    rowsAhead(atMost(radius + 1, last) + 1);
    for (int32_t t = 0; t < tiles; ++t) {
        const ColumnLines<L, false> tile{rows, firstColumn + t * tileWidth, {}};
        beginLines<groups>(form, tile, height, radius, sums[t].total);
    }
    for (int32_t i = 1; i < last; ++i) {
        const int32_t ahead = atMost(i + radius + 1, last);
        rowsAhead(ahead + 1);
        uint32_t* row = rows[i] + firstColumn;
        const uint32_t* aheadRow = rows[ahead] + firstColumn;
        const uint32_t* leavingRow = rows[atLeast(i - radius, 0)] + firstColumn;
        const Form localForm = form;
        for (int32_t t = 0; t < tiles; ++t) {
            for (int g = 0; g < groups; ++g) {
                const ptrdiff_t at = t * tileWidth + g * L::count;
                stepLine(
                    localForm, sums[t].total[g], L::load(row + at),
                    [&] { return L::load(aheadRow + at); },
                    [&] { return L::load(leavingRow + at); },
                    [&](Vector words) { L::store(row + at, words); });
            }
        }
    }
    if (last > 0) {
        uint32_t* row = rows[last] + firstColumn;
        for (int32_t t = 0; t < tiles; ++t) {
            for (int g = 0; g < groups; ++g) {
                L::store(row + t * tileWidth + g * L::count,
                         Form::join(form.divide(sums[t].total[g])));
            }
        }
    }
    rowsAhead(height);
    return firstColumn + tiles * tileWidth;
}

}  // namespace

#endif
