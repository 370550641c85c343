/*
 * Builds a complete Scene from rectangles, circles and numbers. demoScene adds sprites to the
 * scene's room and paints them through the returned references, marks the walk-behind mask, and
 * then fills the object and character lists, whose entries refer to the sprites by number. The
 * rectangles of the pillars and the counter serve both the background and the mask, so picture and
 * areas agree. Positions, baselines and flags are chosen together: moving one can change which
 * thing hides which.
 */
#include "tools/preview/demo_room.h"

#include "standin/transparency.h"
#include "tools/preview/compose.h"

namespace {
constexpr int32_t roomWidth = 320;
constexpr int32_t roomHeight = 180;
// Rows above this one are wall, the rest floor; it also scales the wall's shading.
constexpr int32_t horizon = 100;

// Packs the channels into the layout that compose.h describes. An argument above 255 would run
// into the next channel, so callers keep to 0 to 255.
uint32_t colour(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha = 255) {
    return blue | green << 8 | red << 16 | alpha << 24;
}

// The right and bottom edges are exclusive: leftPillar covers columns 56 to 95 and rows 10 to 159.
struct Rectangle {
    int32_t left, top, width, height;
};

constexpr Rectangle leftPillar{56, 10, 40, 150};
constexpr Rectangle rightPillar{224, 10, 40, 150};
constexpr Rectangle counter{130, 112, 70, 38};

// Does no clipping of its own, so the rectangle has to lie inside the bitmap.
void fillRectangle(AGSBitmap& bitmap, const Rectangle& area, uint32_t word) {
    for (int32_t y = area.top; y < area.top + area.height; ++y) {
        for (int32_t x = area.left; x < area.left + area.width; ++x) {
            bitmap.setPixel(x, y, word);
        }
    }
}

// A pixel holds one area number, so where rectangles overlapped the later call would win. The
// three areas of this room lie apart, at columns 56 to 95, 130 to 199 and 224 to 263.
void markArea(AGSBitmap& mask, const Rectangle& area, uint8_t number) {
    for (int32_t y = area.top; y < area.top + area.height; ++y) {
        for (int32_t x = area.left; x < area.left + area.width; ++x) {
            mask.setByte(x, y, number);
        }
    }
}

void paintPillar(AGSBitmap& background, const Rectangle& pillar) {
    fillRectangle(background, pillar, colour(168, 166, 176));
    fillRectangle(background, {pillar.left, pillar.top, 4, pillar.height}, colour(120, 118, 130));
    fillRectangle(background, {pillar.left + pillar.width - 4, pillar.top, 4, pillar.height},
                  colour(120, 118, 130));
    // The cap sticks out 2 pixels on either side of the pillar. markArea gets the plain rectangle,
    // so this overhang belongs to the background but not to the walk-behind area.
    fillRectangle(background, {pillar.left - 2, pillar.top, pillar.width + 4, 6},
                  colour(196, 194, 204));
}

void paintBackground(AGSBitmap& background) {
    for (int32_t y = 0; y < roomHeight; ++y) {
        for (int32_t x = 0; x < roomWidth; ++x) {
            // Brightens the wall downwards, from 0 in row 0 to 99 * 40 / 100 = 39 just above the
            // horizon. Floor rows do not use it.
            const auto shade = static_cast<uint32_t>(y * 40 / horizon);
            // Tiles of 20 x 10 pixels in a chequerboard: at (25, 100) the sum is 1 + 10 = 11,
            // which is odd, so the tile is dark.
            const bool lightTile = ((x / 20) + (y / 10)) % 2 == 0;
            background.setPixel(x, y,
                                y < horizon ? colour(70 + shade, 80 + shade, 120 + shade)
                                : lightTile ? colour(150, 120, 90)
                                            : colour(128, 100, 74));
        }
    }
    paintPillar(background, leftPillar);
    paintPillar(background, rightPillar);
    fillRectangle(background, counter, colour(140, 80, 40));
    fillRectangle(background, {counter.left, counter.top, counter.width, 5}, colour(186, 120, 70));
}

// A figure 20 x 40: head, shirt of the given colour, blue legs, alpha 0
// around them.
void paintFigure(AGSBitmap& sprite, uint32_t shirt) {
    const uint32_t skin = colour(236, 188, 150);
    for (int32_t y = 0; y < 13; ++y) {
        for (int32_t x = 0; x < 20; ++x) {
            const int32_t dx = x - 10, dy = y - 7;
            // A disc of radius 6 around (10, 7), compared in squares to stay in integers.
            if (dx * dx + dy * dy <= 36) {
                sprite.setPixel(x, y, skin);
            }
        }
    }
    // The legs end on row 39, the sprite's last, so the figure's feet stand directly above the
    // character's y.
    fillRectangle(sprite, {4, 14, 12, 18}, shirt);
    fillRectangle(sprite, {5, 32, 4, 8}, colour(40, 60, 160));
    fillRectangle(sprite, {11, 32, 4, 8}, colour(40, 60, 160));
}

void paintBall(AGSBitmap& sprite) {
    for (int32_t y = 0; y < 20; ++y) {
        for (int32_t x = 0; x < 20; ++x) {
            // Coordinates are doubled because the centre of a 20 pixel square lies between pixels,
            // at 9.5. The radius of 10 becomes 20, squared 400: (0, 9) gives 361 + 1 and is
            // inside, the corner (0, 0) gives 722 and stays unpainted.
            const int32_t dx = 2 * x - 19, dy = 2 * y - 19;
            if (dx * dx + dy * dy <= 400) {
                sprite.setPixel(x, y, colour(220, 40 + static_cast<uint32_t>(y) * 6, 60));
            }
        }
    }
}

void paintLamp(AGSBitmap& sprite) {
    fillRectangle(sprite, {4, 10, 2, 24}, colour(60, 60, 60));
    fillRectangle(sprite, {0, 0, 10, 10}, colour(255, 230, 90));
}

void paintCrate(AGSBitmap& sprite) {
    fillRectangle(sprite, {0, 0, 24, 24}, colour(90, 60, 30));
    fillRectangle(sprite, {3, 3, 18, 18}, colour(200, 160, 90));
}

// The x and the sprite sit in the RoomObject itself, while y and on sit in its record. Fields not
// set here keep their defaults, and demoScene changes the few that make an object special.
RoomObject object(int32_t x, int32_t y, int32_t sprite) {
    RoomObject thing;
    thing.x = x;
    thing.sprite = sprite;
    thing.record.y = y;
    thing.record.on = 1;
    return thing;
}

RoomCharacter character(int32_t x, int32_t y, int32_t sprite, int32_t room) {
    RoomCharacter thing;
    thing.x = x;
    thing.sprite = sprite;
    thing.record.y = y;
    // The room number decides whether the character is listed: demoVisitor gets another room than
    // the player for that reason.
    thing.record.room = room;
    thing.record.on = 1;
    return thing;
}

// Keys into the room's sprites. They have to stay apart from backgroundSprite, which shares the
// same numbering, and from the sprites that FramePlayer adds later.
enum DemoSprite : int32_t {
    redBoxSprite = 1,
    greenBoxSprite = 2,
    lampSprite = 3,
    crateSprite = 4,
    ballSprite = 5,
    glassSprite = 6,
    playerSprite = 10,
    guardSprite = 11,
};
}  // namespace

