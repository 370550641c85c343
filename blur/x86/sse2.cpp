// The SSE2 path: the kernel (blur/kernel/passes.h) on four lanes of SSE2
// registers, which every x86 processor the engine runs on has.
#include "blur/entries.h"
#include "blur/kernel/passes.h"
#include "blur/x86/sse2_lanes.h"

namespace {
struct Sse2Set {
    using Lanes = Sse2Lanes;
    using ShortLanes = Sse2ShortLanes;
    using NarrowLanes = void;
    using NarrowShortLanes = void;
    // Tiles of 64 columns: whole lines of memory from each row at every
    // step, on every sprite.
    static constexpr int tileGroups = 16;
    static constexpr int cachedTileGroups = 16;
    // With only eight vector registers (32-bit x86), a second group of
    // 16-bit sums spills more than it hides.
#if defined(__i386__)
    static constexpr int shortColumnGroups = 1;
#else
    static constexpr int shortColumnGroups = 2;
#endif
};
}  // namespace

void sse2BoxBlur(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius,
                 BlurPasses passes) {
    blurPasses<Sse2Set>(rows, width, height, radius, passes);
}
