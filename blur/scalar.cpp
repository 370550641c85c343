// Each pass runs one sliding sum per line. For pixel x of a line of length
// w, with o the values before the pass and p this pass's results, the
// window is
//   left  L(x) = r copies of column 0 as it is now (o[0] at x = 0, p[0]
//                after), then p[max(0, x-r)] .. p[x-1]
//   right R(x) = o[x] .. o[min(w-1, x+r)], then copies of o[w-1] for the
//                positions past the end
// so that p[x] = (L(x) + R(x)) / (2r + 1), and both sums slide by one value
// per pixel: the pixel's own value o[x] is read before p[x] replaces it.
#include "blur/scalar.h"

#include "blur/entries.h"

namespace {

constexpr uint32_t opaqueAlpha = 0xFF000000u;

// A window sum never exceeds (2r + 1) * 255, which fits 32 unsigned bits up
// to this radius ((2 * 8421504 + 1) * 255 = 2^32 - 1).
constexpr int32_t narrowSumLimit = 8421504;

// Channel sums of blue, green and red.
template <typename Sum>
struct Channels {
    Sum blue = 0, green = 0, red = 0;

    void add(uint32_t word, Sum times = 1) {
        blue += (word & 0xFF) * times;
        green += ((word >> 8) & 0xFF) * times;
        red += ((word >> 16) & 0xFF) * times;
    }
    void subtract(uint32_t word) {
        blue -= word & 0xFF;
        green -= (word >> 8) & 0xFF;
        red -= (word >> 16) & 0xFF;
    }
};

// Blurs one line in place; at(i) is the i-th word of the line.
template <typename Sum, typename Line>
void blurLine(Line at, int32_t length, int32_t radius) {
    const Sum divisor = 2 * static_cast<Sum>(radius) + 1;
    const int32_t last = length - 1;
    Channels<Sum> left, right;
    left.add(at(0), static_cast<Sum>(radius));
    const int32_t reach = radius < last ? radius : last;
    for (int32_t i = 0; i <= reach; ++i) {
        right.add(at(i));
    }
    right.add(at(last), static_cast<Sum>(radius) - static_cast<Sum>(reach));
    for (int32_t x = 0; x < length; ++x) {
        const uint32_t before = at(x);
        const Sum blue = (left.blue + right.blue) / divisor;
        const Sum green = (left.green + right.green) / divisor;
        const Sum red = (left.red + right.red) / divisor;
        const uint32_t result = opaqueAlpha | static_cast<uint32_t>(red) << 16 |
                                static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue);
        at(x) = result;
        if (x == last) {
            break;
        }
        right.subtract(before);
        const int64_t ahead = static_cast<int64_t>(x) + radius + 1;
        right.add(at(ahead < last ? static_cast<int32_t>(ahead) : last));
        if (x == 0) {
            left = Channels<Sum>{};
            left.add(result, static_cast<Sum>(radius));
        } else {
            left.subtract(at(x - radius > 0 ? x - radius : 0));
            left.add(result);
        }
    }
}

template <typename Sum>
void blurRows(uint32_t* const* rows, int32_t width, int32_t firstRow, int32_t endRow,
              int32_t radius) {
    for (int32_t y = firstRow; y < endRow; ++y) {
        uint32_t* row = rows[y];
        blurLine<Sum>([row](int32_t x) -> uint32_t& { return row[x]; }, width, radius);
    }
}

template <typename Sum>
void blurColumns(uint32_t* const* rows, int32_t height, int32_t firstColumn, int32_t endColumn,
                 int32_t radius) {
    for (int32_t x = firstColumn; x < endColumn; ++x) {
        blurLine<Sum>([rows, x](int32_t y) -> uint32_t& { return rows[y][x]; }, height, radius);
    }
}

}  // namespace

void scalarBlurRows(uint32_t* const* rows, int32_t width, int32_t firstRow, int32_t endRow,
                    int32_t radius) {
    if (radius <= narrowSumLimit) {
        blurRows<uint32_t>(rows, width, firstRow, endRow, radius);
    } else {
        blurRows<uint64_t>(rows, width, firstRow, endRow, radius);
    }
}

void scalarBlurColumns(uint32_t* const* rows, int32_t height, int32_t firstColumn,
                       int32_t endColumn, int32_t radius) {
    if (radius <= narrowSumLimit) {
        blurColumns<uint32_t>(rows, height, firstColumn, endColumn, radius);
    } else {
        blurColumns<uint64_t>(rows, height, firstColumn, endColumn, radius);
    }
}

void scalarBoxBlur(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius,
                   BlurPasses passes) {
    if (passes != BlurPasses::ColumnsOnly) {
        scalarBlurRows(rows, width, 0, height, radius);
    }
    if (passes != BlurPasses::RowsOnly) {
        scalarBlurColumns(rows, height, 0, width, radius);
    }
}
