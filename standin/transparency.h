// Transparency as the engine holds it. Scripts and the editor give a thing's
// Transparency from 0 (opaque) to 100 (invisible); the engine's records keep
// their own older scale in `transparent` and `transparency`: 0 opaque, 255
// invisible, and for 1 to 99 the alpha (100 - T) * 25 / 10, so 247 for 1
// down to 2 for 99, higher being more opaque. The two conversions below are
// the engine's setter and getter, so that a room built from percentages
// holds what a real game's records hold.
#ifndef VARNATHE_STANDIN_TRANSPARENCY_H
#define VARNATHE_STANDIN_TRANSPARENCY_H

#include <cstdint>

// What the engine stores for a script's Transparency of 0 to 100.
constexpr int32_t storedTransparency(int32_t percent) {
    return percent == 0 ? 0 : percent == 100 ? 255 : (100 - percent) * 25 / 10;
}

// What a script reads back for a stored value, any 32-bit value included:
// 0 for 0, 100 for 255, else 100 - S * 10 / 25 (worked in 64 bits, and so
// outside 0 to 100 for values the engine never stores itself).
constexpr int64_t readTransparency(int32_t stored) {
    return stored == 0 ? 0 : stored == 255 ? 100 : 100 - int64_t{stored} * 10 / 25;
}

static_assert(storedTransparency(1) == 247 && storedTransparency(50) == 125 &&
                  storedTransparency(99) == 2,
              "the engine's alpha for a percentage");
static_assert(readTransparency(storedTransparency(50)) == 50 && readTransparency(2) == 100 &&
                  readTransparency(100) == 60,
              "a stored value read back as a percentage");

#endif
