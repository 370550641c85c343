// The SSE2 path: the kernel (blur/kernel/passes.h) on four lanes of SSE2
// registers, which every x86 processor the engine runs on has.
#include "blur/entries.h"
#include "blur/kernel/passes.h"
#include "blur/x86/sse2_lanes.h"

namespace {
struct Sse2Set : LaneSet<Sse2Lanes, Sse2ShortLanes> {};
}  // namespace

void sse2BoxBlur(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius,
                 BlurPasses passes) {
    throughRegisters(rows, width, height, radius, passes);
    blurPasses<Sse2Set>(rows, width, height, radius, passes);
}
