// What every benchmark hosts: the built plugin, loaded and started with a
// stand-in engine that counts calls but keeps no log, and a room of 640 x 360
// sprites and walk-behind mask.
#ifndef VARNATHE_BENCH_BENCHMARK_ROOM_H
#define VARNATHE_BENCH_BENCHMARK_ROOM_H

#include <cstdint>
#include <string>

#include "engine.h"
#include "plugin_library.h"

constexpr int32_t benchmarkWidth = 640;
constexpr int32_t benchmarkHeight = 360;

// Sprite numbers in the room.
constexpr int32_t blurredSprite = 1;
constexpr int32_t walkBehindTarget = 2;
constexpr int32_t walkBehindSource = 3;
// The baseline that areas 1 to 7 have; areas 8 to 15 have others.
constexpr int32_t matchedBaseline = 100;

class BenchmarkRoom {
public:
    // Loads the plugin at pluginPath and starts it. Sprite blurredSprite
    // holds noise; the mask puts every pixel in one of the areas 1 to 15.
    explicit BenchmarkRoom(const std::string& pluginPath);

    PluginLibrary library;
    StandinEngine engine;
    ScriptFunctions script{};
};

#endif
