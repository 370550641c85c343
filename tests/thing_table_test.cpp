// The draw-order list through CalculateThings and its four queries, with a
// stand-in room: the documented example, the key rules, Transparency as the
// engine stores it, the exchange sort's order of equal keys, leftovers of an
// earlier call, the engine calls of one call, and what happens past the
// table's room or outside its slots.
//
// Records hold what the engine's records hold: Transparency on the engine's
// own scale (standin/transparency.h), so `seen(T)` is a script's
// Transparency T as stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "standin/transparency.h"
#include "tests/loaded_plugin.h"

namespace {

constexpr int16_t seen(int32_t percent) {
    return static_cast<int16_t>(storedTransparency(percent));
}
constexpr int16_t invisible = seen(100);

// Fields without a parameter stay zero from the value-initialization. The arguments are on,
// transparent, baseline, y, flags, so object(1, 0, 90, 200, 2) is an object that is on, with
// baseline 90 and y 200.
AGSObject object(uint8_t on, int32_t transparent, int16_t baseline, int32_t y, uint8_t flags = 0) {
    AGSObject record{};
    record.on = on;
    record.transparent = transparent;
    record.baseline = baseline;
    record.y = y;
    record.flags = flags;
    return record;
}

// The order differs from object(): the room comes first and the transparency after y, so
// character(5, 0, 150, 0) is in room 5 with baseline 0, y 150 and transparency 0.
AGSCharacter character(int32_t room, int16_t baseline, int32_t y, int16_t transparency,
                       int32_t flags = 0) {
    AGSCharacter record{};
    record.room = room;
    record.baseline = baseline;
    record.y = y;
    record.transparency = transparency;
    record.flags = flags;
    return record;
}

// A character whose `on` is 0, as the player in a room that does not show
// the player character.
AGSCharacter hidden(AGSCharacter record) {
    record.on = 0;
    return record;
}

void addObject(Room& room, const AGSObject& record) {
    RoomObject thing;
    thing.record = record;
    room.objects.push_back(thing);
}

// A character's number is its position in the vector, as an object's is, so the order of the calls
// decides which number a test must expect. The tests that leave room.player alone count on the
// first character added being the player.
void addCharacter(Room& room, const AGSCharacter& record) {
    RoomCharacter thing;
    thing.record = record;
    room.characters.push_back(thing);
}

// One slot as the four queries report it. In a listed entry exactly one of the three indexes is
// set and the other two are -1.
struct Entry {
    int32_t objIndex, chrIndex, walkIndex, baseline;
    bool operator==(const Entry& other) const {
        return objIndex == other.objIndex && chrIndex == other.chrIndex &&
               walkIndex == other.walkIndex && baseline == other.baseline;
    }
};

// gtest finds this by argument-dependent lookup and prints entries readably when a comparison
// fails, instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const Entry& entry) {
    return out << "{" << entry.objIndex << ", " << entry.chrIndex << ", " << entry.walkIndex << ", "
               << entry.baseline << "}";
}

Entry objectEntry(int32_t number, int32_t key) {
    return {number, -1, -1, key};
}
Entry characterEntry(int32_t number, int32_t key) {
    return {-1, number, -1, key};
}
Entry areaEntry(int32_t area, int32_t key) {
    return {-1, -1, area, key};
}

// The entries 0 .. count-1, as a script reads them.
std::vector<Entry> readTable(const ScriptFunctions& script, int32_t count) {
    std::vector<Entry> entries;
    for (int32_t i = 0; i < count; ++i) {
        entries.push_back(
            {script.Objindex(i), script.Chrindex(i), script.Walkindex(i), script.Baseindex(i)});
    }
    return entries;
}

