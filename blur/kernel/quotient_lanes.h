// The box blur's sliding sums for windows too large for 16-bit sums, kept
// in 16-bit lanes all the same: each channel's window sum T as its quotient
// and remainder by the window size n = 2r + 1 (q = floor(T / n), the mean
// that the step writes, and m = T - q * n, 0 <= m < n), one channel per
// lane in the spread layout of spread_tiles.h. A step adds its change to m;
// while the change added at once lies strictly within -n .. n, the sum
// m + change lies within -n .. 2n - 1, so q moves by at most one, found by
// two comparisons with 0 and n - 1 (settle): no division at all.
//
// One step's change is the sum of two differences, p[i] - p[max(0, i - r)]
// and o[min(i + r + 1, last)] - o[i] (the recurrence of lanes.h), each
// within -255 .. 255. From radius 255 on (n = 511 > 510) both are added at
// once; below it, from radius 129 (n = 259 > 255), one at a time, each
// followed by its own settle. Either way every sum settled lies within
// -510 .. n + 509, which 16-bit lanes hold as signed values for every n up
// to 32258; the vector paths stop at maximumVectorRadius (n = 16383), so
// the form takes minimumQuotientRadius .. maximumVectorRadius. Every value
// settled is a true window sum of n values of at most 255 (or one with a
// single term replaced), so q stays within 0 .. 255 and packs into bytes,
// and the alpha lanes, whose q is held at 255 and m at 0 and whose
// differences are 0, come out opaque.
//
// T(0) and T(1) are summed in 32-bit lanes as the 32-bit sums do
// (beginLines, lanes.h) and divided once per line by the Lanes' division.
// The passes take lines as the 32-bit sums do: the horizontal pass a strip
// of rows transposed in place and back, the vertical pass a tile of
// columns, each through a Line.
//
// Needs minimumQuotientRadius <= radius <= maximumVectorRadius. A
// ShortLanes type supplies, besides what short_lanes.h uses, broadcast
// (one value in every lane), greater (all ones where a > b as signed
// 16-bit values, else 0) and timesSign (value * sign for signs of -1, 0
// and 1).
#ifndef VARNATHE_BLUR_KERNEL_QUOTIENT_LANES_H
#define VARNATHE_BLUR_KERNEL_QUOTIENT_LANES_H

#include <cstdint>
#include <type_traits>

#include "blur/kernel/lanes.h"
#include "blur/kernel/spread_tiles.h"
#include "blur/reciprocal.h"

constexpr int32_t minimumQuotientRadius = maximumShortRadius + 1;
// The first radius whose window is larger than a whole step's change.
constexpr int32_t minimumWholeStepRadius = 255;

namespace {

template <typename ShortLanes>
struct QuotientSums {
    SpreadChannels<ShortLanes> quotient, remainder;
};

// The window size n and n - 1 in every lane, and zero.
template <typename ShortLanes>
struct QuotientWindow {
    typename ShortLanes::Vector size, largestRemainder, zero;

