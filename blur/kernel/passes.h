// Both passes of the box blur over a whole sprite for one instruction set:
// the choice between 16-bit and 32-bit sums, and the ladder of lane-group
// sizes from the widest strips and tiles down to the lines that the scalar
// path finishes, written once for every instruction set's entry
// (blur/x86/, blur/arm/).
//
// An instruction set describes itself to blurPasses by a Set type, most
// simply a LaneSet:
//   Lanes, ShortLanes   its widest lanes, for 32-bit and for 16-bit sums
//   NarrowLanes, NarrowShortLanes
//                       lanes of fewer lines for what the widest leave
//                       over, or NoLanes where there are none
//   tileGroups()        the groups of a tile of 32-bit sums in the
//                       vertical pass run a row at a time (and a tile at a
//                       time, on sprites larger than the cache)
//   shortTileGroups()   the groups of a tile of 16-bit sums in the
//                       vertical pass run a row at a time
//   cachedTileGroups()  the groups of a tile of 32-bit sums, a tile at a
//                       time, on a sprite that fits in the cache
//   shortColumnGroups() the groups of the tiles of 16-bit sums run a tile
//                       at a time, right of the tiles run a row at a time
//   clampedRowsInRegisters()
//                       whether the horizontal pass of 32-bit sums, where
//                       every window reaches past both ends of its row,
//                       transposes its strips in registers
//                       (blurClampedRowStrips) rather than in memory
//
// The ladder, each step taking whole strips or tiles from where the one
// before stopped:
//   rows, 32-bit sums   where the Set asks for it and every window is
//                       clamped at both ends, strips of 2 groups
//                       transposed in registers; then strips of 2 groups,
//                       of 1 group, of 1 narrow group, then the scalar path
//   rows, 16-bit sums   the same through a ring of columns (the smallest
//                       ring that holds the radius), from the most groups
//                       whose rings fit ringStackBytes (ringGroups: 4 on
//                       32-bit x86, 2 elsewhere) down to one
//   columns, 32-bit     on a sprite larger than the cache, tiles of
//                       tileGroups a row at a time, then a tile at a time;
//                       tiles of cachedTileGroups, 2, 1 and 1 narrow group,
//                       then the scalar path
//   columns, 16-bit     on a sprite larger than the cache or whose rows
//                       share a cache set (shortColumnsByRows), tiles of
//                       shortTileGroups a row at a time (the rows blurred just
//                       ahead of them); tiles of shortColumnGroups, 2
//                       (where that is fewer), 1 and 1 narrow group, then
//                       the scalar path
// The column ladders start at the first column where row 0 lies on a
// boundary of the widest vector; the columns before it take 1 narrow group
// and the scalar path.
// Radii from minimumShortRadius to maximumShortRadius sum in 16 bits, the
// others (0 and 129 on) in 32 bits.
#ifndef VARNATHE_BLUR_KERNEL_PASSES_H
#define VARNATHE_BLUR_KERNEL_PASSES_H

#include <cstddef>
#include <cstdint>

#include "blur/blur_passes.h"
#include "blur/kernel/lanes.h"
#include "blur/kernel/short_lanes.h"
#include "blur/kernel/tiles_by_rows.h"
#include "blur/reciprocal.h"
#include "blur/scalar.h"

// The rings of the horizontal pass of 16-bit sums: 128 columns hold radii
// up to 60 for four lanes, 56 for eight and 48 for sixteen, 256 up to 124,
// 120 and 112, and 512 every short radius. A strip takes the smallest ring
// that holds its radius: it needs the least stack, so that it runs at
// least as many groups as a larger one.
constexpr int32_t compactRing = 128;
constexpr int32_t smallRing = 256;
constexpr int32_t largeRing = 512;
// The stack that the rings of one strip may take, and the most groups of
// lanes that one strip takes. 32 KiB hold two groups of sixteen lanes on
// the ring of 256 columns: a group alone waits at every step on its own
// chain of sums, which the other group's step fills. On 32-bit x86 the
// sums of a step stay on the stack (spread_tiles.h), so that each group's
// step waits on the stores of its last one: four groups there, so that the
// steps of the others cover that wait.
constexpr size_t ringStackBytes = 32768;
#if defined(__i386__)
constexpr int mostRingGroups = 4;
#else
constexpr int mostRingGroups = 2;
#endif

