// The recurrence over lines in memory: a tile of neighbouring columns
// (ColumnLines), and a strip of rows whose full count x count blocks are
// transposed in place for the pass (TransposedRowLines), the columns right
// of the last gathered word by word. A Line here also gives place(i),
// position i of every group (at(g), set(g, words)): a row pointer a step.
#ifndef VARNATHE_BLUR_KERNEL_LINES_H
#define VARNATHE_BLUR_KERNEL_LINES_H

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "blur/kernel/operations.h"
#include "blur/kernel/sum_forms.h"

namespace {

// A Line over a tile of columns: the lanes of group g are columns column +
// g * count .. + count - 1; position i is row i.
template <typename L, bool partial>
struct ColumnLines {
    uint32_t* const* rows;
    int32_t column;
    Written<L, partial> written;
    using V = typename L::Vector;

    struct Place {
        uint32_t* words;
        Written<L, partial> written;
        V at(int g) const { return L::load(words + g * L::count); }
        void set(int g, V value) const { written.store(words + g * L::count, value); }
    };
    Place place(int32_t i) const { return {rows[i] + column, written}; }
    V at(int g, int32_t i) const { return place(i).at(g); }
    void set(int g, int32_t i, V words) const { place(i).set(g, words); }
    static constexpr bool hasTail() { return false; }
};

// A Line over a strip: group g's lanes are rows g * count .. + count - 1,
// position i column i, transposed up to blockedWidth. The steps before
// blockedUpTo(radius) go through blocked(), which never asks where i lies.
template <typename L, bool partial, bool tail = true>
struct TransposedRowLines {
    uint32_t* const* rows;
    int32_t blockedWidth, last;
    Written<L, partial> written;
    static constexpr bool hasTail() { return tail; }
    using V = typename L::Vector;

    V at(int g, int32_t i) const {
        uint32_t* const* strip = rows + g * L::count;
        if (!tail || i < blockedWidth) {
            const int32_t inBlock = i & (L::count - 1);
            return L::load(strip[inBlock] + (i - inBlock));
        }
        return gatherTail(strip, i);
    }
    void set(int g, int32_t i, V words) const {
        uint32_t* const* strip = rows + g * L::count;
        if (!tail || i < blockedWidth) {
            const int32_t inBlock = i & (L::count - 1);
            written.store(strip[inBlock] + (i - inBlock), words);
        } else {
            scatterTail(strip, i, words, written.first, written.end);
        }
    }
    // The columns right of the last block, out of the steps' way.
    __attribute__((noinline, cold)) static V gatherTail(uint32_t* const* strip, int32_t i) {
        return L::gatherColumn(strip, i);
    }
    __attribute__((noinline, cold)) static void scatterTail(uint32_t* const* strip, int32_t i,
                                                            V words, int first, int end) {
        L::scatterColumn(strip, i, words, first, end);
    }

