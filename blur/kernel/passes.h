// Both passes over a sprite for one instruction set: the choice of sum form
// and the ladder of group sizes down to the lines left over. A set
// describes itself by a Set type, most simply a SetOf<Lanes>:
//   Lanes             its basic operations (operations.h)
//   ringGroups        the most groups of a strip through the ring
//   clampedRows       whether rows of 32-bit sums clamped at both ends run
//                     clamped_rows.h rather than strips transposed in memory
//   wordTileGroups, spreadTileGroups
//                     the groups of a column tile of 32-bit or 16-bit sums
//   holdsLeaving      whether radius 1 ring strips hold the leaving word (ring.h)
// Each rung takes whole strips or tiles from where the one before stopped:
//   rows     [clamped strips of 2 groups,] strips of the most groups, then
//            of one group writing only their own rows, the last one
//            overlapping rows done before
//   columns  [tiles a row at a time, the rows blurred just ahead,] tiles of
//            the Set's groups, [of two after more than four,] then of one
// Column tiles start where row 0 lies on a vector boundary, a tile at
// column 0 writing the columns before; fewer lines than lanes go to the
// scalar path. Radii minimumShortRadius .. maximumShortRadius sum in 16
// bits, the others in 32.
#ifndef VARNATHE_BLUR_KERNEL_PASSES_H
#define VARNATHE_BLUR_KERNEL_PASSES_H

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "blur/blur_passes.h"
#include "blur/kernel/clamped_rows.h"
#include "blur/kernel/lines.h"
#include "blur/kernel/operations.h"
#include "blur/kernel/ring.h"
#include "blur/kernel/sum_forms.h"
#include "blur/kernel/tiles_by_rows.h"
#include "blur/reciprocal.h"
#include "blur/scalar.h"

