// DrawBoxBlur(spriteD, radius): blurs sprite spriteD in place (see
// blur/box_blur.h) and makes it opaque.
//
// Host calls: GetSpriteGraphic, GetRawBitmapSurface, GetBitmapDimensions,
// the blur, ReleaseBitmapSurface. The sprite is left unchanged, with no
// further call, when the radius is negative or there is no bitmap; a sprite
// whose depth is not 32 bits is released again untouched, since reading its
// rows as 32-bit words would run past them.
#include <cstdint>

#include "blur/box_blur.h"
#include "host/plugin_state.h"
#include "host/script_functions.h"
#include "sprite/bitmap_extent.h"

extern "C" void AGS_CDECL DrawBoxBlur(int32_t spriteD, int32_t radius) {
    if (radius < 0) {
        return;
    }
    AGSBitmap* sprite = engine->GetSpriteGraphic(spriteD);
    if (sprite == nullptr) {
        return;
    }
    uint8_t** rows = engine->GetRawBitmapSurface(sprite);
    const BitmapExtent extent = bitmapExtentOf(sprite, spriteDepth);
    if (extent.colourDepth == spriteDepth) {
        boxBlur(reinterpret_cast<uint32_t* const*>(rows), extent.width, extent.height, radius);
    }
    engine->ReleaseBitmapSurface(sprite);
}
