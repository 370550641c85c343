// DrawBoxBlur through the registered script function, on sprites held by
// the stand-in host: random sprites against the literal algorithm, the
// worked examples, huge radii, and what it does with a negative radius,
// other colour depths, a missing bitmap and empty sprites, with the exact
// host calls of each.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/box_blur_oracle.h"
#include "tests/loaded_plugin.h"
#include "tests/misaligned_call.h"

namespace {

const int32_t spriteNumber = 5;

// The calls of a blur that found no pixels to visit (a sprite with no
// rows or columns, or not of 32 bits), and of one that blurred and so tells
// the renderer the sprite changed.
const std::vector<std::string> untouchedCalls = {
    "GetSpriteGraphic(5)",
    "GetRawBitmapSurface(sprite 5)",
    "GetBitmapDimensions(sprite 5)",
    "ReleaseBitmapSurface(sprite 5)",
};
const std::vector<std::string> blurCalls = {
    "GetSpriteGraphic(5)",           "GetRawBitmapSurface(sprite 5)",
    "GetBitmapDimensions(sprite 5)", "ReleaseBitmapSurface(sprite 5)",
    "NotifySpriteUpdated(5)",
};

std::vector<uint32_t> wordsOf(const AGSBitmap& sprite) {
    std::vector<uint32_t> words;
    for (int32_t y = 0; y < sprite.height; ++y) {
        for (int32_t x = 0; x < sprite.width; ++x) {
            words.push_back(sprite.pixel(x, y));
        }
    }
    return words;
}

void setWords(AGSBitmap& sprite, const std::vector<uint32_t>& words) {
    for (int32_t y = 0; y < sprite.height; ++y) {
        for (int32_t x = 0; x < sprite.width; ++x) {
            sprite.setPixel(x, y,
                            words[static_cast<size_t>(y) * static_cast<size_t>(sprite.width) +
                                  static_cast<size_t>(x)]);
        }
    }
}

// The literal algorithm on a copy of the words, row by row.
std::vector<uint32_t> literallyBlurred(std::vector<uint32_t> words, int32_t width, int32_t height,
                                       int32_t radius) {
    std::vector<uint32_t*> rows;
    for (int32_t y = 0; y < height; ++y) {
        rows.push_back(words.data() + static_cast<size_t>(y) * width);
    }
    literalBoxBlur(rows.data(), width, height, radius);
    return words;
}

// Blurs random words on a sprite of the given shape through the plugin and
// expects the literal algorithm's words, the host calls of a blur, and the
// blurred words in what the renderer draws.
void expectBlurMatchesOracle(StartedPlugin& plugin, std::mt19937& random, int32_t width,
                             int32_t height, int32_t radius) {
    AGSBitmap& sprite = plugin.engine.room.addSprite(spriteNumber, width, height);
    std::vector<uint32_t> words(static_cast<size_t>(width) * height);
    for (uint32_t& word : words) {
        word = static_cast<uint32_t>(random());
    }
    setWords(sprite, words);
    plugin.engine.clearLog();
    plugin.script.DrawBoxBlur(spriteNumber, radius);
    EXPECT_EQ(wordsOf(sprite), literallyBlurred(words, width, height, radius))
        << width << " x " << height << ", radius " << radius;
    EXPECT_EQ(plugin.engine.calls, blurCalls);
    EXPECT_TRUE(sprite.textureIsCurrent()) << "the renderer still draws the unblurred sprite";
    plugin.engine.checkSurfacesReleased();
    EXPECT_TRUE(plugin.engine.violations.empty());
}

// An engine whose interface is older than 15 has no NotifySpriteUpdated in
// its table: the blur is made and nothing more is called.
TEST(DrawBoxBlur, OlderInterfacesAreNotToldOfTheChange) {
    for (int32_t version : {13, 14}) {
        StartedPlugin plugin(version);
        AGSBitmap& sprite = plugin.engine.room.addSprite(spriteNumber, 3, 1);
        setWords(sprite, {0x000000FFu, 0, 0});
        plugin.engine.clearLog();
        plugin.script.DrawBoxBlur(spriteNumber, 1);
        EXPECT_EQ(wordsOf(sprite), (std::vector<uint32_t>{0xFF0000AAu, 0xFF000038u, 0xFF000012u}));
        EXPECT_EQ(plugin.engine.calls, untouchedCalls) << version;
        EXPECT_TRUE(plugin.engine.violations.empty()) << version;
    }
}

TEST(DrawBoxBlur, RandomSpritesMatchTheLiteralAlgorithm) {
    StartedPlugin plugin;
    std::mt19937 random(1234);
    struct Shape {
        int32_t width, height;
    };
    std::vector<Shape> shapes;
    for (int32_t length : {1, 2, 3, 7, 8, 9, 16, 17, 40}) {
        shapes.push_back({1, length});
        shapes.push_back({length, 1});
    }
    for (int i = 0; i < 40; ++i) {
        shapes.push_back(
            {1 + static_cast<int32_t>(random() % 37), 1 + static_cast<int32_t>(random() % 37)});
    }
    for (const Shape& shape : shapes) {
        const int32_t longer = shape.width > shape.height ? shape.width : shape.height;
        for (int32_t radius : {0, 1, 2, 5, shape.width - 1, shape.height, longer + 1, 3 * longer}) {
            if (radius >= 0) {
                expectBlurMatchesOracle(plugin, random, shape.width, shape.height, radius);
            }
        }
    }
}

// The largest sums of 32-bit and of wider channel sums, on tiny sprites.
TEST(DrawBoxBlur, HugeRadiiMatchTheLiteralAlgorithmWithWideSums) {
    StartedPlugin plugin;
    std::mt19937 random(42);
    for (int32_t radius : {8191, 8192, 4210751, 4210752, 8421504, 8421505, 100000000, INT32_MAX}) {
        expectBlurMatchesOracle(plugin, random, 3, 2, radius);
        expectBlurMatchesOracle(plugin, random, 1, 4, radius);
    }
    // White everywhere: every window sum is (2r + 1) * 255, the most there is.
    for (int32_t radius : {8421504, 8421505, INT32_MAX}) {
        AGSBitmap& sprite = plugin.engine.room.addSprite(spriteNumber, 2, 3);
        setWords(sprite, std::vector<uint32_t>(6, 0x00FFFFFFu));
        plugin.script.DrawBoxBlur(spriteNumber, radius);
        EXPECT_EQ(wordsOf(sprite), std::vector<uint32_t>(6, 0xFFFFFFFFu)) << radius;
    }
}

struct Example {
    const char* what;
    int32_t width, height, radius;
    std::vector<uint32_t> before, after;
};

const Example examples[] = {
    {"each pixel reads the new values to its left",
     3,
     1,
     1,
     {0x000000FF, 0x00000000, 0x00000000},
     {0xFF0000AA, 0xFF000038, 0xFF000012}},
    {"the same, carried downwards in a column",
     1,
     3,
     1,
     {0x000000FF, 0x00000000, 0x00000000},
     {0xFF0000AA, 0xFF000038, 0xFF000012}},
    {"a peak is smeared to the right",
     4,
     1,
     1,
     {0x00000000, 0x00000090, 0x00000000, 0x00000000},
     {0xFF000030, 0xFF000040, 0xFF000015, 0xFF000007}},
    {"one bright corner of a 2 x 2",
     2,
     2,
     1,
     {0x000000FF, 0x00000000, 0x00000000, 0x00000000},
     {0xFF000071, 0xFF000025, 0xFF000025, 0xFF00000C}},
    {"alpha is never read",
     3,
     1,
     1,
     {0x00000000, 0x00FFFFFF, 0x00000000},
     {0xFF555555, 0xFF717171, 0xFF252525}},
    {"radius 0 only sets alpha", 2, 1, 0, {0x00102030, 0x7F405060}, {0xFF102030, 0xFF405060}},
    {"1 x 1, radius 0", 1, 1, 0, {0x12345678}, {0xFF345678}},
    {"1 x 1, radius 9", 1, 1, 9, {0x12345678}, {0xFF345678}},
    {"1 x 1, radius INT32_MAX", 1, 1, INT32_MAX, {0x12345678}, {0xFF345678}},
    {"a window wider than the sprite divides by 2r + 1",
     2,
     1,
     3,
     {0x00000000, 0x0000008C},
     {0xFF00003C, 0xFF000069}},
};

TEST(DrawBoxBlur, WorkedExamples) {
    StartedPlugin plugin;
    for (const Example& example : examples) {
        AGSBitmap& sprite =
            plugin.engine.room.addSprite(spriteNumber, example.width, example.height);
        setWords(sprite, example.before);
        plugin.script.DrawBoxBlur(spriteNumber, example.radius);
        EXPECT_EQ(wordsOf(sprite), example.after) << example.what;
    }
}

// The look game makers are told to expect: a white point on black at radius
// 2 spreads up and to the left (the pixels before it read it at full
// strength), trails faintly down and to the right (those after it read only
// blurred values), and keeps 210 of its 255 in all, the rest lost to the
// rounding down. Grey in, grey out: every channel takes the same value.
TEST(DrawBoxBlur, AWhitePointSpreadsUpAndToTheLeft) {
    constexpr int32_t side = 13, point = 6, first = point - 2;
    const std::vector<std::vector<uint32_t>> around = {
        // columns point - 2 to point + 4, rows point - 2 to point + 4
        {10, 12, 14, 5, 3, 1, 1}, {12, 14, 17, 6, 4, 2, 1}, {14, 17, 20, 7, 5, 2, 1},
        {5, 6, 7, 2, 1, 0, 0},    {3, 4, 5, 1, 1, 0, 0},    {1, 2, 2, 0, 0, 0, 0},
        {0, 1, 1, 0, 0, 0, 0},
    };
    StartedPlugin plugin;
    AGSBitmap& sprite = plugin.engine.room.addSprite(spriteNumber, side, side);
    setWords(sprite, std::vector<uint32_t>(static_cast<size_t>(side) * side, 0xFF000000u));
    sprite.setPixel(point, point, 0xFFFFFFFFu);
    plugin.script.DrawBoxBlur(spriteNumber, 2);

    uint32_t total = 0;
    for (int32_t y = 0; y < side; ++y) {
        for (int32_t x = 0; x < side; ++x) {
            const bool near = x >= first && x < first + 7 && y >= first && y < first + 7;
            const uint32_t grey =
                near ? around[static_cast<size_t>(y - first)][static_cast<size_t>(x - first)] : 0;
            EXPECT_EQ(sprite.pixel(x, y), 0xFF000000u | grey << 16 | grey << 8 | grey)
                << "at (" << x << ", " << y << ")";
            total += sprite.pixel(x, y) & 0xFFu;
        }
    }
    EXPECT_EQ(total, 210u);
}
// A negative radius: the sprite is not even asked for.
TEST(DrawBoxBlur, NegativeRadiusChangesNothingAndCallsNothing) {
    StartedPlugin plugin;
    AGSBitmap& sprite = plugin.engine.room.addSprite(spriteNumber, 3, 2);
    const std::vector<uint32_t> words = {1, 2, 3, 0x80FFFFFF, 5, 6};
    setWords(sprite, words);
    for (int32_t radius : {-1, -2, INT32_MIN}) {
        plugin.script.DrawBoxBlur(spriteNumber, radius);
        EXPECT_EQ(wordsOf(sprite), words) << radius;
    }
    EXPECT_TRUE(plugin.engine.calls.empty());
}

// Another depth, shallower or deeper: the rows are taken and given back
// untouched, since they do not hold 32-bit words (read as such, a shallower
// row would be run past and a deeper one misread).
TEST(DrawBoxBlur, OtherColourDepthsAreReleasedUntouched) {
    StartedPlugin plugin;
    for (int32_t depth : {8, 15, 16, 24, 33, 64}) {
        AGSBitmap& sprite = plugin.engine.room.addSprite(spriteNumber, 5, 3, depth);
        for (size_t row = 0; row < sprite.rowStorage.size(); ++row) {
            for (size_t i = 0; i < sprite.rowStorage[row].size(); ++i) {
                sprite.rowStorage[row][i] = static_cast<uint8_t>(row * 31 + i * 7 + 1);
            }
        }
        const auto before = sprite.rowStorage;
        plugin.engine.clearLog();
        plugin.script.DrawBoxBlur(spriteNumber, 1);
        EXPECT_EQ(sprite.rowStorage, before) << depth;
        EXPECT_EQ(plugin.engine.calls, untouchedCalls) << depth;
        plugin.engine.checkSurfacesReleased();
        EXPECT_TRUE(plugin.engine.violations.empty()) << depth;
    }
}

// No bitmap for the number: nothing is asked of the missing handle.
TEST(DrawBoxBlur, MissingBitmapMakesNoFurtherCall) {
    StartedPlugin plugin;
    plugin.engine.room.addSprite(4, 2, 2);
    plugin.script.DrawBoxBlur(9, 2);
    EXPECT_EQ(plugin.engine.calls, std::vector<std::string>{"GetSpriteGraphic(9)"});
    EXPECT_TRUE(plugin.engine.violations.empty());
}

// A sprite with no pixels still has its rows acquired and released once;
// with nothing changed, the renderer is not told of a change.
TEST(DrawBoxBlur, EmptySpritesStillTakeAndReleaseTheirRows) {
    StartedPlugin plugin;
    struct Size {
        int32_t width, height;
    };
    for (const Size size : {Size{0, 0}, Size{0, 5}, Size{5, 0}, Size{-3, 4}, Size{4, -1}}) {
        plugin.engine.room.addSprite(spriteNumber, size.width, size.height);
        plugin.engine.clearLog();
        plugin.script.DrawBoxBlur(spriteNumber, 2);
        EXPECT_EQ(plugin.engine.calls, untouchedCalls) << size.width << " x " << size.height;
        plugin.engine.checkSurfacesReleased();
        EXPECT_TRUE(plugin.engine.violations.empty());
    }
}

#if defined(__i386__)
// The engine is built by another compiler, which keeps the stack aligned to
// 4 bytes only; the vector paths must not rely on more. (Each vector path
// alone: box_blur_kernels_test.cpp.)
TEST(DrawBoxBlur, RunsFromAStackAlignedToFourBytes) {
    StartedPlugin plugin;
    std::mt19937 random(4);
    for (uint32_t misalignment : {0u, 4u, 8u, 12u}) {
        AGSBitmap& sprite = plugin.engine.room.addSprite(spriteNumber, 37, 21);
        std::vector<uint32_t> words(37 * 21);
        for (uint32_t& word : words) {
            word = static_cast<uint32_t>(random());
        }
        setWords(sprite, words);
        callWithStackAt(addressOf(plugin.script.DrawBoxBlur), {uint32_t{spriteNumber}, 3u},
                        misalignment);
        EXPECT_EQ(wordsOf(sprite), literallyBlurred(words, 37, 21, 3)) << misalignment;
    }
}
#endif

// A host may leave GetBitmapDimensions' outputs as it was given them. Then
// the sprite counts as 640 x 360 and 32-bit: the top-left 640 x 360 of a
// larger sprite ends as the literal blur of that rectangle alone, and the
// rest stays as it was.
TEST(DrawBoxBlur, UnansweredSizeMeans640By360) {
    const int32_t width = 648, height = 368, radius = 3;
    StartedPlugin plugin;
    AGSBitmap& sprite = plugin.engine.room.addSprite(spriteNumber, width, height);
    std::mt19937 random(640360);
    std::vector<uint32_t> words(static_cast<size_t>(width) * height);
    for (uint32_t& word : words) {
        word = static_cast<uint32_t>(random());
    }
    setWords(sprite, words);
    std::vector<uint32_t> expected = words;
    std::vector<uint32_t*> rows;
    for (int32_t y = 0; y < 360; ++y) {
        rows.push_back(expected.data() + static_cast<size_t>(y) * width);
    }
    literalBoxBlur(rows.data(), 640, 360, radius);

    plugin.engine.answerDimensions = false;
    plugin.script.DrawBoxBlur(spriteNumber, radius);
    EXPECT_EQ(wordsOf(sprite), expected);
    EXPECT_EQ(plugin.engine.calls, blurCalls);
}

}  // namespace
