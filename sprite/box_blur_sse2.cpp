// The SSE2 path: strips of four rows, tiles of four columns, the rest of
// the sprite on the scalar path.
#include "blur_reciprocal.h"
#include "box_blur_lanes.h"
#include "box_blur_scalar.h"
#include "box_blur_vector.h"
#include "sse2_lanes.h"

void sse2BoxBlur(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius) {
    const Sse2Lanes::Scale reciprocal = Sse2Lanes::scale(blurReciprocal(2 * radius + 1));
    const int32_t rowsDone = blurRowStrips<Sse2Lanes>(rows, width, height, 0, radius, reciprocal);
    scalarBlurRows(rows, width, rowsDone, height, radius);
    const int32_t columnsDone =
        blurColumnTiles<Sse2Lanes>(rows, width, height, 0, radius, reciprocal);
    scalarBlurColumns(rows, height, columnsDone, width, radius);
}
