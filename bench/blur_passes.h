// Each pass of the AVX2 path's 16-bit kernels (radii 1 to 128) on its own,
// for the benchmarks: how far one pass alone already is from the floor of
// two read-and-write sweeps. The column pass takes the tiles of 64 columns
// a tile at a time, the row pass the ring of columns, as the blur does on
// a sprite that fits in the cache; the rows and columns left over go to the
// scalar path. Only for a processor with AVX2 (avx2PassesRun).
#ifndef VARNATHE_BENCH_BLUR_PASSES_H
#define VARNATHE_BENCH_BLUR_PASSES_H

#include <cstdint>

// Whether this processor runs the passes below.
bool avx2PassesRun();

// The horizontal and the vertical pass of the box blur in place. Need
// avx2PassesRun(), width, height > 0 and 1 <= radius <= 128.
void avx2RowPass(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius);
void avx2ColumnPass(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius);

#endif
