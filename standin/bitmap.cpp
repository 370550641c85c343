/*
 * Builds a bitmap as separately allocated rows with a table of pointers into them, and moves
 * single 32-bit words in and out; the texture is a second copy of the rows, refreshed by upload.
 */
#include "standin/bitmap.h"

#include <cstring>
#include <utility>

AGSBitmap::AGSBitmap(std::string bitmapName, int32_t w, int32_t h, int32_t depth)
    : name(std::move(bitmapName)), width(w), height(h), colourDepth(depth) {
    const size_t rowCount = h > 0 ? static_cast<size_t>(h) : 0;
    const size_t rowBytes =
        w > 0 ? static_cast<size_t>(w) * static_cast<size_t>(bytesPerPixel()) : 0;
    rowStorage.assign(rowCount, std::vector<uint8_t>(rowBytes));
    for (auto& row : rowStorage) {
        rows.push_back(row.data());
    }
    upload();
}

AGSBitmap AGSBitmap::asShown() const {
    AGSBitmap shown(name, width, height, colourDepth);
    for (size_t y = 0; y < shown.rowStorage.size() && y < texture.size(); ++y) {
        shown.rowStorage[y] = texture[y];
        // Taken again because assigning a row may move its storage.
        shown.rows[y] = shown.rowStorage[y].data();
    }
    shown.upload();
    return shown;
}

uint32_t AGSBitmap::pixel(int32_t x, int32_t y) const {
    // Copied bytewise, so the row needs no 32-bit alignment; the caller keeps x and y in range.
    uint32_t word;
    std::memcpy(&word, rows[y] + 4 * static_cast<size_t>(x), 4);
    return word;
}

void AGSBitmap::setPixel(int32_t x, int32_t y, uint32_t word) {
    std::memcpy(rows[y] + 4 * static_cast<size_t>(x), &word, 4);
}
