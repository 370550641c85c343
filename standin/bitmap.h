// The stand-in host's bitmaps: sprites and the walk-behind mask. Each row is
// a heap block of its own, exactly as long as its pixels, so that a read or
// write one byte past a row is caught by the address sanitizer instead of
// landing in the next row.
#ifndef VARNATHE_STANDIN_BITMAP_H
#define VARNATHE_STANDIN_BITMAP_H

#include <cstdint>
#include <string>
#include <vector>

#include "include/agsplugin.h"

struct AGSBitmap {
    std::string name;  // how the call log names it, e.g. "sprite 7" or "mask"
    int32_t width = 0;
    int32_t height = 0;
    int32_t colourDepth = 32;
    std::vector<std::vector<uint8_t>> rowStorage;
    std::vector<uint8_t*> rows;  // what GetRawBitmapSurface hands out
    int32_t outstandingSurfaces = 0;
    // What a Direct3D or OpenGL renderer would draw for this sprite: the
    // pixels as they were at the last upload. The engine uploads a sprite
    // when it is made and when told it changed (NotifySpriteUpdated, or a
    // script's DrawingSurface.Release); ReleaseBitmapSurface does not.
    std::vector<std::vector<uint8_t>> texture;

    // width x height pixels of colourDepth bits, all zero: a host's 8, 16,
    // 24 or 32, or any other depth a test reports (a row holds whole bytes
    // of each pixel).
    // A width or height of 0 or less gives no pixels; the sizes are still
    // reported as given.
    AGSBitmap(std::string name, int32_t width, int32_t height, int32_t colourDepth);

    int32_t bytesPerPixel() const { return (colourDepth + 7) / 8; }

    // Pixel access for 32-bit bitmaps (blue in bits 0-7 ... alpha in 24-31).
    uint32_t pixel(int32_t x, int32_t y) const;
    void setPixel(int32_t x, int32_t y, uint32_t word);
    // Takes the pixels as they are now into the texture.
    void upload() { texture = rowStorage; }
    bool textureIsCurrent() const { return texture == rowStorage; }
    // A copy of this bitmap that holds its texture as pixels.
    AGSBitmap asShown() const;

    // Byte access for 8-bit bitmaps such as the walk-behind mask.
    uint8_t byte(int32_t x, int32_t y) const { return rows[y][x]; }
    void setByte(int32_t x, int32_t y, uint8_t value) { rows[y][x] = value; }
};

#endif
