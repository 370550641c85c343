// The vertical pass a row at a time across many column tiles, the
// horizontal pass a chunk of rows ahead: each row goes through memory once,
// and on rows a multiple of 4 KiB apart no step loads right after a store
// to the same offset in a page. The vertical pass meets only rows blurred.
#ifndef VARNATHE_BLUR_KERNEL_TILES_BY_ROWS_H
#define VARNATHE_BLUR_KERNEL_TILES_BY_ROWS_H

#include <cstddef>
#include <cstdint>

#include "blur/kernel/lines.h"
#include "blur/kernel/operations.h"
#include "blur/kernel/sum_forms.h"

// Tiles of the first 4096 columns at most, the rows 16 ahead (a multiple
// of a strip of one group on every path; 32 measured slower): the tiles'
// sums take at most 32 KiB of stack for 16-bit sums, 48 KiB for 32-bit.
constexpr int32_t maximumColumnsByRows = 4096;
constexpr int32_t rowsAheadChunk = 16;

namespace {

// Whether a sprite is larger than the last-level caches the engine meets
// (2^22 words); in the cache, one pass after the other does less work.
inline bool largerThanCache(int32_t width, int32_t height) {
    constexpr int64_t cacheWords = int64_t{1} << 22;
    return static_cast<int64_t>(width) * height > cacheWords;
}

// Whether the `count` rows start at one offset in a 4 KiB page, so that a
// column of them falls into one first-level cache set (64 of 64-byte lines).
// The compiler's address type: uintptr_t is not at hand on every build.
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

// Rows through blurRows(from, to), and columns in whole tiles of `groups` x
// count from firstColumn on, within maximumColumnsByRows; returns the first
// column left. A step reads its row pointers once: a store may alias them.
template <int groups, typename Form, typename BlurRows>
int32_t blurRowsAndColumnTiles(const Form& form, uint32_t* const* rows, int32_t width,
                               int32_t height, int32_t firstColumn, int32_t radius,
                               const BlurRows& blurRows) {
    using L = typename Form::Lanes;
    constexpr int32_t tileWidth = groups * L::count;
    constexpr int32_t maximumTiles = maximumColumnsByRows / tileWidth;
    // Blurs the rows not yet done below end, a chunk at a time.
    int32_t rowsDone = 0;
    const auto rowsAhead = [&](int32_t end) {
        while (rowsDone < end) {
            const int32_t to = atMost(rowsDone + rowsAheadChunk, height);
            blurRows(rowsDone, to);
            rowsDone = to;
        }
    };
    const int32_t tiles = atMost((width - firstColumn) / tileWidth, maximumTiles);
    const int32_t last = height - 1;
    typename Form::Sums sums[maximumTiles][groups];

    rowsAhead(atMost(radius + 1, last) + 1);
    for (int32_t t = 0; t < tiles; ++t) {
        const ColumnLines<L, false> tile{rows, firstColumn + t * tileWidth, {}};
        beginLines<groups>(form, tile, height, radius, sums[t]);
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
                    localForm, sums[t][g], L::load(row + at),
                    [&] { return L::load(aheadRow + at); },
                    [&] { return L::load(leavingRow + at); },
                    [&](auto words) { L::store(row + at, words); });
            }
        }
    }
    if (last > 0) {
        uint32_t* row = rows[last] + firstColumn;
        for (int32_t t = 0; t < tiles; ++t) {
            for (int g = 0; g < groups; ++g) {
                L::store(row + static_cast<ptrdiff_t>(t * tileWidth + g * L::count),
                         Form::join(form.divide(sums[t][g])));
            }
        }
    }
    rowsAhead(height);
    return firstColumn + tiles * tileWidth;
}

}  // namespace

#endif
