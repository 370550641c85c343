// Every box blur path this processor can run, each in tests of its own
// (OnePath below), called directly on rows without a host, against the
// literal algorithm: random sprites of many shapes (so that every split
// between full strips or tiles and the words left over is met), radii from
// 0 past both sides, and the radii where the choice of sums and of division
// changes; each pass alone, as the timings run it. The reciprocals are
// checked for every window size the vector paths use, and the AVX2 and
// AVX-512 checks' reading of the processor's answers for each answer that
// forbids them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "blur/box_blur.h"
#include "blur/reciprocal.h"
#include "tests/box_blur_oracle.h"
#include "tests/misaligned_call.h"
#if defined(__i386__) || defined(__x86_64__)
#include "blur/x86/processor.h"
#endif

// A path as gtest prints a test's parameter: by its name ("AVX-512"). In
// the namespace of BlurPath, where gtest looks for it.
static void PrintTo(BlurPath path, std::ostream* out) {
    *out << blurPathName(path);
}

namespace {

// A sprite with each row in its own exactly sized block, as the host's.
struct Pixels {
    int32_t width, height;
    std::vector<std::vector<uint32_t>> storage;
    std::vector<uint32_t*> rows;

    Pixels(int32_t w, int32_t h)
        : width(w), height(h), storage(static_cast<size_t>(h), std::vector<uint32_t>(w)) {
        pointAtRows();
    }
    Pixels(const Pixels& other) : width(other.width), height(other.height), storage(other.storage) {
        pointAtRows();
    }
    Pixels& operator=(const Pixels&) = delete;

