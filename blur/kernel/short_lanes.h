// The box blur's sliding sums in 16-bit lanes, one per channel of each
// word (SpreadChannels, spread_tiles.h), for windows small enough that
// every window sum fits: n = 2r + 1 <= maximumShortDivisor gives sums of
// at most 255 * 257 = 2^16 - 1. The division is one 16-bit multiply-high,
// with a shift where the window needs one (and an average for windows
// above 201, blur/reciprocal.h). The alpha sums are held at 255 * n, so
// that the means pack into opaque words (spread_tiles.h).
//
// The recurrence is the one of lanes.h. Its steps add and subtract modulo
// 2^16 within each lane; the window sums never leave 0 .. 2^16 - 1, so
// every sum that is divided is exact.
//
// The horizontal pass runs through a ring of columns
// (blurShortRowStripsInRing), the vertical pass a tile of columns at a time
// (blurShortColumnTiles) or, on sprites larger than the cache, a row at a
// time across many tiles (blurRowsAndColumnTiles, tiles_by_rows.h).
//
// A ShortLanes type (the concepts are listed in lanes.h) supplies the
// 16-bit operations over the lanes of ShortLanes::Wide, the 32-bit lane
// type whose words it loads and stores.
//
// Needs minimumShortRadius <= radius <= maximumShortRadius and the
// ShortReciprocal of 2 * radius + 1.
#ifndef VARNATHE_BLUR_KERNEL_SHORT_LANES_H
#define VARNATHE_BLUR_KERNEL_SHORT_LANES_H

#include <cstddef>
#include <cstdint>

#include "blur/kernel/lanes.h"
#include "blur/kernel/spread_tiles.h"
#include "blur/reciprocal.h"

namespace {

// How a ShortReciprocal divides: the multiply-high alone where its shift
// is 0 (exact for every sum up to 255 * n for the windows of 3 to 15, 21,
// 29, 33 and 99), with a shift after it, or with the top bit of a 17-bit
// multiplier added back first (addBack).
enum class ShortQuotient { MultiplyHigh, Shifted, AddedBack };

inline ShortQuotient shortQuotient(ShortReciprocal reciprocal) {
    if (reciprocal.addBack) {
        return ShortQuotient::AddedBack;
    }
    return reciprocal.shift == 0 ? ShortQuotient::MultiplyHigh : ShortQuotient::Shifted;
}

// Division of 16-bit lanes by the window size: the ShortReciprocal's
// multiplier and shift, in the form `quotient` (shortQuotient of it).
template <typename ShortLanes, ShortQuotient quotient>
struct HalfDivision {
    typename ShortLanes::Divisor divisor;

    explicit HalfDivision(ShortReciprocal reciprocal) : divisor(ShortLanes::divisor(reciprocal)) {}

