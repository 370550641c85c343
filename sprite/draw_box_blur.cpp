// DrawBoxBlur(spriteD, radius): blurs sprite spriteD in place (see
// blur/box_blur.h) and makes it opaque.
//
// Host calls: GetSpriteGraphic, GetRawBitmapSurface, GetBitmapDimensions,
// the blur, ReleaseBitmapSurface, then NotifySpriteUpdated(spriteD) when
// there were pixels to blur. The sprite is left unchanged, with no further
// call, when the radius is negative or there is no bitmap; a sprite whose
// depth is not 32 bits is released again untouched and not announced, since
// reading its rows as 32-bit words would run past them.
#include <cstdint>

#include "blur/box_blur.h"
#include "host/plugin_state.h"
#include "host/script_functions.h"
#include "sprite/bitmap_extent.h"
#include "sprite/sprite_update.h"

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
    const bool blurred = extent.colourDepth == spriteDepth && extent.width > 0 && extent.height > 0;
    if (blurred) {
        boxBlur(reinterpret_cast<uint32_t* const*>(rows), extent.width, extent.height, radius);
    }
    engine->ReleaseBitmapSurface(sprite);
    if (blurred) {
        announceSpriteChange(spriteD);
    }
}