namespace {

// Column tiles of 32-bit sums 64 columns wide, whose rows stream from memory
// in whole lines; two groups elsewhere, each hiding the other's latency.
template <typename L>
struct SetOf {
    using Lanes = L;
    static constexpr int ringGroups() { return 2; }
    static constexpr bool clampedRows() { return false; }
    static constexpr int wordTileGroups() { return 64 / L::count; }
    static constexpr int spreadTileGroups() { return 2; }
    static constexpr bool holdsLeaving() { return false; }
};

// The most groups of `count` lanes, up to mostGroups and halving, whose
// rings for the radius fit ringStackBytes; one at the least.
constexpr int ringGroupsFor(int mostGroups, int32_t count, int32_t radius) {
    const size_t groupBytes = static_cast<size_t>(ringFor(count, radius)) * count * 4;
    int groups = mostGroups;
    while (groups > 1 && static_cast<size_t>(groups) * groupBytes > ringStackBytes) {
        groups /= 2;
    }
    return groups;
}

// The groups each ring is designed to run, about each ring's largest
// radius: one fewer leaves every word the same, each step waiting on its
// own chain of sums, which only this check sees.
struct RingDesign {
    int mostGroups;
    int32_t count, radius;
    int groups;
};
inline constexpr RingDesign designedRings[] = {
    {2, 4, 46, 2},  {2, 4, 47, 2},  {2, 4, 110, 2},  {2, 4, 111, 2},  {2, 4, 128, 2},
    {2, 8, 44, 2},  {2, 8, 45, 2},  {2, 8, 108, 2},  {2, 8, 109, 2},  {2, 8, 128, 2},
    {2, 16, 40, 2}, {2, 16, 41, 2}, {2, 16, 104, 2}, {2, 16, 105, 1}, {2, 16, 128, 1},
    {4, 4, 46, 4},  {4, 4, 110, 4}, {4, 4, 111, 4},  {4, 4, 128, 4},  {4, 8, 44, 4},
    {4, 8, 45, 4},  {4, 8, 108, 4}, {4, 8, 109, 2},  {4, 8, 128, 2},
};
constexpr bool ringsAsDesigned() {
    for (const RingDesign& design : designedRings) {
        if (ringGroupsFor(design.mostGroups, design.count, design.radius) != design.groups) {
            return false;
        }
    }
    return true;
}
static_assert(ringsAsDesigned(), "a ring runs other groups than designed");

// run(std::integral_constant<int, groups>{}, at, written) on whole strips or
// tiles of `groups` x count lines from `from` up to `to`; the first line left.
template <typename L, int groups, typename Run>
int32_t wholeOf(int32_t from, int32_t to, const Run& run) {
    constexpr int32_t size = groups * L::count;
    int32_t at = from;
    for (; to - at >= size; at += size) {
        run(std::integral_constant<int, groups>{}, at, Written<L, false>{});
    }
    return at;
}

// Lines from .. to - 1 in strips or tiles of one group writing their own
// lines, the last over the count before `to`; finish(from, to) for fewer.
template <typename L, typename Run, typename Finish>
void restOf(int32_t from, int32_t to, const Run& run, const Finish& finish) {
    if (to < L::count) {
        if (from < to) {
            finish(from, to);
        }
        return;
    }
    for (int32_t at = from; at < to; at += L::count) {
        const int32_t start = atMost(at, to - L::count);
        run(std::integral_constant<int, 1>{}, start, Written<L, true>(at - start, L::count));
    }
}

// The passes asked for, rows through blurRows(from, to): columns a row at a
// time where byRows, the rows just ahead, then the ladder a tile at a time.
template <int byRowsGroups, int cachedGroups, typename Form, typename BlurRows>
void blurPassesIn(const Form& form, uint32_t* const* rows, int32_t width, int32_t height,
                  int32_t radius, BlurPasses passes, bool byRows, const BlurRows& blurRows) {
    if (passes == BlurPasses::RowsOnly) {
        blurRows(0, height);
        return;
    }
    const auto blurRowsAhead = [&](int32_t from, int32_t to) {
        if (passes == BlurPasses::Both) {
            blurRows(from, to);
        }
    };
    using L = typename Form::Lanes;
    const int32_t lead = columnsBeforeAlignment<L>(rows, width);
    int32_t done = lead;
    if (byRows) {
        done = blurRowsAndColumnTiles<byRowsGroups>(form, rows, width, height, lead, radius,
                                                    blurRowsAhead);
    } else {
        blurRowsAhead(0, height);
    }
    const auto tile = [&](auto groups, int32_t x, const auto& written) {
        blurColumnTile<decltype(groups)::value>(form, rows, x, height, radius, written);
    };
    const auto scalar = [&](int32_t from, int32_t to) {
        scalarBlurColumns(rows, height, from, to, radius);
    };
    done = wholeOf<L, cachedGroups>(done, width, tile);
    // After tiles of more than four groups, too many columns are left for
    // tiles of one, each waiting at every step on its own chain of sums.
    if constexpr (cachedGroups > 4) {
        done = wholeOf<L, 2>(done, width, tile);
    }
    restOf<L>(done, width, tile, scalar);
    if (lead > 0) {
        if (width >= L::count) {
            tile(std::integral_constant<int, 1>{}, 0, Written<L, true>(0, lead));
        } else {
            scalar(0, lead);
        }
    }
}

template <typename Set>
void blurPassesWithWordSums(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius,
                            BlurPasses passes) {
    using L = typename Set::Lanes;
    const WordSums<L> form(radius);
    const auto blurRows = [&](int32_t from, int32_t to) {
        const auto strip = [&](auto groups, int32_t y, const auto& written) {
            blurTransposedStrip<decltype(groups)::value>(form, rows + y, width, radius, written);
        };
        int32_t done = from;
        if constexpr (Set::clampedRows()) {
            if (radius >= width - 2) {
                done = wholeOf<L, 2>(done, to, [&](auto, int32_t y, const auto&) {
                    blurClampedStrip<2>(form, rows + y, width, radius);
                });
            }
        }
        done = wholeOf<L, 2>(done, to, strip);
        restOf<L>(done, to, strip, [&](int32_t first, int32_t end) {
            scalarBlurRows(rows, width, first, end, radius);
        });
    };
    blurPassesIn<64 / L::count, Set::wordTileGroups()>(form, rows, width, height, radius, passes,
                                                       largerThanCache(width, height), blurRows);
}

// 16-bit rows through the ring in strips of `groups` groups and fewer; one of
// more rows than a cache set's eight ways, all in one set, a group at a time.
template <typename Set, int groups, typename Form>
void blurRingStrips(const Form& form, uint32_t* const* rows, int32_t width, int32_t from,
                    int32_t to, int32_t radius, int32_t ringSize, int mostGroups) {
    using L = typename Set::Lanes;
    constexpr int32_t firstLevelWays = 8;
    const auto strip = [&](auto stripGroups, int32_t y, const auto& written) {
        constexpr int n = decltype(stripGroups)::value;
        if (n > 1 && n * L::count > firstLevelWays && inOneCacheSet(rows + y, n * L::count)) {
            for (int g = 0; g < n; ++g) {
                blurRingStrip<1, Set::holdsLeaving()>(form, rows + y + g * L::count, width, radius,
                                                      ringSize, Written<L, true>(0, L::count));
            }
        } else {
            blurRingStrip<n, Set::holdsLeaving()>(form, rows + y, width, radius, ringSize, written);
        }
    };
    if constexpr (groups > 1) {
        const int32_t done = mostGroups >= groups ? wholeOf<L, groups>(from, to, strip) : from;
        blurRingStrips<Set, groups / 2>(form, rows, width, done, to, radius, ringSize, mostGroups);
    } else {
        restOf<L>(from, to, strip, [&](int32_t first, int32_t end) {
            scalarBlurRows(rows, width, first, end, radius);
        });
    }
}

template <typename Set, bool addedBack>
void blurPassesWithSpreadSums(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius,
                              BlurPasses passes, ShortReciprocal reciprocal) {
    using L = typename Set::Lanes;
    const SpreadSums<L, addedBack> form(radius, reciprocal);
    const int32_t ringSize = ringFor(L::count, radius);
    const int mostGroups = ringGroupsFor(Set::ringGroups(), L::count, radius);
    const auto blurRows = [&](int32_t from, int32_t to) {
        blurRingStrips<Set, Set::ringGroups()>(form, rows, width, from, to, radius, ringSize,
                                               mostGroups);
    };
    // Also a row at a time where the rows fall into one cache set (a
    // multiple of 4 KiB apart): a tile at a time would load, at every step,
    // at the offset within a page just stored to, and its rows would evict
    // each other's lines.
    const bool byRows =
        largerThanCache(width, height) || (height > 1 && inOneCacheSet(rows, atMost(height, 16)));
    blurPassesIn<4, Set::spreadTileGroups()>(form, rows, width, height, radius, passes, byRows,
                                             blurRows);
}

// The given passes on Set. Needs width > 0, height > 0, 0 <= radius <=
// maximumVectorRadius, and a processor that runs Set's instructions.
template <typename Set>
void blurPasses(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius,
                BlurPasses passes) {
    static_assert(ringStackBytes / sizeof(typename Set::Lanes::Vector) >=
                      ringFor(Set::Lanes::count, maximumShortRadius),
                  "a ring of one group holds every short radius");
    if (radius < minimumShortRadius || radius > maximumShortRadius) {
        blurPassesWithWordSums<Set>(rows, width, height, radius, passes);
        return;
    }
    const ShortReciprocal reciprocal = shortReciprocal(2 * radius + 1);
    if (reciprocal.addBack) {
        blurPassesWithSpreadSums<Set, true>(rows, width, height, radius, passes, reciprocal);
    } else {
        blurPassesWithSpreadSums<Set, false>(rows, width, height, radius, passes, reciprocal);
    }
}

}  // namespace

#endif
