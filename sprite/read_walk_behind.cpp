// ReadWalkBehindIntoSprite(sprite, bgsprite, walkbehindBaseline): copies
// into sprite, from bgsprite, every pixel that lies in a walk-behind area
// whose current baseline equals walkbehindBaseline; other pixels keep their
// values. Areas are matched by baseline, not number, and the host is asked
// an area's baseline once for every non-zero mask pixel visited (nothing is
// remembered, so a script that changes baselines is always seen).
//
// Host calls: GetSpriteGraphic (target, then source), GetBitmapDimensions
// (target, source), GetRoomMask, GetBitmapDimensions (mask),
// GetRawBitmapSurface (target, source, mask), the baselines, then
// ReleaseBitmapSurface (mask, source, target), then NotifySpriteUpdated
// (sprite) when that rectangle was not empty. Only the rectangle that all
// three bitmaps have in common is visited. Nothing is copied, and no rows
// are taken, when a bitmap is missing, a sprite is not 32-bit or the mask is
// not 8-bit.
//
// The baseline questions are most of the work: one call into the engine
// for every pixel in an area. The loop around them is kept lean so that
// little else waits behind a call: sixteen pixels a turn (fewer loop
// branches between calls), and the copy's destination chosen without a
// branch on the answer.
#include <cstdint>

#include "host/plugin_state.h"
#include "host/script_functions.h"
#include "sprite/bitmap_extent.h"
#include "sprite/pixels.h"
#include "sprite/sprite_update.h"

namespace {
constexpr int32_t maskDepth = 8;
// Pixels the copy loop visits per turn; a row's last width % 16 pixels are
// visited one at a time.
constexpr int32_t pixelsPerTurn = 16;

int32_t smallest(int32_t a, int32_t b, int32_t c) {
    const int32_t ab = a < b ? a : b;
    return ab < c ? ab : c;
}
}  // namespace

extern "C" void AGS_CDECL ReadWalkBehindIntoSprite(int32_t sprite, int32_t bgsprite,
                                                   int32_t walkbehindBaseline) {
    AGSBitmap* target = engine->GetSpriteGraphic(sprite);
    AGSBitmap* source = engine->GetSpriteGraphic(bgsprite);
    if (target == nullptr || source == nullptr) {
        return;
    }
    const BitmapExtent targetExtent = bitmapExtentOf(target, spriteDepth);
    const BitmapExtent sourceExtent = bitmapExtentOf(source, spriteDepth);
    AGSBitmap* mask = engine->GetRoomMask(MASK_WALKBEHIND);
    if (mask == nullptr) {
        return;
    }
    const BitmapExtent maskExtent = bitmapExtentOf(mask, maskDepth);
    if (targetExtent.colourDepth != spriteDepth || sourceExtent.colourDepth != spriteDepth ||
        maskExtent.colourDepth != maskDepth) {
        return;
    }

    uint32_t* const* targetRows =
        reinterpret_cast<uint32_t* const*>(engine->GetRawBitmapSurface(target));
    const uint32_t* const* sourceRows =
        reinterpret_cast<const uint32_t* const*>(engine->GetRawBitmapSurface(source));
    const uint8_t* const* maskRows = engine->GetRawBitmapSurface(mask);

    const int32_t width = smallest(targetExtent.width, sourceExtent.width, maskExtent.width);
    const int32_t height = smallest(targetExtent.height, sourceExtent.height, maskExtent.height);
    // Held in a local, for the loop and the releases after it, so that the
    // module state is neither read again after every host call nor kept at
    // hand through the loop.
    IAGSEngine* const host = engine;
    // Where a pixel of another baseline has its source word written, so
    // that every visited pixel stores once and the target keeps its word.
    uint32_t discard = 0;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* const maskRow = maskRows[y];
        const uint32_t* const sourceRow = sourceRows[y];
        uint32_t* const targetRow = targetRows[y];
        auto visit = [&](int32_t x) {
            const uint8_t area = maskRow[x];
            if (area != 0) {
                uint32_t* const into = host->GetWalkbehindBaseline(area) == walkbehindBaseline
                                           ? &targetRow[x]
                                           : &discard;
                *into = sourceRow[x];
            }
        };
        int32_t x = 0;
        for (; width - x >= pixelsPerTurn; x += pixelsPerTurn) {
#pragma GCC unroll pixelsPerTurn
            for (int32_t offset = 0; offset < pixelsPerTurn; ++offset) {
                visit(x + offset);
            }
        }
        for (; x < width; ++x) {
            visit(x);
        }
    }

    host->ReleaseBitmapSurface(mask);
    host->ReleaseBitmapSurface(source);
    host->ReleaseBitmapSurface(target);
    // Announced whether or not a pixel matched: knowing that would take a
    // test per pixel in the copy loop.
    if (width > 0 && height > 0) {
        announceSpriteChange(sprite);
    }
}
