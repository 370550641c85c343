// The draw-order list worked out from its rules alone, for the fuzzer to
// compare the plugin with: the room's records in, the entries and the host
// calls that CalculateThings must produce out.
//
// Rules: objects 0 .. n-1 are listed when `on` is not 0 and `transparent`,
// read back from the engine's scale as a script reads it, is below 100;
// characters when their room is the player's and their `transparency`,
// read back the same way, is below 100. A key is the thing's baseline when above 0,
// else its y, plus 1000 (wrapping in 32 bits) when the thing is drawn over
// walk-behind areas (object flag 2, character flag 0x80). Once 113 objects
// and characters are listed no more are; the fifteen areas always follow,
// keyed by their baselines. Then the exchange sort: for each position i in
// order, every later j whose key is strictly less than i's current key
// swaps with i.
//
// On engine 4 the same rooms are read through the engine's script functions:
// the eight are looked up first (Character::get_Y after a missing
// Character::get_y); one missing gives one AbortGame and the result 0.
// Otherwise an object is listed when Visible (`on` 1) and its Transparency
// reads below 100, a character as on 3.6; no 1000 is added; each thing's
// functions are called Visible or Room, Transparency, Baseline, then y when
// the baseline is not above 0, up to the one that passes it over.
#ifndef VARNATHE_FUZZ_REFERENCE_THINGS_H
#define VARNATHE_FUZZ_REFERENCE_THINGS_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "include/agsplugin.h"

struct ReferenceEntry {
    int32_t objIndex, chrIndex, walkIndex, baseline;

    bool operator==(const ReferenceEntry& other) const {
        return objIndex == other.objIndex && chrIndex == other.chrIndex &&
               walkIndex == other.walkIndex && baseline == other.baseline;
    }
};

struct ReferenceRoom {
    std::vector<AGSObject> objects;
    std::vector<AGSCharacter> characters;
    int32_t player = 0;
    std::array<int32_t, 16> areaBaselines{};  // index 1 to 15
};

struct ReferenceResult {
    int32_t count = 0;                    // what CalculateThings returns
    std::vector<ReferenceEntry> entries;  // N entries, sorted; none when refused
    std::vector<std::string> calls;       // as the stand-in engine logs them
};

// The engine 4 script functions in the order they are looked up.
extern const char* const engine4Functions[8];

// `missingFunction` is the index into engine4Functions of one the engine
// lacks, or -1; only engine 4 reads it.
ReferenceResult referenceThings(const ReferenceRoom& room, bool engine4 = false,
                                int missingFunction = -1);

#endif
