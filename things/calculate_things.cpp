// CalculateThings() -> N, the number of entries, 15 to 128.
//
// One call asks the engine, in this order: the object count, the character
// count, the player's number and thing (for the player's room), then every
// object, every character and the fifteen walk-behind baselines, and sorts
// what it wrote. An object is listed while it is shown, a character while it
// stands in the player's room, and either only while its Transparency, as a
// script reads it, is below 100. A key is the thing's own baseline when
// above 0, else its y; an area's key is its baseline as reported.
//
// The engine's generation decides how a thing is read:
// - 3.6 hands out records. An object is shown while its `on` is not 0 (a
//   merged object, `on` 2, included), and 1000 is added to the key of a
//   thing not obscured by walk-behind areas.
// - Engine 4 hands out handles, read through its script functions, each
//   thing's in this order, stopping once the thing is passed over: an
//   object's Visible, Transparency, Baseline and Y; a character's Room, then
//   in the player's room its Transparency, Baseline and y. Visible is
//   false for a merged object, and engine 4 has no IgnoreWalkbehinds, so
//   nothing is added. When one of the eight functions is missing the call
//   ends the game with one AbortGame naming it, asks nothing else and
//   returns 0, leaving the table as it was.
//
// Should more than 113 objects and characters pass, things are still read
// in the same order but entries stop being written at 113, so that the
// fifteen areas always fit and nothing is written past the table.
#include "host/engine_generation.h"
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

// Whether a thing goes into the list, and its key.
struct Listing {
    bool listed;
    int32_t key;
};
constexpr Listing passedOver{false, 0};

// 3.6: the records at their published offsets.
struct RecordReader {
    static int32_t roomOf(const AGSCharacter* character) { return character->room; }

    static Listing object(const AGSObject* object) {
        int32_t key = keyOf(object->baseline, object->y);
        if (object->on == 0 || !shownAtTransparency(object->transparent)) {
            return passedOver;
        }
        if ((object->flags & objectOverWalkBehinds) != 0) {
            key = overWalkBehinds(key);
        }
        return {true, key};
    }

    static Listing character(const AGSCharacter* character, int32_t playerRoom) {
        if (character->room != playerRoom) {
            return passedOver;
        }
        int32_t key = keyOf(character->baseline, character->y);
        if (!shownAtTransparency(character->transparency)) {
            return passedOver;
        }
        if ((character->flags & characterOverWalkBehinds) != 0) {
            key = overWalkBehinds(key);
        }
        return {true, key};
    }
};

// Engine 4: the handles, through its script functions. The getters read
// Transparency back as a percentage already.
struct GetterReader {
    static int32_t call(ScriptGetter getter, void* thing) { return scriptGetter(getter)(thing); }
    static int32_t keyFrom(ScriptGetter baseline, ScriptGetter y, void* thing) {
        const int32_t own = call(baseline, thing);
        return own > 0 ? own : call(y, thing);
    }

    static int32_t roomOf(AGSCharacter* character) { return call(characterRoom, character); }

    static Listing object(AGSObject* object) {
        if (!objectVisibleGetter()(object) ||
            call(objectTransparency, object) >= invisiblePercent) {
            return passedOver;
        }
        return {true, keyFrom(objectBaseline, objectY, object)};
    }

    static Listing character(AGSCharacter* character, int32_t playerRoom) {
        if (roomOf(character) != playerRoom ||
            call(characterTransparency, character) >= invisiblePercent) {
            return passedOver;
        }
        return {true, keyFrom(characterBaseline, characterY, character)};
    }

    static constexpr int32_t invisiblePercent = 100;
};

template <typename Reader>
int32_t listThings() {
    const int32_t objectCount = engine->GetNumObjects();
    const int32_t characterCount = engine->GetNumCharacters();
    const int32_t playerRoom = Reader::roomOf(engine->GetCharacter(engine->GetPlayerCharacter()));

    ThingWriter writer;
    for (int32_t number = 0; number < objectCount; ++number) {
        const Listing listing = Reader::object(engine->GetObject(number));
        if (listing.listed && !writer.full()) {
            writer.add(number, -1, -1, listing.key);
        }
    }
    for (int32_t number = 0; number < characterCount; ++number) {
        const Listing listing = Reader::character(engine->GetCharacter(number), playerRoom);
        if (listing.listed && !writer.full()) {
            writer.add(-1, number, -1, listing.key);
        }
    }
    for (int32_t area = 1; area <= walkBehindAreaCount; ++area) {
        writer.add(-1, -1, area, engine->GetWalkbehindBaseline(area));
    }
    sortThings(thingTable.entries, writer.count);
    return writer.count;
}
}  // namespace

extern "C" int32_t AGS_CDECL CalculateThings() {
    if (engineGeneration == EngineGeneration::engine3) {
        return listThings<RecordReader>();
    }
    if (const char* refusal = missingScriptGetter()) {
        engine->AbortGame(refusal);
        return 0;
    }
    return listThings<GetterReader>();
}