Scene demoScene() {
    Scene scene;
    Room& room = scene.room;

    paintBackground(room.addSprite(backgroundSprite, roomWidth, roomHeight));
    AGSBitmap& mask = room.addWalkBehindMask(roomWidth, roomHeight);
    markArea(mask, leftPillar, 1);
    markArea(mask, rightPillar, 2);
    markArea(mask, counter, 3);
    // Indexed by area number, so these must match the numbers given to markArea above.
    room.walkBehindBaselines[1] = demoPillarBaseline;
    room.walkBehindBaselines[2] = demoPillarBaseline;
    room.walkBehindBaselines[3] = demoCounterBaseline;

    fillRectangle(room.addSprite(redBoxSprite, 16, 16), {0, 0, 16, 16}, colour(230, 30, 30));
    fillRectangle(room.addSprite(greenBoxSprite, 16, 16), {0, 0, 16, 16}, colour(30, 230, 30));
    paintLamp(room.addSprite(lampSprite, 10, 34));
    paintCrate(room.addSprite(crateSprite, 24, 24));
    paintBall(room.addSprite(ballSprite, 20, 20));
    fill(room.addSprite(glassSprite, 30, 40), colour(180, 220, 255, 128));
    paintFigure(room.addSprite(playerSprite, 20, 40), colour(200, 40, 40));
    paintFigure(room.addSprite(guardSprite, 20, 40), colour(40, 150, 60));

    // Has to cover the highest DemoObject, 6, because the entries are then assigned by index.
    room.objects.resize(7);
    room.objects[demoHiddenObject] = object(20, 170, redBoxSprite);
    room.objects[demoHiddenObject].record.on = 0;
    room.objects[demoInvisibleObject] = object(110, 172, greenBoxSprite);
    room.objects[demoInvisibleObject].record.transparent = storedTransparency(100);
    room.objects[demoLampObject] = object(232, 100, lampSprite);
    // The lamp stands before the right pillar at y 100, less than the pillar's baseline of 150.
    // Without this flag it would sort before the pillar and be covered by it.
    room.objects[demoLampObject].record.flags = 2;
    room.objects[demoCrateObject] = object(150, 128, crateSprite);
    // The crate's y of 128 would put it in front of the counter at baseline 120; 100 puts it
    // behind. It fills rows 104 to 127 and the counter starts at row 112, so its top 8 rows stay
    // in sight.
    room.objects[demoCrateObject].record.baseline = 100;
    room.objects[demoBallObject] = object(280, 176, ballSprite);
    room.objects[demoGlassObject] = object(112, 150, glassSprite);
    room.objects[demoMergedObject] = object(270, 126, greenBoxSprite);
    room.objects[demoMergedObject].record.on = 2;

    // Has to cover the highest DemoCharacter, 5.
    room.characters.resize(6);
    room.characters[demoPlayer] = character(36, 180, playerSprite, demoRoomNumber);
    room.characters[demoGuard] = character(190, 172, guardSprite, demoRoomNumber);
    room.characters[demoVisitor] = character(150, 170, guardSprite, demoRoomNumber + 1);
    room.characters[demoGhost] = character(300, 170, playerSprite, demoRoomNumber);
    room.characters[demoGhost].record.transparency = storedTransparency(100);
    room.characters[demoHiddenCharacter] = character(20, 110, guardSprite, demoRoomNumber);
    room.characters[demoHiddenCharacter].record.on = 0;
    // The figure spans columns 234 to 253, within the pillar, and its y of 158 is past the
    // baseline of 150, so the pillar shows through it.
    room.characters[demoFadedCharacter] = character(244, 158, guardSprite, demoRoomNumber);
    room.characters[demoFadedCharacter].record.transparency = storedTransparency(50);
    room.player = demoPlayer;

    // Runs from (36, 180) to (92, 124). Steps 0 to 3 have y 180 to 156, in front of the pillar's
    // baseline of 150; step 4, at (68, 148), is the first one behind it.
    for (int32_t step = 0; step < 8; ++step) {
        scene.walk.push_back({36 + 8 * step, 180 - 8 * step});
    }
    // Asks FramePlayer::play for a blurred copy of one frame as well.
    scene.frameBlur = FrameBlur{0, 3};
    return scene;
}
