// How the preview, standing in for the engine's renderer, puts a frame
// together. Every bitmap here has 32-bit pixels in the plugin's layout (blue
// in bits 0-7, green 8-15, red 16-23, alpha 24-31).
//
// Drawing one pixel S with alpha a onto a frame pixel D:
//   a = 0        draws nothing;
//   a = 255      replaces D by S;
//   otherwise    each colour channel becomes (S * a + D * (255 - a) + 127) / 255
//                in integers, so every build gives the same bytes.
// Drawn with a Transparency T from 0 (opaque) to 100 (unseen), as a script's
// DrawingSurface.DrawImage takes it, the pixel's alpha a first becomes
// (a * (100 - T) + 50) / 100, so T 50 draws an opaque pixel at alpha 128.
// Frame pixels are always opaque (alpha 255).
#ifndef VARNATHE_PREVIEW_COMPOSE_H
#define VARNATHE_PREVIEW_COMPOSE_H

#include <cstdint>
#include <vector>

#include "standin/bitmap.h"

// A finished picture, row by row from the top, one 32-bit word a pixel.
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;

    uint32_t at(int32_t x, int32_t y) const {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

// The frame pixel that results from drawing `source` onto `destination`.
uint32_t blendPixel(uint32_t destination, uint32_t source);

// `source` with its alpha lowered for drawing at `transparency`; a value
// outside 0 to 100 counts as the nearer end.
uint32_t withTransparency(uint32_t source, int64_t transparency);

// Draws `source` with its top-left corner at (left, top) of `frame`, at
// `transparency`; the parts outside the frame are cut off. A source whose
// depth is not 32 bits draws nothing.
void drawBitmap(AGSBitmap& frame, const AGSBitmap& source, int64_t left, int64_t top,
                int64_t transparency = 0);

// Where the engine puts a thing's sprite: an object's bottom-left corner at
// (x, y), a character's bottom centre (x - width / 2, rounded down) at (x, y).
// The sprite's last row lands on row y - 1. Worked out in 64 bits, so that
// a position near the ends of the 32-bit range cannot wrap.
struct Placement {
    int64_t left;
    int64_t top;
};
Placement objectPlacement(int32_t x, int32_t y, const AGSBitmap& sprite);
Placement characterPlacement(int32_t x, int32_t y, const AGSBitmap& sprite);

Picture pictureOf(const AGSBitmap& bitmap);
// Sets every pixel of `bitmap` to `word`.
void fill(AGSBitmap& bitmap, uint32_t word);
// The frames in a grid, left to right and then down, at most
// contactSheetColumns a row, each with its number (its index in `frames`)
// drawn under it in light grey digits contactSheetDigitScale times the size
// of a 3 x 5 font, centred in a band contactSheetLabelHeight pixels high.
// Every cell is as wide as the widest frame or label and as high as the
// highest frame plus the band; cells are `gap` dark pixels apart, and a
// frame smaller than its cell sits at the cell's top left.
constexpr int32_t contactSheetColumns = 8;
constexpr int32_t contactSheetDigitScale = 2;
constexpr int32_t contactSheetLabelHeight = 5 * contactSheetDigitScale + 4;
constexpr uint32_t contactSheetBackground = 0xFF202020u;
constexpr uint32_t contactSheetInk = 0xFFD0D0D0u;
Picture contactSheet(const std::vector<Picture>& frames, int32_t gap);

// The walk-behind areas as a maker drew them: the background, opaque,
// with every pixel of area k (mask value 1 to 15) mixed half and half with
// area k's own colour (walkBehindAreaColour), and pixels of value 0 as
// they are, except those beside an area (one of their four neighbours in
// one), which outline the areas in dashes of black and white: pixel (x, y)
// black when (x + y) / 2 is even, white when it is odd, so that an area
// shows on a background of its own colour. `mask` has the background's
// size, one byte a pixel.
Picture walkBehindAreas(const AGSBitmap& background, const AGSBitmap& mask);
// Area k's colour (k from 1 to 15), opaque, and its name for the legend.
uint32_t walkBehindAreaColour(int32_t area);
const char* walkBehindAreaColourName(int32_t area);

#endif