    struct Place {
        const TransposedRowLines* line;
        int32_t i;
        V at(int g) const { return line->at(g, i); }
        void set(int g, V value) const { line->set(g, i, value); }
    };
    Place place(int32_t i) const { return {this, i}; }
    // The first step whose newest position, i + r + 1, lies right of the
    // blocks, if any.
    int32_t blockedUpTo(int32_t radius) const {
        return last < blockedWidth ? last : blockedWidth - radius - 1;
    }
    TransposedRowLines<L, partial, false> blocked() const {
        return {rows, blockedWidth, last, written};
    }
};

// Blurs `groups` x count lines in place through `line`, the groups' steps
// interleaved to hide each other's latency. Where every window reaches past
// both ends (last - r - 1 up to r + 1), a step's change less o[i] is fixed.
template <int groups, typename Form, typename Line>
void blurLines(const Form& form, const Line& line, int32_t length, int32_t radius) {
    using Sums = typename Form::Sums;
    using Vector = typename Form::Vector;
    const int32_t last = length - 1;
    Sums sums[groups]{};
    beginLines<groups>(form, line, length, radius, sums);
    // Local copies, whose addresses nothing takes: else the compiler reads
    // them again after every store to the line.
    const Line local = line;
    const Form localForm = form;
    const auto stepsThrough = [&](const auto& lines, int32_t from, int32_t to) {
        const int32_t r = radius, end = last;
        const Form stepForm = localForm;
        Sums running[groups];
        for (int g = 0; g < groups; ++g) {
            running[g] = sums[g];
        }
        for (int32_t i = from; i < to; ++i) {
            const auto here = lines.place(i);
            const auto ahead = lines.place(atMost(i + r + 1, end));
            const auto leaving = lines.place(atLeast(i - r, 0));
            for (int g = 0; g < groups; ++g) {
                stepLine(
                    stepForm, running[g], here.at(g), [&] { return ahead.at(g); },
                    [&] { return leaving.at(g); }, [&](Vector words) { here.set(g, words); });
            }
        }
        for (int g = 0; g < groups; ++g) {
            sums[g] = running[g];
        }
    };
    const auto steps = [&](int32_t from, int32_t to) {
        if constexpr (Line::hasTail()) {
            const int32_t blockedTo = atLeast(atMost(local.blockedUpTo(radius), to), from);
            stepsThrough(local.blocked(), from, blockedTo);
            stepsThrough(local, blockedTo, to);
        } else {
            stepsThrough(local, from, to);
        }
    };
    const int32_t clampedFrom = atLeast(last - radius - 1, 1);
    const int32_t clampedTo = atMost(radius + 1, last);
    if (clampedFrom < clampedTo) {
        steps(1, clampedFrom);
        typename Form::Clamped ends[groups];
        for (int g = 0; g < groups; ++g) {
            ends[g] = Form::clamp(local.at(g, last), local.at(g, 0));
        }
        for (int32_t i = clampedFrom; i < clampedTo; ++i) {
            const auto here = local.place(i);
            for (int g = 0; g < groups; ++g) {
                stepClamped(localForm, sums[g], here.at(g), ends[g],
                            [&](Vector words) { here.set(g, words); });
            }
        }
        steps(clampedTo, last);
    } else {
        steps(1, last);
    }
    if (last > 0) {
        for (int g = 0; g < groups; ++g) {
            line.set(g, last, Form::join(form.divide(sums[g])));
        }
    }
}

// Transposes in place each full block of `height` rows left of blockedWidth.
template <typename L>
void transposeStrip(uint32_t* const* rows, int32_t height, int32_t blockedWidth) {
    for (int32_t strip = 0; strip < height; strip += L::count) {
        for (int32_t column = 0; column < blockedWidth; column += L::count) {
            typename L::Vector words[L::count];
            L::loadBlock(rows + strip, column, words);
            for (int k = 0; k < L::count; ++k) {
                L::store(rows[strip + k] + column, words[k]);
            }
        }
    }
}

// The pass over `groups` x count rows from `strip` on, transposed for it.
template <int groups, typename Form, bool partial>
void blurTransposedStrip(const Form& form, uint32_t* const* strip, int32_t width, int32_t radius,
                         const Written<typename Form::Lanes, partial>& written) {
    using L = typename Form::Lanes;
    const int32_t blockedWidth = width - width % L::count;
    transposeStrip<L>(strip, groups * L::count, blockedWidth);
    blurLines<groups>(form, TransposedRowLines<L, partial>{strip, blockedWidth, width - 1, written},
                      width, radius);
    transposeStrip<L>(strip, groups * L::count, blockedWidth);
}

template <int groups, typename Form, bool partial>
void blurColumnTile(const Form& form, uint32_t* const* rows, int32_t column, int32_t height,
                    int32_t radius, const Written<typename Form::Lanes, partial>& written) {
    blurLines<groups>(form, ColumnLines<typename Form::Lanes, partial>{rows, column, written},
                      height, radius);
}

}  // namespace

#endif
