// CalculateThings and the four queries on rooms of 0 to 399 objects and 0 to
// 399 characters whose every record field, the player's number and the
// walk-behind baselines come from the input, often at their extremes; then
// queries with raw indexes. An input holds up to three rounds, so that a
// later, shorter list leaves the earlier one's entries behind it.
//
// Input, per round: object count, character count (2 bytes each), the
// player (1 byte: 0xF0 and above takes a raw 4-byte number, else one of the
// characters), each object's y, transparent, baseline, on, flags, each
// character's room, y, flags, transparency, baseline, the fifteen area
// baselines (integers as read by `field`), the engine (1 byte: bit 0 set
// for engine 4, whose script function (byte >> 1) is missing when below 8;
// the plugin is started again on that engine), then the queries: a count
// (1 byte) and for each a function (1 byte) and a raw index (4 bytes).
//
// Checks, on both engines: the result lies in 15 .. 128 (0 for an engine 4
// that lacks a function); every entry has exactly one of its
// three numbers not -1, and that one in range; keys never decrease; each
// area appears once; the entries equal the reference list; the host calls
// are exactly the documented ones; every query, at every index from -2 to
// 129 and at the input's raw indexes, answers what the table holds (-1, or
// 0 for Baseindex, outside 0 .. 127).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_host.h"
#include "fuzz/reference_things.h"

