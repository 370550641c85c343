// The two forms of the window sums, and the recurrence both run: per lane
// and channel, the sum T(i) of position i's window (o: values before the
// pass, p: its results, n = 2r + 1, last = length - 1):
//   T(0)   = r * o[0] + o[0] + .. + o[min(r, last)] + (r - min(r, last)) * o[last]
//   p[i]   = floor(T(i) / n)
//   T(1)   = r * p[0] + T(0) - r * o[0] - o[0] + o[min(r + 1, last)]
//   T(i+1) = T(i) + p[i] - line[max(0, i - r)] - o[i] + o[min(i + r + 1, last)]
// where line[j] for j <= i already holds p[j]. A form keeps the sums of a
// vector of words (Sums: +, -, times), and gives split (words to sums),
// join (means to words), divide, opaque (the sums as it holds them), next:
//   WordSums    32 bits a channel: every radius (a sum is below 2^22).
//   SpreadSums  16 bits a channel, each in a lane of its own, two vectors
//               for one of words: radii minimumShortRadius ..
//               maximumShortRadius (255 * 257 = 2^16 - 1), stepped modulo
//               2^16, exact since the true sums stay in range. Alpha lanes
//               are held at 255 * n, which divides to 255: the means pack
//               into opaque words.
// A Line is `groups` x count lines as positions 0 .. length - 1: at(g, i)
// and set(g, i, words) for the lanes of group g.
#ifndef VARNATHE_BLUR_KERNEL_SUM_FORMS_H
#define VARNATHE_BLUR_KERNEL_SUM_FORMS_H

#include <cstdint>

#include "blur/kernel/operations.h"
#include "blur/reciprocal.h"

namespace {

template <typename L>
struct WordSums {
    using Lanes = L;
    using Vector = typename L::Vector;
    struct Sums {
        Vector blue, green, red;
        friend Sums operator+(Sums a, Sums b) {
            return {L::add(a.blue, b.blue), L::add(a.green, b.green), L::add(a.red, b.red)};
        }
        friend Sums operator-(Sums a, Sums b) {
            return {L::subtract(a.blue, b.blue), L::subtract(a.green, b.green),
                    L::subtract(a.red, b.red)};
        }
        friend Sums times(Sums a, int32_t factor) {
            return {L::times(a.blue, factor), L::times(a.green, factor), L::times(a.red, factor)};
        }
    };
    typename L::Divisor divisor;

    explicit WordSums(int32_t radius) : divisor(L::divisor(2 * radius + 1)) {}

    static Sums split(Vector words) { return {L::blue(words), L::green(words), L::red(words)}; }
    static Vector join(Sums means) { return L::join(means.blue, means.green, means.red); }
    Sums divide(Sums sums) const {
        return {L::divide(sums.blue, divisor), L::divide(sums.green, divisor),
                L::divide(sums.red, divisor)};
    }
    static Sums opaque(Sums sums) { return sums; }
    static void settle(Sums&) {}
    // Every window clamped at both ends: a step's change less o[i] is fixed.
    using Clamped = Sums;
    static Clamped clamp(Vector lastWords, Vector firstWords) {
        return split(lastWords) - split(firstWords);
    }
    static Sums nextClamped(Sums sums, Sums result, Vector before, Clamped change) {
        return (sums - split(before) + change) + result;
    }
    // The mean joins last, so that only one addition stands between one
    // step's division and the next.
    static Sums next(Sums sums, Sums result, Vector ahead, Vector before, Vector leaving) {
        return (sums - split(before) + (split(ahead) - split(leaving))) + result;
    }
    // right[g] plus positions from .. to - 1 of each group, blue and red as
    // 16-bit halves 256 values at a time: two additions a position.
    template <int groups, typename Line>
    static void addPositions(const Line& line, int32_t from, int32_t to, Sums* right) {
        for (int32_t start = from; start < to; start += 256) {
            const int32_t end = atMost(to - start, 256) + start;
            Vector blueAndRed[groups], green[groups];
            for (int g = 0; g < groups; ++g) {
                blueAndRed[g] = L::zero();
                green[g] = L::zero();
            }
            for (int32_t i = start; i < end; ++i) {
                for (int g = 0; g < groups; ++g) {
                    const Vector words = line.at(g, i);
                    blueAndRed[g] = L::add(blueAndRed[g], L::blueAndRed(words));
                    green[g] = L::add(green[g], L::green(words));
                }
            }
            for (int g = 0; g < groups; ++g) {
                right[g] = right[g] + Sums{L::lowHalves(blueAndRed[g]), green[g],
                                           L::highHalves(blueAndRed[g])};
            }
        }
    }
};

// addedBack: the division adds a 17-bit multiplier's top bit back by an
// average (blur/reciprocal.h); otherwise it is one multiply-high.
template <typename L, bool addedBack>
struct SpreadSums {
    static constexpr bool addsBack() { return addedBack; }
    using Lanes = L;
    using Vector = typename L::Vector;
    struct Sums {
        Vector low, high;
        friend Sums operator+(Sums a, Sums b) {
            return {L::add16(a.low, b.low), L::add16(a.high, b.high)};
        }
        friend Sums operator-(Sums a, Sums b) {
            return {L::subtract16(a.low, b.low), L::subtract16(a.high, b.high)};
        }
        friend Sums times(Sums a, int32_t factor) {
            return {L::times16(a.low, factor), L::times16(a.high, factor)};
        }
    };
    Vector multiplier;
    typename L::ShiftCount shift;
    int32_t alpha;

