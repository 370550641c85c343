// The box blur's kernel: the sliding sums of both passes run on several
// lines at once, one line per vector lane, written once over the lane types
// that each instruction set supplies (blur/x86/, blur/arm/). No instruction
// set's header or type appears in blur/kernel/.
//
// The concepts the kernel is written over:
//   Lanes       count 32-bit lanes of one vector type (Vector), the words
//               of `count` lines at one position. Supplies load, store,
//               gatherColumn, scatterColumn, transpose (count vectors in
//               registers), blue, green, red, join (opaque words from
//               means), zero, blueAndRed, lowHalves, highHalves, add,
//               subtract, times (by a factor up to maximumVectorRadius),
//               and Divisor, divisor(windowSize) and divide(sum, divisor),
//               which is floor(sum / windowSize) for every window sum.
//   ShortLanes  the same words in 16-bit lanes, one channel each
//               (short_lanes.h, spread_tiles.h): Wide (its Lanes type),
//               Vector, spreadLow and spreadHigh (the bytes of the first or
//               second half of the words), differenceLow and
//               differenceHigh (entering minus leaving colour byte, 0 for
//               alpha), pack (the words of spread means), withAlpha (every
//               alpha lane set), add, subtract, times, and Divisor,
//               divisor(ShortReciprocal), multiplyHigh (for a shift of 0),
//               divide and divideAddingBack, and inlineRingMoves (whether
//               the horizontal pass's block moves are inlined into its
//               loop).
//   Channels    a lane's three channel sums: ChannelVectors (one vector
//               per channel, 32 bits each) or SpreadChannels (two vectors
//               of 16-bit lanes), with +, - and timesFactor.
//   Form        how a RowByRowTile keeps its sums (ChannelForm): Wide,
//               Channels, split(words) and join(means).
//   Division    a function object from Channels to their means by the
//               window size (ChannelDivision, HalfDivision).
//   Line        `groups` x count lines seen as positions 0 .. length - 1:
//               at(g, i) and set(g, i, words) for the lanes of group g, and
//               place(i), a Place with at(g) and set(g, words) for position
//               i of every group (ColumnLines, TransposedRowLines).
//   Tile        the vertical pass of one tile of columns in three pieces,
//               so that it can run a row at a time (RowByRowTile,
//               tiles_by_rows.h; SpreadTile, spread_tiles.h).
//   BlurRows    blurRows(from, to): the horizontal pass over rows from ..
//               to - 1, run just ahead of a vertical pass a row at a time.
//   Set         an instruction set's lanes and group sizes, which its entry
//               hands to blurPasses (LaneSet, passes.h).
//
// Each pass keeps, per lane and channel, the window sum T(i) of position i
// of its line (o: values before the pass, p: this pass's results, n = 2r + 1,
// last = length - 1):
//   T(0)   = r * o[0] + o[0] + .. + o[min(r, last)] + (r - min(r, last)) * o[last]
//   p[i]   = floor(T(i) / n)
//   T(1)   = r * p[0] + T(0) - r * o[0] - o[0] + o[min(r + 1, last)]
//   T(i+1) = T(i) + p[i] - line[max(0, i - r)] - o[i] + o[min(i + r + 1, last)]
// where line[j] for j <= i already holds p[j]. Lines never meet, so lanes
// may run side by side; each line keeps its own order. A sum is at most
// 255 * n < 2^22, so it fits a lane.
//
// This file: the sums of 32 bits per channel. Their horizontal pass takes a
// strip of `Lanes::count` rows. It transposes every full count x count
// block of the strip in place first, so that the block's row k holds its
// column k across the strip's rows and one load gives one column for all
// lanes; the columns right of the last full block are gathered word by
// word. After the pass the blocks are transposed back. (The 16-bit sums of
// short_lanes.h transpose in registers instead, and so does
// blurClampedRowStrips, where every window reaches past both ends of its
// row.) The vertical pass takes a
// tile of neighbouring columns, which lie side by side in each row already.
//
// Everything here lives in an unnamed namespace: each instruction set's
// file compiles its own copy with its own instructions, and no copy can
// stand in for another's at link time. Needs 0 <= radius <=
// maximumVectorRadius.
#ifndef VARNATHE_BLUR_KERNEL_LANES_H
#define VARNATHE_BLUR_KERNEL_LANES_H

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace {

inline int32_t atMost(int32_t value, int32_t limit) {
    return value < limit ? value : limit;
}
inline int32_t atLeast(int32_t value, int32_t limit) {
    return value > limit ? value : limit;
}

// Columns column .. column + count - 1 of rows[0] .. rows[count - 1] as
// count vectors: columns[k] holds column + k, lane j from rows[j].
template <typename Lanes>
void loadBlockColumns(uint32_t* const* rows, int32_t column, typename Lanes::Vector* columns) {
    for (int k = 0; k < Lanes::count; ++k) {
        columns[k] = Lanes::load(rows[k] + column);
    }
    Lanes::transpose(columns);
}

// The reverse of loadBlockColumns (columns is overwritten).
template <typename Lanes>
void storeBlockColumns(uint32_t* const* rows, int32_t column, typename Lanes::Vector* columns) {
    Lanes::transpose(columns);
    for (int k = 0; k < Lanes::count; ++k) {
        Lanes::store(rows[k] + column, columns[k]);
    }
}

// Transposes the count x count words at columns column .. column + count -
// 1 of rows[0] .. rows[count - 1] in place. Doing it twice restores them.
template <typename Lanes>
void transposeBlockInPlace(uint32_t* const* rows, int32_t column) {
    typename Lanes::Vector words[Lanes::count];
    loadBlockColumns<Lanes>(rows, column, words);
    for (int k = 0; k < Lanes::count; ++k) {
        Lanes::store(rows[k] + column, words[k]);
    }
}

template <typename Lanes>
struct ChannelVectors {
    typename Lanes::Vector blue, green, red;
};

template <typename Lanes>
ChannelVectors<Lanes> splitChannels(typename Lanes::Vector words) {
    return {Lanes::blue(words), Lanes::green(words), Lanes::red(words)};
}

template <typename Lanes>
ChannelVectors<Lanes> operator+(ChannelVectors<Lanes> a, ChannelVectors<Lanes> b) {
    return {Lanes::add(a.blue, b.blue), Lanes::add(a.green, b.green), Lanes::add(a.red, b.red)};
}

template <typename Lanes>
ChannelVectors<Lanes> operator-(ChannelVectors<Lanes> a, ChannelVectors<Lanes> b) {
    return {Lanes::subtract(a.blue, b.blue), Lanes::subtract(a.green, b.green),
            Lanes::subtract(a.red, b.red)};
}

// factor * each channel; factor <= maximumVectorRadius.
template <typename Lanes>
ChannelVectors<Lanes> timesFactor(ChannelVectors<Lanes> a, int32_t factor) {
    return {Lanes::times(a.blue, factor), Lanes::times(a.green, factor),
            Lanes::times(a.red, factor)};
}

template <typename Lanes>
typename Lanes::Vector joinChannels(ChannelVectors<Lanes> means) {
    return Lanes::join(means.blue, means.green, means.red);
}

// Division of 32-bit sums by the window size, as the lane type divides.
template <typename Lanes>
struct ChannelDivision {
    typename Lanes::Divisor divisor;

    explicit ChannelDivision(int32_t windowSize) : divisor(Lanes::divisor(windowSize)) {}

    typename Lanes::Vector operator()(typename Lanes::Vector sum) const {
        return Lanes::divide(sum, divisor);
    }
    ChannelVectors<Lanes> operator()(ChannelVectors<Lanes> sums) const {
        return {(*this)(sums.blue), (*this)(sums.green), (*this)(sums.red)};
    }
};

// The sums of 32-bit lanes for RowByRowTile (tiles_by_rows.h): one vector
// per channel.
template <typename Lanes>
struct ChannelForm {
    using Wide = Lanes;
    using Channels = ChannelVectors<Lanes>;
    static Channels split(typename Lanes::Vector words) { return splitChannels<Lanes>(words); }
    static typename Lanes::Vector join(Channels means) { return joinChannels<Lanes>(means); }
};

// The first steps of the recurrence on `groups` x `Lanes::count` lines of
// the given length (a Line): T(0), the result at position 0, then, for a
// length above 1, T(1) into total.
template <typename Lanes, int groups, typename Line, typename Division>
void beginLines(const Line& line, int32_t length, int32_t radius, const Division& divide,
                ChannelVectors<Lanes>* total) {
    using Channels = ChannelVectors<Lanes>;
    const int32_t last = length - 1;
    const int32_t reach = atMost(radius, last);
    Channels first[groups], right[groups];
    for (int g = 0; g < groups; ++g) {
        first[g] = splitChannels<Lanes>(line.at(g, 0));
        right[g] = first[g];
    }
    // Blue and red are summed as the two 16-bit halves of each lane, at
    // most 256 values of at most 255 at a time, then added to the sums.
    for (int32_t start = 1; start <= reach; start += 256) {
        const int32_t end = atMost(reach - start, 255) + start;
        typename Lanes::Vector blueAndRed[groups], green[groups];
        for (int g = 0; g < groups; ++g) {
            blueAndRed[g] = Lanes::zero();
            green[g] = Lanes::zero();
        }
        for (int32_t i = start; i <= end; ++i) {
            for (int g = 0; g < groups; ++g) {
                const typename Lanes::Vector words = line.at(g, i);
                blueAndRed[g] = Lanes::add(blueAndRed[g], Lanes::blueAndRed(words));
                green[g] = Lanes::add(green[g], Lanes::green(words));
            }
        }
        for (int g = 0; g < groups; ++g) {
            right[g] = right[g] + Channels{Lanes::lowHalves(blueAndRed[g]), green[g],
                                           Lanes::highHalves(blueAndRed[g])};
        }
    }
    const int32_t firstAhead = atMost(radius + 1, last);
    for (int g = 0; g < groups; ++g) {
        right[g] = right[g] + timesFactor(splitChannels<Lanes>(line.at(g, last)), radius - reach);
        const Channels result = divide(timesFactor(first[g], radius) + right[g]);
        line.set(g, 0, joinChannels(result));
        if (last > 0) {
            right[g] = right[g] - first[g] + splitChannels<Lanes>(line.at(g, firstAhead));
            total[g] = timesFactor(result, radius) + right[g];
        }
    }
}

// Steps 1 .. last - 1 of a line in stretches by which ends of their
// windows are clamped: steps(aheadClamped, leavingClamped, from, to), each
// flag a std::true_type or std::false_type, in order. The leaving value is
// p[0] below leavingFrom, the new one o[last] from aheadFrom on; both ends
// are clamped together only where those two cross. Always inlined, so that
// the compiler inlines each line pass's steps as it does where the stretches
// are written out in the pass itself.
template <typename Steps>
__attribute__((always_inline)) inline void forEachStretch(int32_t last, int32_t radius,
                                                          const Steps& steps) {
    using Yes = std::true_type;
    using No = std::false_type;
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
}

// Blurs `groups` x `Lanes::count` lines of the given length in place
// through `line` (a Line). Groups run interleaved so that the steps of one
// hide the latency of the other's.
template <typename Lanes, int groups, typename Line, typename Division>
void blurLines(const Line& line, int32_t length, int32_t radius, const Division& divide) {
    using Channels = ChannelVectors<Lanes>;
    const int32_t last = length - 1;

    Channels total[groups]{};
    beginLines<Lanes, groups>(line, length, radius, divide, total);
    if (last == 0) {
        return;
    }
    // Where a window reaches past an edge, its new or leaving value is the
    // same at every step: o[last] (not written before the last step) and
    // p[0]. Steps are run in stretches that read each such value once.
    Channels lastValue[groups], firstResult[groups];
    for (int g = 0; g < groups; ++g) {
        lastValue[g] = splitChannels<Lanes>(line.at(g, last));
        firstResult[g] = splitChannels<Lanes>(line.at(g, 0));
    }
    const auto steps = [&](auto aheadClamped, auto leavingClamped, int32_t from, int32_t to) {
        // The sums in a local copy, whose address nothing takes, so that
        // they stay in registers across the stores to the line.
        Channels sums[groups];
        for (int g = 0; g < groups; ++g) {
            sums[g] = total[g];
        }
        for (int32_t i = from; i < to; ++i) {
            // Positions i, i + r + 1 and i - r, each found once for all groups.
            const auto here = line.place(i);
            const auto aheadPlace = line.place(aheadClamped ? i : i + radius + 1);
            const auto leavingPlace = line.place(leavingClamped ? i : i - radius);
            for (int g = 0; g < groups; ++g) {
                const Channels before = splitChannels<Lanes>(here.at(g));
                const Channels result = divide(sums[g]);
                here.set(g, joinChannels(result));
                const Channels ahead =
                    aheadClamped ? lastValue[g] : splitChannels<Lanes>(aheadPlace.at(g));
                const Channels leaving =
                    leavingClamped ? firstResult[g] : splitChannels<Lanes>(leavingPlace.at(g));
                // The mean joins last, so that only one addition stands
                // between one step's division and the next.
                sums[g] = (sums[g] - before + (ahead - leaving)) + result;
            }
        }
        for (int g = 0; g < groups; ++g) {
            total[g] = sums[g];
        }
    };
    // Where every window of the stretch reaches past both ends, a step
    // reads only its own word and adds one constant per line, o[last] -
    // p[0], worked out once. The line and the divisor are copied first:
    // the stores to the line could otherwise change them as far as the
    // compiler knows, and it would read them again at every step.
    const auto clampedSteps = [&](int32_t from, int32_t to) {
        const Line local = line;
        const Division localDivide = divide;
        const auto step = [&](const auto& here, int g, Channels& sums, const Channels& change) {
            const Channels before = splitChannels<Lanes>(here.at(g));
            const Channels result = localDivide(sums);
            here.set(g, joinChannels(result));
            sums = (sums - before + change) + result;
        };
        Channels sums[groups], change[groups];
        for (int g = 0; g < groups; ++g) {
            sums[g] = total[g];
            change[g] = lastValue[g] - firstResult[g];
        }
        for (int32_t i = from; i < to; ++i) {
            const auto here = local.place(i);
            for (int g = 0; g < groups; ++g) {
                step(here, g, sums[g], change[g]);
            }
        }
        for (int g = 0; g < groups; ++g) {
            total[g] = sums[g];
        }
    };
    forEachStretch(
        last, radius,
        [&](auto aheadClamped, auto leavingClamped, int32_t from, int32_t to)
            __attribute__((always_inline)) {
                if constexpr (decltype(aheadClamped)::value && decltype(leavingClamped)::value) {
                    clampedSteps(from, to);
                } else {
                    steps(aheadClamped, leavingClamped, from, to);
                }
            });
    for (int g = 0; g < groups; ++g) {
        line.set(g, last, joinChannels(divide(total[g])));
    }
}

// A Line over a tile of columns: the lanes of group g are columns column +
// g * count .. + count - 1; position i is row i.
template <typename Lanes>
struct ColumnLines {
    uint32_t* const* rows;
    int32_t column;

    typename Lanes::Vector at(int g, int32_t i) const {
        return Lanes::load(rows[i] + column + g * Lanes::count);
    }
    void set(int g, int32_t i, typename Lanes::Vector words) const {
        Lanes::store(rows[i] + column + g * Lanes::count, words);
    }

    // Position i of every group: the row pointer read once.
    struct Place {
        uint32_t* words;
        typename Lanes::Vector at(int g) const { return Lanes::load(words + g * Lanes::count); }
        void set(int g, typename Lanes::Vector value) const {
            Lanes::store(words + g * Lanes::count, value);
        }
    };
    Place place(int32_t i) const { return {rows[i] + column}; }
};

// A Line over a strip of rows: the lanes of group g are rows g * count ..
// + count - 1; position i is column i, transposed in place up to
// blockedWidth, as it is in the rows from there on. Without a tail (hasTail
// false) blockedWidth is the whole width, and no access needs to ask which
// part it is in.
template <typename Lanes, bool hasTail>
struct TransposedRowLines {
    uint32_t* const* rows;
    int32_t blockedWidth;

    typename Lanes::Vector at(int g, int32_t i) const {
        uint32_t* const* strip = rows + g * Lanes::count;
        if (!hasTail || i < blockedWidth) {
            const int32_t inBlock = i & (Lanes::count - 1);
            return Lanes::load(strip[inBlock] + (i - inBlock));
        }
        return Lanes::gatherColumn(strip, i);
    }
    void set(int g, int32_t i, typename Lanes::Vector words) const {
        uint32_t* const* strip = rows + g * Lanes::count;
        if (!hasTail || i < blockedWidth) {
            const int32_t inBlock = i & (Lanes::count - 1);
            Lanes::store(strip[inBlock] + (i - inBlock), words);
        } else {
            Lanes::scatterColumn(strip, i, words);
        }
    }

    // Position i of every group.
    struct Place {
        const TransposedRowLines* line;
        int32_t i;
        typename Lanes::Vector at(int g) const { return line->at(g, i); }
        void set(int g, typename Lanes::Vector value) const { line->set(g, i, value); }
    };
    Place place(int32_t i) const { return {this, i}; }
};

// Transposes, in place, every full count x count block of the `height`
// rows from `rows` on, left of blockedWidth.
template <typename Lanes>
void transposeStrips(uint32_t* const* rows, int32_t height, int32_t blockedWidth) {
    for (int32_t strip = 0; strip < height; strip += Lanes::count) {
        for (int32_t column = 0; column < blockedWidth; column += Lanes::count) {
            transposeBlockInPlace<Lanes>(rows + strip, column);
        }
    }
}

// The horizontal pass over whole strips of `groups` x count rows from
// firstRow on, each strip transposed for it and back afterwards (see
// TransposedRowLines), its lines blurred by blurLines; returns the first
// row left undone.
template <typename Lanes, int groups, typename Division>
int32_t blurRowStrips(uint32_t* const* rows, int32_t width, int32_t height, int32_t firstRow,
                      int32_t radius, const Division& divide) {
    constexpr int32_t stripHeight = groups * Lanes::count;
    const int32_t blockedWidth = width - width % Lanes::count;
    int32_t y = firstRow;
    for (; height - y >= stripHeight; y += stripHeight) {
        transposeStrips<Lanes>(rows + y, stripHeight, blockedWidth);
        if (blockedWidth == width) {
            blurLines<Lanes, groups>(TransposedRowLines<Lanes, false>{rows + y, blockedWidth},
                                     width, radius, divide);
        } else {
            blurLines<Lanes, groups>(TransposedRowLines<Lanes, true>{rows + y, blockedWidth}, width,
                                     radius, divide);
        }
        transposeStrips<Lanes>(rows + y, stripHeight, blockedWidth);
    }
    return y;
}

// Whether every window of a line of the given length reaches past both of
// its ends (r >= last - 1), so that every step's new value is o[last] and
// its leaving one p[0].
inline bool clampedAtBothEnds(int32_t length, int32_t radius) {
    return radius >= length - 2;
}

// Calls step(std::integral_constant<int, k>{}) for k = lane .. count - 1
// in order, so that arrays indexed by k may stay in registers.
template <int lane, int count, typename Step>
void forEachLane(const Step& step) {
    if constexpr (lane < count) {
        step(std::integral_constant<int, lane>{});
        forEachLane<lane + 1, count>(step);
    }
}

// Each channel's sum over words 0 .. width - 1 of each row of a strip of
// count rows, lane k from rows[k]: the rows are summed as they lie, a
// vector per row, and only the count sums of each channel are transposed.
// Each run of at most 256 vectors sums blue and red as the 16-bit halves of
// each lane and the whole words modulo 2^32, whose bits 8 to 23, less those
// of blue and red, hold green's sum.
template <typename Lanes>
ChannelVectors<Lanes> rowSums(uint32_t* const* rows, int32_t width) {
    using Vector = typename Lanes::Vector;
    constexpr int count = Lanes::count;
    const int32_t blockedWidth = width - width % count;
    // Each row's sums of blue, green and red so far, one vector each, wait
    // in memory while the rows are read two at a time, so that the
    // additions of the two rows being read do not wait on each other's and
    // keep to registers.
    constexpr int together = count < 2 ? count : 2;
    uint32_t channels[3][count][count] = {};
    for (int first = 0; first < count; first += together) {
        for (int32_t start = 0; start < blockedWidth; start += 256 * count) {
            const int32_t end = atMost(blockedWidth - start, 256 * count) + start;
            Vector blueAndRed[together], words[together];
            for (int j = 0; j < together; ++j) {
                blueAndRed[j] = Lanes::zero();
                words[j] = Lanes::zero();
            }
            for (int32_t x = start; x < end; x += count) {
                for (int j = 0; j < together; ++j) {
                    const Vector value = Lanes::load(rows[first + j] + x);
                    blueAndRed[j] = Lanes::add(blueAndRed[j], Lanes::blueAndRed(value));
                    words[j] = Lanes::add(words[j], value);
                }
            }
            for (int j = 0; j < together; ++j) {
                const Vector greenAndAlpha = Lanes::subtract(words[j], blueAndRed[j]);
                const Vector sums[3] = {
                    Lanes::lowHalves(blueAndRed[j]),
                    Lanes::add(Lanes::green(greenAndAlpha),
                               Lanes::times(Lanes::blue(Lanes::highHalves(greenAndAlpha)), 256)),
                    Lanes::highHalves(blueAndRed[j])};
                for (int c = 0; c < 3; ++c) {
                    uint32_t* const sum = channels[c][first + j];
                    Lanes::store(sum, Lanes::add(Lanes::load(sum), sums[c]));
                }
            }
        }
    }
    Vector blue[count], green[count], red[count];
    for (int k = 0; k < count; ++k) {
        blue[k] = Lanes::load(channels[0][k]);
        green[k] = Lanes::load(channels[1][k]);
        red[k] = Lanes::load(channels[2][k]);
    }
    Lanes::transpose(blue);
    Lanes::transpose(green);
    Lanes::transpose(red);
    ChannelVectors<Lanes> sums{blue[0], green[0], red[0]};
    for (int k = 1; k < count; ++k) {
        sums = sums + ChannelVectors<Lanes>{blue[k], green[k], red[k]};
    }
    for (int32_t i = blockedWidth; i < width; ++i) {
        sums = sums + splitChannels<Lanes>(Lanes::gatherColumn(rows, i));
    }
    return sums;
}

// The steps of blurClampedRowStrips at positions x .. x + count - 1, none of
// them 0 or last, on `groups` x count rows from strip on: the block is
// loaded and transposed in registers, stepped, transposed back and stored.
template <typename Lanes, int groups, typename Division>
void blurClampedBlock(uint32_t* const* strip, int32_t x, ChannelVectors<Lanes>* sums,
                      const ChannelVectors<Lanes>* change, const Division& divide) {
    using Channels = ChannelVectors<Lanes>;
    using Vector = typename Lanes::Vector;
    constexpr int count = Lanes::count;
    Vector words[groups][count];
    Channels local[groups];
    for (int g = 0; g < groups; ++g) {
        local[g] = sums[g];
        for (int k = 0; k < count; ++k) {
            words[g][k] = Lanes::load(strip[g * count + k] + x);
        }
        Lanes::transpose(words[g]);
    }
    forEachLane<0, count>([&](auto k) {
        for (int g = 0; g < groups; ++g) {
            const Channels before = splitChannels<Lanes>(words[g][k]);
            const Channels result = divide(local[g]);
            words[g][k] = joinChannels(result);
            local[g] = (local[g] - before + change[g]) + result;
        }
    });
    for (int g = 0; g < groups; ++g) {
        sums[g] = local[g];
        Lanes::transpose(words[g]);
        for (int k = 0; k < count; ++k) {
            Lanes::store(strip[g * count + k] + x, words[g][k]);
        }
    }
}

// The horizontal pass over whole strips of `groups` x count rows from
// firstRow on where every window is clamped at both ends of its row
// (clampedAtBothEnds); returns the first row left undone. Every step reads
// only its own word, so the strip needs no transposing in memory: each
// count x count block between the first and the one holding position last
// runs through blurClampedBlock, and the columns of those two blocks and
// right of the last full block are gathered word by word. Flattened, so
// that the transposes and the steps of each block are inlined into one
// loop.
template <typename Lanes, int groups, typename Division>
__attribute__((flatten)) int32_t blurClampedRowStrips(uint32_t* const* rows, int32_t width,
                                                      int32_t height, int32_t firstRow,
                                                      int32_t radius, const Division& divide) {
    using Channels = ChannelVectors<Lanes>;
    constexpr int count = Lanes::count;
    constexpr int32_t stripHeight = groups * count;
    const int32_t last = width - 1;
    const int32_t reach = atMost(radius, last);
    int32_t y = firstRow;
    for (; height - y >= stripHeight; y += stripHeight) {
        uint32_t* const* strip = rows + y;
        // T(0), p[0] and T(1) as beginLines has them, with o[min(r + 1,
        // last)] = o[last]; then the constant change o[last] - p[0].
        Channels sums[groups], change[groups];
        for (int g = 0; g < groups; ++g) {
            uint32_t* const* lines = strip + static_cast<ptrdiff_t>(g) * count;
            const Channels first = splitChannels<Lanes>(Lanes::gatherColumn(lines, 0));
            const Channels lastValue = splitChannels<Lanes>(Lanes::gatherColumn(lines, last));
            Channels right = rowSums<Lanes>(lines, width);
            right =
                reach < last ? right - lastValue : right + timesFactor(lastValue, radius - last);
            const Channels result = divide(timesFactor(first, radius) + right);
            Lanes::scatterColumn(lines, 0, joinChannels(result));
            sums[g] = timesFactor(result, radius) + right - first + lastValue;
            change[g] = lastValue - result;
        }
        // The gathered steps from position i up to end.
        const auto gatheredSteps = [&](int32_t i, int32_t end) {
            for (; i < end; ++i) {
                for (int g = 0; g < groups; ++g) {
                    uint32_t* const* lines = strip + static_cast<ptrdiff_t>(g) * count;
                    const Channels before = splitChannels<Lanes>(Lanes::gatherColumn(lines, i));
                    const Channels result = divide(sums[g]);
                    Lanes::scatterColumn(lines, i, joinChannels(result));
                    sums[g] = (sums[g] - before + change[g]) + result;
                }
            }
        };
        const int32_t blocksEnd = last - last % count;
        gatheredSteps(1, atMost(count, last));
        for (int32_t x = count; x < blocksEnd; x += count) {
            blurClampedBlock<Lanes, groups>(strip, x, sums, change, divide);
        }
        gatheredSteps(atLeast(blocksEnd, count), last);
        for (int g = 0; g < groups; ++g) {
            Lanes::scatterColumn(strip + static_cast<ptrdiff_t>(g) * count, last,
                                 joinChannels(divide(sums[g])));
        }
    }
    return y;
}

// The vertical pass over whole tiles of `groups` x count columns from
// firstColumn on, a tile at a time, its lines blurred by blurLines;
// returns the first column left undone.
template <typename Lanes, int groups, typename Division>
int32_t blurColumnTiles(uint32_t* const* rows, int32_t width, int32_t height, int32_t firstColumn,
                        int32_t radius, const Division& divide) {
    constexpr int32_t tileWidth = groups * Lanes::count;
    int32_t x = firstColumn;
    for (; width - x >= tileWidth; x += tileWidth) {
        blurLines<Lanes, groups>(ColumnLines<Lanes>{rows, x}, height, radius, divide);
    }
    return x;
}

}  // namespace

#endif
