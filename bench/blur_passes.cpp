// Compiled for AVX2 (bench/CMakeLists.txt); entered only after
// avx2PassesRun.
#include "bench/blur_passes.h"

#include "sprite/avx2_lanes.h"
#include "sprite/blur_path.h"
#include "sprite/blur_reciprocal.h"
#include "sprite/box_blur_scalar.h"
#include "sprite/box_blur_short_lanes.h"

namespace {

// The rings the blur takes: two groups of lanes in 256 columns where that
// holds the radius, one group in 512 otherwise.
constexpr int32_t smallRing = 256;
constexpr int32_t largeRing = 512;

// Turns the run-time addBack flag into a template argument: the generic lambda passed in is
// compiled once for each kind of division, and the choice is made once per call, outside the pixel
// loops.
template <typename Pass>
void withDivision(int32_t radius, const Pass& pass) {
    // The divisor is the window's width: radius 10 gives 21, and the largest radius, 128, gives
    // 257.
    const ShortReciprocal reciprocal = shortReciprocal(2 * radius + 1);
    if (reciprocal.addBack) {
        pass(HalfDivision<Avx2ShortLanes, true>(reciprocal));
    } else {
        pass(HalfDivision<Avx2ShortLanes, false>(reciprocal));
    }
}

}  // namespace

bool avx2PassesRun() {
    return canRunBlurPath(BlurPath::Avx2);
}

void avx2RowPass(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius) {
    withDivision(radius, [&](const auto& divide) {
        // The first row not yet blurred. Each stage starts where the one before stopped, since
        // blurring a row twice would change its result.
        int32_t done = 0;
        if (ringHolds(smallRing, Avx2Lanes::count, radius)) {
            done = blurShortRowStripsInRing<Avx2ShortLanes, 2, smallRing>(rows, width, height, 0,
                                                                          radius, divide);
            done = blurShortRowStripsInRing<Avx2ShortLanes, 1, smallRing>(rows, width, height, done,
                                                                          radius, divide);
        } else {
            // A radius too large for the small ring goes straight to strips of one group.
            done = blurShortRowStripsInRing<Avx2ShortLanes, 1, largeRing>(rows, width, height, 0,
                                                                          radius, divide);
        }
        scalarBlurRows(rows, width, done, height, radius);
    });
}

void avx2ColumnPass(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius) {
    withDivision(radius, [&](const auto& divide) {
        // Wide tiles first, then single groups, then single columns: at width 650, ten tiles of 64
        // leave 10 columns to the narrower stages.
        int32_t done =
            blurShortColumnTiles<Avx2ShortLanes, 8>(rows, width, height, 0, radius, divide);
        done = blurShortColumnTiles<Avx2ShortLanes, 1>(rows, width, height, done, radius, divide);
        // The line length comes first, then the range of lines, so height and width trade places
        // compared with scalarBlurRows.
        scalarBlurColumns(rows, height, done, width, radius);
    });
}
