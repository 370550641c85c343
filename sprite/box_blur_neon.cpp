// The NEON path: the box blur's sliding sums on four lines at once, one line
// per 32-bit lane, each channel's sum in a vector of its own. Strips of
// eight rows and tiles of eight columns run as two groups of four lanes
// (interleaved, so that one group's steps hide the latency of the other's),
// then single groups; the rows and columns left over go to the scalar path.
//
// Each pass keeps, per lane and channel, the window sum T(i) of position i
// of its line (o: values before the pass, p: this pass's results, n = 2r + 1,
// last = length - 1):
//   T(0)   = r * o[0] + o[0] + .. + o[min(r, last)] + (r - min(r, last)) * o[last]
//   p[i]   = floor(T(i) / n)
//   T(1)   = r * p[0] + T(0) - r * o[0] - o[0] + o[min(r + 1, last)]
//   T(i+1) = T(i) + p[i] - line[max(0, i - r)] - o[i] + o[min(i + r + 1, last)]
// where line[j] for j <= i already holds p[j]. A sum is at most 255 * n <
// 2^22, so it fits a lane; the quotient is an integer multiply and shift
// (neonReciprocal, box_blur_neon.h), exact for every sum. Integer
// arithmetic keeps the path fast where NEON's float conversions are slow,
// as under emulation.
//
// The horizontal pass transposes every full 4 x 4 block of a strip in place
// first, so that one load gives one column of four rows; the columns right
// of the last full block are gathered word by word. After the pass the
// blocks are transposed back. The vertical pass reads four neighbouring
// columns of a row with one load.
#include "sprite/box_blur_neon.h"

#if defined(__ARM_NEON)
#include <arm_neon.h>

#include "sprite/box_blur_scalar.h"

namespace {

constexpr int32_t laneCount = 4;

struct Channels {
    uint32x4_t blue, green, red;
};

Channels split(uint32x4_t words) {
    const uint32x4_t low = vdupq_n_u32(0xFF);
    return {vandq_u32(words, low), vandq_u32(vshrq_n_u32(words, 8), low),
            vandq_u32(vshrq_n_u32(words, 16), low)};
}

Channels operator+(Channels a, Channels b) {
    return {vaddq_u32(a.blue, b.blue), vaddq_u32(a.green, b.green), vaddq_u32(a.red, b.red)};
}

Channels operator-(Channels a, Channels b) {
    return {vsubq_u32(a.blue, b.blue), vsubq_u32(a.green, b.green), vsubq_u32(a.red, b.red)};
}

// factor <= maximumVectorRadius, each channel at most 255 * (factor + 1).
Channels times(Channels a, int32_t factor) {
    const uint32_t by = static_cast<uint32_t>(factor);
    return {vmulq_n_u32(a.blue, by), vmulq_n_u32(a.green, by), vmulq_n_u32(a.red, by)};
}

struct Division {
    uint32x2_t multiplier;
    int64x2_t shift;  // negative: a right shift
};

uint32x4_t quotient(uint32x4_t sum, Division reciprocal) {
    const uint64x2_t low = vmull_u32(vget_low_u32(sum), reciprocal.multiplier);
    const uint64x2_t high = vmull_u32(vget_high_u32(sum), reciprocal.multiplier);
    return vcombine_u32(vmovn_u64(vshlq_u64(low, reciprocal.shift)),
                        vmovn_u64(vshlq_u64(high, reciprocal.shift)));
}

Channels quotients(Channels sums, Division reciprocal) {
    return {quotient(sums.blue, reciprocal), quotient(sums.green, reciprocal),
            quotient(sums.red, reciprocal)};
}

// Opaque words from channel means of at most 255.
uint32x4_t join(Channels means) {
    const uint32x4_t alpha = vdupq_n_u32(0xFF000000u);
    return vorrq_u32(vorrq_u32(vshlq_n_u32(means.red, 16), vshlq_n_u32(means.green, 8)),
                     vorrq_u32(means.blue, alpha));
}

int32_t atMost(int32_t value, int32_t limit) {
    return value < limit ? value : limit;
}
int32_t atLeast(int32_t value, int32_t limit) {
    return value > limit ? value : limit;
}

// Lanes: columns column + g * 4 .. + 3 of group g; position i: row i.
struct ColumnTiles {
    uint32_t* const* rows;
    int32_t column;

