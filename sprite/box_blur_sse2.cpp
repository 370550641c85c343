// The SSE2 path: strips of eight rows and tiles of eight columns as two
// groups of four lanes, then single groups, the rest on the scalar path.
#include "blur_reciprocal.h"
#include "box_blur_lanes.h"
#include "box_blur_scalar.h"
#include "box_blur_vector.h"
#include "sse2_lanes.h"

void sse2BoxBlur(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius) {
    const Sse2Lanes::Scale reciprocal = Sse2Lanes::scale(blurReciprocal(2 * radius + 1));
    int32_t rowsDone = blurRowStrips<Sse2Lanes, 2>(rows, width, height, 0, radius, reciprocal);
    rowsDone = blurRowStrips<Sse2Lanes, 1>(rows, width, height, rowsDone, radius, reciprocal);
    scalarBlurRows(rows, width, rowsDone, height, radius);
    int32_t columnsDone = blurColumnTiles<Sse2Lanes, 2>(rows, width, height, 0, radius, reciprocal);
    columnsDone =
        blurColumnTiles<Sse2Lanes, 1>(rows, width, height, columnsDone, radius, reciprocal);
    scalarBlurColumns(rows, height, columnsDone, width, radius);
}
