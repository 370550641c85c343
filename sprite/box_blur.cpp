/*
 * Runs the blur on the fastest path covering the radius.
 */
#include "sprite/box_blur.h"

#include "sprite/blur_path.h"

void boxBlur(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius) {
    // boxBlurPath has already asked the processor; asking again is slow.
    boxBlurOnRunnablePath(boxBlurPath(radius), rows, width, height, radius);
}
