/*
 * Works out, for one room, the sorted entries and the exact sequence of host calls that the
 * plugin's answer is compared with. One path reads the record fields directly, and the engine 4
 * path also logs each script function call that a thing costs before it is listed or passed over.
 * Both append objects, then characters, then areas, and share the final sort. The calls are logged
 * in the order they are expected, so moving a push_back changes the result even when the entries
 * stay the same.
 */
#include "fuzz/reference_things.h"

#include <cstdint>
#include <utility>

namespace {
constexpr size_t roomForThings = 113;

// The key with its bonus, computed in 64 bits and brought back into the
// signed 32-bit range the way two's complement addition wraps.
int32_t keyOf(int32_t baseline, int32_t y, bool overWalkBehinds) {
    // Zero and negative baselines both fall back to y.
    int64_t key = baseline > 0 ? baseline : y;
    if (overWalkBehinds) {
        key += 1000;
        // Only the upper end can be passed, since the bonus is positive: y 2147483000 becomes
        // 2147484000, which wraps to -2147483296.
        if (key > INT32_MAX) {
            key -= int64_t{1} << 32;
        }
    }
    return static_cast<int32_t>(key);
}

// A stored Transparency as a script reads it back: 0 for 0, 100 for 255,
// else 100 - S * 10 / 25, in 64 bits so that no stored value overflows.
int64_t transparencyRead(int32_t stored) {
    if (stored == 0) {
        return 0;
    }
    // The division truncates, so 128 reads as 100 - 51 = 49, while 1 and 2 read as 100 and keep a
    // thing off the list just as 255 does. A negative value reads as 100 or more.
    return stored == 255 ? 100 : 100 - int64_t{stored} * 10 / 25;
}

// The sort is not stable, and the order it gives to equal keys is part of the result, so a library
// sort cannot replace it. With keys A5, B5, C3 the swap of A and C leaves C3, B5, A5, and B now
// precedes A.
void exchangeSort(std::vector<ReferenceEntry>& entries) {
    // Written as i + 1 < size because size - 1 would wrap around for an empty list.
    for (size_t i = 0; i + 1 < entries.size(); ++i) {
        for (size_t j = i + 1; j < entries.size(); ++j) {
            if (entries[j].baseline < entries[i].baseline) {
                std::swap(entries[i], entries[j]);
            }
        }
    }
}
}  // namespace

// The position matters: missingFunction indexes this array, and index 5 is the one with a second
// spelling.
const char* const engine4Functions[8] = {
    "Object::get_Visible",         "Object::get_Transparency",
    "Object::get_Baseline",        "Object::get_Y",
    "Character::get_Room",         "Character::get_y",
    "Character::get_Transparency", "Character::get_Baseline",
};

