// What every fuzz target shares: the built plugin loaded once by path and
// started with one stand-in engine, its script functions as the engine
// recorded them, a reader that takes integers raw from the fuzzer's bytes,
// and the failure report that stops the run.
//
// Targets reset the engine's room and log before each input, build the room
// from the input, call the plugin only through its registered script
// functions, and compare what they see with an exact model of the
// documented behaviour. Any mismatch aborts, which libFuzzer (and the replay
// driver) report as a crash.
#ifndef VARNATHE_FUZZ_FUZZ_HOST_H
#define VARNATHE_FUZZ_FUZZ_HOST_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "standin/engine.h"
#include "standin/plugin_library.h"

// Reads the fuzzer's bytes front to back. Past the end every read gives 0,
// so any input, the empty one included, describes one whole case.
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data(data), size(size) {}

    uint8_t byte() { return position < size ? data[position++] : 0; }
    // Four bytes, little-endian, as a signed 32-bit integer: every value,
    // INT_MIN and INT_MAX included, reaches the plugin as it came.
    int32_t integer();
    int16_t integer16();
    // A value in 0 .. limit - 1 (limit at most 65536), from two bytes.
    int32_t below(int32_t limit);
    bool exhausted() const { return position >= size; }

private:
    const uint8_t* data;
    size_t size;
    size_t position = 0;
};

struct FuzzPlugin {
    PluginLibrary library;
    PluginExports exports;
    StandinEngine engine;
    ScriptFunctions script;

    FuzzPlugin();
    // Empties the room and the engine's log; calls are recorded again.
    void resetRoom();
};

// The plugin, loaded and started on first use and kept for the process.
FuzzPlugin& fuzzPlugin();

// Stops the run, printing `what`.
[[noreturn]] void fail(const std::string& what);

// Stops the run with `what` when `holds` is false. `what` is a text or a
// function that makes one, so that a check made for every pixel builds its
// message only when it fails.
template <typename Message>
void require(bool holds, const Message& what) {
    if (holds) {
        return;
    }
    if constexpr (std::is_invocable_v<Message>) {
        fail(what());
    } else {
        fail(what);
    }
}

// The call's end: every acquired surface is released and the engine saw no
// broken promise except those listed as expected.
void requireCleanHost(StandinEngine& engine,
                      const std::vector<std::string>& expectedViolations = {});

// The recorded calls equal the expected ones, in order.
void requireCalls(const StandinEngine& engine, const std::vector<std::string>& expected);

#endif
