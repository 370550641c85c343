// The engine's side of the library: startup with old, current and odd
// interface versions, the exact calls it makes, and the constant answers of
// the other engine exports before and after startup.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/loaded_plugin.h"

namespace {

const char tooOld[] = "AbortGame(Engine interface is too old, need newer version of AGS.)";

const std::vector<std::string> registrationCalls = {
    "RegisterScriptFunction(DrawBoxBlur)",
    "RegisterScriptFunction(ReadWalkBehindIntoSprite)",
    "RegisterScriptFunction(CalculateThings)",
    "RegisterScriptFunction(Objindex)",
    "RegisterScriptFunction(Chrindex)",
    "RegisterScriptFunction(Walkindex)",
    "RegisterScriptFunction(Baseindex)",
    "RequestEventHook(64)",
    "RequestEventHook(8)",
    "RequestEventHook(16)",
    "RequestEventHook(32)",
    "RequestEventHook(4)",
};

std::vector<std::string> withAbort(bool aborted) {
    std::vector<std::string> calls;
    if (aborted) {
        calls.push_back(tooOld);
    }
    // After the version test startup asks which engine this is.
    calls.push_back("GetEngineVersion()");
    calls.insert(calls.end(), registrationCalls.begin(), registrationCalls.end());
    return calls;
}

struct VersionCase {
    int32_t version;
    bool tooOld;
};

class EngineStartupVersions : public ::testing::TestWithParam<VersionCase> {};

// An old engine is told so once; if AbortGame returns, startup carries on
// exactly as for a good engine. Nothing else is asked of the engine.
TEST_P(EngineStartupVersions, MakesExactlyTheDocumentedCalls) {
    LoadedPlugin plugin;
    StandinEngine engine(GetParam().version);
    plugin.exports.AGS_EngineStartup(&engine);
    EXPECT_EQ(engine.calls, withAbort(GetParam().tooOld));
    EXPECT_TRUE(engine.violations.empty());
}

INSTANTIATE_TEST_SUITE_P(Versions, EngineStartupVersions,
                         ::testing::Values(VersionCase{12, true}, VersionCase{13, false},
                                           VersionCase{26, false}, VersionCase{0, true},
                                           VersionCase{-1, true}, VersionCase{INT32_MIN, true},
                                           VersionCase{INT32_MAX, false}));

// The registered functions are the ones the plugin calls through, and each
// name is registered once with a distinct function.
TEST(EngineStartup, RegistersSevenDistinctFunctions) {
    LoadedPlugin plugin;
    StandinEngine engine;
    plugin.exports.AGS_EngineStartup(&engine);
    ASSERT_EQ(engine.registrations.size(), 7u);
    for (size_t i = 0; i < engine.registrations.size(); ++i) {
        EXPECT_NE(engine.registrations[i].second, nullptr) << engine.registrations[i].first;
        for (size_t j = i + 1; j < engine.registrations.size(); ++j) {
            EXPECT_NE(engine.registrations[i].second, engine.registrations[j].second);
        }
    }
}

// A second startup repeats every step with the new interface, and the
// script functions then talk to that interface only.
TEST(EngineStartup, SecondStartupReplacesTheEngine) {
    LoadedPlugin plugin;
    StandinEngine first(13), second(12);
    plugin.exports.AGS_EngineStartup(&first);
    plugin.exports.AGS_EngineStartup(&second);
    EXPECT_EQ(second.calls, withAbort(true));
    EXPECT_EQ(first.calls, withAbort(false));

    first.clearLog();
    second.clearLog();
    registeredScriptFunctions(second).CalculateThings();
    EXPECT_TRUE(first.calls.empty());
    EXPECT_FALSE(second.calls.empty());
}

// Shutdown leaves the interface in place: script functions still reach it.
TEST(EngineStartup, EngineIsKeptAfterShutdown) {
    StartedPlugin plugin;
    plugin.engine.room.characters.emplace_back();  // the player, listed
    plugin.exports.AGS_EngineShutdown();
    EXPECT_EQ(plugin.script.CalculateThings(), 16);
    EXPECT_EQ(plugin.engine.count(HostOperation::GetWalkbehindBaseline), 15);
}

// The answers that need no engine, before startup, after it and after
// shutdown; the name is one constant at one address.
TEST(EngineExports, ConstantAnswersAtEveryStage) {
    LoadedPlugin plugin;
    StandinEngine engine;
    const char* name = plugin.exports.AGS_GetPluginName();
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "Varnathe");

    auto checkAnswers = [&](const char* stage) {
        SCOPED_TRACE(stage);
        EXPECT_EQ(plugin.exports.AGS_PluginV2(), 1);
        EXPECT_EQ(plugin.exports.AGS_GetPluginName(), name);
        EXPECT_STREQ(plugin.exports.AGS_GetPluginName(), "Varnathe");
        const int32_t events[] = {0x04, 0x08, 0x10, 0x20, 0x40, 0, -1, 0x7FFFFFFF, INT32_MIN};
        for (int32_t event : events) {
            EXPECT_EQ(plugin.exports.AGS_EngineOnEvent(event, 0), 0) << event;
            EXPECT_EQ(plugin.exports.AGS_EngineOnEvent(event, -12345), 0) << event;
            EXPECT_EQ(plugin.exports.AGS_EngineOnEvent(event, reinterpret_cast<intptr_t>(&engine)),
                      0)
                << event;
            EXPECT_EQ(plugin.exports.AGS_EngineOnEvent(event, INTPTR_MIN), 0) << event;
        }
        EXPECT_EQ(plugin.exports.AGS_EngineDebugHook(nullptr, 0, 0), 0);
        EXPECT_EQ(plugin.exports.AGS_EngineDebugHook("room1.asc", 42, -7), 0);
        plugin.exports.AGS_EngineInitGfx(nullptr, nullptr);
        plugin.exports.AGS_EngineInitGfx("D3D9", &engine);
    };
    checkAnswers("loaded");
    plugin.exports.AGS_EngineStartup(&engine);
    engine.clearLog();
    checkAnswers("started");
    plugin.exports.AGS_EngineShutdown();
    checkAnswers("shut down");
    EXPECT_TRUE(engine.calls.empty()) << "none of these answers asks the engine";
}

}  // namespace
