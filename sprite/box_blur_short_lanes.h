// The box blur's sliding sums in 16-bit halves of 32-bit lanes, for windows
// small enough that every window sum fits: n = 2r + 1 <=
// maximumShortDivisor gives sums of at most 255 * 257 = 2^16 - 1. Each word
// of a line is taken apart with one mask (blue and red, one per half) and
// one shift (green and alpha), without shuffles, so two vectors carry the
// three channels of a lane's line; the division is one 16-bit multiply-high
// and a shift in every half (three steps more for windows above 201,
// blur_reciprocal.h). The alpha halves are summed too and dropped.
//
// The recurrence is the one of box_blur_lanes.h. Its steps add and subtract
// modulo 2^16 within each half; the window sums of blue, green and red
// never leave 0 .. 2^16 - 1, so every sum that is divided is exact.
//
// A `ShortLanes` type (sse2_lanes.h, avx2_lanes.h) supplies the 16-bit
// operations over the lanes of `ShortLanes::Wide`, the 32-bit lane type
// whose lines (ColumnTiles, TransposedStrips) it runs on.
//
// Needs minimumShortRadius <= radius <= maximumShortRadius and the
// ShortReciprocal of 2 * radius + 1.
#ifndef VARNATHE_SPRITE_BOX_BLUR_SHORT_LANES_H
#define VARNATHE_SPRITE_BOX_BLUR_SHORT_LANES_H

#include <cstdint>

#include "blur_reciprocal.h"
#include "box_blur_lanes.h"

namespace {

template <typename ShortLanes>
struct HalfChannels {
    typename ShortLanes::Vector blueAndRed, greenAndAlpha;
};

template <typename ShortLanes>
HalfChannels<ShortLanes> splitHalves(typename ShortLanes::Vector words) {
    return {ShortLanes::blueAndRed(words), ShortLanes::greenAndAlpha(words)};
}

template <typename ShortLanes>
HalfChannels<ShortLanes> operator+(HalfChannels<ShortLanes> a, HalfChannels<ShortLanes> b) {
    return {ShortLanes::add(a.blueAndRed, b.blueAndRed),
            ShortLanes::add(a.greenAndAlpha, b.greenAndAlpha)};
}

template <typename ShortLanes>
HalfChannels<ShortLanes> operator-(HalfChannels<ShortLanes> a, HalfChannels<ShortLanes> b) {
    return {ShortLanes::subtract(a.blueAndRed, b.blueAndRed),
            ShortLanes::subtract(a.greenAndAlpha, b.greenAndAlpha)};
}

template <typename ShortLanes>
HalfChannels<ShortLanes> timesFactor(HalfChannels<ShortLanes> a, int32_t factor) {
    return {ShortLanes::times(a.blueAndRed, factor), ShortLanes::times(a.greenAndAlpha, factor)};
}

// Division of both halves by the window size: {multiplier, shift} of
// shortReciprocal, the form chosen by its addBack.
template <typename ShortLanes, bool addBack>
struct HalfDivision {
    typename ShortLanes::Vector multiplier;
    __m128i shift;

    explicit HalfDivision(ShortReciprocal reciprocal)
        : multiplier(ShortLanes::broadcast(reciprocal.multiplier)),
          shift(_mm_cvtsi32_si128(reciprocal.shift)) {}

    typename ShortLanes::Vector divide(typename ShortLanes::Vector sum) const {
        if (addBack) {
            return ShortLanes::divideShortAddingBack(sum, multiplier, shift);
        }
        return ShortLanes::divideShort(sum, multiplier, shift);
    }
    HalfChannels<ShortLanes> operator()(HalfChannels<ShortLanes> sums) const {
        return {divide(sums.blueAndRed), divide(sums.greenAndAlpha)};
    }
};

template <typename ShortLanes>
typename ShortLanes::Vector joinHalves(HalfChannels<ShortLanes> means) {
    return ShortLanes::join(means.blueAndRed, means.greenAndAlpha);
}

// Blurs `groups` x `ShortLanes::count` lines of the given length in place
// through `line` (as in blurLanes), groups interleaved.
template <typename ShortLanes, int groups, typename Line, typename Division>
void blurShortLanes(const Line& line, int32_t length, int32_t radius, const Division& divide) {
    using Channels = HalfChannels<ShortLanes>;
    const int32_t last = length - 1;
    const int32_t reach = atMost(radius, last);

    Channels total[groups];
    Channels first[groups];
    for (int g = 0; g < groups; ++g) {
        first[g] = splitHalves<ShortLanes>(line.at(g, 0));
        total[g] = timesFactor(first[g], radius + 1);
    }
    for (int32_t i = 1; i <= reach; ++i) {
        for (int g = 0; g < groups; ++g) {
            total[g] = total[g] + splitHalves<ShortLanes>(line.at(g, i));
        }
    }
    const int32_t firstAhead = atMost(radius + 1, last);
    for (int g = 0; g < groups; ++g) {
        total[g] =
            total[g] + timesFactor(splitHalves<ShortLanes>(line.at(g, last)), radius - reach);
        const Channels result = divide(total[g]);
        line.set(g, 0, joinHalves(result));
        if (last > 0) {
            // T(1) = T(0) + r * (p[0] - o[0]) - o[0] + o[min(r + 1, last)]
            total[g] = total[g] + timesFactor(result - first[g], radius) - first[g] +
                       splitHalves<ShortLanes>(line.at(g, firstAhead));
        }
    }
    for (int32_t i = 1; i <= last; ++i) {
        Channels result[groups];
        for (int g = 0; g < groups; ++g) {
            const Channels before = splitHalves<ShortLanes>(line.at(g, i));
            result[g] = divide(total[g]);
            total[g] = total[g] + result[g] - before;
            line.set(g, i, joinHalves(result[g]));
        }
        if (i == last) {
            return;
        }
        const int32_t ahead = atMost(i + radius + 1, last);
        const int32_t leaving = atLeast(i - radius, 0);
        for (int g = 0; g < groups; ++g) {
            total[g] = total[g] + (splitHalves<ShortLanes>(line.at(g, ahead)) -
                                   splitHalves<ShortLanes>(line.at(g, leaving)));
        }
    }
}

// The horizontal pass over whole strips of `groups` x count rows from
// firstRow on; returns the first row left undone.
template <typename ShortLanes, int groups, typename Division>
int32_t blurShortRowStrips(uint32_t* const* rows, int32_t width, int32_t height, int32_t firstRow,
                           int32_t radius, const Division& divide) {
    return eachRowStrip<typename ShortLanes::Wide, groups>(
        rows, width, height, firstRow, [radius, &divide](const auto& line, int32_t length) {
            blurShortLanes<ShortLanes, groups>(line, length, radius, divide);
        });
}

// The vertical pass over whole tiles of `groups` x count columns from
// firstColumn on; returns the first column left undone.
template <typename ShortLanes, int groups, typename Division>
int32_t blurShortColumnTiles(uint32_t* const* rows, int32_t width, int32_t height,
                             int32_t firstColumn, int32_t radius, const Division& divide) {
    return eachColumnTile<typename ShortLanes::Wide, groups>(
        rows, width, height, firstColumn, [radius, &divide](const auto& line, int32_t length) {
            blurShortLanes<ShortLanes, groups>(line, length, radius, divide);
        });
}

}  // namespace

#endif
