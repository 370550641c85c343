/*
 * Draws on 32-bit pixel words in integer arithmetic. drawBitmap puts a source onto a frame: for
 * the part that overlaps the frame it lowers a pixel's alpha with withTransparency and hands the
 * result to blendPixel, at a corner that a caller can get from one of the placement functions.
 * pictureOf copies a bitmap into a Picture, the form that contactSheet lays out in a numbered grid
 * and that walkBehindAreas tints and outlines from an area mask. Nothing is remembered between
 * calls; the functions work on what they are passed.
 */
#include "tools/preview/compose.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace {
// Alpha 255 without colour: or-ing it in makes a word opaque and leaves its colour bits alone.
constexpr uint32_t opaque = 0xFF000000u;

uint32_t channel(uint32_t word, int shift) {
    return (word >> shift) & 0xFFu;
}
}  // namespace

// Mixes blue, green and red in turn and sets the alpha to 255 whatever the destination held. With
// source channel 200, destination 100 and alpha 128, the sum is 25600 + 12700 + 127 = 38427, and
// dividing by 255 gives 150.
uint32_t blendPixel(uint32_t destination, uint32_t source) {
    const uint32_t alpha = source >> 24;
    // Even a pixel that draws nothing makes the destination opaque, which keeps the rule that
    // frame pixels have alpha 255.
    if (alpha == 0) {
        return destination | opaque;
    }
    if (alpha == 255) {
        return source;
    }
    uint32_t result = opaque;
    for (int shift = 0; shift < 24; shift += 8) {
        // The 127 turns the truncating division into rounding to the nearest. The largest sum, 255
        // * 255 + 127 = 65152, still gives 255, so a channel cannot spill into the next one when
        // it is shifted back.
        const uint32_t mixed =
            (channel(source, shift) * alpha + channel(destination, shift) * (255 - alpha) + 127) /
            255;
        result |= mixed << shift;
    }
    return result;
}

uint32_t withTransparency(uint32_t source, int64_t transparency) {
    // The clamp works in 64 bits before the cast, so opacity lies between 0 and 100 for any
    // argument and the subtraction cannot go below 0.
    const auto opacity = static_cast<uint32_t>(100 - std::clamp<int64_t>(transparency, 0, 100));
    // The 50 rounds to the nearest: alpha 128 at transparency 50 gives (6400 + 50) / 100 = 64. At
    // transparency 100 the result is 50 / 100 = 0, which blendPixel takes as nothing to draw.
    const uint32_t alpha = ((source >> 24) * opacity + 50) / 100;
    return (source & 0x00FFFFFFu) | alpha << 24;
}

void drawBitmap(AGSBitmap& frame, const AGSBitmap& source, int64_t left, int64_t top,
                int64_t transparency) {
    // Both bitmaps are handled as 32-bit words below, so a frame of another depth is left
    // untouched too.
    if (source.colourDepth != 32 || frame.colourDepth != 32) {
        return;
    }
    // The loops run over source pixels, cut down to those that land in the frame. A source 20 wide
    // at left -5 starts at x 5 and fills frame columns 0 to 14; at left 310 in a frame 320 wide it
    // stops before x 10. A source wholly outside gets an end at or below its start, so nothing is
    // drawn.
    const int64_t firstX = std::max<int64_t>(0, -left);
    const int64_t firstY = std::max<int64_t>(0, -top);
    const int64_t endX = std::min<int64_t>(source.width, frame.width - left);
    const int64_t endY = std::min<int64_t>(source.height, frame.height - top);
    for (int64_t y = firstY; y < endY; ++y) {
        for (int64_t x = firstX; x < endX; ++x) {
            // Narrowing to 32 bits loses nothing, because the bounds above keep both sums inside
            // the frame.
            const auto frameX = static_cast<int32_t>(x + left);
            const auto frameY = static_cast<int32_t>(y + top);
            frame.setPixel(frameX, frameY,
                           blendPixel(frame.pixel(frameX, frameY),
                                      withTransparency(source.pixel(static_cast<int32_t>(x),
                                                                    static_cast<int32_t>(y)),
                                                       transparency)));
        }
    }
}

Placement objectPlacement(int32_t x, int32_t y, const AGSBitmap& sprite) {
    return {x, static_cast<int64_t>(y) - sprite.height};
}

