// The table, its sort and the four queries. A query with `i` outside the
// 128 slots reads nothing: the three numbers answer -1 (no such thing) and
// the key 0.
#include "things/thing_table.h"

#include "host/script_functions.h"

ThingTable thingTable;

void sortThings(ThingEntry* entries, int32_t count) {
    for (int32_t i = 0; i + 1 < count; ++i) {
        for (int32_t j = i + 1; j < count; ++j) {
            if (entries[j].baseline < entries[i].baseline) {
                const ThingEntry moved = entries[i];
                entries[i] = entries[j];
                entries[j] = moved;
            }
        }
    }
}

namespace {
bool inTable(int32_t i) {
    return i >= 0 && i < thingTableSize;
}
}  // namespace

// Objindex(i): the object number of entry i, -1 if it is not an object.
extern "C" int32_t AGS_CDECL Objindex(int32_t i) {
    return inTable(i) ? thingTable.entries[i].objIndex : -1;
}

// Chrindex(i): the character number of entry i, -1 if it is not a character.
extern "C" int32_t AGS_CDECL Chrindex(int32_t i) {
    return inTable(i) ? thingTable.entries[i].chrIndex : -1;
}

// Walkindex(i): the walk-behind area of entry i, -1 if it is not an area.
extern "C" int32_t AGS_CDECL Walkindex(int32_t i) {
    return inTable(i) ? thingTable.entries[i].walkIndex : -1;
}

// Baseindex(i): the sort key of entry i, with 1000 in it for a thing drawn
// over walk-behind areas.
extern "C" int32_t AGS_CDECL Baseindex(int32_t i) {
    return inTable(i) ? thingTable.entries[i].baseline : 0;
}