    uint32x4_t at(int g, int32_t i) const { return vld1q_u32(rows[i] + column + g * laneCount); }
    void set(int g, int32_t i, uint32x4_t words) const {
        vst1q_u32(rows[i] + column + g * laneCount, words);
    }
};

// Lanes: rows g * 4 .. + 3 of the strips; position i: column i, transposed
// in place up to blockedWidth, as it is in the rows from there on.
struct TransposedStrips {
    uint32_t* const* rows;
    int32_t blockedWidth;

    uint32x4_t at(int g, int32_t i) const {
        uint32_t* const* strip = rows + g * laneCount;
        if (i < blockedWidth) {
            const int32_t inBlock = i & (laneCount - 1);
            return vld1q_u32(strip[inBlock] + (i - inBlock));
        }
        uint32x4_t words = vdupq_n_u32(strip[0][i]);
        words = vsetq_lane_u32(strip[1][i], words, 1);
        words = vsetq_lane_u32(strip[2][i], words, 2);
        return vsetq_lane_u32(strip[3][i], words, 3);
    }
    void set(int g, int32_t i, uint32x4_t words) const {
        uint32_t* const* strip = rows + g * laneCount;
        if (i < blockedWidth) {
            const int32_t inBlock = i & (laneCount - 1);
            vst1q_u32(strip[inBlock] + (i - inBlock), words);
            return;
        }
        strip[0][i] = vgetq_lane_u32(words, 0);
        strip[1][i] = vgetq_lane_u32(words, 1);
        strip[2][i] = vgetq_lane_u32(words, 2);
        strip[3][i] = vgetq_lane_u32(words, 3);
    }
};

// Transposes the 4 x 4 words at columns column .. column + 3 of rows[0] ..
// rows[3] in place: row k then holds what column k held.
void transposeBlock(uint32_t* const* rows, int32_t column) {
    const uint32x4x2_t upper = vtrnq_u32(vld1q_u32(rows[0] + column), vld1q_u32(rows[1] + column));
    const uint32x4x2_t lower = vtrnq_u32(vld1q_u32(rows[2] + column), vld1q_u32(rows[3] + column));
    vst1q_u32(rows[0] + column,
              vcombine_u32(vget_low_u32(upper.val[0]), vget_low_u32(lower.val[0])));
    vst1q_u32(rows[1] + column,
              vcombine_u32(vget_low_u32(upper.val[1]), vget_low_u32(lower.val[1])));
    vst1q_u32(rows[2] + column,
              vcombine_u32(vget_high_u32(upper.val[0]), vget_high_u32(lower.val[0])));
    vst1q_u32(rows[3] + column,
              vcombine_u32(vget_high_u32(upper.val[1]), vget_high_u32(lower.val[1])));
}

// Blurs `groups` x 4 lines of the given length in place through `line`
// (at(g, i): the words at position i of every lane of group g;
// set(g, i, words)), by the recurrence above.
template <int groups, typename Line>
void blurLanes(const Line& line, int32_t length, int32_t radius, Division reciprocal) {
    const int32_t last = length - 1;
    const int32_t reach = atMost(radius, last);

    Channels total[groups];
    Channels first[groups], right[groups];
    for (int g = 0; g < groups; ++g) {
        first[g] = split(line.at(g, 0));
        right[g] = first[g];
    }
    for (int32_t i = 1; i <= reach; ++i) {
        for (int g = 0; g < groups; ++g) {
            right[g] = right[g] + split(line.at(g, i));
        }
    }
    const int32_t firstAhead = atMost(radius + 1, last);
    for (int g = 0; g < groups; ++g) {
        right[g] = right[g] + times(split(line.at(g, last)), radius - reach);
        const Channels result = quotients(times(first[g], radius) + right[g], reciprocal);
        line.set(g, 0, join(result));
        if (last > 0) {
            right[g] = right[g] - first[g] + split(line.at(g, firstAhead));
            total[g] = times(result, radius) + right[g];
        }
    }
    for (int32_t i = 1; i <= last; ++i) {
        Channels result[groups];
        for (int g = 0; g < groups; ++g) {
            const Channels before = split(line.at(g, i));
            result[g] = quotients(total[g], reciprocal);
            total[g] = total[g] + result[g] - before;
            line.set(g, i, join(result[g]));
        }
        if (i == last) {
            return;
        }
        const int32_t ahead = atMost(i + radius + 1, last);
        const int32_t leaving = atLeast(i - radius, 0);
        for (int g = 0; g < groups; ++g) {
            total[g] = total[g] + (split(line.at(g, ahead)) - split(line.at(g, leaving)));
        }
    }
}

// The horizontal pass over whole strips of `groups` x 4 rows from firstRow
// on, each strip transposed for it and back afterwards; returns the first
// row left undone.
template <int groups>
int32_t blurRowStrips(uint32_t* const* rows, int32_t width, int32_t height, int32_t firstRow,
                      int32_t radius, Division reciprocal) {
    constexpr int32_t stripHeight = groups * laneCount;
    const int32_t blockedWidth = width - width % laneCount;
    int32_t y = firstRow;
    for (; height - y >= stripHeight; y += stripHeight) {
        for (int32_t strip = 0; strip < stripHeight; strip += laneCount) {
            for (int32_t column = 0; column < blockedWidth; column += laneCount) {
                transposeBlock(rows + y + strip, column);
            }
        }
        blurLanes<groups>(TransposedStrips{rows + y, blockedWidth}, width, radius, reciprocal);
        for (int32_t strip = 0; strip < stripHeight; strip += laneCount) {
            for (int32_t column = 0; column < blockedWidth; column += laneCount) {
                transposeBlock(rows + y + strip, column);
            }
        }
    }
    return y;
}

// The vertical pass over whole tiles of `groups` x 4 columns from
// firstColumn on; returns the first column left undone.
template <int groups>
int32_t blurColumnTiles(uint32_t* const* rows, int32_t width, int32_t height, int32_t firstColumn,
                        int32_t radius, Division reciprocal) {
    constexpr int32_t tileWidth = groups * laneCount;
    int32_t x = firstColumn;
    for (; width - x >= tileWidth; x += tileWidth) {
        blurLanes<groups>(ColumnTiles{rows, x}, height, radius, reciprocal);
    }
    return x;
}

}  // namespace