// The room of the documented whole-call example. Its character 2 has a
// stored transparency of 100, which a script reads back as 60: it is listed.
void buildExampleRoom(Room& room) {
    // Object 0 gets key 140 from its y, object 1 is off, and object 2 gets 90 + 1000 = 1090
    // because of its flag. Character 0 gets 150, character 1 is in another room than the player,
    // and character 2 has transparency 100.
    addObject(room, object(1, 0, 0, 140));
    addObject(room, object(0, 0, 0, 0));
    addObject(room, object(1, 0, 90, 200, 2));
    addCharacter(room, character(5, 0, 150, 0));
    addCharacter(room, character(7, 0, 0, 0));
    addCharacter(room, character(5, 0, 0, 100));
    room.player = 0;
    room.walkBehindBaselines[1] = 120;
    room.walkBehindBaselines[2] = 150;
}

TEST(CalculateThings, DocumentedWholeCallExample) {
    StartedPlugin plugin;
    buildExampleRoom(plugin.engine.room);
    ASSERT_EQ(plugin.script.CalculateThings(), 19);
    // Character 2's key 0 stood ahead of areas 3 to 15 when the pass for
    // position 0 began, so it ends first among the keys of 0.
    std::vector<Entry> expected = {characterEntry(2, 0)};
    for (int32_t area = 3; area <= 15; ++area) {
        expected.push_back(areaEntry(area, 0));
    }
    expected.push_back(areaEntry(1, 120));
    expected.push_back(objectEntry(0, 140));
    expected.push_back(areaEntry(2, 150));
    expected.push_back(characterEntry(0, 150));
    expected.push_back(objectEntry(2, 1090));
    EXPECT_EQ(readTable(plugin.script, 19), expected);
    EXPECT_TRUE(plugin.engine.violations.empty());
}

// The four opening questions, then every record in number order (the
// player's fetched again in its turn), then the fifteen baselines; the
// queries ask nothing.
TEST(CalculateThings, EngineCallsOfOneCall) {
    StartedPlugin plugin;
    buildExampleRoom(plugin.engine.room);
    // A player other than character 0 tells the opening fetch, GetCharacter(2), apart from the
    // first fetch of the pass over all characters.
    plugin.engine.room.player = 2;
    plugin.script.CalculateThings();
    std::vector<std::string> expected = {
        "GetNumObjects()", "GetNumCharacters()", "GetPlayerCharacter()", "GetCharacter(2)",
        "GetObject(0)",    "GetObject(1)",       "GetObject(2)",         "GetCharacter(0)",
        "GetCharacter(1)", "GetCharacter(2)",
    };
    for (int32_t area = 1; area <= 15; ++area) {
        expected.push_back("GetWalkbehindBaseline(" + std::to_string(area) + ")");
    }
    EXPECT_EQ(plugin.engine.calls, expected);
    plugin.engine.clearLog();
    readTable(plugin.script, 128);
    EXPECT_TRUE(plugin.engine.calls.empty());
}

// The four opening questions are asked even with nothing in the room.
TEST(CalculateThings, EmptyRoomListsTheSortedAreas) {
    StartedPlugin plugin;
    addCharacter(plugin.engine.room, character(3, 0, 0, invisible));  // the player, invisible
    const int32_t baselines[16] = {0, 50, 40, 30, 20, 10, 0, -5, 90, 90, 1, 2, 3, 4, 5, 6};
    for (int32_t area = 1; area <= 15; ++area) {
        plugin.engine.room.walkBehindBaselines[area] = baselines[area];
    }
    ASSERT_EQ(plugin.script.CalculateThings(), 15);
    const std::vector<Entry> entries = readTable(plugin.script, 15);
    for (size_t i = 0; i + 1 < entries.size(); ++i) {
        EXPECT_LE(entries[i].baseline, entries[i + 1].baseline);
    }
    EXPECT_EQ(entries.front(), areaEntry(7, -5));
    EXPECT_EQ(plugin.engine.count(HostOperation::GetNumObjects), 1);
    EXPECT_EQ(plugin.engine.count(HostOperation::GetCharacter), 2);
}

