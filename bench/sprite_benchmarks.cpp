// The sprite operations through the registered script functions, on the
// stand-in host, beside what they are measured against:
// - DrawBoxBlur on contiguous sprites of 640 x 360, 1920 x 1080 and
//   4096 x 4096 (and 4104 x 4096, whose rows are not a power of two apart)
//   at radii 1, 10, 101 and 1000, beside two in-place read-and-write sweeps
//   of the same sprite (the floor of any two-pass in-place blur) and, where
//   OpenCV is installed, cv::blur on one thread;
// - DrawBoxBlur on the stand-in's 640 x 360 sprite of one block per row,
//   beside the literal algorithm and a conventional copy-based running-sum
//   blur (all with the same host calls around them);
// - ReadWalkBehindIntoSprite over a room wholly inside walk-behind areas
//   beside a loop making only its GetWalkbehindBaseline calls, from a
//   shared library as the plugin's are (BaselineCallsFromLibrary) and from
//   the program itself (BaselineCallLoop), on the stand-in (/0) and on a
//   light host that answers from a bare table (/1).
// - the blur on each vector path this processor runs, through the plugin's
//   own boxBlurOnPath: both passes and each alone at 640 x 360, radius 10,
//   both at radius 1000 and on 4096 x 4096 (BlurOnPath), and on rows
//   aligned to 64 bytes beside rows 16 bytes past (AlignedBlur).
// Names: DrawBoxBlur/WIDTH/HEIGHT/RADIUS, TwoSweeps/WIDTH/HEIGHT,
// CvBlur/WIDTH/HEIGHT/RADIUS, DrawBoxBlurRowBlocks/RADIUS,
// BlurOnPath/PATH/PASSES/WIDTH/HEIGHT/RADIUS, ...
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/baseline_calls.h"
#include "bench/benchmark_room.h"
#include "bench/reference_blurs.h"
#include "blur/box_blur.h"
#if defined(VARNATHE_BENCH_OPENCV)
#include "bench/opencv_blur.h"
#endif

