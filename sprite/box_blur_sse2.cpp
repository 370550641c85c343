// The SSE2 path: strips of eight rows as two groups of four lanes (one on
// 32-bit x86, but for the 16-bit rows), then single groups, the rest on the
// scalar path; columns in tiles of 64 (sixteen groups, see
// box_blur_avx2.cpp), then 8 and 4, the rest on the scalar path. For radii
// 1 to 128 the lanes sum in 16-bit halves (box_blur_short_lanes.h): the
// rows go through a ring of columns, and the tiles of 64 columns run a row
// at a time, the rows blurred just ahead of them. Other radii sum in 32
// bits per channel (box_blur_lanes.h).
#include "sprite/blur_reciprocal.h"
#include "sprite/box_blur_lanes.h"
#include "sprite/box_blur_scalar.h"
#include "sprite/box_blur_short_lanes.h"
#include "sprite/box_blur_vector.h"
#include "sprite/column_tile.h"
#include "sprite/column_tiles_by_rows.h"
#include "sprite/sse2_lanes.h"

namespace {
// 64 columns: whole lines of memory from each row at every step.
constexpr int tileGroups = 16;
template <typename Division>
void blurPasses(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius,
                const Division& divide) {
    const auto blurRows = [&](int32_t from, int32_t to) {
        int32_t rowsDone = blurRowStrips<Sse2Lanes, 2>(rows, width, to, from, radius, divide);
        rowsDone = blurRowStrips<Sse2Lanes, 1>(rows, width, to, rowsDone, radius, divide);
        scalarBlurRows(rows, width, rowsDone, to, radius);
    };
    int32_t columnsDone = 0;
    if (largerThanCache(width, height)) {
        const ColumnTile<ChannelForm<Sse2Lanes>, tileGroups, Division> tile{divide};
        columnsDone = blurRowsAndColumnTiles(rows, width, height, radius, tile, blurRows);
    } else {
        blurRows(0, height);
    }
    columnsDone =
        blurColumnTiles<Sse2Lanes, tileGroups>(rows, width, height, columnsDone, radius, divide);
    columnsDone = blurColumnTiles<Sse2Lanes, 2>(rows, width, height, columnsDone, radius, divide);
    columnsDone = blurColumnTiles<Sse2Lanes, 1>(rows, width, height, columnsDone, radius, divide);
    scalarBlurColumns(rows, height, columnsDone, width, radius);
}

// With only eight vector registers (32-bit x86), a second group spills more
// than it hides.
#if defined(__i386__)
constexpr int shortGroups = 1;
#else
constexpr int shortGroups = 2;
#endif

// The rings of the horizontal pass (box_blur_short_lanes.h): 256 columns
// hold radii up to 124 for four lanes, 512 every short radius; at most
// 16 KiB of stack (two groups of 512 columns of 16 bytes).
// Two groups of lanes there on every build: on 32-bit x86 the compiler
// keeps their sums on the stack, yet one group at a time was no faster.
constexpr int ringGroups = 2;
constexpr int32_t smallRing = 256;
constexpr int32_t largeRing = 512;
static_assert(ringHolds(largeRing, Sse2Lanes::count, maximumShortRadius),
              "rings hold every radius");

template <bool addBack>
void shortPasses(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius,
                 ShortReciprocal reciprocal) {
    const HalfDivision<Sse2ShortLanes, addBack> lanes(reciprocal);

    const auto blurRows = [&](int32_t from, int32_t to) {
        int32_t rowsDone = from;
        if (ringHolds(smallRing, Sse2Lanes::count, radius)) {
            rowsDone = blurShortRowStripsInRing<Sse2ShortLanes, ringGroups, smallRing>(
                rows, width, to, rowsDone, radius, lanes);
            rowsDone = blurShortRowStripsInRing<Sse2ShortLanes, 1, smallRing>(
                rows, width, to, rowsDone, radius, lanes);
        } else {
            rowsDone = blurShortRowStripsInRing<Sse2ShortLanes, ringGroups, largeRing>(
                rows, width, to, rowsDone, radius, lanes);
            rowsDone = blurShortRowStripsInRing<Sse2ShortLanes, 1, largeRing>(
                rows, width, to, rowsDone, radius, lanes);
        }
        scalarBlurRows(rows, width, rowsDone, to, radius);
    };
    const ColumnTile<HalfForm<Sse2ShortLanes>, tileGroups, decltype(lanes)> tile{lanes};
    int32_t columnsDone = blurRowsAndColumnTiles(rows, width, height, radius, tile, blurRows);
    columnsDone = blurShortColumnTiles<Sse2ShortLanes, shortGroups>(rows, width, height,
                                                                    columnsDone, radius, lanes);
    columnsDone =
        blurShortColumnTiles<Sse2ShortLanes, 1>(rows, width, height, columnsDone, radius, lanes);
    scalarBlurColumns(rows, height, columnsDone, width, radius);
}
}  // namespace

void sse2BoxBlur(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius) {
    const int32_t divisor = 2 * radius + 1;
    if (radius >= minimumShortRadius && radius <= maximumShortRadius) {
        const ShortReciprocal reciprocal = shortReciprocal(divisor);
        if (reciprocal.addBack) {
            shortPasses<true>(rows, width, height, radius, reciprocal);
        } else {
            shortPasses<false>(rows, width, height, radius, reciprocal);
        }
    } else {
        blurPasses(rows, width, height, radius,
                   FloatDivision<Sse2Lanes>{Sse2Lanes::scale(blurReciprocal(divisor))});
    }
}
