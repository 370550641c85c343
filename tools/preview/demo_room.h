// The built-in demo room: everything made in code, no asset files. A
// 320 x 180 hall with two pillars (walk-behind areas 1 and 2, baseline 150)
// and a counter (area 3, baseline 120), objects and characters that show
// each listing and drawing rule, and a player who walks up past the left
// pillar, from in front of it to behind it.
#ifndef VARNATHE_PREVIEW_DEMO_ROOM_H
#define VARNATHE_PREVIEW_DEMO_ROOM_H

#include "tools/preview/scene.h"

// Objects and characters of the demo room by role, for tests and the README.
// Transparency is held as the engine holds it (standin/transparency.h).
enum DemoObject : int32_t {
    demoHiddenObject = 0,     // on = 0: not listed
    demoInvisibleObject = 1,  // Transparency 100: not listed
    demoLampObject = 2,       // not obscured by walk-behinds: key y + 1000
    demoCrateObject = 3,      // own baseline 100, behind the counter
    demoBallObject = 4,       // round sprite, alpha 0 outside the ball
    demoGlassObject = 5,      // half-transparent pane (alpha 128)
    demoMergedObject = 6,     // on = 2, merged into the background: listed, not drawn
};
enum DemoCharacter : int32_t {
    demoPlayer = 0,
    demoGuard = 1,            // in the player's room
    demoVisitor = 2,          // in another room: not listed
    demoGhost = 3,            // Transparency 100: not listed
    demoHiddenCharacter = 4,  // on = 0: listed, not drawn
    demoFadedCharacter = 5,   // Transparency 50, in front of the right pillar: drawn half-blended
};
constexpr int32_t demoRoomNumber = 1;
constexpr int32_t demoPillarBaseline = 150;
constexpr int32_t demoCounterBaseline = 120;

Scene demoScene();

#endif