// A sprite of 20 x 40 at (36, 180) gets its top-left corner at (26, 140).
Placement characterPlacement(int32_t x, int32_t y, const AGSBitmap& sprite) {
    return {static_cast<int64_t>(x) - sprite.width / 2, static_cast<int64_t>(y) - sprite.height};
}

// Pushes the words row by row, the order from which Picture::at computes its index. Alpha is
// copied as it is, so a caller that needs an opaque picture has to see to that itself.
Picture pictureOf(const AGSBitmap& bitmap) {
    Picture picture;
    picture.width = bitmap.width;
    picture.height = bitmap.height;
    picture.pixels.reserve(static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height));
    for (int32_t y = 0; y < bitmap.height; ++y) {
        for (int32_t x = 0; x < bitmap.width; ++x) {
            picture.pixels.push_back(bitmap.pixel(x, y));
        }
    }
    return picture;
}

void fill(AGSBitmap& bitmap, uint32_t word) {
    for (int32_t y = 0; y < bitmap.height; ++y) {
        for (int32_t x = 0; x < bitmap.width; ++x) {
            bitmap.setPixel(x, y, word);
        }
    }
}

namespace {
// The ten digits in a 3 x 5 font: one row a byte, the leftmost pixel in
// bit 2.
constexpr uint8_t digitRows[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};
constexpr int32_t digitWidth = 3 * contactSheetDigitScale;
constexpr int32_t digitSpacing = contactSheetDigitScale;

// Counts a space after every digit and takes the last one off: at scale 2, the label 12 is 2 * 8 -
// 2 = 14 pixels wide. The label must not be empty, or the width comes out negative.
int32_t labelWidth(const std::string& label) {
    return static_cast<int32_t>(label.size()) * (digitWidth + digitSpacing) - digitSpacing;
}

// The label must consist of decimal digits, since a character's distance from '0' picks its entry
// in digitRows. Nothing is clipped here: contactSheet makes its cells wide enough and keeps a band
// free below the frames.
void drawLabel(Picture& sheet, const std::string& label, int32_t left, int32_t top) {
    for (size_t index = 0; index < label.size(); ++index) {
        const uint8_t* rows = digitRows[label[index] - '0'];
        const int32_t digitLeft = left + static_cast<int32_t>(index) * (digitWidth + digitSpacing);
        for (int32_t y = 0; y < 5 * contactSheetDigitScale; ++y) {
            for (int32_t x = 0; x < digitWidth; ++x) {
                const int32_t column = x / contactSheetDigitScale;
                if ((rows[y / contactSheetDigitScale] >> (2 - column) & 1) != 0) {
                    sheet.pixels[static_cast<size_t>(top + y) * static_cast<size_t>(sheet.width) +
                                 static_cast<size_t>(digitLeft + x)] = contactSheetInk;
                }
            }
        }
    }
}
}  // namespace

Picture contactSheet(const std::vector<Picture>& frames, int32_t gap) {
    Picture sheet;
    // Past this point there is at least one frame, so the gap counts (columns - 1) and (rows - 1)
    // below cannot be negative.
    if (frames.empty()) {
        return sheet;
    }
    int32_t cellWidth = 0, frameHeight = 0;
    for (size_t index = 0; index < frames.size(); ++index) {
        cellWidth = std::max({cellWidth, frames[index].width, labelWidth(std::to_string(index))});
        frameHeight = std::max(frameHeight, frames[index].height);
    }
    const int32_t cellHeight = frameHeight + contactSheetLabelHeight;
    const auto count = static_cast<int32_t>(frames.size());
    const int32_t columns = std::min(count, contactSheetColumns);
    // Rounds up, so that a last row that is not full still counts: 9 frames give (9 + 7) / 8 = 2
    // rows. With frames of 320 x 180 and a gap of 4, the sheet is then 8 * 320 + 7 * 4 = 2588 wide
    // and 2 * 194 + 4 = 392 high.
    const int32_t rows = (count + contactSheetColumns - 1) / contactSheetColumns;
    sheet.width = columns * cellWidth + (columns - 1) * gap;
    sheet.height = rows * cellHeight + (rows - 1) * gap;
    sheet.pixels.assign(static_cast<size_t>(sheet.width) * static_cast<size_t>(sheet.height),
                        contactSheetBackground);
    for (int32_t index = 0; index < count; ++index) {
        const Picture& frame = frames[static_cast<size_t>(index)];
        const int32_t left = (index % contactSheetColumns) * (cellWidth + gap);
        const int32_t top = (index / contactSheetColumns) * (cellHeight + gap);
        for (int32_t y = 0; y < frame.height; ++y) {
            // The source advances by this frame's width and the target by the sheet's, so frames
            // of different sizes can share a sheet.
            std::copy_n(
                frame.pixels.begin() + static_cast<std::ptrdiff_t>(y) * frame.width, frame.width,
                sheet.pixels.begin() + static_cast<std::ptrdiff_t>(top + y) * sheet.width + left);
        }
        const std::string label = std::to_string(index);
        // The digits are 10 pixels high in a band of 14, so starting 2 below leaves 2 free under
        // them. Using frameHeight, not this frame's own height, keeps the labels of a row in line.
        drawLabel(sheet, label, left + (cellWidth - labelWidth(label)) / 2, top + frameHeight + 2);
    }
    return sheet;
}

