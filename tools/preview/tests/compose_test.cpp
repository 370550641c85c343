// The preview's drawing rules: how a sprite pixel lands on a frame pixel,
// where a thing's sprite goes, and that drawing cuts off what lies outside
// the frame.
#include <gtest/gtest.h>

#include <climits>

#include "tools/preview/compose.h"

namespace {
// Drives the drawing functions on small bitmaps built in memory, with no plugin and no files.
// Pixels are 32-bit words with the alpha in the top byte. Expected values are either worked out by
// hand or, for drawBitmap, come from expectedAt, which repeats the colour formula of
// numberedSprite, so those two must change together. Each drawing test fills its frame first, so
// that a pixel the draw left alone can be told from one it wrote.
struct BlendCase {
    const char* what;
    uint32_t frame;
    uint32_t sprite;
    uint32_t expected;
};

TEST(BlendPixel, FollowsTheAlphaRule) {
    // Every frame word and every expected word has 0xFF on top, so the cases also hold that the
    // result stays opaque. Mixing the alpha like a colour would give (128 * 128 + 255 * 127 + 127)
    // / 255 = 191 in the alpha 128 case, not 255.
    const BlendCase cases[] = {
        {"alpha 0 draws nothing, whatever the colour", 0xFF102030u, 0x00FFFFFFu, 0xFF102030u},
        {"alpha 255 replaces the frame pixel", 0xFF102030u, 0xFFA0B0C0u, 0xFFA0B0C0u},
        // (200 * 128 + 0 * 127 + 127) / 255 = 100, (0 * 128 + 100 * 127 + 127) / 255 = 50
        {"alpha 128 mixes each channel, rounded", 0xFF006400u, 0x800000C8u, 0xFF003264u},
        // (255 * 1 + 0 * 254 + 127) / 255 = 1
        {"alpha 1 moves a channel by the rounding only", 0xFF000000u, 0x01FFFFFFu, 0xFF010101u},
        // (0 * 254 + 255 * 1 + 127) / 255 = 1
        {"alpha 254 keeps a trace of the frame", 0xFFFFFFFFu, 0xFE000000u, 0xFF010101u},
    };
    for (const BlendCase& c : cases) {
        EXPECT_EQ(blendPixel(c.frame, c.sprite), c.expected) << c.what;
    }
}

TEST(Placement, ObjectsHangFromTheBottomLeftCharactersFromTheBottomCentre) {
    // The sides differ, so taking width for height would show, and the odd width makes the halving
    // round. Here top is 20 - 7 = 13.
    AGSBitmap odd("sprite", 5, 7, 32);
    const Placement object = objectPlacement(10, 20, odd);
    EXPECT_EQ(object.left, 10);
    EXPECT_EQ(object.top, 13);
    const Placement character = characterPlacement(10, 20, odd);
    EXPECT_EQ(character.left, 8);  // 5 / 2 rounds down
    EXPECT_EQ(character.top, 13);
}

TEST(Placement, DoesNotWrapAtTheEndsOfTheRange) {
    AGSBitmap odd("sprite", 5, 7, 32);
    const Placement object = objectPlacement(INT_MIN, INT_MIN, odd);
    EXPECT_EQ(object.left, INT_MIN);
    // The cast comes before the subtraction, because INT_MIN - 7 overflows an int. The result lies
    // below the 32-bit range, so a placement has to be worked out and held in 64 bits.
    EXPECT_EQ(object.top, static_cast<int64_t>(INT_MIN) - 7);
    const Placement character = characterPlacement(INT_MIN, INT_MAX, odd);
    EXPECT_EQ(character.left, static_cast<int64_t>(INT_MIN) - 2);
    EXPECT_EQ(character.top, static_cast<int64_t>(INT_MAX) - 7);
}

// A 3 x 2 sprite of distinct opaque pixels.
AGSBitmap numberedSprite() {
    AGSBitmap sprite("sprite", 3, 2, 32);
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 3; ++x) {
            // The low bytes run from 1 to 6, row by row, so a shifted, mirrored or transposed copy
            // gives a wrong number somewhere. Alpha 255 makes the draw replace pixels, which lets
            // the test compare exact words.
            sprite.setPixel(x, y, 0xFF000000u | static_cast<uint32_t>(1 + x + 3 * y));
        }
    }
    return sprite;
}

