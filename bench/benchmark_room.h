// What every benchmark hosts: the built plugin, loaded and started with a
// stand-in engine that counts calls but keeps no log, and a room of 640 x 360
// sprites and walk-behind mask, plus contiguous sprites of any size made on
// demand.
#ifndef VARNATHE_BENCH_BENCHMARK_ROOM_H
#define VARNATHE_BENCH_BENCHMARK_ROOM_H

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "standin/engine.h"
#include "standin/plugin_library.h"

constexpr int32_t benchmarkWidth = 640;
constexpr int32_t benchmarkHeight = 360;

// Sprite numbers in the room.
constexpr int32_t blurredSprite = 1;
constexpr int32_t walkBehindTarget = 2;
constexpr int32_t walkBehindSource = 3;
// The baseline that areas 1 to 7 have; areas 8 to 15 have others.
constexpr int32_t matchedBaseline = 100;

// The stand-in engine, whose GetWalkbehindBaseline can be made as light as
// an engine's: a bare table read, without the stand-in's counting.
class BenchmarkEngine : public StandinEngine {
public:
    bool light = false;

    int32_t AGS_INTERFACE_CALL GetWalkbehindBaseline(int32_t area) override {
        if (light) {
            return room.walkBehindBaselines[static_cast<size_t>(area) & 15];
        }
        return StandinEngine::GetWalkbehindBaseline(area);
    }
};

class BenchmarkRoom {
public:
    // Loads the plugin at pluginPath and starts it. Sprite blurredSprite
    // holds noise, each of its rows a block of its own (the stand-in's
    // bitmaps); the mask puts every pixel in one of the areas 1 to 15.
    explicit BenchmarkRoom(const std::string& pluginPath);

    // The number of a 32-bit sprite of width x height noise words in one
    // block, row after row with one pointer each, as an engine's bitmaps
    // are; made on the first call for that size and kept.
    int32_t contiguousSprite(int32_t width, int32_t height);

    PluginLibrary library;
    BenchmarkEngine engine;
    ScriptFunctions script{};

private:
    std::map<std::pair<int32_t, int32_t>, int32_t> contiguousNumbers;
    std::deque<std::vector<uint32_t>> contiguousBlocks;
};

#endif