namespace {
struct AreaColour {
    uint32_t word;
    const char* name;
};
// Fifteen colours far apart from each other, in the order of the areas.
constexpr AreaColour areaColours[15] = {
    {0xFFE6194Bu, "red"},    {0xFF3CB44Bu, "green"},   {0xFF4363D8u, "blue"},
    {0xFFFFE119u, "yellow"}, {0xFFF58231u, "orange"},  {0xFF911EB4u, "purple"},
    {0xFF42D4F4u, "cyan"},   {0xFFF032E6u, "magenta"}, {0xFFBFEF45u, "lime"},
    {0xFFFABED4u, "pink"},   {0xFF469990u, "teal"},    {0xFF9A6324u, "brown"},
    {0xFF800000u, "maroon"}, {0xFF000075u, "navy"},    {0xFFFFFFFFu, "white"},
};
constexpr uint32_t areaTintAlpha = 128;
constexpr uint32_t outlineDark = 0xFF000000u;
constexpr uint32_t outlineLight = 0xFFFFFFFFu;

// Whether (x, y) is outside every area and one of its four neighbours is
// inside one.
bool bordersAnArea(const AGSBitmap& mask, int32_t x, int32_t y) {
    // A neighbour beyond the mask's edge counts as outside, so pixels on the rim can be tested
    // without reading past the mask.
    const auto inArea = [&mask](int32_t atX, int32_t atY) {
        if (atX < 0 || atY < 0 || atX >= mask.width || atY >= mask.height) {
            return false;
        }
        const int32_t area = mask.byte(atX, atY);
        return area >= 1 && area <= 15;
    };
    return !inArea(x, y) &&
           (inArea(x - 1, y) || inArea(x + 1, y) || inArea(x, y - 1) || inArea(x, y + 1));
}
}  // namespace

uint32_t walkBehindAreaColour(int32_t area) {
    return areaColours[area - 1].word;
}

const char* walkBehindAreaColourName(int32_t area) {
    return areaColours[area - 1].name;
}

Picture walkBehindAreas(const AGSBitmap& background, const AGSBitmap& mask) {
    Picture picture = pictureOf(background);
    for (int32_t y = 0; y < picture.height; ++y) {
        for (int32_t x = 0; x < picture.width; ++x) {
            uint32_t& pixel =
                picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.width) +
                               static_cast<size_t>(x)];
            // A pixel in no area and on no outline gets no further change, so it has to be made
            // opaque here.
            pixel |= opaque;
            const int32_t area = mask.byte(x, y);
            if (area >= 1 && area <= 15) {
                // Alpha 128 replaces the colour's own 255, with which blendPixel would return the
                // tint and hide the background. A red of 230 over 0 becomes (29440 + 127) / 255 =
                // 115.
                const uint32_t tint = (walkBehindAreaColour(area) & 0x00FFFFFFu) | areaTintAlpha
                                                                                       << 24;
                pixel = blendPixel(pixel, tint);
            } else if (bordersAnArea(mask, x, y)) {
                // Dashes of black and white, two pixels long, stand out on
                // any background, also where an area's colour does not.
                pixel = ((x + y) / 2) % 2 == 0 ? outlineDark : outlineLight;
            }
        }
    }
    return picture;
}
