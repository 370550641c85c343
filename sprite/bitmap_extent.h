// What the host reports of a bitmap's size and colour depth, for the two
// script functions that work on sprite pixels.
//
// GetBitmapDimensions writes its three answers through pointers, and a host
// may leave an output as it was given. So each output starts at a value
// the operation can go ahead with: the engine's default bitmap size,
// 640 x 360, and the depth the caller expects of the bitmap (32 for a
// sprite, 8 for the walk-behind mask). A question the host leaves
// unanswered therefore lets the work go ahead over 640 x 360 pixels.
#ifndef VARNATHE_SPRITE_BITMAP_EXTENT_H
#define VARNATHE_SPRITE_BITMAP_EXTENT_H

#include <cstdint>

#include "host/plugin_state.h"

// The colour depth, in bits, of the sprites the plugin reads and writes.
constexpr int32_t spriteDepth = 32;

struct BitmapExtent {
    int32_t width, height, colourDepth;
};

// One GetBitmapDimensions call for bitmap, through `engine`.
inline BitmapExtent bitmapExtentOf(AGSBitmap* bitmap, int32_t expectedDepth) {
    BitmapExtent extent{640, 360, expectedDepth};
    engine->GetBitmapDimensions(bitmap, &extent.width, &extent.height, &extent.colourDepth);
    return extent;
}

#endif