// What drawBitmap must leave at each frame pixel, worked out pixel by pixel.
uint32_t expectedAt(int32_t x, int32_t y, int64_t left, int64_t top, uint32_t blank) {
    // Turns a frame pixel into a sprite pixel, in 64 bits because left is 64-bit. With the sprite
    // at (-2, -1), frame pixel (0, 0) is sprite pixel (2, 1), whose number is 1 + 2 + 3 = 6.
    const int64_t sx = x - left, sy = y - top;
    if (sx < 0 || sx >= 3 || sy < 0 || sy >= 2) {
        return blank;
    }
    return 0xFF000000u | static_cast<uint32_t>(1 + sx + 3 * sy);
}

TEST(DrawBitmap, CutsOffWhatLiesOutsideTheFrame) {
    struct At {
        int64_t left, top;
    };
    // In order: wholly inside, cut on the right, only the sprite's last pixel left, only its first
    // pixel left, then three positions that just miss the frame on the left, the right and below.
    const At positions[] = {{0, 0}, {2, 2}, {-2, -1}, {3, 3}, {-3, 0}, {4, 0}, {0, 4}};
    const AGSBitmap sprite = numberedSprite();
    const uint32_t blank = 0xFF777777u;
    for (const At& at : positions) {
        AGSBitmap frame("frame", 4, 4, 32);
        fill(frame, blank);
        drawBitmap(frame, sprite, at.left, at.top);
        for (int32_t y = 0; y < 4; ++y) {
            for (int32_t x = 0; x < 4; ++x) {
                EXPECT_EQ(frame.pixel(x, y), expectedAt(x, y, at.left, at.top, blank))
                    << "sprite at (" << at.left << ", " << at.top << "), pixel (" << x << ", " << y
                    << ")";
            }
        }
    }
}

TEST(DrawBitmap, PositionsAtTheEndsOfTheRangeDrawNothingAndDoNotWrap) {
    const AGSBitmap sprite = numberedSprite();
    // The first value is below the 32-bit range, as a character's left can be. At the top end,
    // adding the sprite's width or height in 32 bits would overflow and could bring the sprite
    // back into view.
    const int64_t extremes[] = {static_cast<int64_t>(INT_MIN) - 2, INT_MIN, INT_MIN + 1,
                                INT_MAX - 1, INT_MAX};
    for (int64_t left : extremes) {
        for (int64_t top : extremes) {
            AGSBitmap frame("frame", 4, 4, 32);
            fill(frame, 0xFF777777u);
            drawBitmap(frame, sprite, left, top);
            for (int32_t y = 0; y < 4; ++y) {
                for (int32_t x = 0; x < 4; ++x) {
                    // ASSERT ends the test at the first wrong pixel, since one wrap could
                    // otherwise be reported for many positions and pixels.
                    ASSERT_EQ(frame.pixel(x, y), 0xFF777777u) << left << ", " << top;
                }
            }
        }
    }
}

TEST(DrawBitmap, ASpriteOfAnotherDepthDrawsNothing) {
    AGSBitmap frame("frame", 2, 2, 32);
    fill(frame, 0xFF777777u);
    AGSBitmap mask("mask", 2, 2, 8);
    // The checked pixel lies under a nonzero byte, so an empty mask cannot be the reason that
    // nothing was drawn.
    mask.setByte(0, 0, 0xFF);
    drawBitmap(frame, mask, 0, 0);
    EXPECT_EQ(frame.pixel(0, 0), 0xFF777777u);
}

