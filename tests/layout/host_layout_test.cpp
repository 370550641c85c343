// The plugin against a host laid out as the engine and the editor build
// theirs: interface objects, slot tables and records as raw memory at the
// host's offsets (raw_host.h), the library loaded and typed by this program
// alone (raw_plugin.h). Nothing here comes from our own declarations, so a
// slot, an offset or a calling convention that they get wrong shows up as a
// trap that fired, a wrong object, a wrong answer or a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/layout/raw_host.h"
#include "tests/layout/raw_plugin.h"

namespace {

// ---------------------------------------------------------------------------
// Starting the engine side

const char tooOldReason[] = "Engine interface is too old, need newer version of AGS.";

// After the version test: which engine this is, then the registrations and
// the event requests.
const std::vector<std::string> startupCalls = {
    "GetEngineVersion()",
    "RegisterScriptFunction(DrawBoxBlur)",
    "RegisterScriptFunction(ReadWalkBehindIntoSprite)",
    "RegisterScriptFunction(CalculateThings)",
    "RegisterScriptFunction(Objindex)",
    "RegisterScriptFunction(Chrindex)",
    "RegisterScriptFunction(Walkindex)",
    "RegisterScriptFunction(Baseindex)",
    "RequestEventHook(0x40)",
    "RequestEventHook(0x8)",
    "RequestEventHook(0x10)",
    "RequestEventHook(0x20)",
    "RequestEventHook(0x4)",
};

template <typename Function>
void bindScript(Function& entry, const RawEngine& engine, const char* name) {
    entry = reinterpret_cast<Function>(engine.registeredFunction(name));
    ASSERT_NE(entry, nullptr) << name << " was not registered";
}

// Starts the plugin on `engine`, requires a clean startup, binds the
// registered script functions and clears the log.
void start(RawPlugin& plugin, RawEngine& engine, PluginScriptFunctions& script) {
    plugin.engineStartup(engine.object());
    ASSERT_EQ(engine.log.violations, std::vector<std::string>{});
    ASSERT_EQ(engine.log.calls(), startupCalls);
    ASSERT_NO_FATAL_FAILURE(bindScript(script.DrawBoxBlur, engine, "DrawBoxBlur"));
    ASSERT_NO_FATAL_FAILURE(
        bindScript(script.ReadWalkBehindIntoSprite, engine, "ReadWalkBehindIntoSprite"));
    ASSERT_NO_FATAL_FAILURE(bindScript(script.CalculateThings, engine, "CalculateThings"));
    ASSERT_NO_FATAL_FAILURE(bindScript(script.Objindex, engine, "Objindex"));
    ASSERT_NO_FATAL_FAILURE(bindScript(script.Chrindex, engine, "Chrindex"));
    ASSERT_NO_FATAL_FAILURE(bindScript(script.Walkindex, engine, "Walkindex"));
    ASSERT_NO_FATAL_FAILURE(bindScript(script.Baseindex, engine, "Baseindex"));
    engine.log.clearCalls();
}

// `pluginId` is chosen on the other side of 13 from `version`, so that a
// plugin reading the wrong member takes the wrong branch.
struct StartupCase {
    int32_t version;
    int32_t pluginId;
    bool aborts;
};

std::ostream& operator<<(std::ostream& out, const StartupCase& c) {
    return out << "version " << c.version << ", pluginId " << c.pluginId;
}

class EngineStartup : public ::testing::TestWithParam<StartupCase> {};

// Seven registrations in header order, five single-bit event requests, and
// for an old engine one AbortGame before them (the host's AbortGame
// returns). The interface object, pluginId included, is left as it was.
TEST_P(EngineStartup, CallsOnlyItsSlotsAndLeavesTheObjectAlone) {
    RawPlugin plugin;
    RawEngine engine(GetParam().version, GetParam().pluginId);
    const std::vector<unsigned char> before = engine.objectSnapshot();

    plugin.engineStartup(engine.object());

    ASSERT_EQ(engine.log.violations, std::vector<std::string>{});
    std::vector<std::string> expected;
    if (GetParam().aborts) {
        expected.push_back(std::string("AbortGame(") + tooOldReason + ")");
    }
    expected.insert(expected.end(), startupCalls.begin(), startupCalls.end());
    EXPECT_EQ(engine.log.calls(), expected);
    EXPECT_EQ(engine.objectSnapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(Versions, EngineStartup,
                         ::testing::Values(StartupCase{26, 3, false}, StartupCase{13, -1, false},
                                           StartupCase{INT32_MAX, 0, false},
                                           StartupCase{12, 26, true}, StartupCase{0, 13, true},
                                           StartupCase{INT32_MIN, 0x7FFFFFFF, true}));

// Each registered name comes with a function of its own.
TEST(EngineStartupRegistrations, SevenDistinctFunctions) {
    RawPlugin plugin;
    RawEngine engine(26, 77);
    PluginScriptFunctions script{};
    ASSERT_NO_FATAL_FAILURE(start(plugin, engine, script));
    ASSERT_EQ(engine.registrationCount(), 7u);
    const void* functions[] = {
        reinterpret_cast<const void*>(script.DrawBoxBlur),
        reinterpret_cast<const void*>(script.ReadWalkBehindIntoSprite),
        reinterpret_cast<const void*>(script.CalculateThings),
        reinterpret_cast<const void*>(script.Objindex),
        reinterpret_cast<const void*>(script.Chrindex),
        reinterpret_cast<const void*>(script.Walkindex),
        reinterpret_cast<const void*>(script.Baseindex),
    };
    for (size_t i = 0; i < 7; ++i) {
        for (size_t j = i + 1; j < 7; ++j) {
            EXPECT_NE(functions[i], functions[j]) << i << " and " << j;
        }
    }
}

// The event export takes and returns pointer-sized values: data with high
// bits set arrives, and the whole result is 0. No host call follows.
TEST(EngineOnEvent, ReturnsAFullZeroForPointerSizedData) {
    RawPlugin plugin;
    RawEngine engine(26, 77);
    PluginScriptFunctions script{};
    ASSERT_NO_FATAL_FAILURE(start(plugin, engine, script));
    const intptr_t wide = sizeof(intptr_t) == 8 ? static_cast<intptr_t>(0x123456789LL)
                                                : static_cast<intptr_t>(0x12345678);
    const int events[] = {0x04, 0x08, 0x10, 0x20, 0x40, 0, -1};
    for (int event : events) {
        EXPECT_EQ(plugin.engineOnEvent(event, wide), intptr_t{0}) << event;
        EXPECT_EQ(plugin.engineOnEvent(event, -wide), intptr_t{0}) << event;
    }
    EXPECT_EQ(engine.log.violations, std::vector<std::string>{});
    EXPECT_EQ(engine.log.calls(), std::vector<std::string>{});
}

// ---------------------------------------------------------------------------
// CalculateThings over noisy records

struct Thing {
    int32_t objIndex, chrIndex, walkIndex, baseline;
    bool operator==(const Thing& other) const {
        return objIndex == other.objIndex && chrIndex == other.chrIndex &&
               walkIndex == other.walkIndex && baseline == other.baseline;
    }
};

void PrintTo(const Thing& thing, std::ostream* out) {
    *out << "{obj " << thing.objIndex << ", chr " << thing.chrIndex << ", walk " << thing.walkIndex
         << ", key " << thing.baseline << "}";
}

Thing object(int32_t number, int32_t key) {
    return {number, -1, -1, key};
}
Thing character(int32_t number, int32_t key) {
    return {-1, number, -1, key};
}
Thing area(int32_t number, int32_t key) {
    return {-1, -1, number, key};
}

struct Room {
    const char* name;
    std::vector<ObjectFields> objects;
    std::vector<CharacterFields> characters;
    int32_t player;
    std::vector<int32_t> baselines;  // areas 1 to 15
    std::vector<Thing> expected;     // the sorted list, rearmost first
};

void PrintTo(const Room& room, std::ostream* out) {
    *out << room.name;
}

// Three objects, three characters, the player (0) in room 5; fields listed
// as {on, transparent, baseline, y, flags} and {room, transparency,
// baseline, y, flags}.
Room workedExample() {
    Room room{"worked example", {}, {}, 0, {}, {}};
    room.objects = {
        {1, 0, 0, 140, 0},   // key 140
        {0, 0, 0, 10, 0},    // off: not listed
        {1, 0, 90, 200, 2},  // baseline 90, over walk-behinds: 1090
    };
    room.characters = {
        {5, 0, 0, 150, 0},   // key 150
        {7, 0, 0, 20, 0},    // another room
        {5, 100, 0, 30, 0},  // stored 100 reads back as 60: listed
    };
    room.baselines = {120, 150, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int32_t a = 3; a <= 15; ++a) {
        room.expected.push_back(area(a, 0));
    }
    room.expected.insert(room.expected.end(), {character(2, 30), area(1, 120), object(0, 140),
                                               area(2, 150), character(0, 150), object(2, 1090)});
    return room;
}

// Values whose high bytes decide the answer, so that a field read at the
// wrong offset or width gives another list: baselines above 255 or
// negative, y beyond 16 bits or negative, transparencies whose low byte
// alone would be 255 (invisible) or whose low half alone would be seen, a
// room that differs only above its low 16 bits, flag bits next to the ones
// that count. The player is character 2; no two keys are equal.
Room fieldWidths() {
    Room room{"field widths", {}, {}, 2, {}, {}};
    room.objects = {
        {1, 0, 0x0102, 40, 0},    // baseline 258
        {1, 0, -3, 70000, 0},     // baseline not above 0: y
        {1, -65533, 0, 500, 0},   // transparent 0xFFFF0003, negative: not listed
        {2, 99, 0, -70000, 3},    // merged, seen: -70000 + 1000
        {1, 0, 0, 300, 0xFD},     // every flag bit but 2: no bonus
        {1, 0x100FF, 0, 510, 0},  // transparent 65791, low byte 255: listed
    };
    room.characters = {
        {5, 0, 0, 600, 0},                          // room 5, player in 0x10005
        {0x10005, 0x1FF, 0, 700, 0},                // transparency 511, low byte 255: listed
        {0x10005, 0, 0, 0x12345, 0x80},             // 74565 + 1000
        {0x10005, 99, 0x0203, 10, ~int32_t{0x80}},  // baseline 515, no bonus
        {0x10005, -254, 0, 720, 0},                 // 0xFF02, negative: not listed
    };
    for (int32_t a = 1; a <= 14; ++a) {
        room.baselines.push_back(10 * a + 1);
    }
    room.baselines.push_back(-100000);
    room.expected = {area(15, -100000), object(3, -69000)};
    for (int32_t a = 1; a <= 14; ++a) {
        room.expected.push_back(area(a, 10 * a + 1));
    }
    room.expected.insert(room.expected.end(),
                         {object(0, 258), object(4, 300), object(5, 510), character(3, 515),
                          character(1, 700), object(1, 70000), character(2, 75565)});
    return room;
}

// Transparency as the engine stores it: a script's 0 to 100 through the
// engine's setter, and stored values the setter never makes. A thing is
// listed while its Transparency reads back below 100: 0 and 1 to 98 are
// (1 is stored as 247, 60 as 100), 99 (stored 2) and 100 (stored 255) are
// not; stored 1 reads back as 100, 256 as -2 and -1 as 100. Objects have
// keys 10 to 100, characters 11 to 101; the player is character 0.
Room engineTransparencies() {
    Room room{"engine transparencies", {}, {}, 0, {}, {}};
    const struct {
        int32_t stored;
        bool listed;
    } values[] = {
        {engineTransparency(0), true},
        {engineTransparency(1), true},
        {engineTransparency(50), true},
        {engineTransparency(60), true},
        {engineTransparency(61), true},
        {engineTransparency(99), false},
        {engineTransparency(100), false},
        {1, false},
        {256, true},
        {-1, false},
    };
    room.characters.push_back({5, 0, 0, 1, 0});
    room.expected.push_back(character(0, 1));
    int32_t key = 10;
    for (const auto& value : values) {
        room.objects.push_back({1, value.stored, 0, key, 0});
        room.characters.push_back({5, static_cast<int16_t>(value.stored), 0, key + 1, 0});
        if (value.listed) {
            room.expected.push_back(object(static_cast<int32_t>(room.objects.size()) - 1, key));
            room.expected.push_back(
                character(static_cast<int32_t>(room.characters.size()) - 1, key + 1));
        }
        key += 10;
    }
    for (int32_t a = 1; a <= 15; ++a) {
        room.baselines.push_back(1000 + a);
        room.expected.push_back(area(a, 1000 + a));
    }
    return room;
}

// Baselines that need all 16 bits of their field: above 127 (a signed byte
// would make them negative, so y would be taken) and above 255, and
// negative ones whose low byte alone would read as a positive baseline
// (-130 is 0xFF7E, -200 is 0xFF38), for which y is the key. The player is
// character 0, in room 5; no two keys are equal.
Room sixteenBitBaselines() {
    Room room{"16-bit baselines", {}, {}, 0, {}, {}};
    room.objects = {
        {1, 0, 200, 10, 0},    // key 200
        {1, 0, 300, 20, 0},    // key 300
        {1, 0, -200, 250, 0},  // key y: 250
    };
    room.characters = {
        {5, 0, 130, 5, 0},     // key 130
        {5, 0, 301, 7, 0},     // key 301
        {5, 0, -130, 260, 0},  // key y: 260
    };
    for (int32_t a = 1; a <= 15; ++a) {
        room.baselines.push_back(1000 + a);
    }
    room.expected = {character(0, 130), object(0, 200), object(2, 250),
                     character(2, 260), object(1, 300), character(1, 301)};
    for (int32_t a = 1; a <= 15; ++a) {
        room.expected.push_back(area(a, 1000 + a));
    }
    return room;
}

// One CalculateThings asks for the counts, the player and the player's
// record, then every object, every character and the fifteen baselines.
std::vector<std::string> calculateThingsCalls(const Room& room) {
    std::vector<std::string> calls = {"GetNumObjects()", "GetNumCharacters()",
                                      "GetPlayerCharacter()",
                                      "GetCharacter(" + std::to_string(room.player) + ")"};
    for (size_t i = 0; i < room.objects.size(); ++i) {
        calls.push_back("GetObject(" + std::to_string(i) + ")");
    }
    for (size_t i = 0; i < room.characters.size(); ++i) {
        calls.push_back("GetCharacter(" + std::to_string(i) + ")");
    }
    for (int32_t a = 1; a <= 15; ++a) {
        calls.push_back("GetWalkbehindBaseline(" + std::to_string(a) + ")");
    }
    return calls;
}

// Puts the room's records, player and baselines into the host.
void fill(RawEngine& engine, const Room& room) {
    for (const ObjectFields& fields : room.objects) {
        engine.addObject(fields);
    }
    for (const CharacterFields& fields : room.characters) {
        engine.addCharacter(fields);
    }
    engine.playerCharacter = room.player;
    for (size_t a = 0; a < room.baselines.size(); ++a) {
        engine.walkBehindBaselines[a + 1] = room.baselines[a];
    }
}

std::vector<Thing> listedBy(const PluginScriptFunctions& script, int32_t count) {
    std::vector<Thing> listed;
    for (int32_t i = 0; i < count; ++i) {
        listed.push_back(
            {script.Objindex(i), script.Chrindex(i), script.Walkindex(i), script.Baseindex(i)});
    }
    return listed;
}

class CalculateThingsOverRecords : public ::testing::TestWithParam<std::tuple<Room, uint32_t>> {};

// The list and the exact calls, whatever noise fills the unread bytes of
// the records.
TEST_P(CalculateThingsOverRecords, ListsTheRoomInKeyOrder) {
    const Room& room = std::get<0>(GetParam());
    RawPlugin plugin;
    RawEngine engine(26, 77);
    engine.recordNoise = std::get<1>(GetParam());
    fill(engine, room);
    PluginScriptFunctions script{};
    ASSERT_NO_FATAL_FAILURE(start(plugin, engine, script));

    const int32_t count = script.CalculateThings();
    ASSERT_EQ(engine.log.violations, std::vector<std::string>{});
    EXPECT_EQ(engine.log.calls(), calculateThingsCalls(room));
    ASSERT_EQ(count, static_cast<int32_t>(room.expected.size()));
    EXPECT_EQ(listedBy(script, count), room.expected);
    EXPECT_EQ(engine.log.calls(), calculateThingsCalls(room)) << "the queries ask the host nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Rooms, CalculateThingsOverRecords,
    ::testing::Combine(::testing::Values(workedExample(), fieldWidths(), sixteenBitBaselines(),
                                         engineTransparencies()),
                       ::testing::Values(0x2545F491u, 0xDEADBEEFu, 0x00000001u)));

// ---------------------------------------------------------------------------
// CalculateThings on engine 4: handles, read through its script functions

const char* const engine4Functions[] = {
    "Object::get_Visible",         "Object::get_Transparency",
    "Object::get_Baseline",        "Object::get_Y",
    "Character::get_Room",         "Character::get_y",
    "Character::get_Transparency", "Character::get_Baseline",
};

// What one CalculateThings must do and give on engine 4, from the rules
// alone: an object is listed when Visible (`on` 1) and its Transparency
// reads below 100, a character when in the player's room and its
// Transparency reads below 100; the key is the baseline when above 0, else
// y, with nothing added; each thing's functions are called in the order
// Visible or Room, Transparency, Baseline, Y, up to the one that passes it
// over, and Y only for a baseline not above 0.
struct Engine4Model {
    std::vector<std::string> calls;
    std::vector<Thing> list;
};

Engine4Model engine4Model(const Room& room, bool firstCall) {
    Engine4Model model;
    if (firstCall) {
        for (const char* name : engine4Functions) {
            model.calls.push_back(std::string("GetScriptFunctionAddress(") + name + ")");
        }
    }
    const std::string player = std::to_string(room.player);
    model.calls.insert(model.calls.end(),
                       {"GetNumObjects()", "GetNumCharacters()", "GetPlayerCharacter()",
                        "GetCharacter(" + player + ")", "Character::get_Room(" + player + ")"});
    const int32_t playerRoom = room.characters.at(static_cast<size_t>(room.player)).room;
    auto key = [&](const std::string& kind, const std::string& number, int16_t baseline,
                   int32_t y) {
        model.calls.push_back(kind + "::get_Baseline(" + number + ")");
        if (baseline > 0) {
            return static_cast<int32_t>(baseline);
        }
        model.calls.push_back(kind + (kind == "Object" ? "::get_Y(" : "::get_y(") + number + ")");
        return y;
    };
    for (size_t i = 0; i < room.objects.size(); ++i) {
        const ObjectFields& object = room.objects[i];
        const std::string number = std::to_string(i);
        model.calls.push_back("GetObject(" + number + ")");
        model.calls.push_back("Object::get_Visible(" + number + ")");
        if (object.on != 1) {
            continue;
        }
        model.calls.push_back("Object::get_Transparency(" + number + ")");
        if (scriptTransparency(object.transparent) >= 100) {
            continue;
        }
        model.list.push_back(
            {static_cast<int32_t>(i), -1, -1, key("Object", number, object.baseline, object.y)});
    }
    for (size_t i = 0; i < room.characters.size(); ++i) {
        const CharacterFields& character = room.characters[i];
        const std::string number = std::to_string(i);
        model.calls.push_back("GetCharacter(" + number + ")");
        model.calls.push_back("Character::get_Room(" + number + ")");
        if (character.room != playerRoom) {
            continue;
        }
        model.calls.push_back("Character::get_Transparency(" + number + ")");
        if (scriptTransparency(character.transparency) >= 100) {
            continue;
        }
        model.list.push_back({-1, static_cast<int32_t>(i), -1,
                              key("Character", number, character.baseline, character.y)});
    }
    for (int32_t a = 1; a <= 15; ++a) {
        model.calls.push_back("GetWalkbehindBaseline(" + std::to_string(a) + ")");
        model.list.push_back(area(a, room.baselines.at(static_cast<size_t>(a - 1))));
    }
    for (size_t i = 0; i + 1 < model.list.size(); ++i) {
        for (size_t j = i + 1; j < model.list.size(); ++j) {
            if (model.list[j].baseline < model.list[i].baseline) {
                std::swap(model.list[i], model.list[j]);
            }
        }
    }
    return model;
}

class CalculateThingsOnEngine4 : public ::testing::TestWithParam<std::tuple<Room, bool>> {};

// The list and the exact calls of the model, twice: the functions are
// looked up by the first call only. No record is read: GetObject and
// GetCharacter hand out handles, and a plugin reading them at 3.6's
// offsets reads past an object's two words (caught by the sanitizers) or a
// character's noise, and gives another list.
TEST_P(CalculateThingsOnEngine4, ListsThroughTheScriptFunctions) {
    const Room& room = std::get<0>(GetParam());
    RawPlugin plugin;
    RawEngine engine(30, 77);
    Engine4Answers answers;
    answers.lowerCaseCharacterY = std::get<1>(GetParam());
    engine.actAsEngine4(answers);
    fill(engine, room);
    PluginScriptFunctions script{};
    ASSERT_NO_FATAL_FAILURE(start(plugin, engine, script));

    for (const bool firstCall : {true, false}) {
        SCOPED_TRACE(firstCall ? "first call" : "second call");
        const Engine4Model model = engine4Model(room, firstCall);
        const int32_t count = script.CalculateThings();
        ASSERT_EQ(engine.log.violations, std::vector<std::string>{});
        std::vector<std::string> expectedCalls = model.calls;
        if (firstCall && !std::get<1>(GetParam())) {
            // get_y is asked first; without it, get_Y.
            const auto y = std::find(expectedCalls.begin(), expectedCalls.end(),
                                     "GetScriptFunctionAddress(Character::get_y)");
            expectedCalls.insert(y + 1, "GetScriptFunctionAddress(Character::get_Y)");
        }
        EXPECT_EQ(engine.log.calls(), expectedCalls);
        ASSERT_EQ(count, static_cast<int32_t>(model.list.size()));
        EXPECT_EQ(listedBy(script, count), model.list);
        engine.log.clearCalls();
    }
}

INSTANTIATE_TEST_SUITE_P(Rooms, CalculateThingsOnEngine4,
                         ::testing::Combine(::testing::Values(workedExample(), fieldWidths(),
                                                              sixteenBitBaselines(),
                                                              engineTransparencies()),
                                            ::testing::Bool()));

// With any one of the eight functions missing, each CalculateThings ends
// the game with one AbortGame naming the first missing one and asks
// nothing more, and the table stays as it was. A second startup forgets it:
// on an engine that has them all the list is made.
TEST(CalculateThingsOnEngine4, RefusesPlainlyWhenAFunctionIsMissing) {
    for (const char* missing : engine4Functions) {
        SCOPED_TRACE(missing);
        RawPlugin plugin;
        RawEngine engine(30, 77);
        Engine4Answers answers;
        answers.missingFunctions = {missing};
        if (std::string(missing) == "Character::get_y") {
            answers.missingFunctions.push_back("Character::get_Y");
        }
        engine.actAsEngine4(answers);
        const Room room = workedExample();
        fill(engine, room);
        PluginScriptFunctions script{};
        ASSERT_NO_FATAL_FAILURE(start(plugin, engine, script));

        EXPECT_EQ(script.CalculateThings(), 0);
        ASSERT_EQ(engine.log.violations, std::vector<std::string>{});
        std::vector<std::string> calls = engine.log.calls();
        ASSERT_FALSE(calls.empty());
        const std::string abort = calls.back();
        calls.pop_back();
        for (const std::string& call : calls) {
            EXPECT_EQ(call.rfind("GetScriptFunctionAddress(", 0), 0u) << call;
        }
        EXPECT_EQ(abort.rfind("AbortGame(Varnathe", 0), 0u) << abort;
        EXPECT_NE(abort.find(std::string(" ") + missing + ","), std::string::npos) << abort;
        EXPECT_NE(abort.find("newer Varnathe"), std::string::npos) << abort;
        EXPECT_EQ(script.Objindex(0), 0) << "the table at load is untouched";

        engine.log.clearCalls();
        EXPECT_EQ(script.CalculateThings(), 0);
        EXPECT_EQ(engine.log.calls(), std::vector<std::string>{abort});

        engine.log.clearCalls();
        engine.actAsEngine4();
        ASSERT_NO_FATAL_FAILURE(start(plugin, engine, script));
        const Engine4Model model = engine4Model(room, true);
        EXPECT_EQ(script.CalculateThings(), static_cast<int32_t>(model.list.size()));
        EXPECT_EQ(engine.log.calls(), model.calls);
    }
}

// The first number of GetEngineVersion's text decides; anything that does
// not start with a number is 3.6. On 3.6 the list starts with the counts;
// on engine 4 with the look-ups, which this 3.6-laid-out host refuses.
TEST(EngineGeneration, TheFirstNumberOfTheVersionTextDecides) {
    const struct {
        const char* text;
        bool engine4;
    } cases[] = {
        {"3.6.2.21", false},
        {"3.6.3.0", false},
        {"4.0.0.33", true},
        {"4.0.0.33 Beta", true},
        {"10.1.0.0", true},
        {"0004.0", true},
        {"99999999999999999999.0", true},
        {"3", false},
        {"", false},
        {"v4.0", false},
        {" 4.0", false},
        {nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text != nullptr ? c.text : "null");
        RawPlugin plugin;
        RawEngine engine(30, 77);
        engine.versionText = c.text;
        fill(engine, workedExample());
        PluginScriptFunctions script{};
        ASSERT_NO_FATAL_FAILURE(start(plugin, engine, script));
        script.CalculateThings();
        ASSERT_EQ(engine.log.violations, std::vector<std::string>{});
        const std::vector<std::string> calls = engine.log.calls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.front(),
                  c.engine4 ? "GetScriptFunctionAddress(Object::get_Visible)" : "GetNumObjects()");
    }
}

// A second startup asks again: an engine that answered 4 and then 3.6 is
// read by its records.
TEST(EngineGeneration, ASecondStartupAsksAgain) {
    RawPlugin plugin;
    RawEngine engine(30, 77);
    engine.actAsEngine4();
    const Room room = workedExample();
    fill(engine, room);
    PluginScriptFunctions script{};
    ASSERT_NO_FATAL_FAILURE(start(plugin, engine, script));
    ASSERT_NE(script.CalculateThings, nullptr);
    EXPECT_EQ(script.CalculateThings(), static_cast<int32_t>(engine4Model(room, true).list.size()));

    engine.versionText = "3.6.2.21";
    engine.engine4 = false;
    engine.log.clearCalls();
    ASSERT_NO_FATAL_FAILURE(start(plugin, engine, script));
    ASSERT_EQ(script.CalculateThings(), static_cast<int32_t>(room.expected.size()));
    EXPECT_EQ(engine.log.calls(), calculateThingsCalls(room));
    EXPECT_EQ(listedBy(script, static_cast<int32_t>(room.expected.size())), room.expected);
}

// ---------------------------------------------------------------------------
// DrawBoxBlur on sprites of the host's

struct BlurCase {
    const char* name;
    int32_t width, height, radius;
    std::vector<uint32_t> pixels, expected;  // row by row from the top
};

void PrintTo(const BlurCase& c, std::ostream* out) {
    *out << c.name;
}

class DrawBoxBlurOnHostSprite : public ::testing::TestWithParam<BlurCase> {};

// In place, reading pixels the blur has already written, and opaque after;
// nothing outside the sprite's rows is touched, and the one sprite is taken
// and released once.
TEST_P(DrawBoxBlurOnHostSprite, BlursInPlaceThroughTheSpritesRows) {
    const BlurCase& c = GetParam();
    RawPlugin plugin;
    RawEngine engine(26, 77);
    RawBitmap& sprite = engine.addSprite(7, c.width, c.height);
    for (int32_t y = 0; y < c.height; ++y) {
        for (int32_t x = 0; x < c.width; ++x) {
            sprite.setPixel(x, y,
                            c.pixels[static_cast<size_t>(y) * static_cast<size_t>(c.width) +
                                     static_cast<size_t>(x)]);
        }
    }
    PluginScriptFunctions script{};
    ASSERT_NO_FATAL_FAILURE(start(plugin, engine, script));

    script.DrawBoxBlur(7, c.radius);

    ASSERT_EQ(engine.log.violations, std::vector<std::string>{});
    EXPECT_EQ(engine.log.calls(), (std::vector<std::string>{
                                      "GetSpriteGraphic(7)", "GetRawBitmapSurface(sprite 7)",
                                      "GetBitmapDimensions(sprite 7)",
                                      "ReleaseBitmapSurface(sprite 7)", "NotifySpriteUpdated(7)"}));
    std::vector<uint32_t> blurred;
    for (int32_t y = 0; y < c.height; ++y) {
        for (int32_t x = 0; x < c.width; ++x) {
            blurred.push_back(sprite.pixel(x, y));
        }
    }
    EXPECT_EQ(blurred, c.expected);
    EXPECT_TRUE(sprite.guardsIntact());
    EXPECT_TRUE(engine.allSurfacesReleased());
}

INSTANTIATE_TEST_SUITE_P(
    Sprites, DrawBoxBlurOnHostSprite,
    ::testing::Values(BlurCase{"row of three",
                               3,
                               1,
                               1,
                               {0x000000FFu, 0x00000000u, 0x00000000u},
                               {0xFF0000AAu, 0xFF000038u, 0xFF000012u}},
                      BlurCase{"two by two",
                               2,
                               2,
                               1,
                               {0x000000FFu, 0x00000000u, 0x00000000u, 0x00000000u},
                               {0xFF000071u, 0xFF000025u, 0xFF000025u, 0xFF00000Cu}}));

// ---------------------------------------------------------------------------
// ReadWalkBehindIntoSprite over a host mask

struct WalkBehindCase {
    int32_t baseline;
    std::vector<std::string> copied;  // 'S' where the source word lands
};

void PrintTo(const WalkBehindCase& c, std::ostream* out) {
    *out << "baseline " << c.baseline;
}

class ReadWalkBehindOnHostBitmaps : public ::testing::TestWithParam<WalkBehindCase> {};

// Mask areas as hex digits over a 4x3 room, 0 for none. Area 2's baseline
// differs from 100 only above 16 bits; areas 4 to 14 have baseline 0 but no
// pixel, so a search for 0 finds nothing unless area 0 is taken for one.
const char* const maskRows[] = {"0123", "30f1", "210f"};

uint8_t hexDigit(char digit) {
    return static_cast<uint8_t>(digit <= '9' ? digit - '0' : digit - 'a' + 10);
}

TEST_P(ReadWalkBehindOnHostBitmaps, CopiesWholeWordsOfTheMatchingAreas) {
    RawPlugin plugin;
    RawEngine engine(26, 77);
    RawBitmap& target = engine.addSprite(11, 4, 3);
    RawBitmap& source = engine.addSprite(12, 4, 3);
    RawBitmap& mask = engine.setWalkBehindMask(4, 3);
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            const uint32_t place = static_cast<uint32_t>(y) << 4 | static_cast<uint32_t>(x);
            target.setPixel(x, y, 0x7A7A7A00u | place);
            source.setPixel(x, y, 0xC5C5C500u | place);
            mask.setByte(x, y, hexDigit(maskRows[y][x]));
        }
    }
    engine.walkBehindBaselines[1] = 100;
    engine.walkBehindBaselines[2] = 100 + 0x10000;
    engine.walkBehindBaselines[3] = 100;
    engine.walkBehindBaselines[15] = 200;
    PluginScriptFunctions script{};
    ASSERT_NO_FATAL_FAILURE(start(plugin, engine, script));

