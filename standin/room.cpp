/*
 * Builds bitmaps that the room owns and hands back references to them.
 */
#include "standin/room.h"

#include <string>

AGSBitmap& Room::addSprite(int32_t number, int32_t width, int32_t height, int32_t colourDepth) {
    auto& slot = sprites[number];
    // Reusing a number destroys the old bitmap, leaving earlier references to it dangling.
    slot =
        std::make_unique<AGSBitmap>("sprite " + std::to_string(number), width, height, colourDepth);
    return *slot;
}

AGSBitmap& Room::addWalkBehindMask(int32_t width, int32_t height, int32_t colourDepth) {
    walkBehindMask = std::make_unique<AGSBitmap>("mask", width, height, colourDepth);
    return *walkBehindMask;
}
