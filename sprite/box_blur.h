// The box blur over raw rows, without a host: a horizontal then a vertical
// pass, in place, each pixel the floor of its window's channel means with
// the window of 2 * radius + 1 positions clamped at the edges (an outside
// position counts the edge pixel as it is at that moment), and alpha 255.
// Within a pass every read sees the words already written, so colour is
// carried rightwards, then downwards.
#ifndef VARNATHE_SPRITE_BOX_BLUR_H
#define VARNATHE_SPRITE_BOX_BLUR_H

#include <cstdint>

// rows: height pointers to width 32-bit words each. A negative radius, or a
// width or height of 0 or less, leaves the rows untouched. The sums are
// wide enough for every radius. Allocates nothing, keeps nothing, uses no
// second pixel buffer; the cost per pixel does not depend on the radius.
void boxBlur(uint32_t* const* rows, int32_t width, int32_t height, int32_t radius);

#endif
