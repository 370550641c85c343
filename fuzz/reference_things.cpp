#include "fuzz/reference_things.h"

#include <cstdint>
#include <utility>

namespace {
constexpr size_t roomForThings = 113;

// The key with its bonus, computed in 64 bits and brought back into the
// signed 32-bit range the way two's complement addition wraps.
int32_t keyOf(int32_t baseline, int32_t y, bool overWalkBehinds) {
    int64_t key = baseline > 0 ? baseline : y;
    if (overWalkBehinds) {
        key += 1000;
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
    return stored == 255 ? 100 : 100 - int64_t{stored} * 10 / 25;
}

void exchangeSort(std::vector<ReferenceEntry>& entries) {
    for (size_t i = 0; i + 1 < entries.size(); ++i) {
        for (size_t j = i + 1; j < entries.size(); ++j) {
            if (entries[j].baseline < entries[i].baseline) {
                std::swap(entries[i], entries[j]);
            }
        }
    }
}
}  // namespace

ReferenceResult referenceThings(const ReferenceRoom& room) {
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
    for (int32_t area = 1; area <= 15; ++area) {
        result.calls.push_back("GetWalkbehindBaseline(" + std::to_string(area) + ")");
        result.entries.push_back({-1, -1, area, room.areaBaselines[static_cast<size_t>(area)]});
    }
    exchangeSort(result.entries);
    return result;
}
