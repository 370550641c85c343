// cv::blur on one thread, over a contiguous sprite's rows in place, as the
// benchmarks set it beside DrawBoxBlur: the same window (2r + 1 square,
// edges replicated) over the four bytes of each word. Only built where
// OpenCV is installed; the plugin never links it.
#ifndef VARNATHE_BENCH_OPENCV_BLUR_H
#define VARNATHE_BENCH_OPENCV_BLUR_H

#include <cstdint>

// rows[0] .. rows[height - 1] must be one block, row after row.
void openCvBlur(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius);

#endif