    script.ReadWalkBehindIntoSprite(11, 12, GetParam().baseline);

    ASSERT_EQ(engine.log.violations, std::vector<std::string>{});
    std::vector<std::string> copied;
    for (int32_t y = 0; y < 3; ++y) {
        std::string row;
        for (int32_t x = 0; x < 4; ++x) {
            const uint32_t place = static_cast<uint32_t>(y) << 4 | static_cast<uint32_t>(x);
            const uint32_t word = target.pixel(x, y);
            row += word == (0xC5C5C500u | place) ? 'S' : word == (0x7A7A7A00u | place) ? '.' : '?';
        }
        copied.push_back(row);
    }
    EXPECT_EQ(copied, GetParam().copied);

    const std::vector<std::string> calls = engine.log.calls();
    int roomMaskCalls = 0;
    for (const std::string& call : calls) {
        EXPECT_NE(call, "GetWalkbehindBaseline(0)");
        if (call.rfind("GetRoomMask(", 0) == 0) {
            EXPECT_EQ(call, "GetRoomMask(2)");
            ++roomMaskCalls;
        }
    }
    EXPECT_EQ(roomMaskCalls, 1);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "ReleaseBitmapSurface(sprite 11)");
    EXPECT_EQ(calls.back(), "NotifySpriteUpdated(11)") << "announced whatever was copied";
    EXPECT_TRUE(engine.allSurfacesReleased());
    EXPECT_TRUE(target.guardsIntact() && source.guardsIntact() && mask.guardsIntact());
}

