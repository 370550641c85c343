// The box blur's sliding sums run on several lines at once, one line per
// vector lane: the kernel shared by the SSE2 and AVX2 paths, written over a
// `Lanes` type that supplies the vector operations (sse2_lanes.h,
// avx2_lanes.h).
//
// Each pass keeps, per lane and channel, the window sum T(i) of position i
// of its line (o: values before the pass, p: this pass's results, n = 2r + 1,
// last = length - 1):
//   T(0)   = r * o[0] + o[0] + .. + o[min(r, last)] + (r - min(r, last)) * o[last]
//   p[i]   = floor(T(i) / n)
//   T(1)   = r * p[0] + T(0) - r * o[0] - o[0] + o[min(r + 1, last)]
//   T(i+1) = T(i) + p[i] - line[max(0, i - r)] - o[i] + o[min(i + r + 1, last)]
// where line[j] for j <= i already holds p[j]. Lines never meet, so lanes
// may run side by side; each line keeps its own order.
//
// The horizontal pass takes a strip of `Lanes::count` rows. It transposes
// every full count x count block of the strip in place first, so that the
// block's row k holds its column k across the strip's rows and one load
// gives one column for all lanes; the columns right of the last full block
// are gathered word by word. After the pass the blocks are transposed back.
// The vertical pass takes a tile of `Lanes::count` neighbouring columns,
// which lie side by side in each row already.
//
// Everything here lives in an unnamed namespace: each path's file compiles
// its own copy with its own instruction set, and no copy can stand in for
// another's at link time. Needs 0 <= radius <= maximumVectorRadius.
#ifndef VARNATHE_SPRITE_BOX_BLUR_LANES_H
#define VARNATHE_SPRITE_BOX_BLUR_LANES_H

#include <cstdint>

namespace {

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
ChannelVectors<Lanes> quotients(ChannelVectors<Lanes> sums, typename Lanes::Scale reciprocal) {
    return {Lanes::divide(sums.blue, reciprocal), Lanes::divide(sums.green, reciprocal),
            Lanes::divide(sums.red, reciprocal)};
}

template <typename Lanes>
typename Lanes::Vector joinChannels(ChannelVectors<Lanes> means) {
    return Lanes::join(means.blue, means.green, means.red);
}

inline int32_t atMost(int32_t value, int32_t limit) {
    return value < limit ? value : limit;
}

// Blurs `Lanes::count` lines of the given length in place through `line`
// (at(i): the words at position i of every lane; set(i, words)).
template <typename Lanes, typename Line>
void blurLanes(const Line& line, int32_t length, int32_t radius, typename Lanes::Scale reciprocal) {
    using Channels = ChannelVectors<Lanes>;
    const int32_t last = length - 1;
    const int32_t reach = atMost(radius, last);

    const Channels first = splitChannels<Lanes>(line.at(0));
    Channels right = first;
    for (int32_t i = 1; i <= reach; ++i) {
        right = right + splitChannels<Lanes>(line.at(i));
    }
    right = right + timesFactor(splitChannels<Lanes>(line.at(last)), radius - reach);
    Channels total = timesFactor(first, radius) + right;

    const Channels firstResult = quotients<Lanes>(total, reciprocal);
    line.set(0, joinChannels(firstResult));
    if (last == 0) {
        return;
    }
    right = right - first + splitChannels<Lanes>(line.at(atMost(radius + 1, last)));
    total = timesFactor(firstResult, radius) + right;

    for (int32_t i = 1;; ++i) {
        const Channels before = splitChannels<Lanes>(line.at(i));
        const Channels result = quotients<Lanes>(total, reciprocal);
        line.set(i, joinChannels(result));
        if (i == last) {
            return;
        }
        const Channels ahead = splitChannels<Lanes>(line.at(atMost(i + radius + 1, last)));
        const Channels leaving =
            i - radius <= 0 ? firstResult : splitChannels<Lanes>(line.at(i - radius));
        total = total + result + (ahead - before - leaving);
    }
}

// Lanes: columns column .. column + count - 1; position i: row i.
template <typename Lanes>
struct ColumnTile {
    uint32_t* const* rows;
    int32_t column;

    typename Lanes::Vector at(int32_t i) const { return Lanes::load(rows[i] + column); }
    void set(int32_t i, typename Lanes::Vector words) const {
        Lanes::store(rows[i] + column, words);
    }
};

// Lanes: the strip's rows; position i: column i, transposed in place up to
// blockedWidth, as it is in the rows from there on.
template <typename Lanes>
struct TransposedStrip {
    uint32_t* const* rows;
    int32_t blockedWidth;

    typename Lanes::Vector at(int32_t i) const {
        if (i < blockedWidth) {
            const int32_t inBlock = i & (Lanes::count - 1);
            return Lanes::load(rows[inBlock] + (i - inBlock));
        }
        return Lanes::gatherColumn(rows, i);
    }
    void set(int32_t i, typename Lanes::Vector words) const {
        if (i < blockedWidth) {
            const int32_t inBlock = i & (Lanes::count - 1);
            Lanes::store(rows[inBlock] + (i - inBlock), words);
        } else {
            Lanes::scatterColumn(rows, i, words);
        }
    }
};

// The horizontal pass over whole strips of rows from firstRow on; returns
// the first row left undone.
template <typename Lanes>
int32_t blurRowStrips(uint32_t* const* rows, int32_t width, int32_t height, int32_t firstRow,
                      int32_t radius, typename Lanes::Scale reciprocal) {
    const int32_t blockedWidth = width - width % Lanes::count;
    int32_t y = firstRow;
    for (; height - y >= Lanes::count; y += Lanes::count) {
        uint32_t* const* strip = rows + y;
        for (int32_t column = 0; column < blockedWidth; column += Lanes::count) {
            Lanes::transposeBlock(strip, column);
        }
        blurLanes<Lanes>(TransposedStrip<Lanes>{strip, blockedWidth}, width, radius, reciprocal);
        for (int32_t column = 0; column < blockedWidth; column += Lanes::count) {
            Lanes::transposeBlock(strip, column);
        }
    }
    return y;
}

// The vertical pass over whole tiles of columns from firstColumn on;
// returns the first column left undone.
template <typename Lanes>
int32_t blurColumnTiles(uint32_t* const* rows, int32_t width, int32_t height, int32_t firstColumn,
                        int32_t radius, typename Lanes::Scale reciprocal) {
    int32_t x = firstColumn;
    for (; width - x >= Lanes::count; x += Lanes::count) {
        blurLanes<Lanes>(ColumnTile<Lanes>{rows, x}, height, radius, reciprocal);
    }
    return x;
}

}  // namespace

#endif
