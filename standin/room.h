// The room that the stand-in engine serves: objects, characters with their
// rooms, the player, the walk-behind baselines and mask, and the sprites by
// number. Tests, benchmarks and the room preview build one and hand it to a
// StandinEngine.
#ifndef VARNATHE_STANDIN_ROOM_H
#define VARNATHE_STANDIN_ROOM_H

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "include/agsplugin.h"
#include "standin/bitmap.h"

// A room object: the record the plugin reads, plus where and what the game
// draws for it (its sprite's bottom-left corner at x, y).
struct RoomObject {
    AGSObject record{};
    int32_t x = 0;
    int32_t sprite = -1;
};

// A character: the record the plugin reads, plus where and what the game
// draws for it (its sprite's bottom centre at x, y).
struct RoomCharacter {
    AGSCharacter record{};
    int32_t x = 0;
    int32_t sprite = -1;
};

struct Room {
    std::vector<RoomObject> objects;
    std::vector<RoomCharacter> characters;
    int32_t player = 0;
    // Baseline of every value a mask byte can hold; areas 1 to 15 are the
    // room's walk-behind areas.
    std::array<int32_t, 256> walkBehindBaselines{};
    // Null until set: GetRoomMask then answers null.
    std::unique_ptr<AGSBitmap> walkBehindMask;
    std::map<int32_t, std::unique_ptr<AGSBitmap>> sprites;

    // Creates (or replaces) sprite `number`, all pixels zero.
    AGSBitmap& addSprite(int32_t number, int32_t width, int32_t height, int32_t colourDepth = 32);
    // Creates (or replaces) the walk-behind mask, all bytes zero.
    AGSBitmap& addWalkBehindMask(int32_t width, int32_t height, int32_t colourDepth = 8);
};

#endif
