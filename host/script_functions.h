// The seven functions that game scripts call, as the engine calls them: C
// linkage, the C calling convention, one signed 32-bit integer per argument.
// They are defined beside the work they do (sprite/, things/) and reach the
// engine only through `engine`.
#ifndef VARNATHE_HOST_SCRIPT_FUNCTIONS_H
#define VARNATHE_HOST_SCRIPT_FUNCTIONS_H

#include <cstdint>

#include "host/export.h"

extern "C" {
void AGS_CDECL DrawBoxBlur(int32_t spriteD, int32_t radius);
void AGS_CDECL ReadWalkBehindIntoSprite(int32_t sprite, int32_t bgsprite,
                                        int32_t walkbehindBaseline);
int32_t AGS_CDECL CalculateThings();
int32_t AGS_CDECL Objindex(int32_t i);
int32_t AGS_CDECL Chrindex(int32_t i);
int32_t AGS_CDECL Walkindex(int32_t i);
int32_t AGS_CDECL Baseindex(int32_t i);
}

#endif
