// ReadWalkBehindIntoSprite through the registered script function, on a
// room of the stand-in host: which pixels are copied (areas matched by
// baseline), the exact host calls, clipping to the rectangle that target,
// source and mask have in common, and what it does with other depths and
// missing bitmaps.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/loaded_plugin.h"

namespace {

const int32_t targetNumber = 1;
const int32_t sourceNumber = 2;

// A room with a target, a source and a mask of their own sizes. Target
// words are 0xT0yyxx and source words 0x5Cyyxx (x, y in the low bytes), so
// that every word says where it came from.
struct WalkBehindRoom {
    StartedPlugin plugin;
    AGSBitmap* target = nullptr;
    AGSBitmap* source = nullptr;
    AGSBitmap* mask = nullptr;

    struct Size {
        int32_t width, height;
    };
    WalkBehindRoom(Size targetSize, Size sourceSize, Size maskSize) {
        Room& room = plugin.engine.room;
        target = &room.addSprite(targetNumber, targetSize.width, targetSize.height);
        source = &room.addSprite(sourceNumber, sourceSize.width, sourceSize.height);
        mask = &room.addWalkBehindMask(maskSize.width, maskSize.height);
        fill(*target, 0x7A000000u);
        fill(*source, 0x5C000000u);
        for (int32_t area = 0; area < 256; ++area) {
            room.walkBehindBaselines[area] = 1000 + area;
        }
    }
    explicit WalkBehindRoom(Size size = {6, 4}) : WalkBehindRoom(size, size, size) {}

    static void fill(AGSBitmap& bitmap, uint32_t tag) {
        for (int32_t y = 0; y < bitmap.height; ++y) {
            for (int32_t x = 0; x < bitmap.width; ++x) {
                bitmap.setPixel(x, y,
                                tag | static_cast<uint32_t>(y) << 8 | static_cast<uint32_t>(x));
            }
        }
    }
    // Mask rows as text: '0'-'9' and 'a'-'f' give the area of each pixel.
    void drawMask(const std::vector<std::string>& rows) {
        for (int32_t y = 0; y < static_cast<int32_t>(rows.size()); ++y) {
            for (int32_t x = 0; x < static_cast<int32_t>(rows[y].size()); ++x) {
                const char c = rows[y][x];
                mask->setByte(x, y, static_cast<uint8_t>(c <= '9' ? c - '0' : c - 'a' + 10));
            }
        }
    }
    void setBaseline(int32_t area, int32_t baseline) {
        plugin.engine.room.walkBehindBaselines[area] = baseline;
    }

    void run(int32_t baseline, int32_t into = targetNumber, int32_t from = sourceNumber) {
        plugin.engine.clearLog();
        plugin.script.ReadWalkBehindIntoSprite(into, from, baseline);
        plugin.engine.checkSurfacesReleased();
    }