    SpreadSums(int32_t radius, ShortReciprocal reciprocal)
        : multiplier(L::splat16(reciprocal.multiplier)),
          shift(L::shiftCount(reciprocal.shift)),
          alpha(255 * (2 * radius + 1)) {}

    static Sums split(Vector words) { return {L::spreadLow(words), L::spreadHigh(words)}; }
    static Vector join(Sums means) { return L::packBytes(means.low, means.high); }
    Vector divide(Vector sum) const {
        const Vector high = L::multiplyHigh16(sum, multiplier);
        if constexpr (addedBack) {
            return L::shiftRight16(L::average16(high, sum), shift);
        } else {
            return high;
        }
    }
    Sums divide(Sums sums) const { return {divide(sums.low), divide(sums.high)}; }
    Sums opaque(Sums sums) const {
        return {L::withAlpha(sums.low, alpha), L::withAlpha(sums.high, alpha)};
    }
    static Sums difference(Vector entering, Vector leaving) {
        return {L::differenceLow(entering, leaving), L::differenceHigh(entering, leaving)};
    }
    static void settle(Sums& sums) { L::settle(sums.low, sums.high); }
    // One difference comes straight from the two words' bytes; the leaving
    // word may come split. With few registers the mean joins first, settled
    // between additions, so that only the sums and one temporary stay live.
    static Sums sumsOf(Vector words) { return split(words); }
    static Sums sumsOf(const Sums& sums) { return sums; }
    template <typename Leaving>
    static Sums next(Sums sums, Sums result, Vector ahead, Vector before, const Leaving& leaving) {
        if constexpr (L::fewRegisters) {
            Sums next = sums + result;
            settle(next);
            next = next + difference(ahead, before);
            settle(next);
            return next - sumsOf(leaving);
        } else {
            return (sums + difference(ahead, before) - sumsOf(leaving)) + result;
        }
    }
    struct Clamped {
        Vector lastWords;
        Sums first;
    };
    static Clamped clamp(Vector lastWords, Vector firstWords) {
        return {lastWords, split(firstWords)};
    }
    static Sums nextClamped(Sums sums, Sums result, Vector before, const Clamped& ends) {
        return (sums + difference(ends.lastWords, before) - ends.first) + result;
    }
    template <int groups, typename Line>
    static void addPositions(const Line& line, int32_t from, int32_t to, Sums* right) {
        for (int32_t i = from; i < to; ++i) {
            for (int g = 0; g < groups; ++g) {
                right[g] = right[g] + split(line.at(g, i));
            }
        }
    }
};

// T(0), p[0] and (length above 1) T(1) into total, from positions 0 ..
// min(r + 1, last) and last.
template <int groups, typename Form, typename Line>
void beginLines(const Form& form, const Line& line, int32_t length, int32_t radius,
                typename Form::Sums* total) {
    using Sums = typename Form::Sums;
    const int32_t last = length - 1;
    const int32_t reach = atMost(radius, last);
    Sums first[groups], right[groups];
    for (int g = 0; g < groups; ++g) {
        first[g] = Form::split(line.at(g, 0));
        right[g] = first[g];
    }
    Form::template addPositions<groups>(line, 1, reach + 1, right);
    const int32_t firstAhead = atMost(radius + 1, last);
    for (int g = 0; g < groups; ++g) {
        right[g] = right[g] + times(Form::split(line.at(g, last)), radius - reach);
        const Sums result = form.divide(form.opaque(times(first[g], radius) + right[g]));
        const auto ahead = line.at(g, firstAhead);
        line.set(g, 0, Form::join(result));
        if (last > 0) {
            total[g] =
                form.opaque(times(result, radius) + (right[g] - first[g] + Form::split(ahead)));
        }
    }
}

// Step i of one group: p[i] from T(i) (sums), stored and returned, then
// T(i + 1) from o[i], ahead() and leaving(). Those two load before the store
// (a load after a store to the same offset in a page waits), but after it
// with few registers, where they would wait on the stack.
template <typename Form, typename Vector, typename Ahead, typename Leaving, typename Store>
__attribute__((always_inline)) inline typename Form::Sums stepLine(
    const Form& form, typename Form::Sums& sums, Vector before, const Ahead& ahead,
    const Leaving& leaving, const Store& store) {
    constexpr bool early = !Form::Lanes::fewRegisters;
    Vector entering{};
    decltype(leaving()) left{};
    if constexpr (early) {
        entering = ahead();
        left = leaving();
    }
    Form::settle(sums);
    const typename Form::Sums result = form.divide(sums);
    store(Form::join(result));
    if constexpr (!early) {
        entering = ahead();
        left = leaving();
    }
    sums = Form::next(sums, result, entering, before, left);
    return result;
}

// The same, every window clamped at both ends: ends = clamp(o[last], p[0]).
template <typename Form, typename Vector, typename Store>
__attribute__((always_inline)) inline void stepClamped(const Form& form, typename Form::Sums& sums,
                                                       Vector before,
                                                       const typename Form::Clamped& ends,
                                                       const Store& store) {
    Form::settle(sums);
    const typename Form::Sums result = form.divide(sums);
    store(Form::join(result));
    sums = Form::nextClamped(sums, result, before, ends);
}

}  // namespace

#endif
