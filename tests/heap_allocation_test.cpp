// The plugin allocates no heap memory: every export and every script
// function, called the way the hosts call them on a room that exercises each
// branch (bad arguments included), makes no allocation of its own. The
// stand-in host's work inside its operations is not the plugin's and is left
// out; its call log is switched off.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "standin/editor.h"
#include "standin/user32/message_box.h"
#include "tests/heap_counter.h"
#include "tests/loaded_plugin.h"

namespace {
using heap_counter::HostWork;

// The stand-in engine with its own work marked as the host's.
class HostEngine : public StandinEngine {
public:
    using StandinEngine::StandinEngine;

    void AGS_INTERFACE_CALL AbortGame(const char* reason) override {
        HostWork host;
        StandinEngine::AbortGame(reason);
    }
    // The list of registrations grows in here, which can allocate in the middle of a watched
    // AGS_EngineStartup.
    void AGS_INTERFACE_CALL RegisterScriptFunction(const char* name, void* function) override {
        HostWork host;
        StandinEngine::RegisterScriptFunction(name, function);
    }
    void AGS_INTERFACE_CALL RequestEventHook(int32_t event) override {
        HostWork host;
        StandinEngine::RequestEventHook(event);
    }
    // The result is computed before the guard is destroyed, so the whole base call counts as host
    // work even though it stands in the return statement.
    uint8_t** AGS_INTERFACE_CALL GetRawBitmapSurface(AGSBitmap* bitmap) override {
        HostWork host;
        return StandinEngine::GetRawBitmapSurface(bitmap);
    }
    void AGS_INTERFACE_CALL ReleaseBitmapSurface(AGSBitmap* bitmap) override {
        HostWork host;
        StandinEngine::ReleaseBitmapSurface(bitmap);
    }
    void AGS_INTERFACE_CALL GetBitmapDimensions(AGSBitmap* bitmap, int32_t* width, int32_t* height,
                                                int32_t* colourDepth) override {
        HostWork host;
        StandinEngine::GetBitmapDimensions(bitmap, width, height, colourDepth);
    }
    int32_t AGS_INTERFACE_CALL GetNumCharacters() override {
        HostWork host;
        return StandinEngine::GetNumCharacters();
    }
    AGSCharacter* AGS_INTERFACE_CALL GetCharacter(int32_t number) override {
        HostWork host;
        return StandinEngine::GetCharacter(number);
    }
    int32_t AGS_INTERFACE_CALL GetPlayerCharacter() override {
        HostWork host;
        return StandinEngine::GetPlayerCharacter();
    }
    int32_t AGS_INTERFACE_CALL GetNumObjects() override {
        HostWork host;
        return StandinEngine::GetNumObjects();
    }
    AGSObject* AGS_INTERFACE_CALL GetObject(int32_t number) override {
        HostWork host;
        return StandinEngine::GetObject(number);
    }
    AGSBitmap* AGS_INTERFACE_CALL GetSpriteGraphic(int32_t spriteNumber) override {
        HostWork host;
        return StandinEngine::GetSpriteGraphic(spriteNumber);
    }
    AGSBitmap* AGS_INTERFACE_CALL GetRoomMask(int32_t mask) override {
        HostWork host;
        return StandinEngine::GetRoomMask(mask);
    }
    int32_t AGS_INTERFACE_CALL GetWalkbehindBaseline(int32_t area) override {
        HostWork host;
        return StandinEngine::GetWalkbehindBaseline(area);
    }
};

// The same marking for the editor, whose lists of registered and unregistered headers grow during
// watched calls.
class HostEditor : public StandinEditor {
public:
    using StandinEditor::StandinEditor;

