// The demo room played through the built plugin, loaded as the engine loads
// it: the order that the queries report, and what the frames show.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "tools/preview/demo_room.h"
#include "tools/preview/frame_player.h"

namespace {
// Plays the whole demo walk and checks the reported draw order and the finished pictures against
// each other and against the scene's own bitmaps. playDemo gathers the frames beside the walk that
// made them, so one index means the same step in both. The player takes over the scene it plays,
// so tests that need the room's bitmaps build a second one with demoScene. Each test plays the
// walk for itself and shares no state with the others.
struct PlayedDemo {
    std::vector<PlayedFrame> frames;
    std::vector<WalkStep> walk;
};

PlayedDemo playDemo(int32_t interfaceVersion = FramePlayer::engineInterfaceVersion) {
    PlayedDemo demo;
    Scene scene = demoScene();
    demo.walk = scene.walk;
    FramePlayer player(PluginChoice{VARNATHE_PLUGIN_PATH, std::nullopt}, std::move(scene),
                       interfaceVersion);
    for (int32_t frame = 0; frame < player.frameCount(); ++frame) {
        demo.frames.push_back(player.play(frame));
    }
    return demo;
}

using Listed = std::tuple<ThingKind, int32_t, int32_t>;

// What the demo room lists when the player stands at row `playerY`, worked
// out by hand from its design: the object that is off, things at
// Transparency 100 and the character in another room are missing; the
// merged object, the hidden character and the one at Transparency 50 are
// listed; the lamp is not obscured (y 100 + 1000), the crate has its own
// baseline 100, everything else is keyed by its y.
std::vector<Listed> expectedThings(int32_t playerY) {
    std::vector<Listed> things = {
        {ThingKind::object, demoLampObject, 1100},
        {ThingKind::object, demoCrateObject, 100},
        {ThingKind::object, demoBallObject, 176},
        {ThingKind::object, demoGlassObject, 150},
        {ThingKind::object, demoMergedObject, 126},
        {ThingKind::character, demoGuard, 172},
        {ThingKind::character, demoPlayer, playerY},
        {ThingKind::character, demoHiddenCharacter, 110},
        {ThingKind::character, demoFadedCharacter, 158},
        {ThingKind::walkBehind, 1, demoPillarBaseline},
        {ThingKind::walkBehind, 2, demoPillarBaseline},
        {ThingKind::walkBehind, 3, demoCounterBaseline},
    };
    for (int32_t area = 4; area <= 15; ++area) {
        things.emplace_back(ThingKind::walkBehind, area, 0);
    }
    std::sort(things.begin(), things.end());
    return things;
}

// A thing that is not listed gives order.size(), which compares as later than every entry. A
// missing player would thus count as in front, and it is the comparison with expectedThings that
// reports it.
size_t positionOf(const std::vector<DrawOrderEntry>& order, ThingKind kind, int32_t number) {
    for (size_t index = 0; index < order.size(); ++index) {
        if (order[index].kind == kind && order[index].number == number) {
            return index;
        }
    }
    return order.size();
}

TEST(DemoRoom, ListsEachShownThingOnceInTheOrderOfItsKey) {
    const PlayedDemo demo = playDemo();
    // An ASSERT, because the loop below uses the frame number as an index into the walk.
    ASSERT_EQ(demo.frames.size(), demo.walk.size());
    int framesInFront = 0, framesBehind = 0;
    for (size_t frame = 0; frame < demo.frames.size(); ++frame) {
        const std::vector<DrawOrderEntry>& order = demo.frames[frame].order;
        std::vector<Listed> listed;
        for (const DrawOrderEntry& entry : order) {
            listed.emplace_back(entry.kind, entry.number, entry.key);
        }
        // Checked on the order as reported, before the copy is sorted. Equal keys pass in either
        // order, which areas 4 to 15, all at 0, need.
        EXPECT_TRUE(std::is_sorted(
            order.begin(), order.end(),
            [](const DrawOrderEntry& a, const DrawOrderEntry& b) { return a.key < b.key; }))
            << "frame " << frame;
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, expectedThings(demo.walk[frame].y)) << "frame " << frame;

        // Later in the list means drawn over what comes before. A player standing exactly on the
        // baseline is expected not to be in front.
        const bool inFront = positionOf(order, ThingKind::character, demoPlayer) >
                             positionOf(order, ThingKind::walkBehind, 1);
        EXPECT_EQ(inFront, demo.walk[frame].y > demoPillarBaseline) << "frame " << frame;
        (inFront ? framesInFront : framesBehind)++;
    }
    // Without these two counts, a walk that stayed on one side of the pillar would pass while
    // testing only half of the rule.
    EXPECT_GT(framesInFront, 0);
    EXPECT_GT(framesBehind, 0);
}