    // Target rows as text: 'S' where the source word was copied, '.' where
    // the target's own word is still there, '?' for anything else.
    std::vector<std::string> copied() const {
        std::vector<std::string> rows;
        for (int32_t y = 0; y < target->height; ++y) {
            std::string row;
            for (int32_t x = 0; x < target->width; ++x) {
                const uint32_t place = static_cast<uint32_t>(y) << 8 | static_cast<uint32_t>(x);
                const uint32_t word = target->pixel(x, y);
                row += word == (0x5C000000u | place)   ? 'S'
                       : word == (0x7A000000u | place) ? '.'
                                                       : '?';
            }
            rows.push_back(row);
        }
        return rows;
    }
    int64_t baselineCalls() const {
        return plugin.engine.count(HostOperation::GetWalkbehindBaseline);
    }
};

// Areas 3 (baseline 120) and 5 (baseline 200), and no area (0).
TEST(ReadWalkBehindIntoSprite, CopiesTheAreasWhoseBaselineMatches) {
    WalkBehindRoom room;
    room.drawMask({"330055", "330055", "000000", "333555"});
    room.setBaseline(3, 120);
    room.setBaseline(5, 200);

    room.run(120);
    EXPECT_EQ(room.copied(), (std::vector<std::string>{"SS....", "SS....", "......", "SSS..."}));
    EXPECT_EQ(room.baselineCalls(), 14);

    WalkBehindRoom other;
    other.drawMask({"330055", "330055", "000000", "333555"});
    other.setBaseline(3, 120);
    other.setBaseline(5, 200);
    other.run(200);
    EXPECT_EQ(other.copied(), (std::vector<std::string>{"....SS", "....SS", "......", "...SSS"}));

    WalkBehindRoom none;
    none.drawMask({"330055", "330055", "000000", "333555"});
    none.setBaseline(3, 120);
    none.setBaseline(5, 200);
    none.run(150);
    EXPECT_EQ(none.copied(), (std::vector<std::string>{"......", "......", "......", "......"}));
    EXPECT_EQ(none.baselineCalls(), 14);
    EXPECT_TRUE(none.plugin.engine.violations.empty());
}

// Areas 3 and 7 share a baseline: one call copies both.
TEST(ReadWalkBehindIntoSprite, AreasWithTheSameBaselineAreCopiedTogether) {
    WalkBehindRoom room;
    room.drawMask({"337700", "337700", "000099", "777333"});
    room.setBaseline(3, 120);
    room.setBaseline(7, 120);
    room.setBaseline(9, 121);
    room.run(120);
    EXPECT_EQ(room.copied(), (std::vector<std::string>{"SSSS..", "SSSS..", "......", "SSSSSS"}));
}

// A mask byte of 0 is never asked about, and stays out even when the
// baseline asked for is 0; an area whose baseline is 0 is copied then.
TEST(ReadWalkBehindIntoSprite, MaskZeroIsNeverAsked) {
    WalkBehindRoom room;
    room.drawMask({"004400", "000000", "400004", "000000"});
    room.setBaseline(4, 0);
    room.run(0);
    EXPECT_EQ(room.copied(), (std::vector<std::string>{"..SS..", "......", "S....S", "......"}));
    EXPECT_EQ(room.baselineCalls(), 4);
    for (const std::string& call : room.plugin.engine.calls) {
        EXPECT_NE(call, "GetWalkbehindBaseline(0)");
    }
}

// Each pixel of a matching area is one call, every time, with the area as
// the mask holds it, row by row: nothing is remembered.
TEST(ReadWalkBehindIntoSprite, MakesTheDocumentedCallsInOrder) {
    WalkBehindRoom room({3, 2});
    room.drawMask({"2f0", "0e2"});
    room.setBaseline(2, 50);
    room.run(50);
    EXPECT_EQ(room.plugin.engine.calls, (std::vector<std::string>{
                                            "GetSpriteGraphic(1)",
                                            "GetSpriteGraphic(2)",
                                            "GetBitmapDimensions(sprite 1)",
                                            "GetBitmapDimensions(sprite 2)",
                                            "GetRoomMask(2)",
                                            "GetBitmapDimensions(mask)",
                                            "GetRawBitmapSurface(sprite 1)",
                                            "GetRawBitmapSurface(sprite 2)",
                                            "GetRawBitmapSurface(mask)",
                                            "GetWalkbehindBaseline(2)",
                                            "GetWalkbehindBaseline(15)",
                                            "GetWalkbehindBaseline(14)",
                                            "GetWalkbehindBaseline(2)",
                                            "ReleaseBitmapSurface(mask)",
                                            "ReleaseBitmapSurface(sprite 2)",
                                            "ReleaseBitmapSurface(sprite 1)",
                                            "NotifySpriteUpdated(1)",
                                        }));
    EXPECT_TRUE(room.plugin.engine.violations.empty());
    EXPECT_EQ(room.copied(), (std::vector<std::string>{"S..", "..S"}));
    EXPECT_TRUE(room.target->textureIsCurrent()) << "the renderer still draws the old target";
}

// Rows on either side of a multiple of the copy loop's turn of 16 pixels,
// under a mask of matching areas (1, 3), others (2, 4) and none (0) mixed
// within every turn: each pixel is copied or kept as its own area says, and
// the baselines are asked for in row order, left to right.
TEST(ReadWalkBehindIntoSprite, RowsOfAnyWidthFollowTheMaskPixelByPixel) {
    for (const int32_t width : {15, 16, 17, 31, 32, 33, 50}) {
        const int32_t height = 3;
        WalkBehindRoom room({width, height});
        room.setBaseline(1, 40);
        room.setBaseline(3, 40);
        room.setBaseline(2, 41);
        room.setBaseline(4, 41);
        std::vector<std::string> expected;
        std::vector<std::string> expectedCalls;
        for (int32_t y = 0; y < height; ++y) {
            std::string row;
            for (int32_t x = 0; x < width; ++x) {
                const int32_t area = (x * 7 + y * 11 + x / 3) % 5;
                room.mask->setByte(x, y, static_cast<uint8_t>(area));
                row += area == 1 || area == 3 ? 'S' : '.';
                if (area != 0) {
                    expectedCalls.push_back("GetWalkbehindBaseline(" + std::to_string(area) + ")");
                }
            }
            expected.push_back(row);
        }
        room.run(40);
        std::vector<std::string> baselineCalls;
        for (const std::string& call : room.plugin.engine.calls) {
            if (call.rfind("GetWalkbehindBaseline(", 0) == 0) {
                baselineCalls.push_back(call);
            }
        }
        EXPECT_EQ(room.copied(), expected) << "width " << width;
        EXPECT_EQ(baselineCalls, expectedCalls) << "width " << width;
    }
}

// Mask values above 15 are passed on unchanged.
TEST(ReadWalkBehindIntoSprite, PassesEveryNonZeroMaskValueOn) {
    WalkBehindRoom room({2, 1});
    room.mask->setByte(0, 0, 16);
    room.mask->setByte(1, 0, 255);
    room.setBaseline(255, 7);
    room.run(7);
    EXPECT_EQ(room.plugin.engine.calls[9], "GetWalkbehindBaseline(16)");
    EXPECT_EQ(room.plugin.engine.calls[10], "GetWalkbehindBaseline(255)");
    EXPECT_EQ(room.copied(), (std::vector<std::string>{".S"}));
}

// The whole source word, alpha included, with no blending.
TEST(ReadWalkBehindIntoSprite, CopiesTransparentSourcePixelsWhole) {
    WalkBehindRoom room({2, 1});
    room.drawMask({"11"});
    room.setBaseline(1, 9);
    room.source->setPixel(0, 0, 0x00123456);
    room.source->setPixel(1, 0, 0x80FFFFFF);
    room.target->setPixel(0, 0, 0xFF000000);
    room.target->setPixel(1, 0, 0xFF000000);
    room.run(9);
    EXPECT_EQ(room.target->pixel(0, 0), 0x00123456u);
    EXPECT_EQ(room.target->pixel(1, 0), 0x80FFFFFFu);
}

TEST(ReadWalkBehindIntoSprite, SameSpriteAsSourceStaysAsItWas) {
    WalkBehindRoom room;
    room.drawMask({"111111", "111111", "222222", "000000"});
    room.setBaseline(1, 5);
    room.setBaseline(2, 5);
    room.run(5, targetNumber, targetNumber);
    EXPECT_EQ(room.copied(), (std::vector<std::string>{"......", "......", "......", "......"}));
    EXPECT_EQ(room.baselineCalls(), 18);
    EXPECT_TRUE(room.plugin.engine.violations.empty());
}

// Only the rectangle that all three have in common, anchored at (0, 0), is
// visited; whatever is smaller, the rest of the target keeps its words and
// nothing outside a bitmap is read (the sanitizer build checks that).
TEST(ReadWalkBehindIntoSprite, ClipsToTheCommonRectangle) {
    struct Case {
        const char* what;
        WalkBehindRoom::Size target, source, mask;
        std::vector<std::string> expected;
        int64_t baselineCalls;
    };
    const Case cases[] = {
        {"smaller target", {3, 2}, {6, 4}, {6, 4}, {"SSS", "SSS"}, 6},
        {"narrower source", {6, 4}, {2, 4}, {6, 4}, {"SS....", "SS....", "SS....", "SS...."}, 8},
        {"shorter source", {6, 4}, {6, 1}, {6, 4}, {"SSSSSS", "......", "......", "......"}, 6},
        {"narrower, shorter mask",
         {6, 4},
         {6, 4},
         {4, 3},
         {"SSSS..", "SSSS..", "SSSS..", "......"},
         12},
        {"all three differ", {5, 2}, {3, 4}, {4, 3}, {"SSS..", "SSS.."}, 6},
        {"empty source", {6, 4}, {0, 4}, {6, 4}, {"......", "......", "......", "......"}, 0},
    };
    for (const Case& c : cases) {
        WalkBehindRoom room(c.target, c.source, c.mask);
        for (int32_t y = 0; y < c.mask.height; ++y) {
            for (int32_t x = 0; x < c.mask.width; ++x) {
                room.mask->setByte(x, y, 6);
            }
        }
        room.setBaseline(6, 33);
        room.run(33);
        EXPECT_EQ(room.copied(), c.expected) << c.what;
        EXPECT_EQ(room.baselineCalls(), c.baselineCalls) << c.what;
        EXPECT_TRUE(room.plugin.engine.violations.empty()) << c.what;
    }
}

// An empty target: no baseline is asked, the rows are still taken and
// given back once each, and with nothing visited the renderer is not told
// of a change.
TEST(ReadWalkBehindIntoSprite, EmptyTargetStillTakesAndReleasesTheRows) {
    for (const WalkBehindRoom::Size size : {WalkBehindRoom::Size{0, 4}, {6, 0}, {-2, 3}}) {
        WalkBehindRoom room(size, {6, 4}, {6, 4});
        room.drawMask({"111111", "111111", "111111", "111111"});
        room.setBaseline(1, 2);
        room.run(2);
        EXPECT_EQ(room.baselineCalls(), 0);
        EXPECT_EQ(room.plugin.engine.count(HostOperation::GetRawBitmapSurface), 3);
        EXPECT_EQ(room.plugin.engine.count(HostOperation::ReleaseBitmapSurface), 3);
        EXPECT_EQ(room.plugin.engine.count(HostOperation::NotifySpriteUpdated), 0);
        EXPECT_TRUE(room.plugin.engine.violations.empty());
    }
}

// A target or source not of 32 bits, or a mask not of 8 (shallower or
// deeper): nothing is copied and no rows are taken.
TEST(ReadWalkBehindIntoSprite, OtherDepthsCopyNothing) {
    struct Case {
        const char* what;
        int32_t targetDepth, sourceDepth, maskDepth;
    };
    const Case cases[] = {
        {"16-bit target", 16, 32, 8}, {"24-bit target", 24, 32, 8}, {"33-bit target", 33, 32, 8},
        {"64-bit target", 64, 32, 8}, {"8-bit source", 32, 8, 8},   {"16-bit source", 32, 16, 8},
        {"33-bit source", 32, 33, 8}, {"64-bit source", 32, 64, 8}, {"1-bit mask", 32, 32, 1},
        {"7-bit mask", 32, 32, 7},    {"9-bit mask", 32, 32, 9},    {"16-bit mask", 32, 32, 16},
        {"32-bit mask", 32, 32, 32},
    };
    for (const Case& c : cases) {
        WalkBehindRoom room;
        Room& host = room.plugin.engine.room;
        host.addSprite(targetNumber, 6, 4, c.targetDepth);
        host.addSprite(sourceNumber, 6, 4, c.sourceDepth);
        host.addWalkBehindMask(6, 4, c.maskDepth);
        for (AGSBitmap* bitmap : {host.sprites[targetNumber].get(),
                                  host.sprites[sourceNumber].get(), host.walkBehindMask.get()}) {
            for (auto& row : bitmap->rowStorage) {
                row.assign(row.size(), 1);
            }
        }
        room.setBaseline(1, 3);
        const auto before = host.sprites[targetNumber]->rowStorage;
        room.run(3);
        EXPECT_EQ(host.sprites[targetNumber]->rowStorage, before) << c.what;
        EXPECT_EQ(room.plugin.engine.count(HostOperation::GetRawBitmapSurface), 0) << c.what;
        EXPECT_EQ(room.baselineCalls(), 0) << c.what;
        EXPECT_TRUE(room.plugin.engine.violations.empty()) << c.what;
    }
}

// A missing bitmap: nothing is copied and no call is made with the
// missing handle.
TEST(ReadWalkBehindIntoSprite, MissingBitmapsCopyNothing) {
    struct Case {
        const char* what;
        int32_t into, from;
        bool withMask;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"no target", 8, sourceNumber, true, {"GetSpriteGraphic(8)", "GetSpriteGraphic(2)"}},
        {"no source", targetNumber, 8, true, {"GetSpriteGraphic(1)", "GetSpriteGraphic(8)"}},
        {"no mask",
         targetNumber,
         sourceNumber,
         false,
         {"GetSpriteGraphic(1)", "GetSpriteGraphic(2)", "GetBitmapDimensions(sprite 1)",
          "GetBitmapDimensions(sprite 2)", "GetRoomMask(2)"}},
    };
    for (const Case& c : cases) {
        WalkBehindRoom room;
        room.drawMask({"111111", "111111", "111111", "111111"});
        room.setBaseline(1, 4);
        if (!c.withMask) {
            room.plugin.engine.room.walkBehindMask.reset();
        }
        room.run(4, c.into, c.from);
        EXPECT_EQ(room.plugin.engine.calls, c.calls) << c.what;
        EXPECT_EQ(room.copied(), (std::vector<std::string>{"......", "......", "......", "......"}))
            << c.what;
        EXPECT_TRUE(room.plugin.engine.violations.empty()) << c.what;
    }
}

// A host may leave GetBitmapDimensions' outputs as it was given them. Then
// all three bitmaps count as 640 x 360, the sprites as 32-bit and the mask as
// 8-bit, so the copy goes ahead over exactly that rectangle of bitmaps that
// are larger still.
TEST(ReadWalkBehindIntoSprite, UnansweredSizesMean640By360) {
    const int32_t width = 648, height = 368;
    WalkBehindRoom room({width, height});
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            room.mask->setByte(x, y, static_cast<uint8_t>(1 + (x + y) % 15));
        }
    }
    for (int32_t area = 1; area <= 15; ++area) {
        room.setBaseline(area, 77);
    }
    std::vector<uint32_t> before;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            before.push_back(room.target->pixel(x, y));
        }
    }
    room.plugin.engine.answerDimensions = false;
    room.plugin.engine.recordCalls = false;
    room.run(77);

    EXPECT_EQ(room.baselineCalls(), 640 * 360);
    int64_t wrong = 0;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const bool inside = x < 640 && y < 360;
            const uint32_t expected =
                inside ? room.source->pixel(x, y)
                       : before[static_cast<size_t>(y) * width + static_cast<size_t>(x)];
            wrong += room.target->pixel(x, y) != expected ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
