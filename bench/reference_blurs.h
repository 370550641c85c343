// The two blurs that the plugin's DrawBoxBlur is timed beside, over the same
// rows (32-bit words, blue in the low byte):
// - the literal algorithm: every window summed afresh in place, 2r + 1
//   reads per pixel and pass, in signed 32-bit sums;
// - a conventional running-sum box blur, as a programmer would otherwise
//   write it: each line copied to a scratch line first, one sum per channel
//   sliding along it, and a fixed-point reciprocal instead of division. Its
//   result is a blur of the unchanged copy, not the plugin's.
#ifndef VARNATHE_BENCH_REFERENCE_BLURS_H
#define VARNATHE_BENCH_REFERENCE_BLURS_H

#include <cstdint>
#include <vector>

void literalBlur(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius);

// scratch: reused between calls; grown to the longer side.
void copyBlur(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius,
              std::vector<uint32_t>& scratch);

// Two read-and-write sweeps: every word w becomes w ^ 0x00010101 twice, so
// the sprite ends as it began.
void sweepTwice(uint32_t* const* rows, int32_t width, int32_t height);

#endif