struct Point {
    int32_t x, y;
};

// A point of walk-behind area 1 that the player's sprite covers with an
// opaque pixel unlike the background's when standing at either step.
bool coveredInBoth(const Scene& scene, const WalkStep& first, const WalkStep& second,
                   Point& found) {
    const AGSBitmap& sprite = *scene.room.sprites.at(scene.room.characters[demoPlayer].sprite);
    const AGSBitmap& background = *scene.room.sprites.at(backgroundSprite);
    const Placement a = characterPlacement(first.x, first.y, sprite);
    const Placement b = characterPlacement(second.x, second.y, sprite);
    for (int32_t y = 0; y < background.height; ++y) {
        for (int32_t x = 0; x < background.width; ++x) {
            const bool inA =
                x >= a.left && x < a.left + sprite.width && y >= a.top && y < a.top + sprite.height;
            const bool inB =
                x >= b.left && x < b.left + sprite.width && y >= b.top && y < b.top + sprite.height;
            // Points outside either sprite are skipped before any sprite pixel is read, which
            // keeps the reads below inside the bitmap and the narrowing casts exact.
            if (!inA || !inB || scene.room.walkBehindMask->byte(x, y) != 1) {
                continue;
            }
            const uint32_t pixelA =
                sprite.pixel(static_cast<int32_t>(x - a.left), static_cast<int32_t>(y - a.top));
            const uint32_t pixelB =
                sprite.pixel(static_cast<int32_t>(x - b.left), static_cast<int32_t>(y - b.top));
            const uint32_t room = background.pixel(x, y);
            // An opaque sprite pixel replaces what is under it, so the frame can be compared with
            // it exactly. It must also differ from the background, or the picture would look the
            // same with the player in front and behind.
            if (pixelA >> 24 == 255 && pixelB >> 24 == 255 && pixelA != room && pixelB != room) {
                found = {x, y};
                return true;
            }
        }
    }
    return false;
}

TEST(DemoRoom, APillarHidesThePlayerOnlyWhileThePlayerStandsBehindIt) {
    const PlayedDemo demo = playDemo();
    const Scene scene = demoScene();
    const AGSBitmap& background = *scene.room.sprites.at(backgroundSprite);
    const AGSBitmap& sprite = *scene.room.sprites.at(scene.room.characters[demoPlayer].sprite);
    int pairsChecked = 0;
    // Tries each pair of steps with one in front of the pillar and one behind it. Steps exactly on
    // the baseline belong to neither side and are left out.
    for (size_t front = 0; front < demo.walk.size(); ++front) {
        for (size_t behind = 0; behind < demo.walk.size(); ++behind) {
            // Filled in by coveredInBoth, which is the last condition tested, so the point is used
            // only when that call has found one.
            Point point{};
            if (demo.walk[front].y <= demoPillarBaseline ||
                demo.walk[behind].y >= demoPillarBaseline ||
                !coveredInBoth(scene, demo.walk[front], demo.walk[behind], point)) {
                continue;
            }
            const Placement at = characterPlacement(demo.walk[front].x, demo.walk[front].y, sprite);
            EXPECT_EQ(demo.frames[front].picture.at(point.x, point.y),
                      sprite.pixel(static_cast<int32_t>(point.x - at.left),
                                   static_cast<int32_t>(point.y - at.top)))
                << "frame " << front << " at (" << point.x << ", " << point.y << ")";
            // With the player behind, the area's piece of the background has to cover the sprite.
            // The alpha is forced to 255 because the frame is expected to be opaque whatever alpha
            // the background bitmap stores.
            EXPECT_EQ(demo.frames[behind].picture.at(point.x, point.y),
                      background.pixel(point.x, point.y) | 0xFF000000u)
                << "frame " << behind << " at (" << point.x << ", " << point.y << ")";
            ++pairsChecked;
        }
    }
    // If no pair had a usable point, the loops would compare nothing and the test would pass
    // empty.
    EXPECT_GT(pairsChecked, 0) << "the walk never crosses the pillar";
}

