// How the preview draws a frame's walk-behind entries, as the example room
// script does: one ReadWalkBehindIntoSprite call copies every area of a
// baseline into a picture of its own, kept from frame to frame and made
// again only when a baseline changes; only the first entry of each baseline
// draws its picture, and a later entry of that baseline draws nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>

#include "tools/preview/frame_player.h"

namespace {
using Baselines = std::array<int32_t, 15>;  // areas 1 to 15

constexpr uint32_t opaque = 0xFF000000u;

Baselines allAt(int32_t baseline) {
    Baselines baselines{};
    baselines.fill(baseline);
    return baselines;
}

// A room one row high: column x lies in walk-behind area maskRow[x] (0 for
// none) and has a background colour of its own. The player has no sprite
// and stands last in the list (key 1000), so it draws nothing.
Scene stripRoom(const std::vector<uint8_t>& maskRow, const Baselines& baselines) {
    Scene scene;
    Room& room = scene.room;
    const auto width = static_cast<int32_t>(maskRow.size());
    AGSBitmap& background = room.addSprite(backgroundSprite, width, 1);
    AGSBitmap& mask = room.addWalkBehindMask(width, 1);
    for (int32_t x = 0; x < width; ++x) {
        background.setPixel(x, 0, opaque | static_cast<uint32_t>(0x100 * (x + 1)));
        mask.setByte(x, 0, maskRow[static_cast<size_t>(x)]);
    }
    for (size_t area = 1; area <= baselines.size(); ++area) {
        room.walkBehindBaselines[area] = baselines[area - 1];
    }
    RoomCharacter player;
    player.record.y = 1000;
    room.characters.push_back(player);
    room.player = 0;
    return scene;
}

// Adds an object shown as sprite `sprite`: an opaque bar of `colour` from
// column `left` to the right edge, keyed by its own baseline `key` (above 0).
void addBar(Scene& scene, int32_t sprite, int32_t left, int16_t key, uint32_t colour) {
    Room& room = scene.room;
    const int32_t width = room.sprites.at(backgroundSprite)->width - left;
    AGSBitmap& bar = room.addSprite(sprite, width, 1);
    for (int32_t x = 0; x < width; ++x) {
        bar.setPixel(x, 0, colour);
    }
    RoomObject object;
    object.x = left;
    object.sprite = sprite;
    object.record.y = 1;
    object.record.baseline = key;
    object.record.on = 1;
    room.objects.push_back(object);
}

struct LayerCase {
    const char* what;
    Baselines baselines;
    int64_t layers;  // distinct baselines among the fifteen areas
};

TEST(WalkBehindLayers, EachBaselineIsReadOnceUntilABaselineChanges) {
    const LayerCase cases[] = {
        {"every area at 0", allAt(0), 1},
        {"every area at -1", allAt(-1), 1},
        {"every area at INT_MIN", allAt(INT_MIN), 1},
        {"every area at INT_MAX", allAt(INT_MAX), 1},
        {"two pillars and a counter, the rest at 0", {150, 150, 120}, 3},
        {"two baselines taking turns by area number",
         {5, 9, 5, 9, 5, 9, 5, 9, 5, 9, 5, 9, 5, 9, 5},
         2},
        {"each area its own baseline, negative ones included",
         {-7, -6, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7},
         15},
    };
    std::vector<uint8_t> everyArea;
    for (uint8_t area = 1; area <= 15; ++area) {
        everyArea.push_back(area);
    }
    for (const LayerCase& c : cases) {
        FramePlayer player(PluginChoice{VARNATHE_PLUGIN_PATH, std::nullopt},
                           stripRoom(everyArea, c.baselines));
        // The first frame makes the pictures; the next ones, with the same
        // baselines, read none.
        for (int round = 0; round < 3; ++round) {
            const int64_t before = player.hostCalls(HostOperation::GetRoomMask);
            const PlayedFrame played = player.play(0);
            int areasListed = 0;
            for (const DrawOrderEntry& entry : played.order) {
                areasListed += entry.kind == ThingKind::walkBehind ? 1 : 0;
            }
            EXPECT_EQ(areasListed, 15) << c.what;
            EXPECT_EQ(player.hostCalls(HostOperation::GetRoomMask) - before,
                      round == 0 ? c.layers : 0)
                << c.what << ", round " << round;
            EXPECT_EQ(player.walkBehindPictureCount(), c.layers) << c.what << ", round " << round;
        }
        // One area moved to a baseline of its own: every picture is made
        // again, one more than before unless the area was alone at its old
        // baseline.
        const int32_t moved = c.baselines[0] == INT_MAX ? INT_MIN : INT_MAX;
        const bool wasAlone =
            std::count(c.baselines.begin(), c.baselines.end(), c.baselines[0]) == 1;
        const int64_t expected = wasAlone ? c.layers : c.layers + 1;
        player.room().walkBehindBaselines[1] = moved;
        const int64_t before = player.hostCalls(HostOperation::GetRoomMask);
        player.play(0);
        EXPECT_EQ(player.hostCalls(HostOperation::GetRoomMask) - before, expected) << c.what;
        EXPECT_EQ(player.walkBehindPictureCount(), expected) << c.what;
    }
}

// Areas 1 and 2 start at baseline 10, behind a bar of key 20 that covers
// both; area 1 then moves to 30, in front of the bar. The frame after the
// move shows area 1 over the bar and area 2 still behind it, and a frame
// with nothing changed after that shows the same.
TEST(WalkBehindLayers, AMovedBaselineIsDrawnFromPicturesMadeAgain) {
    constexpr uint32_t barColour = opaque | 0x00CC00u;
    Baselines baselines{};
    baselines[0] = 10;
    baselines[1] = 10;
    Scene scene = stripRoom({1, 2, 0}, baselines);
    addBar(scene, 1, 0, 20, barColour);
    const AGSBitmap background = *scene.room.sprites.at(backgroundSprite);
    FramePlayer player(PluginChoice{VARNATHE_PLUGIN_PATH, std::nullopt}, std::move(scene));

    const PlayedFrame before = player.play(0);
    EXPECT_EQ(before.picture.at(0, 0), barColour);
    EXPECT_EQ(before.picture.at(1, 0), barColour);

    player.room().walkBehindBaselines[1] = 30;
    for (int round = 0; round < 2; ++round) {
        const PlayedFrame after = player.play(0);
        EXPECT_EQ(after.picture.at(0, 0), background.pixel(0, 0)) << "round " << round;
        EXPECT_EQ(after.picture.at(1, 0), barColour) << "round " << round;
        EXPECT_EQ(after.picture.at(2, 0), barColour) << "round " << round;
    }
    // Baselines {10, 0} first, then {30, 10, 0}, each picture read once.
    EXPECT_EQ(player.hostCalls(HostOperation::GetRoomMask), 5);
}

// Areas 1 and 3 share baseline 50, and an object of key 50 comes between
// them in the list. The layer drawn at area 1 already holds area 3, so the
// object stands in front of both; drawing area 3 again would paint the
// background back over the object there.
TEST(WalkBehindLayers, AThingListedBetweenTwoAreasOfOneBaselineIsInFrontOfBoth) {
    constexpr uint32_t behindColour = opaque | 0xAA0000u;
    constexpr uint32_t betweenColour = opaque | 0x0000BBu;
    Baselines baselines{};
    baselines[0] = 50;  // area 1
    baselines[2] = 50;  // area 3
    Scene scene = stripRoom({1, 3, 0}, baselines);
    addBar(scene, 1, 1, 50, betweenColour);  // object 0, over columns 1 and 2
    addBar(scene, 2, 0, 10, behindColour);   // object 1, over every column
    const AGSBitmap background = *scene.room.sprites.at(backgroundSprite);

    FramePlayer player(PluginChoice{VARNATHE_PLUGIN_PATH, std::nullopt}, std::move(scene));
    const PlayedFrame played = player.play(0);

    size_t first = 0;
    while (first < played.order.size() && !(played.order[first].kind == ThingKind::walkBehind &&
                                            played.order[first].number == 1)) {
        ++first;
    }
    ASSERT_LE(first + 3, played.order.size()) << "area 1 is not listed before two more entries";
    ASSERT_EQ(played.order[first + 1].kind, ThingKind::object);
    ASSERT_EQ(played.order[first + 1].number, 0);
    ASSERT_EQ(played.order[first + 2].kind, ThingKind::walkBehind);
    ASSERT_EQ(played.order[first + 2].number, 3);

    EXPECT_EQ(played.picture.at(0, 0), background.pixel(0, 0))
        << "area 1 hides the object behind it";
    EXPECT_EQ(played.picture.at(1, 0), betweenColour) << "area 3 was drawn over the object";
    EXPECT_EQ(played.picture.at(2, 0), betweenColour) << "outside the areas";
    EXPECT_EQ(player.hostCalls(HostOperation::GetRoomMask), 2)
        << "one layer for baseline 0, one for baseline 50";
}
}  // namespace
