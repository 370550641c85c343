/*
 * Adds the 0 or 1 of each comparison to the sum, so a width or height of zero gives 0 without an
 * engine call.
 */
#include "bench/baseline_calls.h"

int32_t countBaselineMatches(IAGSEngine* engine, const uint8_t* const* rows, int32_t width,
                             int32_t height, int32_t baseline) {
    int32_t matches = 0;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = rows[y];
        for (int32_t x = 0; x < width; ++x) {
            matches += engine->GetWalkbehindBaseline(row[x]) == baseline;
        }
    }
    return matches;
}
