// The SSE2 path: strips of eight rows and tiles of eight columns as two
// groups of four lanes, then single groups, the rest on the scalar path.
#include "blur_reciprocal.h"
#include "box_blur_lanes.h"
#include "box_blur_scalar.h"
#include "box_blur_vector.h"
#include "sse2_lanes.h"

namespace {
template <typename Division>
void blurPasses(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius,
                const Division& divide) {
    int32_t rowsDone = blurRowStrips<Sse2Lanes, 2>(rows, width, height, 0, radius, divide);
    rowsDone = blurRowStrips<Sse2Lanes, 1>(rows, width, height, rowsDone, radius, divide);
    scalarBlurRows(rows, width, rowsDone, height, radius);
    int32_t columnsDone = blurColumnTiles<Sse2Lanes, 2>(rows, width, height, 0, radius, divide);
    columnsDone = blurColumnTiles<Sse2Lanes, 1>(rows, width, height, columnsDone, radius, divide);
    scalarBlurColumns(rows, height, columnsDone, width, radius);
}
}  // namespace

void sse2BoxBlur(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius) {
    const int32_t divisor = 2 * radius + 1;
    if (radius >= minimumShortRadius && radius <= maximumShortRadius) {
        const ShortReciprocal reciprocal = shortReciprocal(divisor);
        blurPasses(rows, width, height, radius,
                   ShortDivision<Sse2Lanes>{Sse2Lanes::broadcast(reciprocal.multiplier),
                                            _mm_cvtsi32_si128(reciprocal.shift)});
    } else {
        blurPasses(rows, width, height, radius,
                   FloatDivision<Sse2Lanes>{Sse2Lanes::scale(blurReciprocal(divisor))});
    }
}