INSTANTIATE_TEST_SUITE_P(Baselines, ReadWalkBehindOnHostBitmaps,
                         ::testing::Values(WalkBehindCase{100, {".S.S", "S..S", ".S.."}},
                                           WalkBehindCase{100 + 0x10000, {"..S.", "....", "S..."}},
                                           WalkBehindCase{200, {"....", "..S.", "...S"}},
                                           WalkBehindCase{0, {"....", "....", "...."}}));

// ---------------------------------------------------------------------------
// Sprite changes announced to the renderer

struct AnnounceCase {
    const char* name;
    int32_t version;
    int32_t width, height;  // of the sprites and the mask
    bool announced;
};

void PrintTo(const AnnounceCase& c, std::ostream* out) {
    *out << c.name;
}

class SpriteChangeAnnounced : public ::testing::TestWithParam<AnnounceCase> {};

// Each of the two sprite functions announces the sprite it wrote once,
// after its last release, on an interface that has the operation and when
// there were pixels to visit; an older table has no such slot.
TEST_P(SpriteChangeAnnounced, OnceAfterTheLastReleaseFromVersion15) {
    const AnnounceCase& c = GetParam();
    RawPlugin plugin;
    RawEngine engine(c.version, 77);
    engine.addSprite(3, c.width, c.height);
    engine.addSprite(4, c.width, c.height);
    engine.setWalkBehindMask(c.width, c.height);
    PluginScriptFunctions script{};
    ASSERT_NO_FATAL_FAILURE(start(plugin, engine, script));

    const struct {
        const char* function;
        std::function<void()> call;
        const char* lastRelease;
        const char* notice;
    } calls[] = {
        {"DrawBoxBlur", [&] { script.DrawBoxBlur(3, 2); }, "ReleaseBitmapSurface(sprite 3)",
         "NotifySpriteUpdated(3)"},
        {"ReadWalkBehindIntoSprite", [&] { script.ReadWalkBehindIntoSprite(4, 3, 0); },
         "ReleaseBitmapSurface(sprite 4)", "NotifySpriteUpdated(4)"},
    };
    for (const auto& call : calls) {
        engine.log.clearCalls();
        call.call();
        ASSERT_EQ(engine.log.violations, std::vector<std::string>{}) << call.function;
        std::vector<std::string> log = engine.log.calls();
        ASSERT_FALSE(log.empty()) << call.function;
        int notices = 0;
        for (const std::string& entry : log) {
            notices += entry.rfind("NotifySpriteUpdated(", 0) == 0 ? 1 : 0;
        }
        if (c.announced) {
            EXPECT_EQ(notices, 1) << call.function;
            EXPECT_EQ(log.back(), call.notice) << call.function;
            log.pop_back();
        } else {
            EXPECT_EQ(notices, 0) << call.function;
        }
        EXPECT_EQ(log.back(), call.lastRelease) << call.function;
    }
}