namespace {

BenchmarkRoom& room() {
    static BenchmarkRoom shared(VARNATHE_PLUGIN_PATH);
    return shared;
}

// A reference on the sprite's rows, taken and given back as DrawBoxBlur
// does.
template <typename Work>
void onSpriteRows(IAGSEngine& engine, int32_t spriteNumber, Work work) {
    AGSBitmap* sprite = engine.GetSpriteGraphic(spriteNumber);
    uint8_t** rows = engine.GetRawBitmapSurface(sprite);
    int32_t width = 0, height = 0, depth = 0;
    engine.GetBitmapDimensions(sprite, &width, &height, &depth);
    work(reinterpret_cast<uint32_t* const*>(rows), width, height);
    engine.ReleaseBitmapSurface(sprite);
}

int32_t argument(const benchmark::State& state, int index) {
    return static_cast<int32_t>(state.range(index));
}

void DrawBoxBlur(benchmark::State& state) {
    BenchmarkRoom& host = room();
    const int32_t sprite = host.contiguousSprite(argument(state, 0), argument(state, 1));
    const int32_t radius = argument(state, 2);
    for (auto _ : state) {
        host.script.DrawBoxBlur(sprite, radius);
        benchmark::ClobberMemory();
    }
}

void TwoSweeps(benchmark::State& state) {
    BenchmarkRoom& host = room();
    const int32_t sprite = host.contiguousSprite(argument(state, 0), argument(state, 1));
    for (auto _ : state) {
        onSpriteRows(host.engine, sprite, sweepTwice);
        benchmark::ClobberMemory();
    }
}

// Noise words from a fixed seed.
void fillWithNoise(std::vector<uint32_t>& words) {
    uint32_t seed = 1;
    for (uint32_t& word : words) {
        seed = seed * 1664525u + 1013904223u;
        word = seed;
    }
}

std::vector<uint32_t*> rowsOf(uint32_t* words, int32_t width, int32_t height) {
    std::vector<uint32_t*> rows;
    for (int32_t y = 0; y < height; ++y) {
        rows.push_back(words + static_cast<size_t>(y) * static_cast<size_t>(width));
    }
    return rows;
}

// One pass alone must give, followed by the other, boxBlurOnPath's words
// for both, or its timing stands for nothing: checked on noise.
bool passesGiveTheBlur(BlurPath path, int32_t width, int32_t height, int32_t radius) {
    std::vector<uint32_t> passes(static_cast<size_t>(width) * static_cast<size_t>(height));
    fillWithNoise(passes);
    std::vector<uint32_t> blurred = passes;
    const std::vector<uint32_t*> passRows = rowsOf(passes.data(), width, height);
    const std::vector<uint32_t*> blurRows = rowsOf(blurred.data(), width, height);
    boxBlurOnPath(path, passRows.data(), width, height, radius, BlurPasses::RowsOnly);
    boxBlurOnPath(path, passRows.data(), width, height, radius, BlurPasses::ColumnsOnly);
    boxBlurOnPath(path, blurRows.data(), width, height, radius);
    return passes == blurred;
}

// The blur, or one pass of it, on one path through the plugin's own
// boxBlurOnPath, on the same contiguous sprite as DrawBoxBlur's (whose
// block sits where the C library put it: 16 bytes past a 64-byte
// boundary for the sizes timed here): BlurOnPath/PATH/WIDTH/HEIGHT/RADIUS/
// both, /rows or /columns.
void BlurOnPath(benchmark::State& state, BlurPath path, BlurPasses passes) {
    const int32_t width = argument(state, 0);
    const int32_t height = argument(state, 1);
    const int32_t radius = argument(state, 2);
    if (passes != BlurPasses::Both && !passesGiveTheBlur(path, width, height, radius)) {
        state.SkipWithError("the two passes do not give the blur's words");
        return;
    }
    BenchmarkRoom& host = room();
    const int32_t sprite = host.contiguousSprite(width, height);
    for (auto _ : state) {
        onSpriteRows(host.engine, sprite, [&](uint32_t* const* rows, int32_t w, int32_t h) {
            boxBlurOnPath(path, rows, w, h, radius, passes);
        });
        benchmark::ClobberMemory();
    }
}

// The blur on one path over a block of its own whose every row starts the
// given number of bytes past a 64-byte boundary (the width keeps each row
// at the same offset): AlignedBlur/PATH/WIDTH/HEIGHT/RADIUS/OFFSET.
void AlignedBlur(benchmark::State& state, BlurPath path) {
    const int32_t width = argument(state, 0);
    const int32_t height = argument(state, 1);
    const int32_t radius = argument(state, 2);
    const size_t offsetWords = static_cast<size_t>(state.range(3)) / sizeof(uint32_t);
    constexpr size_t lineWords = 64 / sizeof(uint32_t);
    std::vector<uint32_t> block(static_cast<size_t>(width) * static_cast<size_t>(height) +
                                2 * lineWords);
    fillWithNoise(block);
    const size_t toBoundary =
        (lineWords - (reinterpret_cast<size_t>(block.data()) / sizeof(uint32_t)) % lineWords) %
        lineWords;
    const std::vector<uint32_t*> rows =
        rowsOf(block.data() + toBoundary + offsetWords, width, height);
    for (auto _ : state) {
        boxBlurOnPath(path, rows.data(), width, height, radius);
        benchmark::ClobberMemory();
    }
}

#if defined(VARNATHE_BENCH_OPENCV)
void CvBlur(benchmark::State& state) {
    BenchmarkRoom& host = room();
    const int32_t sprite = host.contiguousSprite(argument(state, 0), argument(state, 1));
    const int32_t radius = argument(state, 2);
    for (auto _ : state) {
        onSpriteRows(host.engine, sprite,
                     [radius](uint32_t* const* rows, int32_t width, int32_t height) {
                         openCvBlur(rows, width, height, radius);
                     });
        benchmark::ClobberMemory();
    }
}
#endif

void DrawBoxBlurRowBlocks(benchmark::State& state) {
    const int32_t radius = argument(state, 0);
    BenchmarkRoom& host = room();
    for (auto _ : state) {
        host.script.DrawBoxBlur(blurredSprite, radius);
        benchmark::ClobberMemory();
    }
}

void LiteralBlur(benchmark::State& state) {
    const int32_t radius = argument(state, 0);
    BenchmarkRoom& host = room();
    for (auto _ : state) {
        onSpriteRows(host.engine, blurredSprite,
                     [radius](uint32_t* const* rows, int32_t width, int32_t height) {
                         literalBlur(rows, width, height, radius);
                     });
        benchmark::ClobberMemory();
    }
}

void CopyBlur(benchmark::State& state) {
    const int32_t radius = argument(state, 0);
    BenchmarkRoom& host = room();
    std::vector<uint32_t> scratch(benchmarkWidth);
    for (auto _ : state) {
        onSpriteRows(host.engine, blurredSprite,
                     [radius, &scratch](uint32_t* const* rows, int32_t width, int32_t height) {
                         copyBlur(rows, width, height, radius, scratch);
                     });
        benchmark::ClobberMemory();
    }
}

// Both on the stand-in (argument 0) and on a light host (1).
void ReadWalkBehindIntoSprite(benchmark::State& state) {
    BenchmarkRoom& host = room();
    host.engine.light = state.range(0) != 0;
    for (auto _ : state) {
        host.script.ReadWalkBehindIntoSprite(walkBehindTarget, walkBehindSource, matchedBaseline);
        benchmark::ClobberMemory();
    }
}

// The same GetWalkbehindBaseline calls, in the same order, and nothing else.
void BaselineCallLoop(benchmark::State& state) {
    BenchmarkRoom& host = room();
    host.engine.light = state.range(0) != 0;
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

// The same calls made from a shared library (baseline_calls.h).
void BaselineCallsFromLibrary(benchmark::State& state) {
    BenchmarkRoom& host = room();
    host.engine.light = state.range(0) != 0;
    const AGSBitmap& mask = *host.engine.room.walkBehindMask;
    for (auto _ : state) {
        benchmark::DoNotOptimize(countBaselineMatches(&host.engine, mask.rows.data(), mask.width,
                                                      mask.height, matchedBaseline));
    }
}

// The fastest of the repetitions stands for each case ("min"): other work
// on the machine only ever adds time.
double fastest(const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
}

// Every benchmark reports microseconds and the fastest repetition.
void timed(benchmark::internal::Benchmark* benchmark) {
    benchmark->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);
}

const int64_t radii[] = {1, 10, 101, 1000};

// The blurs of the row-block sprite, at each radius.
void atEachRadius(benchmark::internal::Benchmark* benchmark) {
    for (int64_t radius : radii) {
        benchmark->Arg(radius);
    }
    timed(benchmark);
}

// Every size at every radius, and the 4104-wide sprite at radius 10.
void atEachSizeAndRadius(benchmark::internal::Benchmark* benchmark) {
    for (const auto& size : {std::pair<int64_t, int64_t>{640, 360}, {1920, 1080}, {4096, 4096}}) {
        for (int64_t radius : radii) {
            benchmark->Args({size.first, size.second, radius});
        }
    }
    benchmark->Args({4104, 4096, 10});
    timed(benchmark);
}

void atEachSize(benchmark::internal::Benchmark* benchmark) {
    for (const auto& size :
         {std::pair<int64_t, int64_t>{640, 360}, {1920, 1080}, {4096, 4096}, {4104, 4096}}) {
        benchmark->Args({size.first, size.second});
    }
    timed(benchmark);
}

}  // namespace

