// CalculateThings() -> N, the number of entries, 15 to 128.
//
// One call asks the engine, in this order: the object count, the character
// count, the player's number and record (for the player's room), then every
// object record, every character record and the fifteen walk-behind
// baselines, and sorts what it wrote. An object is listed while its `on` is
// not 0 (a merged object, `on` 2, included), a character while it stands in
// the player's room, and either only while its Transparency, as a script
// reads it, is below 100. A key is the thing's own baseline when above 0,
// else its y, plus 1000 when the thing is not obscured by walk-behind areas;
// an area's key is its baseline as reported.
//
// Should more than 113 objects and characters pass, the records are still
// fetched in the same order but entries stop being written at 113, so that
// the fifteen areas always fit and nothing is written past the table.
#include "host/plugin_state.h"
#include "host/script_functions.h"
#include "include/agsplugin.h"
#include "things/thing_table.h"

namespace {
constexpr uint8_t objectOverWalkBehinds = 2;
constexpr int32_t characterOverWalkBehinds = 0x80;
constexpr int32_t overWalkBehindsBonus = 1000;

// Whether a Transparency stored on the engine's scale (see agsplugin.h)
// reads back below 100. The getter's 100 - S * 10 / 25 is below 100 exactly
// when S * 10 / 25 is at least 1, that is S of 3 or more, except S 255,
// which reads back as 100; S 0 reads back as 0. Negative values read back
// at 100 or above. Written as this rule, since S * 10 overflows 32 bits.
bool shownAtTransparency(int32_t storedTransparency) {
    constexpr int32_t invisible = 255;
    constexpr int32_t leastSeen = 3;
    return storedTransparency == 0 ||
           (storedTransparency >= leastSeen && storedTransparency != invisible);
}

int32_t keyOf(int16_t baseline, int32_t y) {
    return baseline > 0 ? baseline : y;
}

// Adds the bonus in 32-bit two's complement arithmetic, so that a y near the
// top of the range wraps as the host's own 32-bit arithmetic would, instead
// of overflowing.
int32_t overWalkBehinds(int32_t key) {
    return static_cast<int32_t>(static_cast<uint32_t>(key) + overWalkBehindsBonus);
}

// Appends to the table, dropping objects and characters beyond the room left
// for them.
struct ThingWriter {
    int32_t count = 0;

    void add(int32_t objIndex, int32_t chrIndex, int32_t walkIndex, int32_t key) {
        thingTable.entries[count++] = ThingEntry{objIndex, chrIndex, walkIndex, key};
    }
    bool full() const { return count >= listedThingLimit; }
};
}  // namespace

extern "C" int32_t AGS_CDECL CalculateThings() {
    const int32_t objectCount = engine->GetNumObjects();
    const int32_t characterCount = engine->GetNumCharacters();
    const int32_t playerRoom = engine->GetCharacter(engine->GetPlayerCharacter())->room;

    ThingWriter writer;
    for (int32_t number = 0; number < objectCount; ++number) {
        const AGSObject* object = engine->GetObject(number);
        int32_t key = keyOf(object->baseline, object->y);
        if (object->on == 0 || !shownAtTransparency(object->transparent) || writer.full()) {
            continue;
        }
        if ((object->flags & objectOverWalkBehinds) != 0) {
            key = overWalkBehinds(key);
        }
        writer.add(number, -1, -1, key);
    }
    for (int32_t number = 0; number < characterCount; ++number) {
        const AGSCharacter* character = engine->GetCharacter(number);
        if (character->room != playerRoom) {
            continue;
        }
        int32_t key = keyOf(character->baseline, character->y);
        if (!shownAtTransparency(character->transparency) || writer.full()) {
            continue;
        }
        if ((character->flags & characterOverWalkBehinds) != 0) {
            key = overWalkBehinds(key);
        }
        writer.add(-1, number, -1, key);
    }
    for (int32_t area = 1; area <= walkBehindAreaCount; ++area) {
        writer.add(-1, -1, area, engine->GetWalkbehindBaseline(area));
    }
    sortThings(thingTable.entries, writer.count);
    return writer.count;
}