TEST(CalculateThings, EqualAreaBaselinesKeepAreaOrder) {
    StartedPlugin plugin;
    addCharacter(plugin.engine.room, character(1, 0, 0, invisible));
    for (int32_t area = 1; area <= 15; ++area) {
        plugin.engine.room.walkBehindBaselines[area] = 77;
    }
    ASSERT_EQ(plugin.script.CalculateThings(), 15);
    for (int32_t i = 0; i < 15; ++i) {
        EXPECT_EQ(plugin.script.Walkindex(i), i + 1);
    }
}

// Which things are listed and with which key: one object or character per
// case, in a room whose areas all sort after it.
struct KeyCase {
    // Becomes the test's name, so it must stay distinct from the others once everything but
    // letters and digits is an underscore.
    const char* what;
    bool isObject;
    AGSObject objectRecord;
    AGSCharacter characterRecord;
    bool listed;
    // Not looked at when listed is false.
    int32_t key;
};

class ThingKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ThingKeys, ListsAndKeysAsTheRulesSay) {
    const KeyCase& c = GetParam();
    StartedPlugin plugin;
    Room& room = plugin.engine.room;
    // Character 0 is the player, in room 4, and is never listed itself.
    addCharacter(room, character(4, 0, 0, invisible));
    if (c.isObject) {
        addObject(room, c.objectRecord);
    } else {
        addCharacter(room, c.characterRecord);
    }
    for (int32_t area = 1; area <= 15; ++area) {
        room.walkBehindBaselines[area] = INT32_MAX;
    }
    const int32_t count = plugin.script.CalculateThings();
    ASSERT_EQ(count, c.listed ? 16 : 15);
    if (c.listed) {
        const Entry expected = c.isObject ? objectEntry(0, c.key) : characterEntry(1, c.key);
        EXPECT_EQ(readTable(plugin.script, 1).at(0), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ThingKeys,
    ::testing::Values(
        KeyCase{"object baseline 0 takes y", true, object(1, 0, 0, 140), {}, true, 140},
        KeyCase{"object negative baseline takes y", true, object(1, 0, -3, 60), {}, true, 60},
        KeyCase{"object baseline 1 is its own", true, object(1, 0, 1, 500), {}, true, 1},
        KeyCase{"object Transparency 98 listed", true, object(1, seen(98), 0, 10), {}, true, 10},
        KeyCase{
            "object Transparency 100 passed over", true, object(1, invisible, 0, 10), {}, false, 0},
        KeyCase{"object off passed over", true, object(0, 0, 0, 10), {}, false, 0},
        KeyCase{
            "object merged into the background listed", true, object(2, 0, 0, 10), {}, true, 10},
        KeyCase{"object any non-zero on shown", true, object(0x80, 0, 0, 10), {}, true, 10},
        KeyCase{"object over walk-behinds", true, object(1, 0, 0, 200, 2), {}, true, 1200},
        KeyCase{"object other flag bits ignored", true, object(1, 0, 0, 200, 0xFD), {}, true, 200},
        KeyCase{"object negative y", true, object(1, 0, 0, -20), {}, true, -20},
        KeyCase{"object key wraps at the top",
                true,
                object(1, 0, 0, INT32_MAX, 2),
                {},
                true,
                INT32_MIN + 999},
        KeyCase{"character in room", false, {}, character(4, 0, 150, 0), true, 150},
        KeyCase{"character own baseline", false, {}, character(4, 30, 150, 0), true, 30},
        KeyCase{"character other room", false, {}, character(5, 0, 150, 0), false, 0},
        KeyCase{"character Transparency 100", false, {}, character(4, 0, 150, invisible), false, 0},
        KeyCase{"character Transparency 50", false, {}, character(4, 0, 150, seen(50)), true, 150},
        KeyCase{
            "character hidden is listed", false, {}, hidden(character(4, 0, 150, 0)), true, 150},
        KeyCase{
            "character over walk-behinds", false, {}, character(4, 0, 150, 0, 0x80), true, 1150},
        KeyCase{
            "character bit 2 is not its flag", false, {}, character(4, 0, 150, 0, 2), true, 150}),
    [](const ::testing::TestParamInfo<KeyCase>& info) {
        std::string name = info.param.what;
        for (char& ch : name) {
            if (!isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return name;
    });

// Transparency as the engine stores it: a script's 0 to 100 through the
// engine's setter, and stored values the setter never makes. A thing is
// listed while its Transparency reads back below 100 (0 for 0, 100 for 255,
// else 100 - S * 10 / 25).
struct TransparencyCase {
    const char* what;
    int32_t stored;
    bool listed;
};

const TransparencyCase transparencyCases[] = {
    {"Transparency 0", seen(0), true},
    {"Transparency 1 (stored 247)", seen(1), true},
    {"Transparency 50 (stored 125)", seen(50), true},
    {"Transparency 60 (stored 100)", seen(60), true},
    {"Transparency 61 (stored 97)", seen(61), true},
    {"Transparency 99 (stored 2)", seen(99), false},
    {"Transparency 100 (stored 255)", seen(100), false},
    {"stored 1 reads back 100", 1, false},
    {"stored 3 reads back 99", 3, true},
    {"stored 254 reads back -1", 254, true},
    {"stored 256 reads back -2", 256, true},
    {"stored -1 reads back 100", -1, false},
    {"stored -3 reads back 101", -3, false},
    {"stored 32767", 32767, true},
    {"stored -32768", -32768, false},
};

TEST(CalculateThings, ListsWhatAScriptReadsBelowTransparency100) {
    for (const TransparencyCase& c : transparencyCases) {
        SCOPED_TRACE(c.what);
        StartedPlugin plugin;
        Room& room = plugin.engine.room;
        addCharacter(room, character(4, 0, 0, invisible));  // the player
        addObject(room, object(1, c.stored, 0, 10));
        addCharacter(room, character(4, 0, 20, static_cast<int16_t>(c.stored)));
        for (int32_t area = 1; area <= 15; ++area) {
            room.walkBehindBaselines[area] = 1000;
        }
        const int32_t count = plugin.script.CalculateThings();
        if (c.listed) {
            ASSERT_EQ(count, 17);
            EXPECT_EQ(readTable(plugin.script, 2),
                      (std::vector<Entry>{objectEntry(0, 10), characterEntry(1, 20)}));
        } else {
            EXPECT_EQ(count, 15);
        }
    }
}

// Object records hold 32 bits of transparency: values far outside the
// engine's scale, where S * 10 would overflow 32 bits.
TEST(CalculateThings, ObjectTransparencyOfEveryMagnitude) {
    const TransparencyCase cases[] = {
        {"INT32_MAX", INT32_MAX, true},
        {"INT32_MAX / 10 + 1", INT32_MAX / 10 + 1, true},
        {"0x100FF, low byte 255", 0x100FF, true},
        {"INT32_MIN", INT32_MIN, false},
        {"0xFFFF0003, low half 3", -65533, false},
    };
    for (const TransparencyCase& c : cases) {
        SCOPED_TRACE(c.what);
        StartedPlugin plugin;
        addCharacter(plugin.engine.room, character(4, 0, 0, invisible));
        addObject(plugin.engine.room, object(1, c.stored, 0, 10));
        EXPECT_EQ(plugin.script.CalculateThings(), c.listed ? 16 : 15);
    }
}

TEST(CalculateThings, PlayerIsListedLikeAnyCharacter) {
    StartedPlugin plugin;
    addCharacter(plugin.engine.room, character(2, 0, 90, 0));
    addCharacter(plugin.engine.room, character(2, 0, 80, 0));
    plugin.engine.room.player = 1;
    for (int32_t area = 1; area <= 15; ++area) {
        plugin.engine.room.walkBehindBaselines[area] = 1000;
    }
    ASSERT_EQ(plugin.script.CalculateThings(), 17);
    // The player, character 1, comes first because its key 80 is the smaller, not because it is
    // the player.
    EXPECT_EQ(readTable(plugin.script, 2),
              (std::vector<Entry>{characterEntry(1, 80), characterEntry(0, 90)}));
}

// ---------------------------------------------------------------------------
// The same rooms on 3.6 and on engine 4

// Rooms whose things differ in every way the two engines read alike or
// not: merged objects, things over walk-behind areas, Transparency through
// the stored scale, hidden characters, other rooms, equal keys.
std::vector<std::pair<const char*, Room (*)()>> bothEngineRooms() {
    return {
        {"documented example",
         [] {
             Room room;
             buildExampleRoom(room);
             return room;
         }},
        {"merged and over walk-behinds",
         [] {
             Room room;
             addObject(room, object(2, 0, 0, 50));              // merged: 3.6 only
             addObject(room, object(1, 0, 0, 60, 2));           // +1000 on 3.6
             addObject(room, object(1, seen(99), 0, 70));       // read as 100: neither
             addObject(room, object(1, seen(60), 75, 80));      // baseline 75 on both
             addObject(room, object(3, 0, 0, 90));              // not Visible: 3.6 only
             addCharacter(room, character(4, 0, 55, 0, 0x80));  // +1000 on 3.6
             addCharacter(room, hidden(character(4, 0, 65, seen(1))));
             addCharacter(room, character(4, -5, 85, seen(100)));
             addCharacter(room, character(9, 0, 95, 0));
             for (int32_t area = 1; area <= 15; ++area) {
                 room.walkBehindBaselines[area] = 10 * area;
             }
             return room;
         }},
        {"equal keys",
         [] {
             Room room;
             addCharacter(room, character(0, 0, 5, 0));
             addObject(room, object(1, 0, 0, 5));
             addObject(room, object(1, 0, 5, 300));
             addObject(room, object(1, 0, 0, 3));
             for (int32_t area = 1; area <= 15; ++area) {
                 room.walkBehindBaselines[area] = 5;
             }
             return room;
         }},
    };
}

// Engine 4 reads handles through its script functions and 3.6 reads
// records, yet the lists agree but where 3.6 added 1000 for a thing over
// walk-behind areas (engine 4 has no such setting) or listed an object that
// is shown but not Visible (merged, `on` 2 or more).
TEST(CalculateThingsOnBothEngines, ListsDifferOnlyByTheBonusAndMergedObjects) {
    for (const auto& named : bothEngineRooms()) {
        SCOPED_TRACE(named.first);
        StartedPlugin on3;
        on3.engine.room = named.second();
        const int32_t count3 = on3.script.CalculateThings();
        const std::vector<Entry> list3 = readTable(on3.script, count3);

        StartedPlugin on4(30, true);
        on4.engine.room = named.second();
        const int32_t count4 = on4.script.CalculateThings();
        const std::vector<Entry> list4 = readTable(on4.script, count4);
        EXPECT_EQ(on4.engine.count(HostOperation::GetScriptFunctionAddress), 8);
        for (const std::vector<Entry>* list : {&list3, &list4}) {
            for (size_t i = 0; i + 1 < list->size(); ++i) {
                EXPECT_LE((*list)[i].baseline, (*list)[i + 1].baseline);
            }
        }

        // 3.6's list as engine 4 would have it, as a set of entries.
        const Room& room = on3.engine.room;
        std::vector<Entry> expected;
        for (Entry entry : list3) {
            if (entry.objIndex != -1) {
                const AGSObject& record = room.objects[static_cast<size_t>(entry.objIndex)].record;
                if (record.on != 1) {
                    continue;
                }
                entry.baseline -= (record.flags & 2) != 0 ? 1000 : 0;
            } else if (entry.chrIndex != -1) {
                const AGSCharacter& record =
                    room.characters[static_cast<size_t>(entry.chrIndex)].record;
                entry.baseline -= (record.flags & 0x80) != 0 ? 1000 : 0;
            }
            expected.push_back(entry);
        }
        auto byKind = [](const Entry& a, const Entry& b) {
            return std::tie(a.objIndex, a.chrIndex, a.walkIndex, a.baseline) <
                   std::tie(b.objIndex, b.chrIndex, b.walkIndex, b.baseline);
        };
        std::vector<Entry> got = list4;
        std::sort(expected.begin(), expected.end(), byKind);
        std::sort(got.begin(), got.end(), byKind);
        EXPECT_EQ(got, expected);
    }
}

// On engine 4 a thing's functions are called with the handle GetObject or
// GetCharacter gave, in the fixed order, stopping once it is passed over;
// no record is read (the stand-in's handles hold none).
TEST(CalculateThingsOnBothEngines, Engine4CallsEachThingsFunctionsInOrder) {
    StartedPlugin plugin(30, true);
    Room& room = plugin.engine.room;
    addCharacter(room, character(4, 0, 40, 0));    // the player
    addObject(room, object(1, 0, 7, 10));          // listed by its baseline
    addObject(room, object(2, 0, 0, 10));          // not Visible
    addObject(room, object(1, invisible, 0, 10));  // Transparency 100
    addCharacter(room, character(5, 0, 10, 0));    // another room
    room.player = 0;
    plugin.script.CalculateThings();
    std::vector<std::string> expected;
    for (const char* name :
         {"Object::get_Visible", "Object::get_Transparency", "Object::get_Baseline",
          "Object::get_Y", "Character::get_Room", "Character::get_y", "Character::get_Transparency",
          "Character::get_Baseline"}) {
        expected.push_back(std::string("GetScriptFunctionAddress(") + name + ")");
    }
    expected.insert(expected.end(), {"GetNumObjects()",
                                     "GetNumCharacters()",
                                     "GetPlayerCharacter()",
                                     "GetCharacter(0)",
                                     "ScriptGetter(Character::get_Room 0)",
                                     "GetObject(0)",
                                     "ScriptGetter(Object::get_Visible 0)",
                                     "ScriptGetter(Object::get_Transparency 0)",
                                     "ScriptGetter(Object::get_Baseline 0)",
                                     "GetObject(1)",
                                     "ScriptGetter(Object::get_Visible 1)",
                                     "GetObject(2)",
                                     "ScriptGetter(Object::get_Visible 2)",
                                     "ScriptGetter(Object::get_Transparency 2)",
                                     "GetCharacter(0)",
                                     "ScriptGetter(Character::get_Room 0)",
                                     "ScriptGetter(Character::get_Transparency 0)",
                                     "ScriptGetter(Character::get_Baseline 0)",
                                     "ScriptGetter(Character::get_y 0)",
                                     "GetCharacter(1)",
                                     "ScriptGetter(Character::get_Room 1)"});
    for (int32_t area = 1; area <= 15; ++area) {
        expected.push_back("GetWalkbehindBaseline(" + std::to_string(area) + ")");
    }
    EXPECT_EQ(plugin.engine.calls, expected);
}

// One missing function: one AbortGame naming it, nothing else asked, 0.
TEST(CalculateThingsOnBothEngines, Engine4WithoutAFunctionRefuses) {
    StartedPlugin plugin(30, true);
    plugin.engine.missingScriptFunctions = {"Character::get_Transparency"};
    addCharacter(plugin.engine.room, character(4, 0, 40, 0));
    EXPECT_EQ(plugin.script.CalculateThings(), 0);
    ASSERT_FALSE(plugin.engine.calls.empty());
    EXPECT_EQ(plugin.engine.calls.back(),
              "AbortGame(Varnathe cannot list this room: the engine has no script function "
              "Character::get_Transparency, which the plugin reads objects and characters with. "
              "Look for a newer Varnathe for this engine.)");
    EXPECT_EQ(plugin.engine.count(HostOperation::GetNumObjects), 0);
    EXPECT_EQ(plugin.engine.count(HostOperation::AbortGame), 1);
}

// Keys 5, 5, 3 come out as 3, the second 5, the first 5.
TEST(CalculateThings, ExchangeSortOrderOfEqualKeys) {
    StartedPlugin plugin;
    addObject(plugin.engine.room, object(1, 0, 5, 0));
    addObject(plugin.engine.room, object(1, 0, 5, 0));
    addObject(plugin.engine.room, object(1, 0, 3, 0));
    addCharacter(plugin.engine.room, character(9, 0, 0, invisible));
    for (int32_t area = 1; area <= 15; ++area) {
        plugin.engine.room.walkBehindBaselines[area] = 100;
    }
    ASSERT_EQ(plugin.script.CalculateThings(), 18);
    EXPECT_EQ(readTable(plugin.script, 3),
              (std::vector<Entry>{objectEntry(2, 3), objectEntry(1, 5), objectEntry(0, 5)}));
}

// A negative key sorts ahead of the areas whose baseline is 0.
TEST(CalculateThings, NegativeKeySortsFirst) {
    StartedPlugin plugin;
    addObject(plugin.engine.room, object(1, 0, 0, -20));
    addCharacter(plugin.engine.room, character(0, 0, 0, invisible));
    ASSERT_EQ(plugin.script.CalculateThings(), 16);
    EXPECT_EQ(readTable(plugin.script, 2),
              (std::vector<Entry>{objectEntry(0, -20), areaEntry(1, 0)}));
}

// A shorter call leaves the longer call's tail where it was; an unchanged
// room gives the same table twice.
TEST(CalculateThings, LeftoverEntriesOfALongerCall) {
    StartedPlugin plugin;
    Room& room = plugin.engine.room;
    addCharacter(room, character(0, 0, 0, invisible));
    for (int32_t i = 0; i < 5; ++i) {
        addObject(room, object(1, 0, 0, 1000 + 10 * i));
    }
    ASSERT_EQ(plugin.script.CalculateThings(), 20);
    const std::vector<Entry> first = readTable(plugin.script, 20);
    ASSERT_EQ(plugin.script.CalculateThings(), 20);
    EXPECT_EQ(readTable(plugin.script, 20), first);

    for (int32_t i = 1; i < 5; ++i) {
        room.objects[static_cast<size_t>(i)].record.on = 0;
    }
    room.objects[0].record.y = 5;
    ASSERT_EQ(plugin.script.CalculateThings(), 16);
    const std::vector<Entry> second = readTable(plugin.script, 20);
    EXPECT_EQ(second.at(15), objectEntry(0, 5));
    for (size_t i = 16; i < 20; ++i) {
        EXPECT_EQ(second[i], first[i]) << i;
    }
    EXPECT_EQ(plugin.script.Objindex(17), 2);
}

// Before any CalculateThings every slot reads zero; outside the 128 slots
// the numbers read -1 and the key 0, and nothing past the table is touched.
TEST(ThingQueries, ZeroAtLoadAndNothingOutsideTheTable) {
    StartedPlugin plugin;
    for (int32_t i = 0; i < 128; ++i) {
        EXPECT_EQ(plugin.script.Objindex(i), 0);
        EXPECT_EQ(plugin.script.Chrindex(i), 0);
        EXPECT_EQ(plugin.script.Walkindex(i), 0);
        EXPECT_EQ(plugin.script.Baseindex(i), 0);
    }
    // 128 is the first index past the end, and the extreme values would catch index arithmetic
    // that overflows. 0 is also a real key, so it is the -1 that tells a caller the index was
    // outside.
    for (int32_t i : {-1, 128, 129, 1000, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(plugin.script.Objindex(i), -1);
        EXPECT_EQ(plugin.script.Chrindex(i), -1);
        EXPECT_EQ(plugin.script.Walkindex(i), -1);
        EXPECT_EQ(plugin.script.Baseindex(i), 0);
    }
}

// More than 113 listed objects and characters: every record is still
// fetched, the first 113 that pass are listed, and all fifteen areas too.
TEST(CalculateThings, TableNeverOverflows) {
    StartedPlugin plugin;
    Room& room = plugin.engine.room;
    for (int32_t i = 0; i < 100; ++i) {
        addObject(room, object(1, 0, 0, 5000 - i));
    }
    for (int32_t i = 0; i < 40; ++i) {
        // The first character is the player, so room 1 is the current room and all 40 characters
        // pass; their keys fall from 7000 to 6961.
        addCharacter(room, character(1, 0, 7000 - i, 0));
    }
    for (int32_t area = 1; area <= 15; ++area) {
        room.walkBehindBaselines[area] = -area;
    }
    // The 100 objects leave room for 13 characters: 100 + 13 + 15 = 128.
    ASSERT_EQ(plugin.script.CalculateThings(), 128);
    EXPECT_EQ(plugin.engine.count(HostOperation::GetObject), 100);
    // The 40 characters and the player's extra fetch at the start.
    EXPECT_EQ(plugin.engine.count(HostOperation::GetCharacter), 41);
    EXPECT_EQ(plugin.engine.count(HostOperation::GetWalkbehindBaseline), 15);
    const std::vector<Entry> entries = readTable(plugin.script, 128);
    for (int32_t i = 0; i < 15; ++i) {
        EXPECT_EQ(entries[static_cast<size_t>(i)], areaEntry(15 - i, i - 15));
    }
    // Characters 0 to 12 made it, sorted by key (ascending y): 12 first.
    for (int32_t i = 0; i < 13; ++i) {
        // The areas take slots 0 to 14 and the objects 15 to 114. Character 12 has key 7000 - 12 =
        // 6988 in slot 115, character 0 has 7000 in slot 127.
        EXPECT_EQ(entries[static_cast<size_t>(115 + i)], characterEntry(12 - i, 6988 + i));
    }
    EXPECT_EQ(plugin.script.Chrindex(127), 0);
    EXPECT_TRUE(plugin.engine.violations.empty());
}

// More than 113 objects that pass: the objects past the 113th are still
// fetched, in number order, and so is every character after them, though
// none of them is listed. The list is the fifteen areas and objects 0 to 112.
TEST(CalculateThings, ObjectsPastTheRoomLeftAreStillFetchedInOrder) {
    StartedPlugin plugin;
    Room& room = plugin.engine.room;
    for (int32_t i = 0; i < 120; ++i) {
        addObject(room, object(1, 0, 0, 3000 + i));
    }
    // Both characters are in the player's room and visible, so only the full table keeps them out.
    addCharacter(room, character(4, 0, 10, 0));
    addCharacter(room, character(4, 0, 20, 0));
    room.player = 1;
    for (int32_t area = 1; area <= 15; ++area) {
        room.walkBehindBaselines[area] = area;
    }
    ASSERT_EQ(plugin.script.CalculateThings(), 128);

    std::vector<std::string> calls = {"GetNumObjects()", "GetNumCharacters()",
                                      "GetPlayerCharacter()", "GetCharacter(1)"};
    for (int32_t i = 0; i < 120; ++i) {
        calls.push_back("GetObject(" + std::to_string(i) + ")");
    }
    calls.insert(calls.end(), {"GetCharacter(0)", "GetCharacter(1)"});
    std::vector<Entry> expected;
    for (int32_t area = 1; area <= 15; ++area) {
        calls.push_back("GetWalkbehindBaseline(" + std::to_string(area) + ")");
        expected.push_back(areaEntry(area, area));
    }
    for (int32_t i = 0; i < 113; ++i) {
        // The objects kept are the first 113 read, with keys 3000 to 3112, in slots 15 to 127.
        expected.push_back(objectEntry(i, 3000 + i));
    }
    EXPECT_EQ(plugin.engine.calls, calls);
    EXPECT_EQ(readTable(plugin.script, 128), expected);
    EXPECT_TRUE(plugin.engine.violations.empty());
}

}  // namespace
