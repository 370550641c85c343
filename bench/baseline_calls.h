// The floor of ReadWalkBehindIntoSprite's cost: its GetWalkbehindBaseline
// calls, one for every pixel of the mask in row order, and nothing else.
// Built into a shared library of its own, loaded as the plugin is, so that
// each call crosses from a library into the program the way the plugin's
// calls do: on some processors such a call costs more than one within the
// program, and that cost belongs to the call, not to the plugin.
#ifndef VARNATHE_BENCH_BASELINE_CALLS_H
#define VARNATHE_BENCH_BASELINE_CALLS_H

#include <cstdint>

#include "include/agsplugin.h"

// The number of mask pixels whose area has the given baseline.
extern "C" __attribute__((visibility("default"))) int32_t countBaselineMatches(
    IAGSEngine* engine, const uint8_t* const* rows, int32_t width, int32_t height,
    int32_t baseline);

#endif
