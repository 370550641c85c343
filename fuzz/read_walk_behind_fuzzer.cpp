// ReadWalkBehindIntoSprite(sprite, bgsprite, walkbehindBaseline) with all
// three arguments raw from the input, on a target, a source and a
// walk-behind mask of independent sizes (up to 64 x 64) and depths, any of
// which may be missing, the two sprites possibly the same bitmap, mask bytes
// 0 to 255 and the baselines of all 256 mask values chosen to match the
// argument or not.
//
// Input: sprite, bgsprite, walkbehindBaseline (4 bytes each), layout (1:
// bit 0 no target, bit 1 no source, bit 2 no mask, bit 3 bgsprite is
// sprite), then width, height and depth of target, source and mask (1 byte
// each), the non-matching baseline (4), which mask values match (32 bytes,
// one bit each), then the target's, the source's and the mask's bytes.
//
// Checks: only target pixels inside the rectangle common to all three
// bitmaps whose mask value's baseline equals the argument change, each to
// its source word; nothing else in any bitmap changes; the host calls are
// exactly the documented ones (a baseline asked once per non-zero mask byte
// visited, never for 0; the target announced to the renderer after its
// release when the common rectangle is not empty); every surface is
// released.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_host.h"

namespace {
const int32_t spriteDepths[] = {32, 32, 32, 32, 32, 8, 16, 24, 0};
const int32_t maskDepths[] = {8, 8, 8, 8, 8, 32, 16, 0};
constexpr int32_t largestSide = 64;

struct Shape {
    int32_t width, height, depth;
};

template <size_t count>
Shape shapeFrom(FuzzInput& input, const int32_t (&depths)[count]) {
    Shape shape;
    shape.width = input.byte() % (largestSide + 1);
    shape.height = input.byte() % (largestSide + 1);
    shape.depth = depths[input.byte() % count];
    return shape;
}

void fill(AGSBitmap* bitmap, FuzzInput& input) {
    if (bitmap == nullptr) {
        return;
    }
    for (auto& row : bitmap->rowStorage) {
        for (uint8_t& value : row) {
            value = input.byte();
        }
    }
}

uint32_t wordAt(const std::vector<std::vector<uint8_t>>& rows, int32_t x, int32_t y) {
    uint32_t word;
    std::memcpy(&word, rows[static_cast<size_t>(y)].data() + 4 * static_cast<size_t>(x), 4);
    return word;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    FuzzPlugin& plugin = fuzzPlugin();
    plugin.resetRoom();
    Room& room = plugin.engine.room;

    const int32_t sprite = input.integer();
    const uint8_t layout = input.byte();
    const int32_t bgsprite = (layout & 8) != 0 ? sprite : input.integer();
    const int32_t walkbehindBaseline = input.integer();
    const Shape targetShape = shapeFrom(input, spriteDepths);
    const Shape sourceShape = shapeFrom(input, spriteDepths);
    const Shape maskShape = shapeFrom(input, maskDepths);
    const int32_t otherBaseline = input.integer();
    for (size_t value = 0; value < room.walkBehindBaselines.size(); value += 8) {
        const uint8_t matches = input.byte();
        for (size_t bit = 0; bit < 8; ++bit) {
            room.walkBehindBaselines[value + bit] =
                (matches >> bit & 1) != 0 ? walkbehindBaseline : otherBaseline;
        }
    }

    // The source is added first, so that a target of the same number
    // replaces it: one bitmap serves both.
    if ((layout & 2) == 0) {
        room.addSprite(bgsprite, sourceShape.width, sourceShape.height, sourceShape.depth);
    }
    if ((layout & 1) == 0) {
        room.addSprite(sprite, targetShape.width, targetShape.height, targetShape.depth);
    }
    if ((layout & 4) == 0) {
        room.addWalkBehindMask(maskShape.width, maskShape.height, maskShape.depth);
    }
    auto spriteOf = [&room](int32_t number) -> AGSBitmap* {
        const auto found = room.sprites.find(number);
        return found == room.sprites.end() ? nullptr : found->second.get();
    };
    AGSBitmap* const target = spriteOf(sprite);
    AGSBitmap* const source = spriteOf(bgsprite);
    AGSBitmap* const mask = room.walkBehindMask.get();
    fill(target, input);
    if (source != target) {
        fill(source, input);
    }
    fill(mask, input);
    const auto storageOf = [](const AGSBitmap* bitmap) {
        return bitmap != nullptr ? bitmap->rowStorage : std::vector<std::vector<uint8_t>>{};
    };
    const auto targetBefore = storageOf(target);
    const auto sourceBefore = storageOf(source);
    const auto maskBefore = storageOf(mask);

    plugin.script.ReadWalkBehindIntoSprite(sprite, bgsprite, walkbehindBaseline);

    const std::string description = "ReadWalkBehindIntoSprite(" + std::to_string(sprite) + ", " +
                                    std::to_string(bgsprite) + ", " +
                                    std::to_string(walkbehindBaseline) + ")";
    // What the plugin must have done, call by call and pixel by pixel.
    std::vector<std::string> expectedCalls{"GetSpriteGraphic(" + std::to_string(sprite) + ")",
                                           "GetSpriteGraphic(" + std::to_string(bgsprite) + ")"};
    auto expectedTarget = targetBefore;
    if (target != nullptr && source != nullptr) {
        expectedCalls.push_back("GetBitmapDimensions(" + target->name + ")");
        expectedCalls.push_back("GetBitmapDimensions(" + source->name + ")");
        expectedCalls.push_back("GetRoomMask(2)");
        if (mask != nullptr) {
            expectedCalls.push_back("GetBitmapDimensions(mask)");
        }
        if (mask != nullptr && target->colourDepth == 32 && source->colourDepth == 32 &&
            mask->colourDepth == 8) {
            expectedCalls.push_back("GetRawBitmapSurface(" + target->name + ")");
            expectedCalls.push_back("GetRawBitmapSurface(" + source->name + ")");
            expectedCalls.push_back("GetRawBitmapSurface(mask)");
            const int32_t width = std::min({target->width, source->width, mask->width});
            const int32_t height = std::min({target->height, source->height, mask->height});
            for (int32_t y = 0; y < height; ++y) {
                for (int32_t x = 0; x < width; ++x) {
                    const uint8_t area = maskBefore[static_cast<size_t>(y)][static_cast<size_t>(x)];
                    if (area == 0) {
                        continue;
                    }
                    expectedCalls.push_back("GetWalkbehindBaseline(" + std::to_string(area) + ")");
                    if (room.walkBehindBaselines[area] == walkbehindBaseline) {
                        const uint32_t word = wordAt(sourceBefore, x, y);
                        std::memcpy(expectedTarget[static_cast<size_t>(y)].data() +
                                        4 * static_cast<size_t>(x),
                                    &word, 4);
                    }
                }
            }
            expectedCalls.push_back("ReleaseBitmapSurface(mask)");
            expectedCalls.push_back("ReleaseBitmapSurface(" + source->name + ")");
            expectedCalls.push_back("ReleaseBitmapSurface(" + target->name + ")");
            if (width > 0 && height > 0) {
                expectedCalls.push_back("NotifySpriteUpdated(" + std::to_string(sprite) + ")");
            }
        }
    }
    requireCalls(plugin.engine, expectedCalls);
    requireCleanHost(plugin.engine);

    if (target != nullptr && target->rowStorage != expectedTarget) {
        for (int32_t y = 0; y < target->height; ++y) {
            for (int32_t x = 0; x < target->width && target->colourDepth == 32; ++x) {
                require(target->pixel(x, y) == wordAt(expectedTarget, x, y),
                        description + ": target pixel (" + std::to_string(x) + ", " +
                            std::to_string(y) + ") is wrong");
            }
        }
        fail(description + ": the target changed");
    }
    if (source != target) {
        require(storageOf(source) == sourceBefore, description + ": the source changed");
    }
    require(storageOf(mask) == maskBefore, description + ": the mask changed");
    return 0;
}
