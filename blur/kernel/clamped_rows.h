// The horizontal pass of 32-bit sums where every window reaches past both
// ends of its row (r >= width - 2): a step then reads only its own word, so
// blocks are transposed in registers, not in memory, but for the first,
// the one holding last and the columns right of it, gathered word by word.
// T(0) sums the rows as they lie and transposes only the sums.
#ifndef VARNATHE_BLUR_KERNEL_CLAMPED_ROWS_H
#define VARNATHE_BLUR_KERNEL_CLAMPED_ROWS_H

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "blur/kernel/operations.h"
#include "blur/kernel/sum_forms.h"

namespace {

// Calls step(std::integral_constant<int, k>{}) for k = lane .. count - 1
// in order, so that arrays indexed by k stay in registers.
template <int lane, int count, typename Step>
__attribute__((always_inline)) inline void forEachLane(const Step& step) {
    if constexpr (lane < count) {
        step(std::integral_constant<int, lane>{});
        forEachLane<lane + 1, count>(step);
    }
}

// Each channel's sum over words 0 .. width - 1 of count rows (lane k from
// rows[k]), 256 vectors at a time: blue and red as 16-bit halves, green as
// bits 8 to 23 of the words less those; two rows at once, neither waiting.
template <typename Form>
typename Form::Sums rowSums(uint32_t* const* rows, int32_t width) {
    using L = typename Form::Lanes;
    using Vector = typename L::Vector;
    constexpr int count = L::count;
    const int32_t blockedWidth = width - width % count;
    alignas(64) uint32_t channels[3][count][count] = {};
    for (int first = 0; first < count; first += 2) {
        for (int32_t start = 0; start < blockedWidth; start += 256 * count) {
            const int32_t end = atMost(blockedWidth - start, 256 * count) + start;
            Vector blueAndRed[2] = {L::zero(), L::zero()}, words[2] = {L::zero(), L::zero()};
            for (int32_t x = start; x < end; x += count) {
                for (int j = 0; j < 2; ++j) {
                    const Vector value = L::load(rows[first + j] + x);
                    blueAndRed[j] = L::add(blueAndRed[j], L::blueAndRed(value));
                    words[j] = L::add(words[j], value);
                }
            }
            for (int j = 0; j < 2; ++j) {
                const Vector greenAndAlpha = L::subtract(words[j], blueAndRed[j]);
                const Vector sums[3] = {
                    L::lowHalves(blueAndRed[j]),
                    L::add(L::green(greenAndAlpha),
                           L::times(L::blue(L::highHalves(greenAndAlpha)), 256)),
                    L::highHalves(blueAndRed[j])};
                for (int c = 0; c < 3; ++c) {
                    uint32_t* const sum = channels[c][first + j];
                    L::store(sum, L::add(L::load(sum), sums[c]));
                }
            }
        }
    }
    Vector transposed[3][count];
    for (int c = 0; c < 3; ++c) {
        for (int k = 0; k < count; ++k) {
            transposed[c][k] = L::load(channels[c][k]);
        }
        L::transpose(transposed[c]);
    }
    typename Form::Sums sums{transposed[0][0], transposed[1][0], transposed[2][0]};
    for (int k = 1; k < count; ++k) {
        sums = sums + typename Form::Sums{transposed[0][k], transposed[1][k], transposed[2][k]};
    }
    for (int32_t i = blockedWidth; i < width; ++i) {
        sums = sums + Form::split(L::gatherColumn(rows, i));
    }
    return sums;
}

// The pass over `groups` x count rows from `strip` on, flattened into a loop.
template <int groups, typename Form>
__attribute__((flatten)) void blurClampedStrip(const Form& form, uint32_t* const* strip,
                                               int32_t width, int32_t radius) {
    using L = typename Form::Lanes;
    using Vector = typename L::Vector;
    using Sums = typename Form::Sums;
    constexpr int count = L::count;
    const int32_t last = width - 1;
    const auto rowsOf = [strip](int g) { return strip + static_cast<ptrdiff_t>(g) * count; };
    // T(0), p[0] and T(1) with o[min(r + 1, last)] = o[last].
    Sums sums[groups];
    Vector lastWords[groups], firstWords[groups];
    for (int g = 0; g < groups; ++g) {
        const Sums first = Form::split(L::gatherColumn(rowsOf(g), 0));
        lastWords[g] = L::gatherColumn(rowsOf(g), last);
        const Sums lastValue = Form::split(lastWords[g]);
        Sums right = rowSums<Form>(rowsOf(g), width);
        right = radius < last ? right - lastValue : right + times(lastValue, radius - last);
        const Sums result = form.divide(times(first, radius) + right);
        firstWords[g] = Form::join(result);
        L::scatterColumn(rowsOf(g), 0, firstWords[g]);
        sums[g] = times(result, radius) + right - first + lastValue;
    }
    typename Form::Clamped ends[groups];
    for (int g = 0; g < groups; ++g) {
        ends[g] = Form::clamp(lastWords[g], firstWords[g]);
    }
    const auto step = [&](int g, Vector& words) {
        stepClamped(form, sums[g], words, ends[g], [&](Vector result) { words = result; });
    };
    const auto gatheredSteps = [&](int32_t i, int32_t end) {
        for (; i < end; ++i) {
            for (int g = 0; g < groups; ++g) {
                Vector words = L::gatherColumn(rowsOf(g), i);
                step(g, words);
                L::scatterColumn(rowsOf(g), i, words);
            }
        }
    };
    const int32_t blocksEnd = last - last % count;
    gatheredSteps(1, atMost(count, last));
    for (int32_t x = count; x < blocksEnd; x += count) {
        Vector words[groups][count];
        for (int g = 0; g < groups; ++g) {
            L::loadBlock(rowsOf(g), x, words[g]);
        }
        forEachLane<0, count>([&](auto k) {
            for (int g = 0; g < groups; ++g) {
                step(g, words[g][k]);
            }
        });
        for (int g = 0; g < groups; ++g) {
            L::storeBlock(rowsOf(g), x, words[g]);
        }
    }
    gatheredSteps(atLeast(blocksEnd, count), last);
    for (int g = 0; g < groups; ++g) {
        L::scatterColumn(rowsOf(g), last, Form::join(form.divide(sums[g])));
    }
}

}  // namespace

#endif
