// The reference box blur that tests compare the plugin with: the algorithm
// written out literally, every window summed afresh from the buffer as it is
// at that moment, with no running sum: slow on purpose.
//
// rows: height pointers to width 32-bit words (blue bits 0-7, green 8-15,
// red 16-23, alpha 24-31, never read). A horizontal pass, then a vertical
// pass, both visiting y outer and x inner, ascending, in place: each pixel
// becomes the floor of its window's channel sums divided by 2 * radius + 1,
// with window positions outside the sprite clamped to the nearest edge, and
// alpha 255. The sums are 64-bit so that no radius overflows them. Does
// nothing for width or height of 0 or less, or a negative radius.
//
// The clamped positions of a window all read the same edge word, since the
// whole window is read before its pixel is written; they are added as that
// word times their count, so that a huge radius on a tiny sprite stays
// cheap. Every position inside the sprite is read one by one.
#ifndef VARNATHE_TESTS_BOX_BLUR_ORACLE_H
#define VARNATHE_TESTS_BOX_BLUR_ORACLE_H

#include <cstdint>

namespace literal_box_blur {

// Channel sums of one window.
struct Sums {
    int64_t blue = 0, green = 0, red = 0;

    void add(uint32_t word, int64_t times) {
        blue += (word & 0xFF) * times;
        green += ((word >> 8) & 0xFF) * times;
        red += ((word >> 16) & 0xFF) * times;
    }
    uint32_t mean(int64_t divisor) const {
        return 0xFF000000u | static_cast<uint32_t>(red / divisor) << 16 |
               static_cast<uint32_t>(green / divisor) << 8 | static_cast<uint32_t>(blue / divisor);
    }
};

// The window of position i on a line of the given length: belowStart
// positions clamped to 0, positions first..last inside, pastEnd positions
// clamped to length - 1.
struct Window {
    int64_t belowStart;
    int32_t first, last;
    int64_t pastEnd;
};

inline Window windowOf(int32_t i, int32_t length, int32_t radius) {
    const int64_t low = static_cast<int64_t>(i) - radius;
    const int64_t high = static_cast<int64_t>(i) + radius;
    Window window;
    window.belowStart = low < 0 ? -low : 0;
    window.first = low < 0 ? 0 : static_cast<int32_t>(low);
    window.last = high > length - 1 ? length - 1 : static_cast<int32_t>(high);
    window.pastEnd = high > length - 1 ? high - (length - 1) : 0;
    return window;
}

}  // namespace literal_box_blur

inline void literalBoxBlur(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius) {
    if (width <= 0 || height <= 0 || radius < 0) {
        return;
    }
    using literal_box_blur::Sums;
    using literal_box_blur::Window;
    using literal_box_blur::windowOf;
    const int64_t divisor = 2 * static_cast<int64_t>(radius) + 1;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            Sums sums;
            const Window window = windowOf(x, width, radius);
            sums.add(rows[y][0], window.belowStart);
            for (int32_t c = window.first; c <= window.last; ++c) {
                sums.add(rows[y][c], 1);
            }
            sums.add(rows[y][width - 1], window.pastEnd);
            rows[y][x] = sums.mean(divisor);
        }
    }
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            Sums sums;
            const Window window = windowOf(y, height, radius);
            sums.add(rows[0][x], window.belowStart);
            for (int32_t r = window.first; r <= window.last; ++r) {
                sums.add(rows[r][x], 1);
            }
            sums.add(rows[height - 1][x], window.pastEnd);
            rows[y][x] = sums.mean(divisor);
        }
    }
}

#endif