namespace {
constexpr int32_t largestCount = 400;
constexpr int32_t tableSize = 128;
constexpr int rounds = 3;

// Values at which a comparison or the key arithmetic turns.
const int32_t interesting[] = {
    0,
    1,
    -1,
    2,
    99,
    100,
    101,
    1000,
    -1000,
    32767,
    -32768,
    65535,
    0x80,
    -20,
    INT32_MAX,
    INT32_MIN,
    INT32_MAX - 999,
    INT32_MAX - 1000,
    INT32_MIN + 1000,
    200,
    150,
    120,
    5,
    3,
    // Where a stored Transparency turns: 255 is invisible, 254 and 256
    // read back below 0, 247 and 2 are a script's 1 and 99.
    255,
    254,
    256,
    247,
};
constexpr uint8_t interestingCount = sizeof interesting / sizeof interesting[0];

// One selector byte: an interesting value, a small one around 0, or four raw
// bytes.
int32_t field(FuzzInput& input) {
    const uint8_t selector = input.byte();
    if (selector < interestingCount) {
        return interesting[selector];
    }
    if (selector < 192) {
        return selector - 112;
    }
    return input.integer();
}

// The plugin's table as the queries must read it: zero at load, then what
// each CalculateThings wrote. Lives as long as the loaded plugin.
std::array<ReferenceEntry, tableSize> modelTable{};

ReferenceEntry queried(const ScriptFunctions& script, int32_t i) {
    return {script.Objindex(i), script.Chrindex(i), script.Walkindex(i), script.Baseindex(i)};
}

ReferenceEntry modelAt(int32_t i) {
    if (i < 0 || i >= tableSize) {
        return {-1, -1, -1, 0};
    }
    return modelTable[static_cast<size_t>(i)];
}

std::string describe(const ReferenceEntry& entry) {
    return "{" + std::to_string(entry.objIndex) + ", " + std::to_string(entry.chrIndex) + ", " +
           std::to_string(entry.walkIndex) + ", " + std::to_string(entry.baseline) + "}";
}

void requireEntry(const ScriptFunctions& script, int32_t i) {
    const ReferenceEntry actual = queried(script, i);
    const ReferenceEntry wanted = modelAt(i);
    require(actual == wanted, [&] {
        return "entry " + std::to_string(i) + " reads " + describe(actual) + ", expected " +
               describe(wanted);
    });
}

ReferenceRoom roomFrom(FuzzInput& input) {
    ReferenceRoom room;
    room.objects.resize(static_cast<size_t>(input.below(largestCount)));
    room.characters.resize(static_cast<size_t>(input.below(largestCount)));
    const uint8_t playerChoice = input.byte();
    if (playerChoice >= 0xF0) {
        room.player = input.integer();
    } else if (!room.characters.empty()) {
        room.player = playerChoice % static_cast<int32_t>(room.characters.size());
    }
    for (AGSObject& object : room.objects) {
        object.y = field(input);
        object.transparent = field(input);
        object.baseline = static_cast<int16_t>(field(input));
        object.on = input.byte();
        object.flags = input.byte();
    }
    for (AGSCharacter& character : room.characters) {
        character.room = field(input);
        character.y = field(input);
        character.flags = field(input);
        character.transparency = static_cast<int16_t>(field(input));
        character.baseline = static_cast<int16_t>(field(input));
    }
    for (size_t area = 1; area <= 15; ++area) {
        room.areaBaselines[area] = field(input);
    }
    return room;
}

// Starts the plugin again on the stand-in as 3.6 or as engine 4, one of
// whose script functions may be missing, and forgets the startup's calls.
void startOn(FuzzPlugin& plugin, bool engine4, int missingFunction) {
    plugin.engine.versionText = "3.6.2.21";
    plugin.engine.engine4 = false;
    plugin.engine.missingScriptFunctions.clear();
    if (engine4) {
        plugin.engine.playEngine4();
        if (missingFunction >= 0) {
            plugin.engine.missingScriptFunctions.push_back(engine4Functions[missingFunction]);
            if (missingFunction == 5) {
                plugin.engine.missingScriptFunctions.push_back("Character::get_Y");
            }
        }
    }
    plugin.exports.AGS_EngineStartup(&plugin.engine);
    plugin.engine.registrations.clear();
    plugin.engine.clearLog();
}

// The invariants that hold whatever the room, checked on the plugin's own
// answers before they are compared with the reference.
void requireWellFormed(const ScriptFunctions& script, int32_t count, const ReferenceRoom& room) {
    require(count >= 15 && count <= tableSize, "CalculateThings returned " + std::to_string(count));
    std::array<int, 16> areasSeen{};
    for (int32_t i = 0; i < count; ++i) {
        const ReferenceEntry entry = queried(script, i);
        const auto where = [&](const char* what) {
            return [&entry, i, what] {
                return "entry " + std::to_string(i) + " " + describe(entry) + what;
            };
        };
        const int numbers =
            (entry.objIndex != -1) + (entry.chrIndex != -1) + (entry.walkIndex != -1);
        require(numbers == 1, where(": not exactly one number set"));
        if (entry.objIndex != -1) {
            require(
                entry.objIndex >= 0 && entry.objIndex < static_cast<int32_t>(room.objects.size()),
                where(": no such object"));
        } else if (entry.chrIndex != -1) {
            require(entry.chrIndex >= 0 &&
                        entry.chrIndex < static_cast<int32_t>(room.characters.size()),
                    where(": no such character"));
        } else {
            require(entry.walkIndex >= 1 && entry.walkIndex <= 15, where(": no such area"));
            ++areasSeen[static_cast<size_t>(entry.walkIndex)];
        }
        if (i > 0) {
            require(script.Baseindex(i - 1) <= entry.baseline, where(": key below the one before"));
        }
    }
    for (size_t area = 1; area <= 15; ++area) {
        require(areasSeen[area] == 1, "area " + std::to_string(area) + " listed " +
                                          std::to_string(areasSeen[area]) + " times");
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    FuzzPlugin& plugin = fuzzPlugin();
    const ScriptFunctions& script = plugin.script;
    for (int round = 0; round < rounds && (round == 0 || !input.exhausted()); ++round) {
        plugin.resetRoom();
        const ReferenceRoom room = roomFrom(input);
        for (const AGSObject& object : room.objects) {
            plugin.engine.room.objects.push_back(RoomObject{object, 0, -1});
        }
        for (const AGSCharacter& character : room.characters) {
            plugin.engine.room.characters.push_back(RoomCharacter{character, 0, -1});
        }
        plugin.engine.room.player = room.player;
        for (size_t area = 1; area <= 15; ++area) {
            plugin.engine.room.walkBehindBaselines[area] = room.areaBaselines[area];
        }

        const uint8_t engineChoice = input.byte();
        const bool engine4 = (engineChoice & 1) != 0;
        const int missingFunction = engine4 && (engineChoice >> 1) < 8 ? engineChoice >> 1 : -1;
        startOn(plugin, engine4, missingFunction);

        const int32_t count = script.CalculateThings();

        const ReferenceResult reference = referenceThings(room, engine4, missingFunction);
        requireCalls(plugin.engine, reference.calls);
        const bool playerExists =
            room.player >= 0 && room.player < static_cast<int32_t>(room.characters.size());
        std::vector<std::string> expectedViolations;
        if (!playerExists && missingFunction < 0) {
            expectedViolations.push_back("GetCharacter(" + std::to_string(room.player) +
                                         ") has no character");
            if (engine4) {
                expectedViolations.push_back("Character::get_Room given no handle of its kind");
            }
        }
        requireCleanHost(plugin.engine, expectedViolations);
        require(count == reference.count, "CalculateThings returned " + std::to_string(count) +
                                              ", the reference " + std::to_string(reference.count));
        if (reference.count != 0) {
            requireWellFormed(script, count, room);
        }
        for (size_t i = 0; i < reference.entries.size(); ++i) {
            modelTable[i] = reference.entries[i];
        }
        for (int32_t i = -2; i < tableSize + 2; ++i) {
            requireEntry(script, i);
        }
        plugin.engine.clearLog();
        const uint8_t queries = input.byte();
        for (uint8_t query = 0; query < queries; ++query) {
            const uint8_t function = input.byte() % 4;
            const int32_t i = input.integer();
            const ReferenceEntry wanted = modelAt(i);
            const int32_t answers[] = {wanted.objIndex, wanted.chrIndex, wanted.walkIndex,
                                       wanted.baseline};
            decltype(script.Objindex) const functions[] = {script.Objindex, script.Chrindex,
                                                           script.Walkindex, script.Baseindex};
            const int32_t actual = functions[function](i);
            require(actual == answers[function], [&] {
                return "query " + std::to_string(function) + " of " + std::to_string(i) +
                       " gives " + std::to_string(actual) + ", expected " +
                       std::to_string(answers[function]);
            });
        }
        require(plugin.engine.calls.empty(), "a query called the host");
    }
    return 0;
}