// Eleven frames of 2 x 1 pixels, a gap of 1: cells as wide as the widest
// label ("10": two digits of 6 pixels, 2 apart), eight to a row, each frame at its
// cell's top left and its number under it.
TEST(ContactSheet, LaysFramesOutInRowsOfEightWithTheirNumbersUnder) {
    std::vector<Picture> frames;
    for (uint32_t index = 0; index < 11; ++index) {
        // The low byte holds the frame's index and the next byte its column, so both a misplaced
        // frame and swapped columns are caught.
        frames.push_back(Picture{2, 1, {0xFF000100u + index, 0xFF000200u + index}});
    }
    const Picture sheet = contactSheet(frames, 1);
    const int32_t cellWidth = 14, cellHeight = 1 + contactSheetLabelHeight;
    // Gaps stand between cells only, not at the sheet's edges: 8 * 14 + 7 = 119 pixels wide.
    ASSERT_EQ(sheet.width, 8 * cellWidth + 7);
    ASSERT_EQ(sheet.height, 2 * cellHeight + 1);
    for (int32_t index = 0; index < 11; ++index) {
        const int32_t left = (index % 8) * (cellWidth + 1), top = (index / 8) * (cellHeight + 1);
        EXPECT_EQ(sheet.at(left, top), 0xFF000100u + static_cast<uint32_t>(index)) << index;
        EXPECT_EQ(sheet.at(left + 1, top), 0xFF000200u + static_cast<uint32_t>(index)) << index;
        EXPECT_EQ(sheet.at(left + 2, top), contactSheetBackground) << index;
        // Counting the ink matters because a label area left blank would still pass the check of
        // the two allowed colours.
        int64_t ink = 0;
        for (int32_t y = top + 1; y < top + cellHeight; ++y) {
            for (int32_t x = left; x < left + cellWidth; ++x) {
                const uint32_t pixel = sheet.at(x, y);
                EXPECT_TRUE(pixel == contactSheetInk || pixel == contactSheetBackground);
                ink += pixel == contactSheetInk ? 1 : 0;
            }
        }
        EXPECT_GT(ink, 0) << "no number under frame " << index;
    }

    // "10" under the eleventh frame, read back at the font's own size: 3 x 5
    // digits one column apart, starting 3 rows below the frame.
    const char* const expected[5] = {
        ".#..###", "##..#.#", ".#..#.#", ".#..#.#", "###.###",
    };
    // Frame 10 is in column 2 of the second row. The terms are the first row with its gap, the
    // frame's one pixel row, and two blank rows. The label is as wide as the cell, so it starts at
    // the cell's left edge.
    const int32_t labelLeft = 2 * (cellWidth + 1), labelTop = cellHeight + 1 + 1 + 2;
    for (int32_t row = 0; row < 5; ++row) {
        std::string read;
        for (int32_t column = 0; column < 7; ++column) {
            // Reads one pixel for each dot of the font, stepping by the scale the digits are drawn
            // at.
            read += sheet.at(labelLeft + column * contactSheetDigitScale,
                             labelTop + row * contactSheetDigitScale) == contactSheetInk
                        ? '#'
                        : '.';
        }
        EXPECT_EQ(read, expected[row]) << "row " << row;
    }
}

// Fewer than eight frames make one row; frames of unequal size sit at the
// top left of cells as large as the largest.
TEST(ContactSheet, AShortRunIsOneRowOfCellsOfTheLargestFrame) {
    const Picture small{1, 1, {0xFF000001u}};
    const Picture large{20, 3, std::vector<uint32_t>(60, 0xFF000002u)};
    const Picture sheet = contactSheet({small, large, small}, 4);
    // The 20-pixel frame is wider than a one-digit label, so it sets the cell width: 60 + 8 = 68.
    // With a single row, the gap of 4 adds nothing to the height.
    ASSERT_EQ(sheet.width, 3 * 20 + 2 * 4);
    ASSERT_EQ(sheet.height, 3 + contactSheetLabelHeight);
    EXPECT_EQ(sheet.at(0, 0), 0xFF000001u);
    EXPECT_EQ(sheet.at(1, 0), contactSheetBackground);
    EXPECT_EQ(sheet.at(0, 1), contactSheetBackground);
    // The second cell starts at 20 + 4 = 24 and its frame ends at column 43, row 2. The third cell
    // starts at 48.
    EXPECT_EQ(sheet.at(24, 2), 0xFF000002u);
    EXPECT_EQ(sheet.at(43, 2), 0xFF000002u);
    EXPECT_EQ(sheet.at(48, 0), 0xFF000001u);
}
}  // namespace