INSTANTIATE_TEST_SUITE_P(Interfaces, SpriteChangeAnnounced,
                         ::testing::Values(AnnounceCase{"version 13", 13, 4, 3, false},
                                           AnnounceCase{"version 14", 14, 4, 3, false},
                                           AnnounceCase{"version 15", 15, 4, 3, true},
                                           AnnounceCase{"version 30", 30, 4, 3, true},
                                           AnnounceCase{"no columns", 30, 0, 3, false},
                                           AnnounceCase{"no rows", 30, 4, 0, false}),
                         [](const ::testing::TestParamInfo<AnnounceCase>& info) {
                             std::string name = info.param.name;
                             for (char& letter : name) {
                                 letter = letter == ' ' ? '_' : letter;
                             }
                             return name;
                         });

// ---------------------------------------------------------------------------
// The editor side

const std::string scriptHeader =
    "import void DrawBoxBlur(int spriteD, int radius);\r\n"
    "import void ReadWalkBehindIntoSprite(int sprite,int bgsprite,int walkbehindBaseline);\r\n"
    "import int CalculateThings();\r\n"
    "import int Objindex(int i);\r\n"
    "import int Chrindex(int i);\r\n"
    "import int Walkindex(int i);\r\n"
    "import int Baseindex(int i);\r\n";

