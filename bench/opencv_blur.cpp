/*
 * Wraps the rows in a cv::Mat that shares their memory, so the blur writes straight into the
 * sprite.
 */
#include "bench/opencv_blur.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

void openCvBlur(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius) {
    // The static initializer limits OpenCV to one thread once, on the first call.
    static const bool oneThread = [] {
        cv::setNumThreads(1);
        return true;
    }();
    (void)oneThread;
    cv::Mat image(height, width, CV_8UC4, rows[0]);
    const int size = 2 * radius + 1;
    cv::blur(image, image, cv::Size(size, size), cv::Point(-1, -1), cv::BORDER_REPLICATE);
}
