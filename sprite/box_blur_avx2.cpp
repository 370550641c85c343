// The AVX2 path: strips of sixteen rows as two groups of eight lanes, then
// single groups of eight and of four (SSE2 instructions), the rest on the
// scalar path; columns in tiles of 64 (eight groups; 32 for 32-bit sums on
// a sprite that fits in the cache), then 16 (two groups), 8 and 4, the rest
// on the scalar path. For radii 1 to 128 the lanes sum in 16-bit
// halves (box_blur_short_lanes.h): the rows go through a ring of columns,
// and the tiles of 64 columns run a row at a time, the rows blurred just
// ahead of them. Other radii sum in 32 bits per channel (box_blur_lanes.h).
// This file alone is compiled for AVX2, and only runs when canRunBlurPath
// allows it.
#include "sprite/avx2_lanes.h"
#include "sprite/blur_reciprocal.h"
#include "sprite/box_blur_lanes.h"
#include "sprite/box_blur_scalar.h"
#include "sprite/box_blur_short_lanes.h"
#include "sprite/box_blur_vector.h"
#include "sprite/column_tile.h"
#include "sprite/column_tiles_by_rows.h"
#include "sprite/sse2_lanes.h"

namespace {
// Two groups of lanes side by side, on every build: with only eight vector
// registers (32-bit x86) their sums spill to the stack, yet the row pass of
// 32-bit sums still ran a fifth faster (640 x 360, radius 1000) than with
// one group.
constexpr int wideGroups = 2;

// The vertical pass reads and writes each row of a tile at every step, so a
// tile of 64 columns (256 bytes of each row, eight groups whose sums live
// in a few hundred bytes of stack) lets the processor stream whole lines
// from memory where a narrower tile would touch one line per row: on
// sprites larger than the last-level cache this nearly halves the time.
constexpr int tileGroups = 8;
// On a sprite that fits in the cache, the 32-bit sums of tiles of 32
// columns (four groups) ran faster than those of 64: the whole blur at
// radius 1000 took 7% less time on 1920 x 1080 (x86-64), and the column
// pass alone a fifth less under the 32-bit build.
constexpr int cachedTileGroups = 4;
// The rings of the horizontal pass (box_blur_short_lanes.h): 256 columns
// hold radii up to 120 for eight lanes, 512 every short radius. At most
// 16 KiB of stack: two groups of 256 columns of 32 bytes, or one of 512.
// Two groups of lanes there on every build: on 32-bit x86 the compiler
// keeps their sums on the stack, yet one group at a time was no faster.
constexpr int ringGroups = 2;
constexpr int32_t smallRing = 256;
constexpr int32_t largeRing = 512;
static_assert(!ringHolds(smallRing, 8, maximumShortRadius) &&
                  ringHolds(largeRing, 8, maximumShortRadius) &&
                  ringHolds(largeRing, 4, maximumShortRadius),
              "the large ring is needed and enough");

template <typename WideDivision, typename NarrowDivision>
void blurPasses(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius,
                const WideDivision& wide, const NarrowDivision& narrow) {
    const auto blurRows = [&](int32_t from, int32_t to) {
        int32_t rowsDone =
            blurRowStrips<Avx2Lanes, wideGroups>(rows, width, to, from, radius, wide);
        rowsDone = blurRowStrips<Avx2Lanes, 1>(rows, width, to, rowsDone, radius, wide);
        rowsDone = blurRowStrips<Sse2Lanes, 1>(rows, width, to, rowsDone, radius, narrow);
        scalarBlurRows(rows, width, rowsDone, to, radius);
    };
    int32_t columnsDone = 0;
    if (largerThanCache(width, height)) {
        const ColumnTile<ChannelForm<Avx2Lanes>, tileGroups, WideDivision> tile{wide};
        columnsDone = blurRowsAndColumnTiles(rows, width, height, radius, tile, blurRows);
        columnsDone =
            blurColumnTiles<Avx2Lanes, tileGroups>(rows, width, height, columnsDone, radius, wide);
    } else {
        blurRows(0, height);
    }
    columnsDone = blurColumnTiles<Avx2Lanes, cachedTileGroups>(rows, width, height, columnsDone,
                                                               radius, wide);
    columnsDone =
        blurColumnTiles<Avx2Lanes, wideGroups>(rows, width, height, columnsDone, radius, wide);
    columnsDone = blurColumnTiles<Avx2Lanes, 1>(rows, width, height, columnsDone, radius, wide);
    columnsDone = blurColumnTiles<Sse2Lanes, 1>(rows, width, height, columnsDone, radius, narrow);
    scalarBlurColumns(rows, height, columnsDone, width, radius);
}

template <bool addBack>
void shortPasses(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius,
                 ShortReciprocal reciprocal) {
    const HalfDivision<Avx2ShortLanes, addBack> wide(reciprocal);
    const HalfDivision<Sse2ShortLanes, addBack> narrow(reciprocal);

    const auto blurRows = [&](int32_t from, int32_t to) {
        int32_t rowsDone = from;
        if (ringHolds(smallRing, Avx2Lanes::count, radius)) {
            rowsDone = blurShortRowStripsInRing<Avx2ShortLanes, ringGroups, smallRing>(
                rows, width, to, rowsDone, radius, wide);
            rowsDone = blurShortRowStripsInRing<Avx2ShortLanes, 1, smallRing>(
                rows, width, to, rowsDone, radius, wide);
        } else {
            rowsDone = blurShortRowStripsInRing<Avx2ShortLanes, 1, largeRing>(
                rows, width, to, rowsDone, radius, wide);
        }
        rowsDone = blurShortRowStripsInRing<Sse2ShortLanes, 1, largeRing>(rows, width, to, rowsDone,
                                                                          radius, narrow);
        scalarBlurRows(rows, width, rowsDone, to, radius);
    };
    const ColumnTile<HalfForm<Avx2ShortLanes>, tileGroups, decltype(wide)> tile{wide};
    int32_t columnsDone = blurRowsAndColumnTiles(rows, width, height, radius, tile, blurRows);
    columnsDone = blurShortColumnTiles<Avx2ShortLanes, wideGroups>(rows, width, height, columnsDone,
                                                                   radius, wide);
    columnsDone =
        blurShortColumnTiles<Avx2ShortLanes, 1>(rows, width, height, columnsDone, radius, wide);
    columnsDone =
        blurShortColumnTiles<Sse2ShortLanes, 1>(rows, width, height, columnsDone, radius, narrow);
    scalarBlurColumns(rows, height, columnsDone, width, radius);
}
}  // namespace

void avx2BoxBlur(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius) {
    const int32_t divisor = 2 * radius + 1;
    if (radius >= minimumShortRadius && radius <= maximumShortRadius) {
        const ShortReciprocal reciprocal = shortReciprocal(divisor);
        if (reciprocal.addBack) {
            shortPasses<true>(rows, width, height, radius, reciprocal);
        } else {
            shortPasses<false>(rows, width, height, radius, reciprocal);
        }
    } else {
        const float reciprocal = blurReciprocal(divisor);
        blurPasses(rows, width, height, radius,
                   FloatDivision<Avx2Lanes>{Avx2Lanes::scale(reciprocal)},
                   FloatDivision<Sse2Lanes>{Sse2Lanes::scale(reciprocal)});
    }
}
