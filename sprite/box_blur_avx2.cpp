// The AVX2 path: strips of sixteen rows and tiles of sixteen columns as two
// groups of eight lanes, then single groups of eight and of four (SSE2
// instructions), the rest on the scalar path. This file alone is compiled
// for AVX2, and only runs when canRunBlurPath allows it.
#include "avx2_lanes.h"
#include "blur_reciprocal.h"
#include "box_blur_lanes.h"
#include "box_blur_scalar.h"
#include "box_blur_vector.h"
#include "sse2_lanes.h"

void avx2BoxBlur(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius) {
    const float reciprocal = blurReciprocal(2 * radius + 1);
    const Avx2Lanes::Scale wide = Avx2Lanes::scale(reciprocal);
    const Sse2Lanes::Scale narrow = Sse2Lanes::scale(reciprocal);

    int32_t rowsDone = blurRowStrips<Avx2Lanes, 2>(rows, width, height, 0, radius, wide);
    rowsDone = blurRowStrips<Avx2Lanes, 1>(rows, width, height, rowsDone, radius, wide);
    rowsDone = blurRowStrips<Sse2Lanes, 1>(rows, width, height, rowsDone, radius, narrow);
    scalarBlurRows(rows, width, rowsDone, height, radius);

    int32_t columnsDone = blurColumnTiles<Avx2Lanes, 2>(rows, width, height, 0, radius, wide);
    columnsDone = blurColumnTiles<Avx2Lanes, 1>(rows, width, height, columnsDone, radius, wide);
    columnsDone = blurColumnTiles<Sse2Lanes, 1>(rows, width, height, columnsDone, radius, narrow);
    scalarBlurColumns(rows, height, columnsDone, width, radius);
}
