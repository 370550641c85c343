// The draw-order list: the room's shown objects, the characters in the
// player's room and the fifteen walk-behind areas, sorted by ascending key,
// rearmost first. CalculateThings fills it; Objindex, Chrindex, Walkindex
// and Baseindex read one field of one entry.
#ifndef VARNATHE_THINGS_THING_TABLE_H
#define VARNATHE_THINGS_THING_TABLE_H

#include <cstdint>

// One thing. Exactly one of the three numbers is not -1 in an entry that
// CalculateThings writes; `baseline` is its sort key.
struct ThingEntry {
    int32_t objIndex;
    int32_t chrIndex;
    int32_t walkIndex;
    int32_t baseline;
};

constexpr int32_t thingTableSize = 128;
constexpr int32_t walkBehindAreaCount = 15;
// Room left for objects and characters together once the areas are in.
constexpr int32_t listedThingLimit = thingTableSize - walkBehindAreaCount;

struct ThingTable {
    ThingEntry entries[thingTableSize];
};

// The module's one table: zero at load, rewritten only by CalculateThings,
// which leaves entries past its count as an earlier call left them.
extern ThingTable thingTable;

// Sorts entries[0 .. count-1] by ascending baseline with the exchange sort
// that scripts rely on: for each position i, every later entry j whose key is
// strictly less than entry i's current key is swapped into position i. Equal
// keys do not keep their order (5, 5, 3 becomes 3, second 5, first 5).
void sortThings(ThingEntry* entries, int32_t count);

#endif