BENCHMARK(DrawBoxBlur)->Apply(atEachSizeAndRadius);
BENCHMARK(TwoSweeps)->Apply(atEachSize);
#if defined(VARNATHE_BENCH_OPENCV)
BENCHMARK(CvBlur)->Apply(atEachSizeAndRadius);
#endif
BENCHMARK(DrawBoxBlurRowBlocks)->Apply(atEachRadius);
BENCHMARK(LiteralBlur)->Apply(atEachRadius);
BENCHMARK(CopyBlur)->Apply(atEachRadius);
BENCHMARK(ReadWalkBehindIntoSprite)->Arg(0)->Arg(1)->Apply(timed);
BENCHMARK(BaselineCallLoop)->Arg(0)->Arg(1)->Apply(timed);
BENCHMARK(BaselineCallsFromLibrary)->Arg(0)->Arg(1)->Apply(timed);

namespace {

// BlurOnPath and AlignedBlur for each vector path this processor runs (the
// scalar one is timed through DrawBoxBlur at radius 8192 and above only,
// which these sizes do not reach), named by the path: BlurOnPath/PATH/PASSES/WIDTH/HEIGHT/RADIUS
// for 640 x 360 and 4096 x 4096 at radius 10 (both passes and each alone) and 640 x 360 at radius
// 1000; AlignedBlur/PATH/640/360/10/OFFSET with rows 64-byte aligned and 16 bytes past.
void registerPathBenchmarks() {
    for (BlurPath path : everyBlurPath) {
        if (path == BlurPath::Scalar || !canRunBlurPath(path)) {
            continue;
        }
        const std::string name = blurPathName(path);
        const auto onPath = [&](const char* passesName, BlurPasses passes) {
            return benchmark::RegisterBenchmark(("BlurOnPath/" + name + "/" + passesName).c_str(),
                                                BlurOnPath, path, passes);
        };
        timed(onPath("both", BlurPasses::Both)
                  ->Args({640, 360, 10})
                  ->Args({640, 360, 1000})
                  ->Args({4096, 4096, 10}));
        timed(onPath("rows", BlurPasses::RowsOnly)->Args({640, 360, 10})->Args({4096, 4096, 10}));
        timed(onPath("columns", BlurPasses::ColumnsOnly)
                  ->Args({640, 360, 10})
                  ->Args({4096, 4096, 10}));
        timed(benchmark::RegisterBenchmark(("AlignedBlur/" + name).c_str(), AlignedBlur, path)
                  ->Args({640, 360, 10, 0})
                  ->Args({640, 360, 10, 16}));
    }
}

}  // namespace

int main(int argc, char** argv) {
    registerPathBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
