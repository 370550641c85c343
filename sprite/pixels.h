// The pixel contract of every sprite operation, stated once.
//
// A sprite is width x height 32-bit words reached through one pointer per
// row: row y counted from 0 at the top, column x from 0 at the left. A word
// holds blue in bits 0-7, green in 8-15, red in 16-23 and alpha in 24-31
// (0 fully transparent, 255 opaque). The walk-behind mask has one byte per
// pixel: the walk-behind area there, 1 to 15, or 0 for none. Rows are only
// valid between the host's GetRawBitmapSurface and ReleaseBitmapSurface.
#ifndef VARNATHE_SPRITE_PIXELS_H
#define VARNATHE_SPRITE_PIXELS_H

#include <cstdint>

constexpr uint32_t opaqueAlpha = 0xFF000000u;

#endif