NeonReciprocal neonReciprocal(int32_t divisor) {
    const uint64_t n = static_cast<uint64_t>(divisor);
    for (int32_t shift = 0; shift < 64; ++shift) {
        const uint64_t power = uint64_t{1} << shift;
        const uint64_t multiplier = (power + n - 1) / n;
        if (multiplier > 0xFFFFFFFFu) {
            break;
        }
        if (255 * n * (multiplier * n - power) < power) {
            return {static_cast<uint32_t>(multiplier), shift};
        }
    }
    return {0, 0};
}

void neonBoxBlur(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius) {
    const NeonReciprocal found = neonReciprocal(2 * radius + 1);
    const Division reciprocal{vdup_n_u32(found.multiplier), vdupq_n_s64(-found.shift)};
    int32_t rowsDone = blurRowStrips<2>(rows, width, height, 0, radius, reciprocal);
    rowsDone = blurRowStrips<1>(rows, width, height, rowsDone, radius, reciprocal);
    scalarBlurRows(rows, width, rowsDone, height, radius);
    int32_t columnsDone = blurColumnTiles<2>(rows, width, height, 0, radius, reciprocal);
    columnsDone = blurColumnTiles<1>(rows, width, height, columnsDone, radius, reciprocal);
    scalarBlurColumns(rows, height, columnsDone, width, radius);
}

#endif
