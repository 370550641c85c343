// The sprite operations through the registered script functions, on the
// stand-in host's 640 x 360 sprites, beside what they are measured against:
// DrawBoxBlur beside the literal algorithm and a conventional copy-based
// running-sum blur (all three with the same host calls around them), and
// ReadWalkBehindIntoSprite over a room wholly inside walk-behind areas
// beside a loop making only its GetWalkbehindBaseline calls.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "benchmark_room.h"
#include "reference_blurs.h"

namespace {

BenchmarkRoom& room() {
    static BenchmarkRoom shared(VARNATHE_PLUGIN_PATH);
    return shared;
}

// A reference blur on the sprite's rows, taken and given back as
// DrawBoxBlur does.
template <typename Blur>
void onSpriteRows(IAGSEngine& engine, Blur blur) {
    AGSBitmap* sprite = engine.GetSpriteGraphic(blurredSprite);
    uint8_t** rows = engine.GetRawBitmapSurface(sprite);
    int32_t width = 0, height = 0, depth = 0;
    engine.GetBitmapDimensions(sprite, &width, &height, &depth);
    blur(reinterpret_cast<uint32_t* const*>(rows), width, height);
    engine.ReleaseBitmapSurface(sprite);
}

void DrawBoxBlur(benchmark::State& state) {
    const auto radius = static_cast<int32_t>(state.range(0));
    BenchmarkRoom& host = room();
    for (auto _ : state) {
        host.script.DrawBoxBlur(blurredSprite, radius);
        benchmark::ClobberMemory();
    }
}

void LiteralBlur(benchmark::State& state) {
    const auto radius = static_cast<int32_t>(state.range(0));
    BenchmarkRoom& host = room();
    for (auto _ : state) {
        onSpriteRows(host.engine, [radius](uint32_t* const* rows, int32_t width, int32_t height) {
            literalBlur(rows, width, height, radius);
        });
        benchmark::ClobberMemory();
    }
}

void CopyBlur(benchmark::State& state) {
    const auto radius = static_cast<int32_t>(state.range(0));
    BenchmarkRoom& host = room();
    std::vector<uint32_t> scratch(benchmarkWidth);
    for (auto _ : state) {
        onSpriteRows(host.engine,
                     [radius, &scratch](uint32_t* const* rows, int32_t width, int32_t height) {
                         copyBlur(rows, width, height, radius, scratch);
                     });
        benchmark::ClobberMemory();
    }
}

void ReadWalkBehindIntoSprite(benchmark::State& state) {
    BenchmarkRoom& host = room();
    for (auto _ : state) {
        host.script.ReadWalkBehindIntoSprite(walkBehindTarget, walkBehindSource, matchedBaseline);
        benchmark::ClobberMemory();
    }
}

// The same GetWalkbehindBaseline calls, in the same order, and nothing else.
void BaselineCallLoop(benchmark::State& state) {
    BenchmarkRoom& host = room();
    // Called through the interface, as the plugin calls it, not inlined.
    IAGSEngine* engine = &host.engine;
    benchmark::DoNotOptimize(engine);
    const AGSBitmap& mask = *host.engine.room.walkBehindMask;
    for (auto _ : state) {
        int32_t matches = 0;
        for (int32_t y = 0; y < mask.height; ++y) {
            const uint8_t* row = mask.rows[y];
            for (int32_t x = 0; x < mask.width; ++x) {
                matches += engine->GetWalkbehindBaseline(row[x]) == matchedBaseline;
            }
        }
        benchmark::DoNotOptimize(matches);
    }
}

// The fastest of the repetitions stands for each case ("min"): other work
// on the machine only ever adds time.
double fastest(const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
}

}  // namespace

namespace {
// Every benchmark reports microseconds and the fastest repetition.
void timed(benchmark::internal::Benchmark* benchmark) {
    benchmark->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);
}

// The blurs run at each radius the ratios compare.
void atEachRadius(benchmark::internal::Benchmark* benchmark) {
    for (int64_t radius : {1, 10, 100, 1000}) {
        benchmark->Arg(radius);
    }
    timed(benchmark);
}
}  // namespace

BENCHMARK(DrawBoxBlur)->Apply(atEachRadius);
BENCHMARK(LiteralBlur)->Apply(atEachRadius);
BENCHMARK(CopyBlur)->Apply(atEachRadius);
BENCHMARK(ReadWalkBehindIntoSprite)->Apply(timed);
BENCHMARK(BaselineCallLoop)->Apply(timed);

BENCHMARK_MAIN();
