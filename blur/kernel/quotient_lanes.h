// The box blur's sliding sums for windows too large for 16-bit sums, kept
// in 16-bit lanes all the same: each channel's window sum T as its quotient
// and remainder by the window size n = 2r + 1 (q = floor(T / n), the mean
// that the step writes, and m = T - q * n, 0 <= m < n), one channel per
// lane in the spread layout of spread_tiles.h. A step adds its change to m;
// since the change lies strictly within -n .. n, the sum m + change lies
// within -n .. 2n - 1, so q moves by at most one, found by two comparisons
// (carry): no division at all.
//
// One step's change is the sum of two differences, p[i] - p[max(0, i - r)]
// and o[min(i + r + 1, last)] - o[i] (the recurrence of lanes.h), each
// within -255 .. 255, so it lies within n from radius 255 on (n = 511 >
// 510): the form takes minimumQuotientRadius .. maximumVectorRadius, where
// a Set asks for it (passes.h; radii 129 to 254, whose windows a step's
// change can reach, stay with the 32-bit sums). Every remainder before it is brought back lies
// within -510
// .. n + 509, and m + q within 0 .. n + 254, both well within signed 16 bits
// for n up to maximumVectorDivisor (16383). Every value is a true window
// sum of n values of at most 255, so q stays within 0 .. 255 and packs into
// bytes, and the alpha lanes, whose q is held at 255 and m at 0 and whose
// changes are 0, come out opaque.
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

// The first radius whose window is larger than a step's change.
constexpr int32_t minimumQuotientRadius = 255;

namespace {

template <typename ShortLanes>
struct QuotientSums {
    SpreadChannels<ShortLanes> quotient, remainder;
};

// A step keeps the sums as quotient q and total = m + q, so that the
// comparisons need not wait for the change to be added. With the change
// given negated and without the mean (against = p[max(0, i - r)] - (o[min(i
// + r + 1, last)] - o[i]), so that the new remainder is total - against),
// that remainder is n or more where total > against + n - 1 and negative
// where total < against: the carry is -1 in the first lanes, 1 in the
// second and 0 in the others, the new quotient q - carry, and the new total
// the new remainder plus the new quotient, total - against + q + carry * (n
// - 1).
template <typename ShortLanes>
inline typename ShortLanes::Vector carry(typename ShortLanes::Vector total,
                                         typename ShortLanes::Vector against,
                                         typename ShortLanes::Vector largestRemainder) {
    return ShortLanes::subtract(
        ShortLanes::greater(total, ShortLanes::add(against, largestRemainder)),
        ShortLanes::greater(against, total));
}

template <typename ShortLanes>
inline SpreadChannels<ShortLanes> carries(SpreadChannels<ShortLanes> total,
                                          SpreadChannels<ShortLanes> against,
                                          typename ShortLanes::Vector largestRemainder) {
    return {carry<ShortLanes>(total.low, against.low, largestRemainder),
            carry<ShortLanes>(total.high, against.high, largestRemainder)};
}

template <typename ShortLanes>
inline SpreadChannels<ShortLanes> timesSign(typename ShortLanes::Vector value,
                                            SpreadChannels<ShortLanes> signs) {
    return {ShortLanes::timesSign(value, signs.low), ShortLanes::timesSign(value, signs.high)};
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
// sums; divide is the Wide lanes' ChannelDivision, for T(1).
template <typename ShortLanes, int groups, typename Line, typename Division>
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
        const typename ShortLanes::Vector largestRemainder = ShortLanes::broadcast(2 * radius);
        const int32_t reach = radius;
        Channels quotient[groups], totals[groups];
        Vector lastWords[groups], firstWords[groups];
        // Where both ends are clamped, against is o[i] plus p[0] - o[last].
        Channels bothClamped[groups];
        for (int g = 0; g < groups; ++g) {
            quotient[g] = state[g].quotient;
            totals[g] = state[g].remainder + state[g].quotient;
            lastWords[g] = lastValue[g];
            firstWords[g] = firstResult[g];
            bothClamped[g] = spread<ShortLanes>(firstWords[g]) -
                             difference<ShortLanes>(lastWords[g], Lanes::zero());
        }
        for (int32_t i = from; i < to; ++i) {
            const auto here = line.place(i);
            const auto aheadPlace = line.place(aheadClamped ? i : i + reach + 1);
            const auto leavingPlace = line.place(leavingClamped ? i : i - reach);
            for (int g = 0; g < groups; ++g) {
                const Vector before = here.at(g);
                const Channels result = quotient[g];
                here.set(g, pack(result));
                const Channels against =
                    aheadClamped && leavingClamped
                        ? difference<ShortLanes>(before, Lanes::zero()) + bothClamped[g]
                        : spread<ShortLanes>(leavingClamped ? firstWords[g] : leavingPlace.at(g)) -
                              difference<ShortLanes>(aheadClamped ? lastWords[g] : aheadPlace.at(g),
                                                     before);
                const Channels carry = carries(totals[g], against, largestRemainder);
                quotient[g] = result - carry;
                totals[g] = (totals[g] - against + result) + timesSign(largestRemainder, carry);
            }
        }
        for (int g = 0; g < groups; ++g) {
            state[g] = {quotient[g], totals[g] - quotient[g]};
        }
    };
    forEachStretch(last, radius, steps);
    for (int g = 0; g < groups; ++g) {
        line.set(g, last, pack(state[g].quotient));
    }
}

// blurQuotientLines as the line pass of blurRowStrips and blurColumnTiles
// (lanes.h), which run it over strips of rows and tiles of columns.
template <typename ShortLanes, int groups>
struct QuotientLines {
    template <typename Line, typename Division>
    static void blur(const Line& line, int32_t length, int32_t radius, const Division& divide) {
        blurQuotientLines<ShortLanes, groups>(line, length, radius, divide);
    }
};

}  // namespace

#endif