    explicit QuotientWindow(int32_t radius)
        : size(ShortLanes::broadcast(2 * radius + 1)),
          largestRemainder(ShortLanes::broadcast(2 * radius)),
          zero(ShortLanes::broadcast(0)) {}
};

// Brings a remainder within -n .. 2n - 1 back to 0 .. n - 1, moving its
// quotient by one where it was outside.
template <typename ShortLanes>
void settle(typename ShortLanes::Vector& quotient, typename ShortLanes::Vector& remainder,
            const QuotientWindow<ShortLanes>& window) {
    // -1 where the remainder is n or more, 1 where it is negative.
    const typename ShortLanes::Vector carry =
        ShortLanes::subtract(ShortLanes::greater(remainder, window.largestRemainder),
                             ShortLanes::greater(window.zero, remainder));
    quotient = ShortLanes::subtract(quotient, carry);
    remainder = ShortLanes::add(remainder, ShortLanes::timesSign(window.size, carry));
}

template <typename ShortLanes>
void settle(QuotientSums<ShortLanes>& sums, const QuotientWindow<ShortLanes>& window) {
    settle<ShortLanes>(sums.quotient.low, sums.remainder.low, window);
    settle<ShortLanes>(sums.quotient.high, sums.remainder.high, window);
}

// The quotients and remainders of 32-bit window sums by 2 * radius + 1,
// spread: the quotients are means, so they pack into words as results do;
// each remainder (below 2^14) goes as the word of its low bytes and the
// word of its high bytes.
template <typename ShortLanes, typename Division>
QuotientSums<ShortLanes> quotientsOf(ChannelVectors<typename ShortLanes::Wide> sums,
                                     int32_t radius, const Division& divide) {
    using Lanes = typename ShortLanes::Wide;
    const ChannelVectors<Lanes> quotient = divide(sums);
    const ChannelVectors<Lanes> timesRadius = timesFactor(quotient, radius);
    const ChannelVectors<Lanes> rest = sums - timesRadius - timesRadius - quotient;
    const typename Lanes::Vector lowBytes =
        Lanes::join(Lanes::blue(rest.blue), Lanes::blue(rest.green), Lanes::blue(rest.red));
    const typename Lanes::Vector highBytes =
        Lanes::join(Lanes::green(rest.blue), Lanes::green(rest.green), Lanes::green(rest.red));
    return {spread<ShortLanes>(joinChannels(quotient)),
            withAlpha(spread<ShortLanes>(lowBytes) +
                          timesFactor(spread<ShortLanes>(highBytes), 256),
                      0)};
}

// Blurs `groups` x count lines of the given length in place through `line`
// (a Line of ShortLanes::Wide), as blurLines (lanes.h) does with 32-bit
// sums; divide is the Wide lanes' ChannelDivision, for T(1). wholeSteps:
// whether the radius is at least minimumWholeStepRadius.
template <typename ShortLanes, int groups, bool wholeSteps, typename Line, typename Division>
void blurQuotientLines(const Line& line, int32_t length, int32_t radius, const Division& divide) {
    using Lanes = typename ShortLanes::Wide;
    using Vector = typename Lanes::Vector;
    using Channels = SpreadChannels<ShortLanes>;
    const int32_t last = length - 1;

    ChannelVectors<Lanes> total[groups]{};
    beginLines<Lanes, groups>(line, length, radius, divide, total);
    if (last == 0) {
        return;
    }
    const QuotientWindow<ShortLanes> window(radius);
    QuotientSums<ShortLanes> state[groups];
    // The words of o[last] and p[0], read once for the steps whose windows
    // reach past an edge (see blurLines).
    Vector lastValue[groups], firstResult[groups];
    for (int g = 0; g < groups; ++g) {
        state[g] = quotientsOf<ShortLanes>(total[g], radius, divide);
        lastValue[g] = line.at(g, last);
        firstResult[g] = line.at(g, 0);
    }
    const auto steps = [&](auto aheadClamped, auto leavingClamped, int32_t from, int32_t to) {
        // A local copy, whose address nothing takes, so that the sums stay
        // in registers across the stores to the line.
        QuotientSums<ShortLanes> sums[groups];
        for (int g = 0; g < groups; ++g) {
            sums[g] = state[g];
        }
        for (int32_t i = from; i < to; ++i) {
            const auto here = line.place(i);
            const auto aheadPlace = line.place(aheadClamped ? i : i + radius + 1);
            const auto leavingPlace = line.place(leavingClamped ? i : i - radius);
            for (int g = 0; g < groups; ++g) {
                const Vector before = here.at(g);
                const Channels result = sums[g].quotient;
                here.set(g, pack(result));
                const Vector ahead = aheadClamped ? lastValue[g] : aheadPlace.at(g);
                const Channels leaving =
                    spread<ShortLanes>(leavingClamped ? firstResult[g] : leavingPlace.at(g));
                const Channels entering = difference<ShortLanes>(ahead, before);
                // The mean joins last, so that only one addition stands
                // between one step's quotient and the next comparisons.
                if constexpr (wholeSteps) {
                    sums[g].remainder = (sums[g].remainder + entering - leaving) + result;
                } else {
                    sums[g].remainder = sums[g].remainder + entering;
                    settle(sums[g], window);
                    sums[g].remainder = (sums[g].remainder - leaving) + result;
                }
                settle(sums[g], window);
            }
        }
        for (int g = 0; g < groups; ++g) {
            state[g] = sums[g];
        }
    };
    using Yes = std::true_type;
    using No = std::false_type;
    // Steps 1 .. last - 1, in the stretches of blurLines.
    const int32_t leavingFrom = atMost(radius + 1, last);
    const int32_t aheadFrom = atLeast(last - radius - 1, 1);
    if (leavingFrom <= aheadFrom) {
        steps(No{}, Yes{}, 1, leavingFrom);
        steps(No{}, No{}, leavingFrom, aheadFrom);
        steps(Yes{}, No{}, aheadFrom, last);
    } else {
        steps(No{}, Yes{}, 1, aheadFrom);
        steps(Yes{}, Yes{}, aheadFrom, leavingFrom);
        steps(Yes{}, No{}, leavingFrom, last);
    }
    for (int g = 0; g < groups; ++g) {
        line.set(g, last, pack(state[g].quotient));
    }
}

// The horizontal pass over whole strips of `groups` x count rows from
// firstRow on, each strip transposed in place for it and back afterwards,
// as blurRowStrips (lanes.h) runs the 32-bit sums; returns the first row
// left undone.
template <typename ShortLanes, int groups, bool wholeSteps, typename Division>
int32_t blurQuotientRowStrips(uint32_t* const* rows, int32_t width, int32_t height,
                              int32_t firstRow, int32_t radius, const Division& divide) {
    using Lanes = typename ShortLanes::Wide;
    constexpr int32_t stripHeight = groups * Lanes::count;
    const int32_t blockedWidth = width - width % Lanes::count;
    int32_t y = firstRow;
    for (; height - y >= stripHeight; y += stripHeight) {
        transposeStrips<Lanes>(rows + y, stripHeight, blockedWidth);
        if (blockedWidth == width) {
            blurQuotientLines<ShortLanes, groups, wholeSteps>(
                TransposedRowLines<Lanes, false>{rows + y, blockedWidth}, width, radius, divide);
        } else {
            blurQuotientLines<ShortLanes, groups, wholeSteps>(
                TransposedRowLines<Lanes, true>{rows + y, blockedWidth}, width, radius, divide);
        }
        transposeStrips<Lanes>(rows + y, stripHeight, blockedWidth);
    }
    return y;
}

// The vertical pass over whole tiles of `groups` x count columns from
// firstColumn on, a tile at a time; returns the first column left undone.
template <typename ShortLanes, int groups, bool wholeSteps, typename Division>
int32_t blurQuotientColumnTiles(uint32_t* const* rows, int32_t width, int32_t height,
                                int32_t firstColumn, int32_t radius, const Division& divide) {
    using Lanes = typename ShortLanes::Wide;
    constexpr int32_t tileWidth = groups * Lanes::count;
    int32_t x = firstColumn;
    for (; width - x >= tileWidth; x += tileWidth) {
        blurQuotientLines<ShortLanes, groups, wholeSteps>(ColumnLines<Lanes>{rows, x}, height,
                                                          radius, divide);
    }
    return x;
}

}  // namespace

#endif
