// DrawBoxBlur(spriteD, radius) with both arguments raw from the input, on a
// sprite of up to 64 x 64 pixels whose rows are exact-size heap blocks (a
// one-word overread or overwrite is an address-sanitizer error), of any of
// several depths, or missing.
//
// Input: spriteD (4 bytes), radius (4), shape (1: bits 0-1 the sprite is
// there unless 1 (none at all) or 2 (another number only), bit 2 uniform),
// width (1, mod 65), height (1, mod 65), depth (1, picks from depths[]),
// then for a 32-bit sprite the uniform colour (4) and, unless uniform, every
// pixel word (4 each), for any other depth every byte of its rows.
//
// Checks: a 32-bit sprite and a radius of 0 or more give exactly the literal
// blur at every radius, and a uniform sprite stays uniform (made opaque);
// otherwise every byte of the sprite stays as it was. The host calls are
// exactly those documented (the blurred sprite announced to the renderer
// after its release), every surface is released and the host saw no broken
// promise.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_host.h"
#include "tests/box_blur_oracle.h"

namespace {
const int32_t depths[] = {32, 32, 32, 32, 8, 16, 24, 15, 0, 64};
constexpr int32_t largestSide = 64;

std::string hex(uint32_t word) {
    char text[11];
    std::snprintf(text, sizeof text, "0x%08X", word);
    return text;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    FuzzPlugin& plugin = fuzzPlugin();
    plugin.resetRoom();
    Room& room = plugin.engine.room;

    const int32_t spriteD = input.integer();
    const int32_t radius = input.integer();
    const uint8_t shape = input.byte();
    const int32_t width = input.byte() % (largestSide + 1);
    const int32_t height = input.byte() % (largestSide + 1);
    const int32_t depth = depths[input.byte() % (sizeof depths / sizeof depths[0])];
    const bool present = (shape & 3) != 1 && (shape & 3) != 2;
    const bool uniform = (shape & 4) != 0;

    AGSBitmap* sprite = nullptr;
    uint32_t uniformWord = 0;
    if ((shape & 3) == 2) {
        room.addSprite(static_cast<int32_t>(static_cast<uint32_t>(spriteD) + 1), width, height,
                       depth);
    } else if (present) {
        sprite = &room.addSprite(spriteD, width, height, depth);
        if (depth == 32) {
            uniformWord = static_cast<uint32_t>(input.integer());
            for (int32_t y = 0; y < height; ++y) {
                for (int32_t x = 0; x < width; ++x) {
                    sprite->setPixel(
                        x, y, uniform ? uniformWord : static_cast<uint32_t>(input.integer()));
                }
            }
        } else {
            for (auto& row : sprite->rowStorage) {
                for (uint8_t& value : row) {
                    value = input.byte();
                }
            }
        }
    }
    const std::vector<std::vector<uint8_t>> before =
        sprite != nullptr ? sprite->rowStorage : std::vector<std::vector<uint8_t>>{};

    plugin.script.DrawBoxBlur(spriteD, radius);

    const std::string description = "DrawBoxBlur(" + std::to_string(spriteD) + ", " +
                                    std::to_string(radius) + ") on " + std::to_string(width) + "x" +
                                    std::to_string(height) + " depth " + std::to_string(depth);
    std::vector<std::string> expectedCalls;
    if (radius >= 0) {
        expectedCalls.push_back("GetSpriteGraphic(" + std::to_string(spriteD) + ")");
        if (sprite != nullptr) {
            expectedCalls.push_back("GetRawBitmapSurface(" + sprite->name + ")");
            expectedCalls.push_back("GetBitmapDimensions(" + sprite->name + ")");
            expectedCalls.push_back("ReleaseBitmapSurface(" + sprite->name + ")");
            if (depth == 32 && width > 0 && height > 0) {
                expectedCalls.push_back("NotifySpriteUpdated(" + std::to_string(spriteD) + ")");
            }
        }
    }
    requireCalls(plugin.engine, expectedCalls);
    requireCleanHost(plugin.engine);
    if (sprite == nullptr) {
        return 0;
    }
    if (depth != 32 || radius < 0) {
        require(sprite->rowStorage == before, description + ": the sprite changed");
        return 0;
    }
    require(sprite->textureIsCurrent(), description + ": the renderer was not told of the blur");

    std::vector<std::vector<uint32_t>> expected(static_cast<size_t>(height),
                                                std::vector<uint32_t>(static_cast<size_t>(width)));
    std::vector<uint32_t*> expectedRows;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint32_t word;
            std::memcpy(&word, before[static_cast<size_t>(y)].data() + 4 * static_cast<size_t>(x),
                        4);
            expected[static_cast<size_t>(y)][static_cast<size_t>(x)] = word;
        }
        expectedRows.push_back(expected[static_cast<size_t>(y)].data());
    }
    literalBoxBlur(expectedRows.data(), width, height, radius);
    const uint32_t uniformResult = uniformWord | 0xFF000000u;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t actual = sprite->pixel(x, y);
            const uint32_t wanted = expected[static_cast<size_t>(y)][static_cast<size_t>(x)];
            const auto where = [&] {
                return description + " at (" + std::to_string(x) + ", " + std::to_string(y) +
                       "): " + hex(actual);
            };
            require(actual == wanted,
                    [&] { return where() + ", the literal blur gives " + hex(wanted); });
            if (uniform) {
                require(actual == uniformResult, [&] {
                    return where() + " in a uniform sprite, not " + hex(uniformResult);
                });
            }
        }
    }
    return 0;
}