namespace {
// Both engines end alike: the fifteen areas, keyed by their baselines,
// then the exchange sort of the whole list.
void finishWithAreas(const ReferenceRoom& room, ReferenceResult& result) {
    for (int32_t area = 1; area <= 15; ++area) {
        result.calls.push_back("GetWalkbehindBaseline(" + std::to_string(area) + ")");
        // Areas do not count towards roomForThings, so a full list holds 113 + 15 = 128 entries.
        result.entries.push_back({-1, -1, area, room.areaBaselines[static_cast<size_t>(area)]});
    }
    exchangeSort(result.entries);
    result.count = static_cast<int32_t>(result.entries.size());
}

// Engine 4: the look-ups, then each thing through its functions.
ReferenceResult engine4Things(const ReferenceRoom& room, int missingFunction) {
    ReferenceResult result;
    for (int function = 0; function < 8; ++function) {
        result.calls.push_back(std::string("GetScriptFunctionAddress(") +
                               engine4Functions[function] + ")");
        // The second spelling is tried at once, before the look-up of index 6.
        if (function == 5 && missingFunction == 5) {
            result.calls.push_back("GetScriptFunctionAddress(Character::get_Y)");
        }
    }
    if (missingFunction >= 0) {
        // The text must match the plugin's refusal character for character, as it is compared as
        // part of the call log.
        result.calls.push_back(std::string("AbortGame(Varnathe cannot list this room: the engine "
                                           "has no script function ") +
                               engine4Functions[missingFunction] +
                               ", which the plugin reads objects and characters with. Look for a "
                               "newer Varnathe for this engine.)");
        // The look-ups do not stop at the missing function, so all eight are logged by now; count
        // stays 0 and entries stays empty.
        return result;
    }
    const int32_t objectCount = static_cast<int32_t>(room.objects.size());
    const int32_t characterCount = static_cast<int32_t>(room.characters.size());
    const bool playerExists = room.player >= 0 && room.player < characterCount;
    // A player number outside the list gives room 0, so characters in room 0 are then the ones
    // listed. The calls below are logged with that number all the same.
    const int32_t playerRoom =
        playerExists ? room.characters[static_cast<size_t>(room.player)].room : 0;
    const std::string player = std::to_string(room.player);
    result.calls.insert(result.calls.end(), {"GetNumObjects()", "GetNumCharacters()",
                                             "GetPlayerCharacter()", "GetCharacter(" + player + ")",
                                             "ScriptGetter(Character::get_Room " + player + ")"});
    auto getter = [&](const char* function, int32_t number) {
        result.calls.push_back(std::string("ScriptGetter(") + function + " " +
                               std::to_string(number) + ")");
    };
    // Logs the calls as it picks the key: baseline 0 with y 120 logs both functions and gives 120,
    // while baseline 50 logs only the first.
    auto key = [&](const char* baselineFunction, const char* yFunction, int32_t number,
                   int16_t baseline, int32_t y) {
        getter(baselineFunction, number);
        if (baseline > 0) {
            return static_cast<int32_t>(baseline);
        }
        getter(yFunction, number);
        return y;
    };
    size_t listed = 0;
    for (int32_t number = 0; number < objectCount; ++number) {
        result.calls.push_back("GetObject(" + std::to_string(number) + ")");
        const AGSObject& object = room.objects[static_cast<size_t>(number)];
        getter("Object::get_Visible", number);
        // Stricter than the other path, where any value but 0 counts as on.
        if (object.on != 1) {
            continue;
        }
        getter("Object::get_Transparency", number);
        if (transparencyRead(object.transparent) >= 100) {
            continue;
        }
        // Worked out before the check for room, so a thing that no longer fits still logs its
        // baseline and y calls.
        const int32_t thingKey =
            key("Object::get_Baseline", "Object::get_Y", number, object.baseline, object.y);
        if (listed < roomForThings) {
            result.entries.push_back({number, -1, -1, thingKey});
            ++listed;
        }
    }
    // Characters share `listed` with the objects, so 113 listed objects leave no place for a
    // character.
    for (int32_t number = 0; number < characterCount; ++number) {
        result.calls.push_back("GetCharacter(" + std::to_string(number) + ")");
        const AGSCharacter& character = room.characters[static_cast<size_t>(number)];
        getter("Character::get_Room", number);
        if (character.room != playerRoom) {
            continue;
        }
        getter("Character::get_Transparency", number);
        if (transparencyRead(character.transparency) >= 100) {
            continue;
        }
        const int32_t thingKey = key("Character::get_Baseline", "Character::get_y", number,
                                     character.baseline, character.y);
        if (listed < roomForThings) {
            result.entries.push_back({-1, number, -1, thingKey});
            ++listed;
        }
    }
    finishWithAreas(room, result);
    return result;
}
}  // namespace

ReferenceResult referenceThings(const ReferenceRoom& room, bool engine4, int missingFunction) {
    if (engine4) {
        return engine4Things(room, missingFunction);
    }
    ReferenceResult result;
    const int32_t objectCount = static_cast<int32_t>(room.objects.size());
    const int32_t characterCount = static_cast<int32_t>(room.characters.size());
    const bool playerExists = room.player >= 0 && room.player < characterCount;
    const int32_t playerRoom =
        playerExists ? room.characters[static_cast<size_t>(room.player)].room : 0;
    result.calls = {"GetNumObjects()", "GetNumCharacters()", "GetPlayerCharacter()",
                    "GetCharacter(" + std::to_string(room.player) + ")"};

    size_t listed = 0;
    for (int32_t number = 0; number < objectCount; ++number) {
        result.calls.push_back("GetObject(" + std::to_string(number) + ")");
        const AGSObject& object = room.objects[static_cast<size_t>(number)];
        // No getter is logged on this path, so the order of these tests does not show in the
        // result.
        if (object.on != 0 && transparencyRead(object.transparent) < 100 &&
            listed < roomForThings) {
            result.entries.push_back(
                {number, -1, -1, keyOf(object.baseline, object.y, (object.flags & 2) != 0)});
            ++listed;
        }
    }
    for (int32_t number = 0; number < characterCount; ++number) {
        result.calls.push_back("GetCharacter(" + std::to_string(number) + ")");
        const AGSCharacter& character = room.characters[static_cast<size_t>(number)];
        if (character.room == playerRoom && transparencyRead(character.transparency) < 100 &&
            listed < roomForThings) {
            result.entries.push_back(
                {-1, number, -1,
                 keyOf(character.baseline, character.y, (character.flags & 0x80) != 0)});
            ++listed;
        }
    }
    finishWithAreas(room, result);
    return result;
}
