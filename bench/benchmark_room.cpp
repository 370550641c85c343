/*
 * Starts the plugin on the engine, collects the script functions it registered, then fills the
 * room's sprites and mask with repeatable data. The script functions are taken from the engine, so
 * that step has to follow startup. Further sprites are made on request and remembered by size,
 * with their words owned by the room.
 */
#include "bench/benchmark_room.h"

#include <random>

BenchmarkRoom::BenchmarkRoom(const std::string& pluginPath) : library(pluginPath) {
    engine.recordCalls = false;
    findExports(library).AGS_EngineStartup(&engine);
    script = registeredScriptFunctions(engine);

    // The fixed seed gives the same noise on each run, so timings of different builds work on the
    // same words.
    std::mt19937 random(640360);
    AGSBitmap& noise = engine.room.addSprite(blurredSprite, benchmarkWidth, benchmarkHeight);
    AGSBitmap& target = engine.room.addSprite(walkBehindTarget, benchmarkWidth, benchmarkHeight);
    AGSBitmap& source = engine.room.addSprite(walkBehindSource, benchmarkWidth, benchmarkHeight);
    AGSBitmap& mask = engine.room.addWalkBehindMask(benchmarkWidth, benchmarkHeight);
    for (int32_t y = 0; y < benchmarkHeight; ++y) {
        for (int32_t x = 0; x < benchmarkWidth; ++x) {
            noise.setPixel(x, y, static_cast<uint32_t>(random()));
            target.setPixel(x, y, static_cast<uint32_t>(random()));
            source.setPixel(x, y, static_cast<uint32_t>(random()));
            // Areas change every 16 pixels and run diagonally: x = 40, y = 20 gives 1 + (2 + 1) %
            // 15 = 4. The result is never 0.
            mask.setByte(x, y, static_cast<uint8_t>(1 + (x / 16 + y / 16) % 15));
        }
    }
    for (int32_t area = 1; area <= 15; ++area) {
        // Areas 8 to 15 get 208 to 215, which cannot equal matchedBaseline.
        engine.room.walkBehindBaselines[area] = area <= 7 ? matchedBaseline : 200 + area;
    }
    engine.clearLog();
}

int32_t BenchmarkRoom::contiguousSprite(int32_t width, int32_t height) {
    const auto found = contiguousNumbers.find({width, height});
    if (found != contiguousNumbers.end()) {
        return found->second;
    }
    // Entries are never removed, so the map's size gives each new sprite a fresh number from 100
    // up, clear of the fixed numbers 1 to 3.
    const auto number = static_cast<int32_t>(100 + contiguousNumbers.size());
    // A bitmap of no rows, given the size and rows of the block.
    AGSBitmap& sprite = engine.room.addSprite(number, 0, 0);
    sprite.width = width;
    sprite.height = height;
    // The block must keep its size from here on: the sprite's row pointers lead straight into it.
    std::vector<uint32_t>& block =
        contiguousBlocks.emplace_back(static_cast<size_t>(width) * static_cast<size_t>(height));
    // Seeding from the size makes a sprite's noise independent of the order in which sizes are
    // requested.
    std::mt19937 random(static_cast<uint32_t>(width) * 7919u + static_cast<uint32_t>(height));
    for (uint32_t& word : block) {
        word = static_cast<uint32_t>(random());
    }
    for (int32_t y = 0; y < height; ++y) {
        sprite.rows.push_back(
            reinterpret_cast<uint8_t*>(block.data() + static_cast<size_t>(y) * width));
    }
    contiguousNumbers[{width, height}] = number;
    return number;
}