// Things the list leaves out, and listed things the script's road does not
// draw (a merged object, which the engine has drawn into the background,
// and a hidden character), leave the background as it is.
TEST(DemoRoom, ThingsThatAreNotListedOrNotShownAreNotDrawn) {
    struct Spot {
        const char* what;
        Point point;
    };
    // Points that only the named thing's sprite would cover.
    const Spot spots[] = {
        {"object that is off", {22, 160}},
        {"object at Transparency 100", {115, 165}},
        {"character in another room", {145, 160}},
        {"character at Transparency 100", {305, 140}},
        {"merged object", {275, 115}},
        {"hidden character", {20, 90}},
    };
    const PlayedDemo demo = playDemo();
    const Scene scene = demoScene();
    const AGSBitmap& background = *scene.room.sprites.at(backgroundSprite);
    for (size_t frame = 0; frame < demo.frames.size(); ++frame) {
        for (const Spot& spot : spots) {
            EXPECT_EQ(demo.frames[frame].picture.at(spot.point.x, spot.point.y),
                      background.pixel(spot.point.x, spot.point.y))
                << spot.what << ", frame " << frame;
        }
        for (const DrawOrderEntry& entry : demo.frames[frame].order) {
            const bool notShown =
                (entry.kind == ThingKind::object && entry.number == demoMergedObject) ||
                (entry.kind == ThingKind::character && entry.number == demoHiddenCharacter);
            EXPECT_EQ(entry.notDrawnBecause != nullptr, notShown)
                << kindName(entry.kind) << " " << entry.number << ", frame " << frame;
        }
    }
}

// The character at Transparency 50 stands in front of the right pillar: its
// opaque shirt is mixed half and half (alpha 128) with the pillar.
TEST(DemoRoom, ACharacterAtTransparency50IsDrawnHalfBlended) {
    const Point shirt{244, 138};  // the middle of the shirt, inside the pillar
    const PlayedDemo demo = playDemo();
    const Scene scene = demoScene();
    const AGSBitmap& background = *scene.room.sprites.at(backgroundSprite);
    const RoomCharacter& faded = scene.room.characters[demoFadedCharacter];
    const AGSBitmap& sprite = *scene.room.sprites.at(faded.sprite);
    const Placement at = characterPlacement(faded.x, faded.record.y, sprite);
    const uint32_t shirtColour = sprite.pixel(static_cast<int32_t>(shirt.x - at.left),
                                              static_cast<int32_t>(shirt.y - at.top));
    ASSERT_EQ(shirtColour >> 24, 255u);
    ASSERT_EQ(scene.room.walkBehindMask->byte(shirt.x, shirt.y), 2) << "not on the right pillar";
    const uint32_t halfBlended =
        blendPixel(background.pixel(shirt.x, shirt.y), (shirtColour & 0x00FFFFFFu) | 128u << 24);
    for (size_t frame = 0; frame < demo.frames.size(); ++frame) {
        EXPECT_EQ(demo.frames[frame].picture.at(shirt.x, shirt.y), halfBlended)
            << "frame " << frame;
        const auto entry = std::find_if(
            demo.frames[frame].order.begin(), demo.frames[frame].order.end(),
            [](const DrawOrderEntry& listed) {
                return listed.kind == ThingKind::character && listed.number == demoFadedCharacter;
            });
        ASSERT_NE(entry, demo.frames[frame].order.end()) << "frame " << frame;
        EXPECT_EQ(entry->transparency, 50) << "frame " << frame;
    }
}

// The blurred frame is what the renderer shows: the frame sprite's texture.
// On an engine with NotifySpriteUpdated (interface 15 on) the plugin
// announces its change and the blurred picture shows; on an older one it
// cannot, and the renderer keeps showing the frame as it was drawn.
TEST(DemoRoom, TheBlurredFrameShowsOnlyWhenThePluginCanAnnounceIt) {
    struct Case {
        int32_t interfaceVersion;
        bool blurShown;
    };
    const Case cases[] = {{FramePlayer::engineInterfaceVersion, true}, {15, true}, {14, false}};
    const Scene scene = demoScene();
    ASSERT_TRUE(scene.frameBlur.has_value());
    for (const Case& c : cases) {
        const PlayedDemo demo = playDemo(c.interfaceVersion);
        for (size_t frame = 0; frame < demo.frames.size(); ++frame) {
            const PlayedFrame& played = demo.frames[frame];
            ASSERT_EQ(played.blurred.has_value(),
                      static_cast<int32_t>(frame) == scene.frameBlur->frame);
            if (!played.blurred) {
                continue;
            }
            EXPECT_EQ(played.blurred->pixels != played.picture.pixels, c.blurShown)
                << "interface " << c.interfaceVersion;
            EXPECT_TRUE(std::all_of(played.blurred->pixels.begin(), played.blurred->pixels.end(),
                                    [](uint32_t word) { return word >> 24 == 255; }))
                << "interface " << c.interfaceVersion;
        }
    }
}
}  // namespace