    void pointAtRows() {
        for (auto& row : storage) {
            rows.push_back(row.data());
        }
    }
    void fill(std::mt19937& random) {
        for (auto& row : storage) {
            for (auto& word : row) {
                word = static_cast<uint32_t>(random());
            }
        }
    }
    void fill(uint32_t word) {
        for (auto& row : storage) {
            row.assign(row.size(), word);
        }
    }
    bool operator==(const Pixels& other) const { return storage == other.storage; }
};

std::string nameOf(BlurPath path) {
    return blurPathName(path);
}

// Whether this machine runs the path, by the compiler's own processor
// check (which asks the system, too, whether it saves the AVX registers),
// not by the plugin's: a fault in the plugin's check must not hide a path
// from these tests.
bool machineRuns(BlurPath path) {
    switch (path) {
        case BlurPath::Scalar:
            return true;
        case BlurPath::Neon:
#if defined(__ARM_NEON)
            return true;
#else
            return false;
#endif
#if defined(__i386__) || defined(__x86_64__)
        case BlurPath::Sse2:
            return true;
        case BlurPath::Avx2:
            __builtin_cpu_init();
            return __builtin_cpu_supports("avx2") != 0;
#else
        case BlurPath::Sse2:
        case BlurPath::Avx2:
            return false;
#endif
        case BlurPath::Avx512:
#if defined(__x86_64__)
            __builtin_cpu_init();
            return __builtin_cpu_supports("avx512f") != 0 &&
                   __builtin_cpu_supports("avx512bw") != 0;
#else
            return false;
#endif
    }
    return false;
}

std::vector<BlurPath> runnablePaths() {
    std::vector<BlurPath> paths;
    for (BlurPath path : everyBlurPath) {
        if (machineRuns(path)) {
            paths.push_back(path);
        }
    }
    return paths;
}

std::vector<BlurPath> runnableVectorPaths() {
    std::vector<BlurPath> paths = runnablePaths();
    paths.erase(std::remove(paths.begin(), paths.end(), BlurPath::Scalar), paths.end());
    return paths;
}

// The tests of OnePath run one path each, for every path this machine
// runs, and are named by it (Runnable/OnePath.HugeRadiiKeepExactSums/AVX512),
// so that gtest's filter chooses paths: on an emulated processor, where each
// path's tests take many minutes, scripts/test-avx512-emulated.sh runs the
// AVX-512 path's alone. OneVectorPath's hold each vector path to the scalar
// path.
class OnePath : public testing::TestWithParam<BlurPath> {};
class OneVectorPath : public testing::TestWithParam<BlurPath> {};

// The path's name without its punctuation ("AVX512", "AVX2", "SSE2",
// "NEON", "scalar"), as gtest takes it into a test's name.
std::string testNameOf(const testing::TestParamInfo<BlurPath>& info) {
    std::string name;
    for (const char* letter = blurPathName(info.param); *letter != '\0'; ++letter) {
        if (std::isalnum(static_cast<unsigned char>(*letter))) {
            name += *letter;
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Runnable, OnePath, testing::ValuesIn(runnablePaths()), testNameOf);
INSTANTIATE_TEST_SUITE_P(Runnable, OneVectorPath, testing::ValuesIn(runnableVectorPaths()),
                         testNameOf);

// The first differing word, or "" when the two agree.
std::string firstDifference(const Pixels& actual, const Pixels& expected) {
    for (int32_t y = 0; y < expected.height; ++y) {
        for (int32_t x = 0; x < expected.width; ++x) {
            if (actual.storage[y][x] != expected.storage[y][x]) {
                char text[96];
                snprintf(text, sizeof text, "(%d, %d): %08X, expected %08X", x, y,
                         actual.storage[y][x], expected.storage[y][x]);
                return text;
            }
        }
    }
    return "";
}

void expectPathMatchesOracle(BlurPath path, const Pixels& start, int32_t radius) {
    Pixels expected = start;
    literalBoxBlur(expected.rows.data(), expected.width, expected.height, radius);
    Pixels actual = start;
    boxBlurOnPath(path, actual.rows.data(), actual.width, actual.height, radius);
    EXPECT_EQ(firstDifference(actual, expected), "")
        << nameOf(path) << " path, " << start.width << " x " << start.height << ", radius "
        << radius;
}

TEST(BoxBlurPaths, ScalarAndSse2RunOnEveryX86Build) {
    EXPECT_TRUE(canRunBlurPath(BlurPath::Scalar));
#if defined(__i386__) || defined(__x86_64__)
    EXPECT_TRUE(canRunBlurPath(BlurPath::Sse2));
    EXPECT_NE(boxBlurPath(1), BlurPath::Scalar);
    EXPECT_FALSE(canRunBlurPath(BlurPath::Neon));
#endif
#if defined(__i386__)
    // The AVX-512 path is built for 64-bit x86 only (blur/x86/avx512.cpp).
    EXPECT_FALSE(canRunBlurPath(BlurPath::Avx512));
#endif
    EXPECT_TRUE(canRunBlurPath(boxBlurPath(1)));
}

// The ARM builds (arm64-v8a, and armeabi-v7a with NEON as Android builds
// it) run the NEON path and none of the x86 ones.
TEST(BoxBlurPaths, NeonRunsOnEveryArmBuildWithNeon) {
#if defined(__ARM_NEON)
    EXPECT_TRUE(canRunBlurPath(BlurPath::Neon));
    EXPECT_EQ(boxBlurPath(1), BlurPath::Neon);
    EXPECT_FALSE(canRunBlurPath(BlurPath::Sse2));
    EXPECT_FALSE(canRunBlurPath(BlurPath::Avx2));
    EXPECT_FALSE(canRunBlurPath(BlurPath::Avx512));
#elif defined(__aarch64__) || defined(__arm__)
    FAIL() << "an ARM build without NEON";
#else
    GTEST_SKIP() << "not an ARM build";
#endif
}

// Every path gives the same words, so a wrong choice shows only here: the
// plugin's own processor check agrees with the compiler's, boxBlur takes
// AVX-512 exactly where the machine has it on a 64-bit build, else AVX2
// where it has that (SSE2 elsewhere on x86, NEON on ARM builds with NEON),
// and every radius from 8192 on goes to the scalar
// path (the vector paths' float division is proven for windows up to
// 2 * 8191 + 1).
TEST(BoxBlurPaths, BoxBlurTakesTheFastestPathTheMachineRunsForEachRadius) {
    for (BlurPath path : everyBlurPath) {
        EXPECT_EQ(canRunBlurPath(path), machineRuns(path)) << nameOf(path);
    }
    // everyBlurPath lists the paths fastest first.
    const BlurPath vectorPath =
        *std::find_if(std::begin(everyBlurPath), std::end(everyBlurPath), machineRuns);
    struct Case {
        int32_t radius;
        BlurPath path;
    };
    const Case cases[] = {
        {0, vectorPath},
        {1, vectorPath},
        {maximumShortRadius, vectorPath},
        {maximumShortRadius + 1, vectorPath},
        {1000, vectorPath},
        {8191, vectorPath},
        {8192, BlurPath::Scalar},
        {8421505, BlurPath::Scalar},
        {INT32_MAX, BlurPath::Scalar},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nameOf(boxBlurPath(c.radius)), nameOf(c.path)) << "radius " << c.radius;
    }
}

// Widths and heights from 1 to 19 meet every remainder of 8 and 4, with
// radii from 0 to past both sides.
TEST_P(OnePath, SmallSpritesOfEveryShapeMatchTheLiteralBlur) {
    const BlurPath path = GetParam();
    std::mt19937 random(20261222);
    for (int32_t height = 1; height <= 19; ++height) {
        for (int32_t width = 1; width <= 19; ++width) {
            Pixels start(width, height);
            start.fill(random);
            for (int32_t radius : {0, 1, 2, 3, 5, 8, width, height, width + height + 3}) {
                expectPathMatchesOracle(path, start, radius);
            }
        }
    }
}

// Noise with every colour byte at 224 or above, so that window sums are
// near their largest but differ from lane to lane.
Pixels brightNoise(int32_t width, int32_t height, std::mt19937& random) {
    Pixels bright(width, height);
    bright.fill(random);
    for (auto& row : bright.storage) {
        for (auto& word : row) {
            word |= 0x00E0E0E0u;
        }
    }
    return bright;
}

// Lines far longer than the radius, and a radius longer than one side only.
TEST_P(OnePath, LargerSpritesMatchTheLiteralBlur) {
    const BlurPath path = GetParam();
    std::mt19937 random(7);
    struct Shape {
        int32_t width, height;
    };
    // 95 = 64 + 16 + 8 + 4 + 3 columns: one of every tile width in turn;
    // 71 = 40 + 16 + 8 + 4 + 3 the same for the 32-bit AVX2 build's tiles
    // of 16-bit sums. Tiles of more than four groups leave their last
    // columns to tiles of two groups: 79 = 40 + 2 * 16 + 7 after the
    // 32-bit AVX2 build's tiles of five groups of 16-bit sums, 127 = 64 +
    // 7 * 8 + 7 after four lanes' tiles of sixteen groups of 32-bit sums.
    const Shape shapes[] = {{1, 300}, {300, 1}, {67, 45}, {128, 24}, {33, 129},
                            {200, 7}, {95, 33}, {71, 33}, {79, 33},  {127, 33}};
    for (const Shape& shape : shapes) {
        Pixels start(shape.width, shape.height);
        start.fill(random);
        for (int32_t radius : {1, 4, 10, 31, 100, 101, 128, 129, 299, 1000}) {
            expectPathMatchesOracle(path, start, radius);
        }
    }
    // White lines long enough that partial sums reach past 16 bits, and
    // for the radii summed in 16 bits, the largest sums those can hold
    // (255 * 257 = 2^16 - 1 at radius 128), in every lane of full and
    // partial strips and tiles (41 = 2 * 16 + 8 + 1 lines). Lines of 300
    // and 700 wrap the horizontal pass's rings of 128, 256 and 512
    // columns (blur/kernel/ring.h): radii 40, 44 and 46 are the last on
    // the ring of 128 with sixteen, eight and four lanes, 104, 108 and 110
    // the last on the ring of 256, each radius after them the first on
    // the next ring; from 105 on a strip of sixteen lanes, and from 109 on
    // one of four groups of eight lanes (32-bit AVX2), runs half its groups
    // through the ring at a time. Radii 48 to 61 and 112 to 125 lie within
    // those rings.
    for (const Shape& shape : {Shape{700, 17}, Shape{9, 700}, Shape{300, 41}, Shape{41, 300}}) {
        Pixels white(shape.width, shape.height);
        white.fill(0xFFFFFFFFu);
        // Bright noise: sums as large, but different in every lane.
        const Pixels bright = brightNoise(shape.width, shape.height, random);
        for (int32_t radius :
             {1,   40,  41,  44,  45,  46,  47,  48,  49,  56,  57,  60,  61,  99,  100, 101, 104,
              105, 108, 109, 110, 111, 112, 113, 120, 121, 124, 125, 127, 128, 129, 300, 1000}) {
            expectPathMatchesOracle(path, white, radius);
            expectPathMatchesOracle(path, bright, radius);
        }
    }
}

// Rows whose every window reaches past both of their ends (radius at least
// width - 2), which the horizontal pass may run without transposing in
// memory, beside the first radius below that (width - 3), among the radii
// summed in 32 bits: rows of one to several whole blocks and with leftover
// columns, and heights of one strip of two groups and of leftover rows (41 = 2 * 16 + 8 + 1), in
// noise and bright noise, whose sums reach past 16 bits.
TEST_P(OnePath, RowsClampedAtBothEndsMatchTheLiteralBlur) {
    const BlurPath path = GetParam();
    std::mt19937 random(20261225);
    for (int32_t width : {8, 9, 17, 31, 130, 131, 132, 258, 643}) {
        for (int32_t height : {16, 41}) {
            Pixels noise(width, height);
            noise.fill(random);
            const Pixels bright = brightNoise(width, height, random);
            for (int32_t radius : {width - 3, width - 2, width - 1, width + 5, 129, 1000}) {
                if (radius > maximumShortRadius) {
                    expectPathMatchesOracle(path, noise, radius);
                    expectPathMatchesOracle(path, bright, radius);
                }
            }
        }
    }
}

// Columns whose every window reaches past both of their ends (radius at
// least height - 2), which the vertical pass steps adding one constant per
// column, beside the radii just below that (height - 3) and far above it,
// among the radii summed in 32 bits: widths of one column, of leftover
// columns only, and of whole tiles of four, two and one groups with
// leftover columns, in noise and bright noise, whose sums reach past 16
// bits.
TEST_P(OnePath, ColumnsClampedAtBothEndsMatchTheLiteralBlur) {
    const BlurPath path = GetParam();
    std::mt19937 random(20261226);
    for (int32_t height : {130, 131, 259}) {
        for (int32_t width : {1, 9, 33, 71, 120, 136}) {
            Pixels noise(width, height);
            noise.fill(random);
            const Pixels bright = brightNoise(width, height, random);
            for (int32_t radius :
                 {height - 3, height - 2, height - 1, height, height + 1, height + 5, 1000}) {
                expectPathMatchesOracle(path, noise, radius);
                expectPathMatchesOracle(path, bright, radius);
            }
        }
    }
}

// The radii above the 16-bit sums, which sum in 32 bits: the first two,
// 254 and 255 (the last whose windows a step's change can span, and the
// first larger), 256, 1000 and the largest of the vector paths, with the
// first radius beyond them; on sprites far smaller than the radius, and on
// lines longer than it (4 and 8 lanes: 37 = 2 * 16 + 4 + 1 lines). Beside
// noise and white, words alternating black and white make a step's change
// swing by about 255 either way, and stripes as wide as the radius give
// long runs of sums that grow or fall.
TEST_P(OnePath, LargeRadiiMatchTheLiteralBlur) {
    const BlurPath path = GetParam();
    std::mt19937 random(255);
    struct Shape {
        int32_t width, height;
        std::vector<int32_t> radii;
    };
    const std::vector<int32_t> everyRadius = {
        129, 130, 254, 255, 256, 1000, maximumVectorRadius, maximumVectorRadius + 1};
    const std::vector<int32_t> shortRadii = {129, 130, 254, 255, 256};
    const Shape shapes[] = {{1, 1, everyRadius},   {1, 6, everyRadius},   {7, 1, everyRadius},
                            {11, 5, everyRadius},  {19, 17, everyRadius}, {600, 13, shortRadii},
                            {13, 600, shortRadii}, {37, 530, shortRadii}, {530, 37, shortRadii},
                            {2100, 5, {1000}},     {5, 2100, {1000}}};
    for (const Shape& shape : shapes) {
        for (int32_t radius : shape.radii) {
            Pixels noise(shape.width, shape.height);
            noise.fill(random);
            Pixels white(shape.width, shape.height);
            white.fill(0xFFFFFFFFu);
            Pixels alternating(shape.width, shape.height);
            Pixels stripes(shape.width, shape.height);
            for (int32_t y = 0; y < shape.height; ++y) {
                for (int32_t x = 0; x < shape.width; ++x) {
                    alternating.storage[y][x] = (x + y) % 2 == 0 ? 0x00FFFFFFu : 0xFF000000u;
                    stripes.storage[y][x] =
                        (x / radius + y / radius) % 2 == 0 ? 0x00FFFFFFu : 0xFF000000u;
                }
            }
            for (const Pixels* start : {&noise, &white, &alternating, &stripes}) {
                expectPathMatchesOracle(path, *start, radius);
            }
        }
    }
}

// Wide sprites, with every narrower tile width left over (4191 = 4096 + 64
// + 16 + 8 + 4 + 3) and a few rows left over the strips (37 = 2 * 16 + 5).
TEST_P(OnePath, WideSpritesMatchTheLiteralBlur) {
    const BlurPath path = GetParam();
    std::mt19937 random(4191);
    Pixels start(4191, 37);
    start.fill(random);
    for (int32_t radius : {1, 17, 128, 129}) {
        expectPathMatchesOracle(path, start, radius);
    }
}

// A sprite of more than 2^22 words (16 MiB), on which the vertical pass
// runs a row at a time with the horizontal pass just ahead of it, over
// several chunks of rows (radius 17 reads ahead into the next chunk, 128
// past the last row of a chunk; at radius 0 the leaving row is the row
// itself, at 1 the one just written), wider than the 4096 columns it takes so:
// too large for the literal blur, so every other path is held to the
// scalar path, which the tests above hold to the literal blur. The
// rows alone and then the columns alone (as the timings run each pass)
// give the same words as both together, where the rows run just ahead of
// the columns.
TEST_P(OneVectorPath, SpritesLargerThanTheCacheMatchTheScalarPath) {
    const BlurPath path = GetParam();
    std::mt19937 random(4100);
    Pixels start(4100, 1025);
    start.fill(random);
    for (int32_t radius : {0, 1, 17, 128, 129, 1000}) {
        Pixels expected = start;
        boxBlurOnPath(BlurPath::Scalar, expected.rows.data(), expected.width, expected.height,
                      radius);
        Pixels actual = start;
        boxBlurOnPath(path, actual.rows.data(), actual.width, actual.height, radius);
        EXPECT_EQ(firstDifference(actual, expected), "")
            << nameOf(path) << " path, 4100 x 1025, radius " << radius;
        Pixels passByPass = start;
        for (BlurPasses passes : {BlurPasses::RowsOnly, BlurPasses::ColumnsOnly}) {
            boxBlurOnPath(path, passByPass.rows.data(), passByPass.width, passByPass.height, radius,
                          passes);
        }
        EXPECT_EQ(firstDifference(passByPass, expected), "")
            << nameOf(path) << " path, pass by pass, 4100 x 1025, radius " << radius;
    }
}

// Each pass alone, as the timings run it, against the scalar path's same
// pass: in both passes together the vertical pass writes every alpha byte
// again, so a wrong alpha left by the horizontal pass shows only here, on
// words whose alpha is random. The radii take every form of sums and of
// division and each ring of the horizontal pass on both sides of its
// largest radius (see LargerSpritesMatchTheLiteralBlur), with the rows
// wrapping the largest ring; the shapes give strips of every group count
// with rows left over, one tile of every width in turn, rows clamped at
// both ends, rows a multiple of 4 KiB apart in one block (strips one group
// at a time, columns a row at a time), rows a few words past a vector
// boundary, and a sprite larger than the cache. The words between a row's
// end and the next row are left as they were.
TEST_P(OneVectorPath, EachPassAloneMatchesTheScalarPath) {
    const BlurPath path = GetParam();
    std::mt19937 random(2026);
    struct Shape {
        int32_t width, height, pitch, offset;
        std::vector<int32_t> radii;
    };
    const std::vector<int32_t> everyForm = {
        0,   1,   2,   8,   10,  40,  41,  44,  45,  46,  47,  48,  49,  56,  57,  60,  61,  101,
        104, 105, 108, 109, 110, 111, 112, 113, 120, 121, 124, 125, 128, 129, 254, 255, 300, 1000};
    const Shape shapes[] = {
        {700, 41, 700, 0, everyForm},
        {700, 77, 700, 3, {10, 41, 49, 105, 113, 129}},
        {95, 37, 95, 1, everyForm},
        {71, 33, 71, 2, everyForm},
        {9, 130, 9, 0, everyForm},
        {1, 19, 1, 0, {1, 10, 129}},
        {19, 1, 19, 0, {1, 10, 129}},
        {1024, 41, 1024, 0, {1, 10, 101, 129}},
        {1019, 23, 1024, 5, {1, 10, 101, 129}},
        {8200, 513, 8200, 0, {17, 129}},
    };
    for (const Shape& shape : shapes) {
        const size_t words = static_cast<size_t>(shape.pitch) * shape.height + shape.offset;
        std::vector<uint32_t> start(words);
        for (uint32_t& word : start) {
            word = static_cast<uint32_t>(random());
        }
        const auto rowsOf = [&](std::vector<uint32_t>& block) {
            std::vector<uint32_t*> rows;
            for (int32_t y = 0; y < shape.height; ++y) {
                rows.push_back(block.data() + shape.offset + static_cast<size_t>(y) * shape.pitch);
            }
            return rows;
        };
        for (int32_t radius : shape.radii) {
            for (BlurPasses passes : {BlurPasses::RowsOnly, BlurPasses::ColumnsOnly}) {
                std::vector<uint32_t> expected = start;
                boxBlurOnPath(BlurPath::Scalar, rowsOf(expected).data(), shape.width, shape.height,
                              radius, passes);
                std::vector<uint32_t> actual = start;
                boxBlurOnPath(path, rowsOf(actual).data(), shape.width, shape.height, radius,
                              passes);
                size_t first = 0;
                while (first < words && actual[first] == expected[first]) {
                    ++first;
                }
                EXPECT_EQ(first, words)
                    << nameOf(path) << ", " << (passes == BlurPasses::RowsOnly ? "rows" : "columns")
                    << " alone, " << shape.width << " x " << shape.height << " at pitch "
                    << shape.pitch << " from word " << shape.offset << ", radius " << radius
                    << ": first difference at word " << first;
            }
        }
    }
}

// Rows a multiple of 4 KiB apart in one block, as in a sprite 1024 or 2048
// words wide: the same column of every row falls into one set of the
// first-level cache, so the horizontal pass takes such strips one group of
// lanes at a time, and the vertical pass of 16-bit sums runs a row at a
// time across its tiles with the rows just ahead of it, as on a sprite
// larger than the cache: with leftover columns, a single column, heights
// of 1 and 2 and below the radius, chunks of rows read ahead (40 rows at
// radius 17), 41 rows (strips of four groups of eight lanes on 32-bit x86,
// or two of two groups, then narrower ones and a last row), and rows
// starting a few words past a vector boundary. The words between a row's
// width and the next row are left as they were.
TEST_P(OnePath, RowsAPowerOfTwoApartMatchTheLiteralBlur) {
    const BlurPath path = GetParam();
    std::mt19937 random(4096);
    struct Shape {
        int32_t pitch, width, height, offset;
        std::vector<int32_t> radii;
    };
    const std::vector<int32_t> everyForm = {1, 2, 10, 101, 128, 1000};
    const Shape shapes[] = {
        {1024, 1024, 41, 0, everyForm},  {1024, 1019, 41, 0, everyForm},
        {1024, 140, 5, 0, everyForm},    {1024, 140, 2, 0, {1, 10, 128}},
        {1024, 140, 1, 0, {1, 10, 128}}, {1024, 1, 17, 0, {1, 10, 128}},
        {1024, 157, 23, 3, everyForm},   {2048, 2048, 40, 0, {1, 17, 128}},
    };
    for (const Shape& shape : shapes) {
        const size_t words = static_cast<size_t>(shape.pitch) * shape.height + shape.offset;
        std::vector<uint32_t> start(words);
        for (uint32_t& word : start) {
            word = static_cast<uint32_t>(random());
        }
        for (int32_t radius : shape.radii) {
            std::vector<uint32_t> expected = start;
            std::vector<uint32_t*> expectedRows;
            for (int32_t y = 0; y < shape.height; ++y) {
                expectedRows.push_back(expected.data() + shape.offset +
                                       static_cast<size_t>(y) * shape.pitch);
            }
            literalBoxBlur(expectedRows.data(), shape.width, shape.height, radius);
            std::vector<uint32_t> actual = start;
            std::vector<uint32_t*> actualRows;
            for (int32_t y = 0; y < shape.height; ++y) {
                actualRows.push_back(actual.data() + shape.offset +
                                     static_cast<size_t>(y) * shape.pitch);
            }
            boxBlurOnPath(path, actualRows.data(), shape.width, shape.height, radius);
            size_t first = 0;
            while (first < actual.size() && actual[first] == expected[first]) {
                ++first;
            }
            EXPECT_EQ(first, actual.size())
                << nameOf(path) << ", " << shape.width << " x " << shape.height << " at pitch "
                << shape.pitch << " from word " << shape.offset << ", radius " << radius
                << ": first difference at word " << first;
        }
    }
}

// The vertical pass starts its widest tiles at the first column whose
// words begin a vector, and leaves the columns before it to narrower lanes
// and the scalar path: rows in one block from every word offset within 64
// bytes, with 16-bit sums of each form of division and 32-bit sums; and a
// few offsets on a sprite of more than 2^22 words (where the passes run
// together), held to the scalar path as below.
TEST_P(OnePath, RowsAtEveryOffsetFromAVectorBoundaryMatchTheLiteralBlur) {
    const BlurPath path = GetParam();
    std::mt19937 random(64);
    struct Shape {
        int32_t width, height;
        std::vector<int32_t> offsets, radii;
    };
    const Shape shapes[] = {
        {45, 23, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {1, 8, 10, 101, 200}},
        // Rows too narrow for a full block after the columns before the
        // first vector boundary, or for one and a few columns more.
        {20, 17, {1, 4, 13}, {1, 10}},
        // Rows 1200 bytes apart, every other one 16 bytes off the first, at
        // the largest radius each ring of the horizontal pass holds, and
        // the radius after it: 104, 108 and 110 on the ring of 256 columns
        // for sixteen, eight and four lanes (120 to 125 lie on the ring of
        // 512).
        {300, 17, {1, 4, 7}, {104, 105, 108, 109, 110, 111, 120, 121, 124, 125}},
        // Strips of two groups of sixteen rows, whose ring is the smallest,
        // of 128 columns, up to radius 40 (the largest it holds for sixteen
        // lanes) and the ring of 256 columns up to 104; from 105 on such a
        // strip runs one group at a time. With eight and four lanes the
        // smallest ring holds radii up to 44 and 46.
        {300, 40, {0, 3}, {10, 40, 41, 44, 45, 46, 47, 48, 49, 56, 57, 60, 61, 104, 105, 112, 113}},
        {4100, 1025, {1, 4}, {10, 129}},
    };
    for (const Shape& shape : shapes) {
        const size_t words = static_cast<size_t>(shape.width) * shape.height;
        // 16 spare words in front, and the block's start at a 64-byte boundary.
        std::vector<uint32_t> block(words + 32);
        const auto address = reinterpret_cast<uintptr_t>(block.data());
        uint32_t* const aligned = block.data() + ((64 - address % 64) % 64) / sizeof(uint32_t);
        for (int32_t offset : shape.offsets) {
            std::vector<uint32_t> start(words);
            for (uint32_t& word : start) {
                word = static_cast<uint32_t>(random());
            }
            std::vector<uint32_t*> rows;
            for (int32_t y = 0; y < shape.height; ++y) {
                rows.push_back(aligned + offset + static_cast<size_t>(y) * shape.width);
            }
            // Radius 10 divides by the multiply-high alone, 8 and 101 with
            // the top bit added back and a shift; 200 sums in 32 bits.
            for (int32_t radius : shape.radii) {
                std::vector<uint32_t> expected = start;
                std::vector<uint32_t*> expectedRows;
                for (int32_t y = 0; y < shape.height; ++y) {
                    expectedRows.push_back(expected.data() + static_cast<size_t>(y) * shape.width);
                }
                if (shape.width > 300) {
                    boxBlurOnPath(BlurPath::Scalar, expectedRows.data(), shape.width, shape.height,
                                  radius);
                } else {
                    literalBoxBlur(expectedRows.data(), shape.width, shape.height, radius);
                }
                std::copy(start.begin(), start.end(), aligned + offset);
                boxBlurOnPath(path, rows.data(), shape.width, shape.height, radius);
                size_t first = 0;
                while (first < words && aligned[offset + first] == expected[first]) {
                    ++first;
                }
                EXPECT_EQ(first, words)
                    << nameOf(path) << ", " << shape.width << " x " << shape.height << " from word "
                    << offset << " past 64 bytes, radius " << radius
                    << ": first difference at column " << first % shape.width << " of row "
                    << first / shape.width;
            }
        }
    }
}

// Around the largest radius of the vector paths the sums of white reach
// their largest values, and a radius beyond it leaves the vector paths.
TEST_P(OnePath, LargestVectorRadiusAndBeyondMatchTheLiteralBlur) {
    const BlurPath path = GetParam();
    std::mt19937 random(99);
    for (int32_t radius : {maximumVectorRadius - 1, maximumVectorRadius, maximumVectorRadius + 1}) {
        Pixels white(13, 9);
        white.fill(0x00FFFFFFu);
        expectPathMatchesOracle(path, white, radius);
        Pixels noise(17, 11);
        noise.fill(random);
        expectPathMatchesOracle(path, noise, radius);
    }
}

// (2r + 1) * 255 fits 32 unsigned bits up to r = 8,421,504 exactly; white
// makes every sum that large, so one radius more must switch to 64 bits.
TEST_P(OnePath, HugeRadiiKeepExactSums) {
    const BlurPath path = GetParam();
    std::mt19937 random(5);
    for (int32_t radius : {4210751, 4210752, 8421504, 8421505, 100000000, INT32_MAX}) {
        Pixels white(3, 2);
        white.fill(0xFFFFFFFFu);
        expectPathMatchesOracle(path, white, radius);
        Pixels noise(4, 3);
        noise.fill(random);
        expectPathMatchesOracle(path, noise, radius);
    }
}

// A negative radius or an empty sprite leaves the words as they are.
TEST(BoxBlurPaths, NegativeRadiusAndEmptySpritesChangeNothing) {
    std::mt19937 random(3);
    for (BlurPath path : everyBlurPath) {
        Pixels sprite(5, 4);
        sprite.fill(random);
        const Pixels before = sprite;
        for (int32_t radius : {-1, INT32_MIN}) {
            boxBlurOnPath(path, sprite.rows.data(), 5, 4, radius);
            EXPECT_TRUE(sprite == before) << nameOf(path) << ", radius " << radius;
        }
        boxBlurOnPath(path, sprite.rows.data(), 0, 4, 2);
        boxBlurOnPath(path, sprite.rows.data(), 5, 0, 2);
        boxBlurOnPath(path, sprite.rows.data(), -3, 4, 2);
        EXPECT_TRUE(sprite == before) << nameOf(path);
    }
}

// The quotient of the vector paths, truncate(float(T) * m), is floor(T / n)
// for every sum T in 0 .. 255n. It grows with T, so it is enough that it
// reaches k at T = k * n and stays below k + 1 at T = k * n + n - 1.
TEST(BlurReciprocal, DividesExactlyForEveryVectorWindowSize) {
    int failures = 0;
    for (int32_t n = 1; n <= maximumVectorDivisor && failures < 5; n += 2) {
        const float m = blurReciprocal(n);
        for (int32_t k = 0; k <= 255; ++k) {
            const int32_t low = k * n;
            const int32_t high = k == 255 ? low : low + n - 1;
            const int32_t atLow = static_cast<int32_t>(static_cast<float>(low) * m);
            const int32_t atHigh = static_cast<int32_t>(static_cast<float>(high) * m);
            if (atLow != k || atHigh != k) {
                ADD_FAILURE() << "n " << n << ", k " << k << ": " << atLow << ", " << atHigh;
                ++failures;
                break;
            }
        }
    }
}

// Whether (T * ceil(2^16 / n)) >> 16 is floor(T / n) for every sum T of
// a window of n words, tried sum by sum.
bool plainMultiplyHighIsExact(int32_t n) {
    const int64_t multiplier = (65536 + n - 1) / n;
    for (int64_t sum = 0; sum <= int64_t{255} * n; ++sum) {
        if ((sum * multiplier) >> 16 != sum / n) {
            return false;
        }
    }
    return true;
}

// The 16-bit quotient of the vector paths for small windows, computed as
// the lanes do in each form, checked for every sum a window of each size
// can have; the multiply-high alone (shift 0) serves exactly the windows
// whose 16-bit multiplier is exact (none above 99), the added-back form
// every other one.
TEST(ShortReciprocal, DividesExactlyForEverySmallWindowSize) {
    for (int32_t n = 2 * minimumShortRadius + 1; n <= maximumShortDivisor; n += 2) {
        const ShortReciprocal reciprocal = shortReciprocal(n);
        ASSERT_GT(reciprocal.multiplier, 0) << n;
        ASSERT_LT(reciprocal.multiplier, 65536) << n;
        EXPECT_EQ(reciprocal.addBack, !plainMultiplyHighIsExact(n)) << n;
        if (!reciprocal.addBack) {
            EXPECT_EQ(reciprocal.shift, 0) << n;
        }
        for (int32_t sum = 0; sum <= 255 * n; ++sum) {
            const auto high = static_cast<int32_t>((int64_t{sum} * reciprocal.multiplier) >> 16);
            const int32_t quotient = reciprocal.addBack
                                         ? ((high + sum + 1) >> 1) >> reciprocal.shift
                                         : high >> reciprocal.shift;
            if (quotient != sum / n) {
                ADD_FAILURE() << "n " << n << ", sum " << sum << ": " << quotient;
                break;
            }
        }
    }
}

// The integer quotient of the NEON path, (T * multiplier) >> shift, is
// floor(T / n) for every sum T in 0 .. 255n and every window size the
// vector paths use. It grows with T, so it is enough that it reaches k at
// T = k * n and stays below k + 1 at T = k * n + n - 1.
TEST(IntegerReciprocal, DividesExactlyForEveryVectorWindowSize) {
    int failures = 0;
    for (int32_t n = 1; n <= maximumVectorDivisor && failures < 5; n += 2) {
        const IntegerReciprocal reciprocal = integerReciprocal(n);
        ASSERT_GT(reciprocal.multiplier, 0u) << n;
        for (uint64_t k = 0; k <= 255; ++k) {
            const uint64_t low = k * static_cast<uint64_t>(n);
            const uint64_t high = k == 255 ? low : low + n - 1;
            const uint64_t atLow = (low * reciprocal.multiplier) >> reciprocal.shift;
            const uint64_t atHigh = (high * reciprocal.multiplier) >> reciprocal.shift;
            if (atLow != k || atHigh != k) {
                ADD_FAILURE() << "n " << n << ", k " << k << ": " << atLow << ", " << atHigh;
                ++failures;
                break;
            }
        }
    }
}

#if defined(__i386__)
// The engine may call with the stack aligned to 4 bytes only, and the
// plugin's code runs on that stack; each path, entered at every offset from
// a 16-byte boundary, with 16-bit sums (radius 3) and 32-bit ones (0, 200
// and 1000), must still give the literal blur.
TEST_P(OnePath, RunFromAStackAlignedToFourBytes) {
    const BlurPath path = GetParam();
    std::mt19937 random(4);
    for (uint32_t misalignment : {0u, 4u, 8u, 12u}) {
        for (uint32_t radius : {0u, 3u, 200u, 1000u}) {
            Pixels start(37, 21);
            start.fill(random);
            Pixels expected = start;
            literalBoxBlur(expected.rows.data(), 37, 21, static_cast<int32_t>(radius));
            Pixels actual = start;
            const auto rows =
                static_cast<uint32_t>(reinterpret_cast<uintptr_t>(actual.rows.data()));
            callWithStackAt(addressOf(&boxBlurOnPath),
                            {static_cast<uint32_t>(path), rows, 37u, 21u, radius,
                             static_cast<uint32_t>(BlurPasses::Both)},
                            misalignment);
            EXPECT_EQ(firstDifference(actual, expected), "")
                << nameOf(path) << " path, radius " << radius << ", stack " << misalignment
                << " bytes past 16";
        }
    }
}
#endif

// The smallest float at or above 1/n: m * n >= 1 and the float below it
// falls short.
TEST(BlurReciprocal, IsTheSmallestFloatAtOrAboveOneOverN) {
    for (int32_t n : {1, 3, 5, 7, 21, 2001, 16381, maximumVectorDivisor}) {
        const float m = blurReciprocal(n);
        EXPECT_GE(static_cast<double>(m) * n, 1.0) << n;
        EXPECT_LT(static_cast<double>(std::nextafter(m, 0.0f)) * n, 1.0) << n;
    }
}

#if defined(__i386__) || defined(__x86_64__)
// The AVX2 check's decision over the processor's answers: each of the
// instructions and the two kinds of saved state is needed, and a machine
// that has them all cannot show a reading that ignores one.
TEST(ProcessorAnswers, AllowAvx2OnlyWithTheInstructionsAndBothStatesSaved) {
    constexpr uint32_t osxsave = 1u << 27, avx = 1u << 28, avx2 = 1u << 5;
    constexpr uint32_t sseState = 1u << 1, avxState = 1u << 2, x87State = 1u;
    struct Case {
        const char* what;
        ProcessorAnswers answers;
        bool allowed;
    };
    const Case cases[] = {
        {"everything", {0xD, osxsave | avx, x87State | sseState | avxState, avx2}, true},
        {"every other bit set too", {0x20, ~0u, ~0u, ~0u}, true},
        {"leaf 7 the largest", {7, osxsave | avx, sseState | avxState, avx2}, true},
        {"AVX state not saved", {0xD, osxsave | avx, x87State | sseState, avx2}, false},
        {"SSE state not saved", {0xD, osxsave | avx, x87State | avxState, avx2}, false},
        {"neither state saved", {0xD, osxsave | avx, x87State, avx2}, false},
        {"no OSXSAVE", {0xD, avx, 0, avx2}, false},
        {"no OSXSAVE, state bits from elsewhere", {0xD, avx, sseState | avxState, avx2}, false},
        {"no AVX bit", {0xD, osxsave, sseState | avxState, avx2}, false},
        {"no AVX2 bit", {0xD, osxsave | avx, sseState | avxState, ~avx2}, false},
        {"no leaf 7", {6, osxsave | avx, sseState | avxState, avx2}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(answersAllowAvx2(c.answers), c.allowed) << c.what;
    }
}

// The AVX-512 check's decision: besides all that AVX2 needs, the AVX512F
// and AVX512BW instructions and the three kinds of AVX-512 state saved
// (opmask, the upper halves of registers 0-15, registers 16-31). After the
// first three, each case lacks one of them (or of what AVX2 needs).
TEST(ProcessorAnswers, AllowAvx512OnlyWithAvx2AndItsInstructionsAndStatesSaved) {
    constexpr uint32_t osxsave = 1u << 27, avx = 1u << 28;
    constexpr uint32_t avx2 = 1u << 5, avx512f = 1u << 16, avx512bw = 1u << 30;
    constexpr uint32_t avx512vl = 1u << 31, avx512dq = 1u << 17;
    constexpr uint32_t sseState = 1u << 1, avxState = 1u << 2, x87State = 1u;
    constexpr uint32_t opmaskState = 1u << 5, upperZmmState = 1u << 6, highZmmState = 1u << 7;
    constexpr uint32_t allStates =
        x87State | sseState | avxState | opmaskState | upperZmmState | highZmmState;
    constexpr uint32_t allBits = avx2 | avx512f | avx512bw;
    struct Case {
        const char* what;
        ProcessorAnswers answers;
        bool allowed;
    };
    const Case cases[] = {
        {"everything", {0xD, osxsave | avx, allStates, allBits}, true},
        {"every other bit set too", {0x20, ~0u, ~0u, ~0u}, true},
        {"with VL and DQ", {0xD, osxsave | avx, allStates, allBits | avx512vl | avx512dq}, true},
        {"no AVX512F", {0xD, osxsave | avx, allStates, avx2 | avx512bw}, false},
        {"no AVX512BW", {0xD, osxsave | avx, allStates, avx2 | avx512f}, false},
        {"VL and DQ but neither F nor BW",
         {0xD, osxsave | avx, allStates, avx2 | avx512vl | avx512dq},
         false},
        {"no AVX2", {0xD, osxsave | avx, allStates, avx512f | avx512bw}, false},
        {"opmask state not saved", {0xD, osxsave | avx, allStates & ~opmaskState, allBits}, false},
        {"upper halves of registers 0-15 not saved",
         {0xD, osxsave | avx, allStates & ~upperZmmState, allBits},
         false},
        {"registers 16-31 not saved",
         {0xD, osxsave | avx, allStates & ~highZmmState, allBits},
         false},
        {"AVX state not saved", {0xD, osxsave | avx, allStates & ~avxState, allBits}, false},
        {"SSE state not saved", {0xD, osxsave | avx, allStates & ~sseState, allBits}, false},
        {"no OSXSAVE, state bits from elsewhere", {0xD, avx, allStates, allBits}, false},
        {"no AVX bit", {0xD, osxsave, allStates, allBits}, false},
        {"no leaf 7", {6, osxsave | avx, allStates, allBits}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(answersAllowAvx512(c.answers), c.allowed) << c.what;
    }
    // A machine with AVX-512 allowed always runs AVX2 too: boxBlurPath's
    // order relies on it.
    for (const Case& c : cases) {
        if (c.allowed) {
            EXPECT_TRUE(answersAllowAvx2(c.answers)) << c.what;
        }
    }
}

// The real checks are the decisions over this machine's own answers, as
// the compiler's run-time check reads them, and stay the same when asked
// again. The AVX-512 path runs on 64-bit builds only.
TEST(ProcessorAnswers, TheRealChecksAgreeWithTheCompilers) {
    __builtin_cpu_init();
    const bool compilerSaysAvx2 = __builtin_cpu_supports("avx2") != 0;
    EXPECT_EQ(processorRunsAvx2(), compilerSaysAvx2);
    EXPECT_EQ(processorRunsAvx2(), compilerSaysAvx2);
    const bool compilerSaysAvx512 =
        __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0;
    EXPECT_EQ(processorRunsAvx512(), compilerSaysAvx512);
    EXPECT_EQ(processorRunsAvx512(), compilerSaysAvx512);
#if defined(__x86_64__)
    EXPECT_EQ(canRunBlurPath(BlurPath::Avx512), compilerSaysAvx512);
#endif
}
#endif

}  // namespace