// The header goes to slot 2 at startup and the same address to slot 3 at
// shutdown; the editor's own slots 0 and 1 are never called, and the
// object, pluginId included, is left as it was.
TEST(EditorLayout, RegistersAndWithdrawsTheHeaderThroughItsSlots) {
    ASSERT_EQ(scriptHeader.size(), 287u);
    RawPlugin plugin;
    RawEditor editor(1, 0);
    const std::vector<unsigned char> before = editor.objectSnapshot();

    EXPECT_EQ(plugin.editorStartup(editor.object()), 0);
    ASSERT_EQ(editor.log.violations, std::vector<std::string>{});
    EXPECT_EQ(editor.log.calls(),
              std::vector<std::string>{"RegisterScriptHeader(" + scriptHeader + ")"});

    plugin.editorShutdown();
    ASSERT_EQ(editor.log.violations, std::vector<std::string>{});
    const std::vector<const char*> registered = editor.log.textsOf("RegisterScriptHeader");
    const std::vector<const char*> withdrawn = editor.log.textsOf("UnregisterScriptHeader");
    ASSERT_EQ(registered.size(), 1u);
    ASSERT_EQ(withdrawn.size(), 1u);
    EXPECT_EQ(withdrawn[0], registered[0]);
    EXPECT_EQ(editor.log.calls().size(), 2u);
    EXPECT_EQ(editor.objectSnapshot(), before);
}

// An editor older than version 1 is refused without a call; pluginId holds
// an acceptable version, so reading it instead of `version` is caught.
TEST(EditorLayout, RefusesVersionZeroWithoutACall) {
    RawPlugin plugin;
    RawEditor editor(0, 1);
    const std::vector<unsigned char> before = editor.objectSnapshot();
    EXPECT_EQ(plugin.editorStartup(editor.object()), -1);
    EXPECT_EQ(editor.log.violations, std::vector<std::string>{});
    EXPECT_EQ(editor.log.calls(), std::vector<std::string>{});
    EXPECT_EQ(editor.objectSnapshot(), before);
}

}  // namespace
