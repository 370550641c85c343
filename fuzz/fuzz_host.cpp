#include "fuzz/fuzz_host.h"

#include <cstdio>
#include <cstdlib>

int32_t FuzzInput::integer() {
    uint32_t value = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // Widened to unsigned first, because a byte of 0x80 or more shifted by 24 would not fit a
        // signed int.
        value |= static_cast<uint32_t>(byte()) << shift;
    }
    return static_cast<int32_t>(value);
}

int16_t FuzzInput::integer16() {
    // Two statements fix which byte is read first; operands within one expression could be
    // evaluated in either order.
    const uint32_t low = byte();
    const uint32_t high = byte();
    return static_cast<int16_t>(static_cast<uint16_t>(low | high << 8));
}

int32_t FuzzInput::below(int32_t limit) {
    const int32_t low = byte();
    const int32_t high = byte();
    // With limit 400, bytes 0x91 0x01 make 401 and give 1. The limit must not be 0.
    return (low | high << 8) % limit;
}

FuzzPlugin::FuzzPlugin() : library(VARNATHE_PLUGIN_PATH), exports(findExports(library)) {
    // Startup must precede the lookup, which reads what the plugin registered with the engine; the
    // reset then drops the calls logged by startup.
    exports.AGS_EngineStartup(&engine);
    script = registeredScriptFunctions(engine);
    resetRoom();
}

void FuzzPlugin::resetRoom() {
    engine.room = Room();
    engine.recordCalls = true;
    engine.clearLog();
}

FuzzPlugin& fuzzPlugin() {
    static FuzzPlugin plugin;
    return plugin;
}

void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::abort();
}

void requireCleanHost(StandinEngine& engine, const std::vector<std::string>& expectedViolations) {
    // Runs before the comparison so that anything it records is compared too.
    engine.checkSurfacesReleased();
    if (engine.violations != expectedViolations) {
        std::string seen;
        for (const std::string& violation : engine.violations) {
            seen += "\n  " + violation;
        }
        fail("host saw unexpected violations:" + seen);
    }
}

void requireCalls(const StandinEngine& engine, const std::vector<std::string>& expected) {
    if (engine.calls == expected) {
        return;
    }
    // Finds the first difference. If one list is a prefix of the other, this stops at the shorter
    // one's length and that side prints as "(no call)".
    size_t first = 0;
    while (first < engine.calls.size() && first < expected.size() &&
           engine.calls[first] == expected[first]) {
        ++first;
    }
    const std::string seen = first < engine.calls.size() ? engine.calls[first] : "(no call)";
    const std::string wanted = first < expected.size() ? expected[first] : "(no call)";
    fail("host call " + std::to_string(first) + " is " + seen + ", expected " + wanted + " (" +
         std::to_string(engine.calls.size()) + " calls made, " + std::to_string(expected.size()) +
         " expected)");
}
