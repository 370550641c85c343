// The SSE2 path: strips of eight rows as two groups of four lanes (one on
// 32-bit x86, but for the 16-bit rows), then single groups, the rest on the scalar path; columns in
// tiles of 64 (sixteen groups, see box_blur_avx2.cpp), then 8 and 4, the
// rest on the scalar path. For radii 1 to 128 the lanes sum in 16-bit
// halves (box_blur_short_lanes.h, the rows through a ring of columns), for
// other radii in 32 bits per channel (box_blur_lanes.h).
#include "blur_reciprocal.h"
#include "box_blur_lanes.h"
#include "box_blur_scalar.h"
#include "box_blur_short_lanes.h"
#include "box_blur_vector.h"
#include "sse2_lanes.h"

namespace {
// 64 columns: whole lines of memory from each row at every step.
constexpr int tileGroups = 16;

template <typename Division>
void blurPasses(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius,
                const Division& divide) {
    int32_t rowsDone = blurRowStrips<Sse2Lanes, 2>(rows, width, height, 0, radius, divide);
    rowsDone = blurRowStrips<Sse2Lanes, 1>(rows, width, height, rowsDone, radius, divide);
    scalarBlurRows(rows, width, rowsDone, height, radius);
    int32_t columnsDone =
        blurColumnTiles<Sse2Lanes, tileGroups>(rows, width, height, 0, radius, divide);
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
// hold radii up to 125 for four lanes, 512 every short radius; at most
// 16 KiB of stack (two groups of 512 columns of 16 bytes).
// Two groups of lanes on every build: the ring keeps the columns in memory,
// so the second group's sums fit in registers even on 32-bit x86.
constexpr int ringGroups = 2;
constexpr int32_t smallRing = 256;
constexpr int32_t largeRing = 512;
static_assert(ringHolds(largeRing, Sse2Lanes::count, maximumShortRadius),
              "rings hold every radius");

template <bool addBack>
void shortPasses(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius,
                 ShortReciprocal reciprocal) {
    const HalfDivision<Sse2ShortLanes, addBack> lanes(reciprocal);

    int32_t rowsDone = 0;
    if (ringHolds(smallRing, Sse2Lanes::count, radius)) {
        rowsDone = blurShortRowStripsInRing<Sse2ShortLanes, ringGroups, smallRing>(
            rows, width, height, 0, radius, lanes);
        rowsDone = blurShortRowStripsInRing<Sse2ShortLanes, 1, smallRing>(rows, width, height,
                                                                          rowsDone, radius, lanes);
    } else {
        rowsDone = blurShortRowStripsInRing<Sse2ShortLanes, ringGroups, largeRing>(
            rows, width, height, 0, radius, lanes);
        rowsDone = blurShortRowStripsInRing<Sse2ShortLanes, 1, largeRing>(rows, width, height,
                                                                          rowsDone, radius, lanes);
    }
    scalarBlurRows(rows, width, rowsDone, height, radius);

    int32_t columnsDone =
        blurShortColumnTiles<Sse2ShortLanes, tileGroups>(rows, width, height, 0, radius, lanes);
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