namespace {

// What a Set names where it has no narrow lanes.
struct NoLanes {};

// A Set of the given lanes with the group sizes that suit most: tiles of
// 64 columns, since the vertical pass reads and writes each row of a tile
// at every step, and 256 bytes of each row let the processor stream whole
// lines from memory where a narrower tile would touch one line per row;
// 128 columns (at most 16 groups) for 16-bit sums a row at a time, whose
// steps keep only one group's sums in registers at once, where the wider
// tile ran faster; two groups of 16-bit sums side by side a tile at a
// time, so that the steps of one hide the latency of the other's.
template <typename WideLanes, typename WideShortLanes, typename Narrow = NoLanes,
          typename NarrowShort = NoLanes>
struct LaneSet {
    using Lanes = WideLanes;
    using ShortLanes = WideShortLanes;
    using NarrowLanes = Narrow;
    using NarrowShortLanes = NarrowShort;
    static constexpr int tileGroups() { return 64 / Lanes::count; }
    static constexpr int shortTileGroups() {
        return 128 / Lanes::count < 16 ? 128 / Lanes::count : 16;
    }
    static constexpr int cachedTileGroups() { return tileGroups(); }
    static constexpr int shortColumnGroups() { return 2; }
    static constexpr bool clampedRowsInRegisters() { return false; }
};

// The ring that a strip of `count` lines takes for the radius: the smallest
// that holds it, as blurShortRows takes it (written out there with
// ringHolds, which the compiler inlines better than a call to this).
constexpr int32_t ringFor(int32_t count, int32_t radius) {
    return ringHolds(compactRing, count, radius) ? compactRing
           : ringHolds(smallRing, count, radius) ? smallRing
                                                 : largeRing;
}

// The most groups of lanes in a ring of ringSize columns of `count` words,
// up to mostRingGroups and halving, whose rings fit ringStackBytes; one at
// the least.
constexpr int ringGroupsOf(int32_t ringSize, int32_t count) {
    const size_t groupBytes = static_cast<size_t>(ringSize) * count * sizeof(uint32_t);
    int groups = mostRingGroups;
    while (groups > 1 && static_cast<size_t>(groups) * groupBytes > ringStackBytes) {
        groups /= 2;
    }
    return groups;
}

template <typename ShortLanes, int32_t ringSize>
constexpr int ringGroups() {
    static_assert(
        sizeof(typename ShortLanes::Wide::Vector) == ShortLanes::Wide::count * sizeof(uint32_t),
        "a ring column holds one word of each line");
    return ringGroupsOf(ringSize, ShortLanes::Wide::count);
}

// The groups that each strip's ring is designed to run, for four, eight and
// sixteen lines on both sides of the largest radius of each ring. A rule
// that gives one group fewer at a boundary (the stack filled exactly: two
// groups of sixteen lines on the ring of 256 columns, two of eight on the
// ring of 512; on 32-bit x86 four of eight on the ring of 256, four of four
// on the ring of 512) leaves every word the same, and a group alone waits
// at every step on its own chain of sums: only this check sees it.
struct RingDesign {
    int32_t count, radius;
    int groups;
};
inline constexpr RingDesign designedRings[] = {
#if defined(__i386__)
    {4, 60, 4}, {4, 61, 4}, {4, 124, 4}, {4, 125, 4}, {4, 128, 4},
    {8, 56, 4}, {8, 57, 4}, {8, 120, 4}, {8, 121, 2}, {8, 128, 2},
#else
    {4, 60, 2},  {4, 61, 2},  {4, 124, 2},  {4, 125, 2},  {4, 128, 2},
    {8, 56, 2},  {8, 57, 2},  {8, 120, 2},  {8, 121, 2},  {8, 128, 2},
    {16, 48, 2}, {16, 49, 2}, {16, 112, 2}, {16, 113, 1}, {16, 128, 1},
#endif
};
// The first design above that the rules do not give, or -1.
constexpr int firstRingOffDesign() {
    int k = 0;
    for (const RingDesign& design : designedRings) {
        if (ringGroupsOf(ringFor(design.count, design.radius), design.count) != design.groups) {
            return k;
        }
        ++k;
    }
    return -1;
}
static_assert(firstRingOffDesign() == -1, "a ring runs other groups than designed");

template <typename Lanes>
constexpr bool hasLanes() {
    return true;
}
template <>
constexpr bool hasLanes<NoLanes>() {
    return false;
}

// The divisions of a Set's narrow lanes, and a stand-in where it has none.
struct NoDivision {
    template <typename Any>
    explicit NoDivision(const Any&) {}
};
template <typename Lanes>
struct ChannelDivisionFor {
    using Type = ChannelDivision<Lanes>;
};
template <>
struct ChannelDivisionFor<NoLanes> {
    using Type = NoDivision;
};
template <typename ShortLanes, ShortQuotient quotient>
struct HalfDivisionFor {
    using Type = HalfDivision<ShortLanes, quotient>;
};
template <ShortQuotient quotient>
struct HalfDivisionFor<NoLanes, quotient> {
    using Type = NoDivision;
};

// The horizontal pass of 16-bit sums over strips of ShortLanes from
// firstRow on, through the ring for the radius; returns the first row left
// undone.
template <typename ShortLanes, int32_t ringSize, typename Division>
int32_t blurShortRowsInRing(uint32_t* const* rows, int32_t width, int32_t height, int32_t firstRow,
                            int32_t radius, const Division& divide) {
    constexpr int groups = ringGroups<ShortLanes, ringSize>();
    static_assert(
        ringHolds(ringSize, ShortLanes::Wide::count, maximumShortRadius) || ringSize < largeRing,
        "the large ring holds every short radius");
    int32_t done = blurShortRowStripsInRing<ShortLanes, groups, ringSize>(rows, width, height,
                                                                          firstRow, radius, divide);
    if constexpr (groups > 2) {
        done = blurShortRowStripsInRing<ShortLanes, 2, ringSize>(rows, width, height, done, radius,
                                                                 divide);
    }
    if constexpr (groups > 1) {
        done = blurShortRowStripsInRing<ShortLanes, 1, ringSize>(rows, width, height, done, radius,
                                                                 divide);
    }
    return done;
}

template <typename ShortLanes, typename Division>
int32_t blurShortRows(uint32_t* const* rows, int32_t width, int32_t height, int32_t firstRow,
                      int32_t radius, const Division& divide) {
    if (ringHolds(compactRing, ShortLanes::Wide::count, radius)) {
        return blurShortRowsInRing<ShortLanes, compactRing>(rows, width, height, firstRow, radius,
                                                            divide);
    }
    if (ringHolds(smallRing, ShortLanes::Wide::count, radius)) {
        return blurShortRowsInRing<ShortLanes, smallRing>(rows, width, height, firstRow, radius,
                                                          divide);
    }
    return blurShortRowsInRing<ShortLanes, largeRing>(rows, width, height, firstRow, radius,
                                                      divide);
}

// Whether the vertical pass of 16-bit sums runs a row at a time across its
// tiles (blurRowsAndColumnTiles): on a sprite larger than the cache, and on
// one whose rows all fall into one set of the first-level cache (rows a
// multiple of 4 KiB apart, as in a sprite 1024, 2048 or 4096 words wide).
// There a tile at a time would store to a row and then load from rows at
// the same offset within their pages at every step, and each such load
// waits on the store before it; the window's rows, all in one set, would
// also evict each other's lines. A row at a time, the loads that follow a
// store are at other offsets.
inline bool shortColumnsByRows(uint32_t* const* rows, int32_t width, int32_t height) {
    constexpr int32_t rowsCompared = 16;
    return largerThanCache(width, height) ||
           (height > 1 && inOneCacheSet(rows, atMost(height, rowsCompared)));
}

// The passes asked for, given the horizontal pass over rows from .. to - 1
// (blurRows) and the vertical pass that runs it just ahead of itself
// (blurColumns(blurRowsAhead)): for one pass alone, the other is left out.
template <typename BlurRows, typename BlurColumns>
void runPasses(BlurPasses passes, int32_t height, const BlurRows& blurRows,
               const BlurColumns& blurColumns) {
    if (passes == BlurPasses::RowsOnly) {
        blurRows(0, height);
        return;
    }
    const bool withRows = passes == BlurPasses::Both;
    blurColumns([&](int32_t from, int32_t to) {
        if (withRows) {
            blurRows(from, to);
        }
    });
}

template <typename Set>
void blurPassesWithSums(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius,
                        BlurPasses passes) {
    using Lanes = typename Set::Lanes;
    using Narrow = typename Set::NarrowLanes;
    const ChannelDivision<Lanes> divide(2 * radius + 1);
    const typename ChannelDivisionFor<Narrow>::Type divideNarrow(2 * radius + 1);

    const auto blurRows = [&](int32_t from, int32_t to) {
        int32_t done = from;
        if constexpr (Set::clampedRowsInRegisters()) {
            if (clampedAtBothEnds(width, radius)) {
                done = blurClampedRowStrips<Lanes, 2>(rows, width, to, done, radius, divide);
            }
        }
        done = blurRowStrips<Lanes, 2>(rows, width, to, done, radius, divide);
        done = blurRowStrips<Lanes, 1>(rows, width, to, done, radius, divide);
        if constexpr (hasLanes<Narrow>()) {
            done = blurRowStrips<Narrow, 1>(rows, width, to, done, radius, divideNarrow);
        }
        scalarBlurRows(rows, width, done, to, radius);
    };
    runPasses(passes, height, blurRows, [&](const auto& blurRowsAhead) {
        const int32_t lead = columnsBeforeAlignment<Lanes>(rows, width);
        int32_t done = lead;
        if (largerThanCache(width, height)) {
            const RowByRowTile<ChannelForm<Lanes>, Set::tileGroups(), decltype(divide)> tile{
                divide};
            done = blurRowsAndColumnTiles(rows, width, height, lead, radius, tile, blurRowsAhead);
            done = blurColumnTiles<Lanes, Set::tileGroups()>(rows, width, height, done, radius,
                                                             divide);
        } else {
            blurRowsAhead(0, height);
        }
        done = blurColumnTiles<Lanes, Set::cachedTileGroups()>(rows, width, height, done, radius,
                                                               divide);
        done = blurColumnTiles<Lanes, 2>(rows, width, height, done, radius, divide);
        done = blurColumnTiles<Lanes, 1>(rows, width, height, done, radius, divide);
        int32_t leadDone = 0;
        if constexpr (hasLanes<Narrow>()) {
            done = blurColumnTiles<Narrow, 1>(rows, width, height, done, radius, divideNarrow);
            leadDone = blurColumnTiles<Narrow, 1>(rows, lead, height, 0, radius, divideNarrow);
        }
        scalarBlurColumns(rows, height, done, width, radius);
        scalarBlurColumns(rows, height, leadDone, lead, radius);
    });
}

template <typename Set, ShortQuotient quotient>
void blurPassesWithShortSums(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius,
                             BlurPasses passes, ShortReciprocal reciprocal) {
    using ShortLanes = typename Set::ShortLanes;
    using Narrow = typename Set::NarrowShortLanes;
    const HalfDivision<ShortLanes, quotient> divide(reciprocal);
    const typename HalfDivisionFor<Narrow, quotient>::Type divideNarrow(reciprocal);

    const auto blurRows = [&](int32_t from, int32_t to) {
        int32_t done = blurShortRows<ShortLanes>(rows, width, to, from, radius, divide);
        if constexpr (hasLanes<Narrow>()) {
            done = blurShortRows<Narrow>(rows, width, to, done, radius, divideNarrow);
        }
        scalarBlurRows(rows, width, done, to, radius);
    };
    runPasses(passes, height, blurRows, [&](const auto& blurRowsAhead) {
        const int32_t lead = columnsBeforeAlignment<typename ShortLanes::Wide>(rows, width);
        int32_t done = lead;
        if (shortColumnsByRows(rows, width, height)) {
            const SpreadTile<ShortLanes, Set::shortTileGroups(), decltype(divide)> tile{divide};
            done = blurRowsAndColumnTiles(rows, width, height, lead, radius, tile, blurRowsAhead);
        } else {
            blurRowsAhead(0, height);
        }
        done = blurShortColumnTiles<ShortLanes, Set::shortColumnGroups()>(rows, width, height, done,
                                                                          radius, divide);
        if constexpr (Set::shortColumnGroups() > 2) {
            done = blurShortColumnTiles<ShortLanes, 2>(rows, width, height, done, radius, divide);
        }
        done = blurShortColumnTiles<ShortLanes, 1>(rows, width, height, done, radius, divide);
        int32_t leadDone = 0;
        if constexpr (hasLanes<Narrow>()) {
            done = blurShortColumnTiles<Narrow, 1>(rows, width, height, done, radius, divideNarrow);
            leadDone = blurShortColumnTiles<Narrow, 1>(rows, lead, height, 0, radius, divideNarrow);
        }
        scalarBlurColumns(rows, height, done, width, radius);
        scalarBlurColumns(rows, height, leadDone, lead, radius);
    });
}

// The given passes of the box blur on the lanes of Set. Needs width > 0,
// height > 0, 0 <= radius <= maximumVectorRadius, and a processor that runs
// Set's instructions.
template <typename Set>
void blurPasses(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius,
                BlurPasses passes) {
    if (radius < minimumShortRadius || radius > maximumShortRadius) {
        blurPassesWithSums<Set>(rows, width, height, radius, passes);
        return;
    }
    const ShortReciprocal reciprocal = shortReciprocal(2 * radius + 1);
    switch (shortQuotient(reciprocal)) {
        case ShortQuotient::MultiplyHigh:
            blurPassesWithShortSums<Set, ShortQuotient::MultiplyHigh>(rows, width, height, radius,
                                                                      passes, reciprocal);
            return;
        case ShortQuotient::Shifted:
            blurPassesWithShortSums<Set, ShortQuotient::Shifted>(rows, width, height, radius,
                                                                 passes, reciprocal);
            return;
        case ShortQuotient::AddedBack:
            blurPassesWithShortSums<Set, ShortQuotient::AddedBack>(rows, width, height, radius,
                                                                   passes, reciprocal);
            return;
    }
}

}  // namespace

#endif