    typename ShortLanes::Vector divide(typename ShortLanes::Vector sum) const {
        if constexpr (quotient == ShortQuotient::AddedBack) {
            return ShortLanes::divideAddingBack(sum, divisor);
        } else if constexpr (quotient == ShortQuotient::Shifted) {
            return ShortLanes::divide(sum, divisor);
        } else {
            return ShortLanes::multiplyHigh(sum, divisor);
        }
    }
    SpreadChannels<ShortLanes> operator()(SpreadChannels<ShortLanes> sums) const {
        return {divide(sums.low), divide(sums.high)};
    }
};

// The horizontal pass without transposing the strip in memory: each block
// of count columns of a strip's rows is transposed in registers as it is
// loaded, into a ring of columns on the stack (ring[g][i % ringSize]: the
// words at column i of group g's rows, as they were before the pass until
// column i is blurred, its result after), and the results go back to the
// rows a block at a time, transposed again in registers. The columns left
// over right of the last full block are gathered and scattered word by
// word. Every read of the recurrence is a plain load from the ring.
//
// The steps run in stretches of at most count columns, from the column
// after a block's end (s) to the next block's end; each loads what its
// last step reads first. So the ring must hold every column from the
// oldest still to be read (s - r, the leftmost result of the window) or
// written back (s) to the newest loaded (the block holding s + count + r):
// ringHolds says whether ringSize columns are enough for the radius.
constexpr bool ringHolds(int32_t ringSize, int32_t count, int32_t radius) {
    return 2 * radius + 2 * count <= ringSize;
}

// The columns left of the first whose words in rows[0] begin a vector of
// Lanes, at most width: the vertical pass's tiles and the horizontal
// pass's blocks start there, so that where the rows lie alike (as in a
// sprite of one block whose rows are a multiple of a vector apart) no load
// or store of a tile or a block straddles two cache lines; those columns go
// to narrower lanes, or word by word. (The compiler's own
// address type: the C library's uintptr_t is not at hand on every build.)
template <typename Lanes>
int32_t columnsBeforeAlignment(uint32_t* const* rows, int32_t width) {
    using Address = __UINTPTR_TYPE__;
    constexpr Address vectorBytes = sizeof(typename Lanes::Vector);
    const auto address = reinterpret_cast<Address>(rows[0]);
    if (address % sizeof(uint32_t) != 0) {
        return 0;
    }
    const Address bytes = (vectorBytes - address % vectorBytes) % vectorBytes;
    return atMost(static_cast<int32_t>(bytes / sizeof(uint32_t)), width);
}

// Whether a vector of Lanes is a whole cache line (64 bytes): misaligned,
// every load and store of one straddles two lines, where a narrower one
// straddles them at most every other time.
template <typename Lanes>
constexpr bool wholeLineVectors() {
    return sizeof(typename Lanes::Vector) >= 64;
}

// Runs move(end), one of a strip's block moves (blocks loaded into its
// ring, or written back from it), whose body is always inlined into run.
// Where `inlined` (ShortLanes::inlineRingMoves), run is inlined into the
// strip's loop too, so that the sums and constants the loop holds in
// registers stay there (a call saves every vector register around it);
// elsewhere the compiler chooses, and may call it (on AVX2, whose sixteen
// registers the loop's sums and a transpose share, the loop measured
// slower with its write-back inlined: docs/speed.md).
template <bool inlined>
struct RingMove {
    template <typename Move>
    static void run(const Move& move, int32_t end) {
        move(end);
    }
};
template <>
struct RingMove<true> {
    template <typename Move>
    __attribute__((always_inline)) static void run(const Move& move, int32_t end) {
        move(end);
    }
};

// Blurs the `groups` x count rows from strip[0] on, of the given width, in
// place through a ring of ringSize columns; needs ringHolds.
template <typename ShortLanes, int groups, int32_t ringSize, typename Division>
void blurShortStripInRing(uint32_t* const* strip, int32_t width, int32_t radius,
                          const Division& divide) {
    using Lanes = typename ShortLanes::Wide;
    using Vector = typename Lanes::Vector;
    using Channels = SpreadChannels<ShortLanes>;
    using Move = RingMove<ShortLanes::inlineRingMoves>;
    constexpr int32_t count = Lanes::count;
    constexpr int32_t mask = ringSize - 1;
    static_assert((ringSize & mask) == 0 && ringSize % count == 0, "a ring of whole blocks");
    const int32_t last = width - 1;
    // Blocks run from the first column where strip[0]'s words begin a
    // vector; the columns before it and those right of the last full block
    // go word by word. Column i lies in ring[g][slot(i)], so that every
    // block fills whole count-aligned slots.
    const int32_t lead =
        wholeLineVectors<Lanes>() ? columnsBeforeAlignment<Lanes>(strip, width) : 0;
    const int32_t blockedEnd = lead + (width - lead) / count * count;
    const int32_t shift = (count - lead) % count;
    const auto slot = [&](int32_t i) { return (i + shift) & mask; };

    Vector ring[groups][ringSize];
    // Columns below `loaded` have been read into the ring, columns below
    // `stored` written back.
    int32_t loaded = 0;
    int32_t stored = 0;
    const auto loadUpTo = [&](int32_t end) __attribute__((always_inline)) {
        while (loaded < end) {
            if (loaded >= lead && loaded < blockedEnd) {
                for (int g = 0; g < groups; ++g) {
                    loadBlockColumns<Lanes>(strip + static_cast<ptrdiff_t>(g) * count, loaded,
                                            &ring[g][slot(loaded)]);
                }
                loaded += count;
            } else {
                for (int g = 0; g < groups; ++g) {
                    ring[g][slot(loaded)] =
                        Lanes::gatherColumn(strip + static_cast<ptrdiff_t>(g) * count, loaded);
                }
                ++loaded;
            }
        }
    };
    const auto storeUpTo = [&](int32_t end) __attribute__((always_inline)) {
        for (;;) {
            if (stored >= lead && stored < blockedEnd) {
                if (stored + count > end) {
                    return;
                }
                for (int g = 0; g < groups; ++g) {
                    Vector columns[count];
                    for (int k = 0; k < count; ++k) {
                        columns[k] = ring[g][slot(stored + k)];
                    }
                    storeBlockColumns<Lanes>(strip + static_cast<ptrdiff_t>(g) * count, stored,
                                             columns);
                }
                stored += count;
            } else {
                if (stored >= end) {
                    return;
                }
                for (int g = 0; g < groups; ++g) {
                    Lanes::scatterColumn(strip + static_cast<ptrdiff_t>(g) * count, stored,
                                         ring[g][slot(stored)]);
                }
                ++stored;
            }
        }
    };
    const auto column = [&](int g, int32_t i) { return spread<ShortLanes>(ring[g][slot(i)]); };

    // T(0) and p[0], then T(1), as in blurLines (lanes.h).
    const int32_t reach = atMost(radius, last);
    const int32_t firstAhead = atMost(radius + 1, last);
    Move::run(loadUpTo, firstAhead + 1);
    Channels total[groups];
    for (int g = 0; g < groups; ++g) {
        const Channels first = column(g, 0);
        total[g] = timesFactor(first, radius + 1);
        for (int32_t i = 1; i <= reach; ++i) {
            total[g] = total[g] + column(g, i);
        }
        if (radius > reach) {
            total[g] = total[g] + timesFactor(column(g, last), radius - reach);
        }
        total[g] = withAlpha(total[g], opaqueSum(radius));
        const Channels result = divide(total[g]);
        ring[g][slot(0)] = pack(result);
        total[g] = withAlpha(
            total[g] + timesFactor(result - first, radius) - first + column(g, firstAhead),
            opaqueSum(radius));
    }
    Move::run(storeUpTo, 1);
    // The steps run in stretches that end where a block does: each stretch
    // first loads every column its steps read, and writes back the blocks
    // it finishes only afterwards, so that no transpose comes between two
    // steps and the sums stay in registers through the stretch.
    for (int32_t i = 1; i <= last;) {
        const int32_t end = atMost(((i + shift) | (count - 1)) + 1 - shift, width);
        Move::run(loadUpTo, atMost(end + radius, last) + 1);
        Channels sums[groups];
        for (int g = 0; g < groups; ++g) {
            sums[g] = total[g];
        }
        const auto step = [&](int32_t here, int32_t ahead, int32_t leaving) {
            for (int g = 0; g < groups; ++g) {
                const Vector before = ring[g][here];
                settle(sums[g]);
                const Channels result = divide(sums[g]);
                ring[g][here] = pack(result);
                // At i = last this reads the result just written; the sum
                // is not used again.
                sums[g] =
                    nextSums<ShortLanes>(sums[g], result, ring[g][ahead], before, ring[g][leaving]);
            }
        };
        // Away from the ends of the line, and up to where the ring wraps
        // round, the three columns of a step advance together, so those
        // steps run without clamping or masking each index.
        while (i < end) {
            const int32_t ahead = i + radius + 1;
            const int32_t leaving = i - radius;
            if (leaving < 0 || ahead > last) {
                step(slot(i), slot(atMost(ahead, last)), slot(atLeast(leaving, 0)));
                ++i;
                continue;
            }
            const int32_t run = atMost(atMost(end - i, last - ahead + 1),
                                       atMost(ringSize - slot(ahead), ringSize - slot(leaving)));
            const int32_t here = slot(i);
            const int32_t aheadAt = slot(ahead);
            const int32_t leavingAt = slot(leaving);
            for (int32_t k = 0; k < run; ++k) {
                step(here + k, aheadAt + k, leavingAt + k);
            }
            i += run;
        }
        for (int g = 0; g < groups; ++g) {
            total[g] = sums[g];
        }
        Move::run(storeUpTo, end);
    }
    Move::run(storeUpTo, width);
}

// Whether every one of the `count` rows starts at the same offset within a
// 4 KiB page, as the rows of a sprite whose pitch is a multiple of 4 KiB
// do: the same column of all of them then falls into one set of the
// first-level cache (64 sets of 64-byte lines), and more rows than the set
// has ways evict each other's lines between a block's load and its write.
// (The compiler's own address type: the C library's uintptr_t is not at
// hand on every build.)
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

// The horizontal pass through the ring over whole strips of `groups` x
// count rows from firstRow on; returns the first row left undone. A strip
// of more rows than a set of the first-level cache has ways (eight), all in
// one set, goes one group at a time, so that its rows do not evict each
// other's lines.
template <typename ShortLanes, int groups, int32_t ringSize, typename Division>
int32_t blurShortRowStripsInRing(uint32_t* const* rows, int32_t width, int32_t height,
                                 int32_t firstRow, int32_t radius, const Division& divide) {
    constexpr int32_t count = ShortLanes::Wide::count;
    constexpr int32_t stripHeight = groups * count;
    constexpr int32_t firstLevelWays = 8;
    int32_t y = firstRow;
    for (; height - y >= stripHeight; y += stripHeight) {
        if (stripHeight > firstLevelWays && inOneCacheSet(rows + y, stripHeight)) {
            for (int g = 0; g < groups; ++g) {
                blurShortStripInRing<ShortLanes, 1, ringSize>(
                    rows + y + static_cast<ptrdiff_t>(g) * count, width, radius, divide);
            }
        } else {
            blurShortStripInRing<ShortLanes, groups, ringSize>(rows + y, width, radius, divide);
        }
    }
    return y;
}

// The vertical pass over whole tiles of `groups` x count columns from
// firstColumn on, a tile at a time (SpreadTile, spread_tiles.h); returns
// the first column left undone.
template <typename ShortLanes, int groups, typename Division>
int32_t blurShortColumnTiles(uint32_t* const* rows, int32_t width, int32_t height,
                             int32_t firstColumn, int32_t radius, const Division& divide) {
    const SpreadTile<ShortLanes, groups, Division> tile{divide};
    constexpr int32_t tileWidth = groups * ShortLanes::Wide::count;
    const int32_t last = height - 1;
    int32_t x = firstColumn;
    for (; width - x >= tileWidth; x += tileWidth) {
        typename decltype(tile)::Sums sums;
        tile.begin(rows, x, height, radius, sums);
        for (int32_t i = 1; i < last; ++i) {
            tile.step(rows[i] + x, rows[atMost(i + radius + 1, last)] + x,
                      rows[atLeast(i - radius, 0)] + x, sums);
        }
        if (last > 0) {
            tile.end(rows[last] + x, sums);
        }
    }
    return x;
}

}  // namespace

#endif
