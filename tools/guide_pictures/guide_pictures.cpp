// guide_pictures: draws the guide's two pictures of the blur through the
// built plugin, so that they show what DrawBoxBlur really does.
//
//   guide_pictures PLUGIN FRAME.png OUT_FOLDER
//
// - OUT_FOLDER/blur-point.png: a white point on black, before and after
//   DrawBoxBlur with radius 2, one cell of cellSide pixels for each pixel
//   around the point, its value written in it, brightened pointBrightening
//   times so that values as low as 1 can be told from black;
// - OUT_FOLDER/blur-frame.png: FRAME.png (a frame the preview wrote), and
//   the same frame after DrawBoxBlur with radius frameRadius, side by side,
//   each twice its size.
// The plugin is loaded and started as the engine does it, and DrawBoxBlur is
// called through the pointer it registered, on sprites of the stand-in host.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "standin/engine.h"
#include "standin/plugin_library.h"
#include "tools/preview/compose.h"
#include "tools/preview/picture_file.h"

namespace {
constexpr int32_t pointRadius = 2;
constexpr int32_t pointSprite = 1;
constexpr int32_t frameSprite = 2;
constexpr int32_t frameRadius = 4;
// The point's picture shows columns and rows -3 to +5 around the point:
// everything the blur at radius 2 leaves above 0, and a border of black.
constexpr int32_t shownBefore = 3, shownCells = 9;
constexpr int32_t cellSide = 24;
constexpr int32_t pointBrightening = 12;
constexpr int32_t gap = 16;
constexpr uint32_t background = 0xFF303030u;

constexpr uint32_t grey(uint32_t value) {
    return 0xFF000000u | value << 16 | value << 8 | value;
}

// Digits 0 to 9 in a font of 3 x 5 pixels, one row of three bits a line.
constexpr uint8_t digitRows[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};
constexpr int32_t digitScale = 2;

Picture blankPicture(int32_t width, int32_t height) {
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), background);
    return picture;
}

void setPixel(Picture& picture, int32_t x, int32_t y, uint32_t word) {
    picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.width) +
                   static_cast<size_t>(x)] = word;
}

void fillRectangle(Picture& picture, int32_t left, int32_t top, int32_t width, int32_t height,
                   uint32_t word) {
    for (int32_t y = top; y < top + height; ++y) {
        for (int32_t x = left; x < left + width; ++x) {
            setPixel(picture, x, y, word);
        }
    }
}

// `value` in digits centred on (centreX, centreY).
void drawNumber(Picture& picture, uint32_t value, int32_t centreX, int32_t centreY, uint32_t ink) {
    const std::string digits = std::to_string(value);
    const int32_t digitWidth = 3 * digitScale, spacing = digitScale;
    const auto count = static_cast<int32_t>(digits.size());
    const int32_t width = count * digitWidth + (count - 1) * spacing;
    int32_t left = centreX - width / 2;
    const int32_t top = centreY - 5 * digitScale / 2;
    for (const char digit : digits) {
        const uint8_t* rows = digitRows[digit - '0'];
        for (int32_t row = 0; row < 5; ++row) {
            for (int32_t column = 0; column < 3; ++column) {
                if ((rows[row] >> (2 - column) & 1) != 0) {
                    fillRectangle(picture, left + column * digitScale, top + row * digitScale,
                                  digitScale, digitScale, ink);
                }
            }
        }
        left += digitWidth + spacing;
    }
}

// The cells around the point of `sprite`, with their values.
void drawCells(Picture& picture, int32_t left, const AGSBitmap& sprite, int32_t point) {
    for (int32_t row = 0; row < shownCells; ++row) {
        for (int32_t column = 0; column < shownCells; ++column) {
            const uint32_t value =
                sprite.pixel(point - shownBefore + column, point - shownBefore + row) & 0xFFu;
            const uint32_t shade = std::min<uint32_t>(255, value * pointBrightening);
            const int32_t x = left + column * cellSide, y = row * cellSide;
            fillRectangle(picture, x + 1, y + 1, cellSide - 1, cellSide - 1, grey(shade));
            if (value != 0) {
                drawNumber(picture, value, x + cellSide / 2, y + cellSide / 2,
                           shade > 128 ? grey(0) : grey(255));
            }
        }
    }
}

// `source` at twice its size with its top-left corner at (left, 0).
void drawDoubled(Picture& picture, int32_t left, const Picture& source) {
    for (int32_t y = 0; y < 2 * source.height; ++y) {
        for (int32_t x = 0; x < 2 * source.width; ++x) {
            setPixel(picture, left + x, y, source.at(x / 2, y / 2));
        }
    }
}

void writePicture(const std::string& path, const Picture& picture) {
    const std::vector<uint8_t> bytes = encodePng(picture);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
        throw std::runtime_error(path + ": cannot be written");
    }
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: guide_pictures PLUGIN FRAME.png OUT_FOLDER\n");
        return 2;
    }
    try {
        const std::string folder = argv[3];
        StandinEngine engine;
        engine.recordCalls = false;
        PluginLibrary library(argv[1]);
        const PluginExports exports = findExports(library);
        exports.AGS_EngineStartup(&engine);
        const ScriptFunctions script = registeredScriptFunctions(engine);

        const int32_t side = 2 * shownBefore + shownCells, point = 2 * shownBefore;
        AGSBitmap& sprite = engine.room.addSprite(pointSprite, side, side);
        fill(sprite, grey(0));
        sprite.setPixel(point, point, grey(255));
        const int32_t cellsWidth = shownCells * cellSide + 1;
        Picture points = blankPicture(2 * cellsWidth + gap, shownCells * cellSide + 1);
        drawCells(points, 0, sprite, point);
        script.DrawBoxBlur(pointSprite, pointRadius);
        drawCells(points, cellsWidth + gap, sprite, point);
        writePicture(folder + "/blur-point.png", points);

        engine.room.sprites[frameSprite] =
            readSpritePng(TypedPath(std::string(argv[2])), "frame", "frame");
        const Picture before = pictureOf(*engine.room.sprites.at(frameSprite));
        script.DrawBoxBlur(frameSprite, frameRadius);
        const Picture after = pictureOf(*engine.room.sprites.at(frameSprite));
        Picture frames = blankPicture(4 * before.width + gap, 2 * before.height);
        drawDoubled(frames, 0, before);
        drawDoubled(frames, 2 * before.width + gap, after);
        writePicture(folder + "/blur-frame.png", frames);
        exports.AGS_EngineShutdown();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "guide_pictures: %s\n", failure.what());
        return 1;
    }
    return 0;
}
