// The box blur's sliding sums for windows too large for 16-bit sums, kept
// in 16-bit lanes all the same: each channel's window sum T as its quotient
// and remainder by the window size n = 2r + 1 (q = floor(T / n), the mean
// that the step writes, and m = T - q * n, 0 <= m < n), one channel per
// lane in the spread layout of spread_tiles.h. A step adds its change to m;
// while the change added at once lies strictly within -n .. n, the sum
// m + change lies within -n .. 2n - 1, so q moves by at most one, found by
// two comparisons with 0 and n - 1 (settled): no division at all.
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

// -1 in each lane whose remainder is n or more, 1 where it is negative,
// else 0.
template <typename ShortLanes>
inline typename ShortLanes::Vector carry(typename ShortLanes::Vector remainder,
                                         const QuotientWindow<ShortLanes>& window) {
    return ShortLanes::subtract(ShortLanes::greater(remainder, window.largestRemainder),
                                ShortLanes::greater(window.zero, remainder));
}

// The quotients and remainders from remainders within -n .. 2n - 1,
// brought back to 0 .. n - 1, each quotient moved by one where its
// remainder was outside.
template <typename ShortLanes>
inline QuotientSums<ShortLanes> settled(SpreadChannels<ShortLanes> quotient,
                                        SpreadChannels<ShortLanes> remainder,
                                        const QuotientWindow<ShortLanes>& window) {
    const typename ShortLanes::Vector low = carry(remainder.low, window);
    const typename ShortLanes::Vector high = carry(remainder.high, window);
    return {{ShortLanes::subtract(quotient.low, low), ShortLanes::subtract(quotient.high, high)},
            {ShortLanes::add(remainder.low, ShortLanes::timesSign(window.size, low)),
             ShortLanes::add(remainder.high, ShortLanes::timesSign(window.size, high))}};
}

// A whole step from radius minimumWholeStepRadius on, which keeps each
// remainder as m + q (`total`) so that the comparisons need not wait for
// the step's change to be added: with the change given negated and
// without the mean (against = leaving - entering, so that the new
// remainder is total - against), that remainder is n or more where total
// > against + n - 1 and negative where total < against; the new total is
// the new remainder plus the new quotient.
template <typename ShortLanes>
inline QuotientSums<ShortLanes> stepped(SpreadChannels<ShortLanes> quotient,
                                        SpreadChannels<ShortLanes> total,
                                        SpreadChannels<ShortLanes> against,
                                        typename ShortLanes::Vector largestRemainder) {
    using Vector = typename ShortLanes::Vector;
    const auto half = [&](Vector q, Vector t, Vector a, Vector& nextQuotient, Vector& nextTotal) {
        const Vector carry =
            ShortLanes::subtract(ShortLanes::greater(t, ShortLanes::add(a, largestRemainder)),
                                 ShortLanes::greater(a, t));
        nextQuotient = ShortLanes::subtract(q, carry);
        // m + carry * n + (q - carry)
        nextTotal = ShortLanes::add(ShortLanes::add(ShortLanes::subtract(t, a), q),
                                    ShortLanes::timesSign(largestRemainder, carry));
    };
    QuotientSums<ShortLanes> next;
    half(quotient.low, total.low, against.low, next.quotient.low, next.remainder.low);
    half(quotient.high, total.high, against.high, next.quotient.high, next.remainder.high);
    return next;
}

// The quotients and remainders of 32-bit window sums by 2 * radius + 1,
// spread: the quotients are means, so they pack into words as results do;
// each remainder (below 2^14) goes as the word of its low bytes and the
// word of its high bytes.
template <typename ShortLanes, typename Division>
QuotientSums<ShortLanes> quotientsOf(ChannelVectors<typename ShortLanes::Wide> sums, int32_t radius,
                                     const Division& divide) {
    using Lanes = typename ShortLanes::Wide;
    const ChannelVectors<Lanes> quotient = divide(sums);
    const ChannelVectors<Lanes> timesRadius = timesFactor(quotient, radius);
    const ChannelVectors<Lanes> rest = sums - timesRadius - timesRadius - quotient;
    const typename Lanes::Vector lowBytes =
        Lanes::join(Lanes::blue(rest.blue), Lanes::blue(rest.green), Lanes::blue(rest.red));
    const typename Lanes::Vector highBytes =
        Lanes::join(Lanes::green(rest.blue), Lanes::green(rest.green), Lanes::green(rest.red));
    return {spread<ShortLanes>(joinChannels(quotient)),
            withAlpha(
                spread<ShortLanes>(lowBytes) + timesFactor(spread<ShortLanes>(highBytes), 256), 0)};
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
        // Local copies, whose addresses nothing takes, so that the sums and
        // constants stay in registers across the stores to the line.
        const QuotientWindow<ShortLanes> constants = window;
        const int32_t reach = radius;
        Channels quotient[groups], remainder[groups];
        Vector lastWords[groups], firstWords[groups];
        for (int g = 0; g < groups; ++g) {
            quotient[g] = state[g].quotient;
            remainder[g] = wholeSteps ? state[g].remainder + state[g].quotient : state[g].remainder;
            lastWords[g] = lastValue[g];
            firstWords[g] = firstResult[g];
        }
        for (int32_t i = from; i < to; ++i) {
            const auto here = line.place(i);
            const auto aheadPlace = line.place(aheadClamped ? i : i + reach + 1);
            const auto leavingPlace = line.place(leavingClamped ? i : i - reach);
            for (int g = 0; g < groups; ++g) {
                const Vector before = here.at(g);
                const Channels result = quotient[g];
                here.set(g, pack(result));
                const Vector ahead = aheadClamped ? lastWords[g] : aheadPlace.at(g);
                const Channels leaving =
                    spread<ShortLanes>(leavingClamped ? firstWords[g] : leavingPlace.at(g));
                const Channels entering = difference<ShortLanes>(ahead, before);
                // The mean joins last, so that only one addition stands
                // between one step's quotient and the next comparisons.
                QuotientSums<ShortLanes> next;
                if constexpr (wholeSteps) {
                    next = stepped(result, remainder[g], leaving - entering,
                                   constants.largestRemainder);
                } else {
                    const QuotientSums<ShortLanes> half =
                        settled(result, remainder[g] + entering, constants);
                    next = settled(half.quotient, (half.remainder - leaving) + result, constants);
                }
                quotient[g] = next.quotient;
                remainder[g] = next.remainder;
            }
        }
        for (int g = 0; g < groups; ++g) {
            state[g] = {quotient[g], wholeSteps ? remainder[g] - quotient[g] : remainder[g]};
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