    void AGS_INTERFACE_CALL RegisterScriptHeader(const char* header) override {
        HostWork host;
        StandinEditor::RegisterScriptHeader(header);
    }
    void AGS_INTERFACE_CALL UnregisterScriptHeader(const char* header) override {
        HostWork host;
        StandinEditor::UnregisterScriptHeader(header);
    }
};

// Returns how far the running total rose during the call. The std::function argument is built by
// the caller before this body starts, so memory for its captures falls outside the measurement.
int64_t allocationsDuring(const std::function<void()>& call) {
    const int64_t before = heap_counter::allocations();
    {
        // The inner block ends the watch before the total is read again.
        heap_counter::Watch watch;
        call();
    }
    return heap_counter::allocations() - before;
}

// A room with more listed things than the table holds, blur and walk-behind
// sprites of several depths and sizes, and a mask smaller than the target.
void furnish(Room& room) {
    // The table has 128 places, 0 to 127, so 130 objects overfill it even before characters and
    // walk-behinds are added. Falling y values and baselines of 0, 1 and 2 give the entries varied
    // positions.
    for (int32_t i = 0; i < 130; ++i) {
        RoomObject object;
        object.record.y = 200 - i;
        object.record.baseline = static_cast<int16_t>(i % 3);
        object.record.on = 1;
        object.record.flags = static_cast<uint8_t>(i & 2);
        room.objects.push_back(object);
    }
    for (int32_t i = 0; i < 20; ++i) {
        RoomCharacter character;
        // Even numbers are in room 0 and odd ones in room 1. The player, number 2, is in room 0,
        // so half of the characters share its room and half do not.
        character.record.room = i % 2;
        character.record.y = 100 + i;
        character.record.flags = (i % 3) * 0x80;
        character.record.transparency = static_cast<int16_t>(i * 7);
        room.characters.push_back(character);
    }
    room.player = 2;
    for (int32_t area = 1; area <= 15; ++area) {
        // The baselines run 50, 100, 150, 0 and repeat, so the baseline of 50 passed to
        // ReadWalkBehindIntoSprite below meets lower, equal and higher ones.
        room.walkBehindBaselines[static_cast<size_t>(area)] = area % 4 * 50;
    }
    // This reference is still written through after the next addSprite, so adding a sprite must
    // not move the earlier ones.
    AGSBitmap& picture = room.addSprite(1, 40, 30);
    AGSBitmap& background = room.addSprite(2, 40, 30);
    for (int32_t y = 0; y < 30; ++y) {
        for (int32_t x = 0; x < 40; ++x) {
            picture.setPixel(x, y, static_cast<uint32_t>(x * 0x010203 + y * 0x302010));
            background.setPixel(x, y, static_cast<uint32_t>(0xFF000000u | (x * y)));
        }
    }
    room.addSprite(3, 16, 16, 8);
    AGSBitmap& mask = room.addWalkBehindMask(32, 24);
    for (int32_t y = 0; y < 24; ++y) {
        for (int32_t x = 0; x < 32; ++x) {
            // Values run from 0 to 16: no area, the fifteen areas given baselines above, and one
            // number past them.
            mask.setByte(x, y, static_cast<uint8_t>((x + y) % 17));
        }
    }
}

TEST(HeapAllocation, CountsWhatAnyCodeAllocatesWhileWatched) {
    // The counter must see allocations from the program, from operator new
    // and from inside a shared library (strdup allocates in the C library),
    // or a zero below would prove nothing.
    static void* volatile kept = nullptr;
    // The lambdas capture nothing because kept is static. Being volatile, it also forces each
    // pointer to be stored, so the compiler cannot drop an allocation paired with its release.
    const struct {
        const char* what;
        std::function<void()> allocate;
        std::function<void()> release;
    } cases[] = {
        {"malloc", [] { kept = std::malloc(24); }, [] { std::free(kept); }},
        {"operator new", [] { kept = ::operator new(24); }, [] { ::operator delete(kept); }},
        {"strdup in the C library", [] { kept = strdup("text"); }, [] { std::free(kept); }},
    };
    for (const auto& test : cases) {
        // Exactly one: an operator new that goes through malloc must not be counted twice.
        EXPECT_EQ(allocationsDuring(test.allocate), 1) << test.what;
        // Released outside the measurement, and before the next allocation overwrites the pointer.
        test.release();
        // The same allocation under a HostWork guard must count as nothing, which shows that the
        // host engine and editor really are left out below.
        EXPECT_EQ(allocationsDuring([&test] {
                      HostWork host;
                      test.allocate();
                  }),
                  0)
            << test.what << " as host work";
        test.release();
    }
}

TEST(HeapAllocation, NoPluginCallAllocates) {
    LoadedPlugin plugin;
    const PluginExports& exports = plugin.exports;
    HostEngine engine;
    // Only the text log is off; count() must still work, as the baseline check at the end relies
    // on it.
    engine.recordCalls = false;
    furnish(engine.room);
    HostEngine oldEngine(12);
    oldEngine.recordCalls = false;
    HostEditor editor;
    HostEditor oldEditor(0);
    char buffer[16] = {};
    // Taken before any export runs, since the count belongs to the whole program and other tests
    // may have raised it.
    const int boxesBefore = standinMessageBoxCount();

    // Startup first, so that the script functions are known for the rest.
    EXPECT_EQ(allocationsDuring([&] { exports.AGS_EngineStartup(&oldEngine); }), 0)
        << "AGS_EngineStartup with a too-old engine";
    // Must follow the startup with oldEngine: the last startup decides which engine the script
    // functions use, and only this one has a furnished room.
    EXPECT_EQ(allocationsDuring([&] { exports.AGS_EngineStartup(&engine); }), 0)
        << "AGS_EngineStartup";
    const ScriptFunctions script = registeredScriptFunctions(engine);

    // The whole list is built before anything in it is measured. Its order matters:
    // CalculateThings fills the table before the index functions read it, the accepted editor
    // follows the refused one, and AGS_EditorShutdown comes last so that there is a header to
    // withdraw.
    const std::vector<std::pair<std::string, std::function<void()>>> calls = {
        {"AGS_PluginV2", [&] { exports.AGS_PluginV2(); }},
        {"AGS_GetPluginName", [&] { exports.AGS_GetPluginName(); }},
        {"AGS_EngineOnEvent", [&] { exports.AGS_EngineOnEvent(AGSE_SAVEGAME, 7); }},
        {"AGS_EngineDebugHook", [&] { exports.AGS_EngineDebugHook(nullptr, 3, 0); }},
        {"AGS_EngineInitGfx", [&] { exports.AGS_EngineInitGfx("D3D9", nullptr); }},
        {"CalculateThings, more things than fit", [&] { script.CalculateThings(); }},
        {"Objindex", [&] { script.Objindex(5); }},
        {"Chrindex", [&] { script.Chrindex(127); }},
        {"Walkindex outside the table", [&] { script.Walkindex(-1); }},
        {"Baseindex outside the table", [&] { script.Baseindex(128); }},
        {"DrawBoxBlur", [&] { script.DrawBoxBlur(1, 3); }},
        {"DrawBoxBlur, radius beyond 32-bit sums", [&] { script.DrawBoxBlur(1, 2147483647); }},
        {"DrawBoxBlur, negative radius", [&] { script.DrawBoxBlur(1, -1); }},
        {"DrawBoxBlur, 8-bit sprite", [&] { script.DrawBoxBlur(3, 2); }},
        {"DrawBoxBlur, missing sprite", [&] { script.DrawBoxBlur(99, 2); }},
        {"ReadWalkBehindIntoSprite", [&] { script.ReadWalkBehindIntoSprite(1, 2, 50); }},
        {"ReadWalkBehindIntoSprite, 8-bit target",
         [&] { script.ReadWalkBehindIntoSprite(3, 2, 50); }},
        {"ReadWalkBehindIntoSprite, missing source",
         [&] { script.ReadWalkBehindIntoSprite(1, 99, 0); }},
        {"AGS_EngineShutdown", [&] { exports.AGS_EngineShutdown(); }},
        {"AGS_EditorStartup, too old", [&] { exports.AGS_EditorStartup(&oldEditor); }},
        {"AGS_EditorStartup", [&] { exports.AGS_EditorStartup(&editor); }},
        {"AGS_EditorProperties", [&] { exports.AGS_EditorProperties(nullptr); }},
        {"AGS_EditorSaveGame", [&] { exports.AGS_EditorSaveGame(buffer, sizeof buffer); }},
        {"AGS_EditorLoadGame", [&] { exports.AGS_EditorLoadGame(buffer, sizeof buffer); }},
        {"AGS_EditorShutdown", [&] { exports.AGS_EditorShutdown(); }},
    };
    for (const auto& call : calls) {
        EXPECT_EQ(allocationsDuring(call.second), 0) << call.first;
    }
    // The calls did their work: the host saw them, and nothing went wrong.
    int64_t areaPixels = 0;
    // Counts the mask pixels that are not 0, including those of value 16. Of 32 * 24 = 768 pixels,
    // 44 have x + y equal to 0, 17, 34 or 51 and are 0, which leaves 724.
    for (int32_t y = 0; y < 24; ++y) {
        for (int32_t x = 0; x < 32; ++x) {
            areaPixels += engine.room.walkBehindMask->byte(x, y) != 0;
        }
    }
    // CalculateThings asks once for each of the 15 areas, and the one complete
    // ReadWalkBehindIntoSprite asks once for each nonzero pixel: 15 + 724 = 739. The calls with an
    // 8-bit target or a missing source must add nothing.
    EXPECT_EQ(engine.count(HostOperation::GetWalkbehindBaseline), 15 + areaPixels);
    EXPECT_EQ(editor.registered.size(), 1u);
    EXPECT_EQ(editor.unregistered.size(), 1u);
    // The About box went as far as the stand-in MessageBoxA, so its whole
    // path was watched.
    EXPECT_EQ(standinMessageBoxCount(), boxesBefore + 1);
    // Runs before violations is read, so that a surface still held can be reported there.
    engine.checkSurfacesReleased();
    EXPECT_TRUE(engine.violations.empty());
}

}  // namespace
