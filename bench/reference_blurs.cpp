/*
 * Provides two box blurs and a plain memory sweep for comparison. Both blurs run a horizontal pass
 * and then a vertical pass over its result, repeat the edge pixel outside the line, round averages
 * down and set the top byte to 255. They differ in what a window sees: literalBlur reads words it
 * has already overwritten, while copyBlur reads an untouched copy of the line, so their results
 * can differ.
 */
#include "bench/reference_blurs.h"

#include <cstddef>

namespace {
// Positions outside the line take its nearest end: with length 640, -3 becomes 0 and 645 becomes
// 639. The length must be at least 1.
int32_t clampTo(int32_t position, int32_t length) {
    return position < 0 ? 0 : position > length - 1 ? length - 1 : position;
}

uint32_t opaque(int32_t blue, int32_t green, int32_t red) {
    return 0xFF000000u | static_cast<uint32_t>(red) << 16 | static_cast<uint32_t>(green) << 8 |
           static_cast<uint32_t>(blue);
}

// One line read from scratch (the copy) and written through `out`.
template <typename Out>
void slideOverCopy(const uint32_t* copy, int32_t length, int32_t radius, Out out) {
    const uint64_t divisor = 2 * static_cast<uint64_t>(radius) + 1;
    // Rounded up so that exact quotients survive the shift. For radius 1 the reciprocal is
    // 1431655766, and a sum of 765 gives 255; rounded down, it would give 254.
    const uint64_t reciprocal = ((uint64_t{1} << 32) + divisor - 1) / divisor;
    // The first window: r copies of the first word, the line up to r, and
    // copies of the last word for the positions past the end.
    const int32_t last = length - 1;
    // Limits the direct reads to the line. With length 4 and radius 10, reach is 3 and pastEnd is
    // 7, so the window holds 10 + 4 + 7 = 21 words, the divisor.
    const int32_t reach = radius < last ? radius : last;
    const uint32_t beforeStart = static_cast<uint32_t>(radius);
    const uint32_t pastEnd = static_cast<uint32_t>(radius - reach);
    uint32_t blue = (copy[0] & 0xFF) * beforeStart + (copy[last] & 0xFF) * pastEnd;
    uint32_t green = ((copy[0] >> 8) & 0xFF) * beforeStart + ((copy[last] >> 8) & 0xFF) * pastEnd;
    uint32_t red = ((copy[0] >> 16) & 0xFF) * beforeStart + ((copy[last] >> 16) & 0xFF) * pastEnd;
    for (int32_t k = 0; k <= reach; ++k) {
        blue += copy[k] & 0xFF;
        green += (copy[k] >> 8) & 0xFF;
        red += (copy[k] >> 16) & 0xFF;
    }
    for (int32_t i = 0; i < length; ++i) {
        out(i, opaque(static_cast<int32_t>((blue * reciprocal) >> 32),
                      static_cast<int32_t>((green * reciprocal) >> 32),
                      static_cast<int32_t>((red * reciprocal) >> 32)));
        // Moves the window from i to i + 1. Clamping keeps both reads inside the line, even after
        // the last pixel, where the new sums go unused.
        const uint32_t leaving = copy[clampTo(i - radius, length)];
        const uint32_t entering = copy[clampTo(i + radius + 1, length)];
        // The difference may wrap below zero, but unsigned arithmetic brings the sum back to its
        // true value.
        blue += (entering & 0xFF) - (leaving & 0xFF);
        green += ((entering >> 8) & 0xFF) - ((leaving >> 8) & 0xFF);
        red += ((entering >> 16) & 0xFF) - ((leaving >> 16) & 0xFF);
    }
}
}  // namespace

void literalBlur(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius) {
    const int32_t divisor = 2 * radius + 1;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            int32_t blue = 0, green = 0, red = 0;
            for (int32_t k = -radius; k <= radius; ++k) {
                const uint32_t word = rows[y][clampTo(x + k, width)];
                blue += static_cast<int32_t>(word & 0xFF);
                green += static_cast<int32_t>((word >> 8) & 0xFF);
                red += static_cast<int32_t>((word >> 16) & 0xFF);
            }
            // Written in place, so the next window reads this result. With radius 1 and blue
            // values 0, 30, 60, the first pixel becomes 10 and the second (10 + 30 + 60) / 3 = 33,
            // not 30.
            rows[y][x] = opaque(blue / divisor, green / divisor, red / divisor);
        }
    }
    // Starts only once all rows are done, because its windows reach into rows below. Here the rows
    // above already hold final words.
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            int32_t blue = 0, green = 0, red = 0;
            for (int32_t k = -radius; k <= radius; ++k) {
                const uint32_t word = rows[clampTo(y + k, height)][x];
                blue += static_cast<int32_t>(word & 0xFF);
                green += static_cast<int32_t>((word >> 8) & 0xFF);
                red += static_cast<int32_t>((word >> 16) & 0xFF);
            }
            rows[y][x] = opaque(blue / divisor, green / divisor, red / divisor);
        }
    }
}

void copyBlur(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius,
              std::vector<uint32_t>& scratch) {
    // One buffer serves both directions, so it needs the longer side. Its memory is reused on
    // later calls of the same size.
    scratch.resize(static_cast<size_t>(width > height ? width : height));
    uint32_t* copy = scratch.data();
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* row = rows[y];
        for (int32_t x = 0; x < width; ++x) {
            copy[x] = row[x];
        }
        slideOverCopy(copy, width, radius, [row](int32_t x, uint32_t word) { row[x] = word; });
    }
    // Each column is gathered into consecutive words first, so the same sliding code serves both
    // directions.
    for (int32_t x = 0; x < width; ++x) {
        for (int32_t y = 0; y < height; ++y) {
            copy[y] = rows[y][x];
        }
        slideOverCopy(copy, height, radius,
                      [rows, x](int32_t y, uint32_t word) { rows[y][x] = word; });
    }
}

namespace {
// Flips the lowest bit of blue, green and red; a second sweep flips them back.
constexpr uint32_t sweepMask = 0x00010101u;

void sweepRows(uint32_t* const* rows, int32_t width, int32_t height) {
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* row = rows[y];
        for (int32_t x = 0; x < width; ++x) {
            row[x] ^= sweepMask;
        }
    }
}

// The same loop as sweepRows, with AVX2 instructions allowed in this function alone. It may be
// called only after the processor check in sweepTwice.
__attribute__((target("avx2"))) void sweepRowsAvx2(uint32_t* const* rows, int32_t width,
                                                   int32_t height) {
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* row = rows[y];
        for (int32_t x = 0; x < width; ++x) {
            row[x] ^= sweepMask;
        }
    }
}
}  // namespace

void sweepTwice(uint32_t* const* rows, int32_t width, int32_t height) {
    const bool avx2 = __builtin_cpu_supports("avx2") != 0;
    // The first sweep covers the whole sprite before the second begins, like the two passes of a
    // blur; merging them would visit each row only once.
    for (int sweep = 0; sweep < 2; ++sweep) {
        if (avx2) {
            sweepRowsAvx2(rows, width, height);
        } else {
            sweepRows(rows, width, height);
        }
    }
}
