// The horizontal pass of 16-bit sums without transposing in memory: each
// block of count columns of a strip's rows is transposed in registers into
// a ring of columns on the stack (column i of group g in ring[g][slot(i)]:
// its words, then its result) and back the same way; the columns before
// the first block and right of the last, word by word. Every read of the
// recurrence is a plain load from the ring.
// The steps run in stretches up to the next multiple of ringStretch, each
// loading first what its last step reads: the ring holds the columns from
// s - r (s the stretch's first) to the block of s + ringStretch + r, in the
// smallest ring (128 columns or a power of two above) that holds them.
#ifndef VARNATHE_BLUR_KERNEL_RING_H
#define VARNATHE_BLUR_KERNEL_RING_H

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "blur/kernel/operations.h"
#include "blur/kernel/sum_forms.h"

// The stack that the rings of one strip may take; the columns of a stretch
// (a multiple of every count), between which the blocks move.
constexpr size_t ringStackBytes = 32768;
constexpr int32_t smallestRing = 128;
constexpr int32_t ringStretch = 32;

namespace {

constexpr int32_t ringFor(int32_t count, int32_t radius) {
    int32_t size = smallestRing;
    while (2 * radius + ringStretch + count > size) {
        size *= 2;
    }
    return size;
}

// The columns (at most width) before rows[0]'s first vector boundary, where
// column tiles and 64-byte rings' blocks start, straddling no cache line.
template <typename L>
int32_t columnsBeforeAlignment(uint32_t* const* rows, int32_t width) {
    using Address = __UINTPTR_TYPE__;
    constexpr Address vectorBytes = sizeof(typename L::Vector);
    const auto address = reinterpret_cast<Address>(rows[0]);
    if (address % sizeof(uint32_t) != 0) {
        return 0;
    }
    const Address bytes = (vectorBytes - address % vectorBytes) % vectorBytes;
    return atMost(static_cast<int32_t>(bytes / sizeof(uint32_t)), width);
}

// Blurs `groups` x count rows from strip[0] on in place through a ring of
// ringSize columns (ringFor the radius); writes the rows of `written` only.
template <int groups, bool holdsLeaving, typename Form, bool partial>
void blurRingStrip(const Form& form, uint32_t* const* strip, int32_t width, int32_t radius,
                   int32_t ringSize, const Written<typename Form::Lanes, partial>& written) {
    using L = typename Form::Lanes;
    using Vector = typename L::Vector;
    using Sums = typename Form::Sums;
    constexpr int32_t count = L::count;
    constexpr auto capacity = static_cast<int32_t>(ringStackBytes / (groups * sizeof(Vector)));
    const int32_t mask = ringSize - 1;
    const int32_t last = width - 1;
    const auto rowsOf = [strip](int g) { return strip + static_cast<ptrdiff_t>(g) * count; };
    // Every block fills whole count-aligned slots.
    const int32_t lead = sizeof(Vector) >= 64 ? columnsBeforeAlignment<L>(strip, width) : 0;
    const int32_t blockedEnd = lead + (width - lead) / count * count;
    const int32_t shift = (count - lead) % count;
    const auto slot = [&](int32_t i) { return (i + shift) & mask; };

    Vector ring[groups][capacity];
    // Columns below `loaded` have been read into the ring, below `stored`
    // written back.
    int32_t loaded = 0;
    int32_t stored = 0;
    // The block moves, which the compiler may leave out of the strip's loop.
    const auto loadUpTo = [&](int32_t end) {
        while (loaded < end) {
            if (loaded >= lead && loaded < blockedEnd) {
                for (int g = 0; g < groups; ++g) {
                    L::loadBlock(rowsOf(g), loaded, &ring[g][slot(loaded)]);
                }
                loaded += count;
            } else {
                for (int g = 0; g < groups; ++g) {
                    ring[g][slot(loaded)] = L::gatherColumn(rowsOf(g), loaded);
                }
                ++loaded;
            }
        }
    };
    const auto storeUpTo = [&](int32_t end) {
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
                    L::storeBlock(rowsOf(g), stored, columns, written.first, written.end);
                }
                stored += count;
            } else {
                if (stored >= end) {
                    return;
                }
                for (int g = 0; g < groups; ++g) {
                    L::scatterColumn(rowsOf(g), stored, ring[g][slot(stored)], written.first,
                                     written.end);
                }
                ++stored;
            }
        }
    };
    struct RingLine {
        Vector (*ring)[capacity];
        int32_t shift, mask;
        Vector at(int g, int32_t i) const { return ring[g][(i + shift) & mask]; }
        void set(int g, int32_t i, Vector words) const { ring[g][(i + shift) & mask] = words; }
    };

    loadUpTo(atMost(radius + 1, last) + 1);
    Sums total[groups];
    beginLines<groups>(form, RingLine{ring, shift, mask}, width, radius, total);
    storeUpTo(1);
    // Where holdsLeaving, at radius 1 (window 3: multiply-high alone) a step's
    // leaving word is the last step's result, which a load would take from
    // the store just made: p[0], then each held step's (all but the last two).
    Sums previous[groups];
    for (int g = 0; g < groups; ++g) {
        previous[g] = Form::split(ring[g][slot(0)]);
    }
    const bool held = holdsLeaving && !Form::addsBack() && radius == 1;
    // No transpose comes between two steps of a stretch, so that its sums
    // stay in registers.
    for (int32_t i = 1; i <= last;) {
        const int32_t end = atMost(((i + shift) | (ringStretch - 1)) + 1 - shift, width);
        loadUpTo(atMost(end + radius, last) + 1);
        Sums sums[groups];
        for (int g = 0; g < groups; ++g) {
            sums[g] = total[g];
        }
        // At i = last this reads the result just written; the sum is not
        // used again.
        const auto step = [&](int32_t here, int32_t ahead, const auto& leaving) {
            for (int g = 0; g < groups; ++g) {
                const Sums result = stepLine(
                    form, sums[g], ring[g][here], [&] { return ring[g][ahead]; },
                    [&] { return leaving(g); }, [&](Vector words) { ring[g][here] = words; });
                if constexpr (std::is_same_v<decltype(leaving(g)), Sums>) {
                    previous[g] = result;
                }
            }
        };
        // Away from the line's ends and up to where the ring wraps, the
        // three columns of a step advance together, unclamped and unmasked.
        while (i < end) {
            const int32_t ahead = i + radius + 1;
            const int32_t leaving = i - radius;
            if (leaving < 0 || ahead > last) {
                const int32_t leavingAt = slot(atLeast(leaving, 0));
                step(slot(i), slot(atMost(ahead, last)), [&](int g) { return ring[g][leavingAt]; });
                ++i;
                continue;
            }
            const int32_t run = atMost(atMost(end - i, last - ahead + 1),
                                       atMost(ringSize - slot(ahead), ringSize - slot(leaving)));
            const int32_t here = slot(i), aheadAt = slot(ahead), leavingAt = slot(leaving);
            if (held) {
                for (int32_t k = 0; k < run; ++k) {
                    step(here + k, aheadAt + k, [&](int g) { return previous[g]; });
                }
            } else {
                for (int32_t k = 0; k < run; ++k) {
                    step(here + k, aheadAt + k, [&](int g) { return ring[g][leavingAt + k]; });
                }
            }
            i += run;
        }
        for (int g = 0; g < groups; ++g) {
            total[g] = sums[g];
        }
        storeUpTo(end);
    }
    storeUpTo(width);
}

}  // namespace

#endif
