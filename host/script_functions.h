// The seven functions that game scripts call, in one table from which the
// plugin takes all it says of them: their C++ declarations (below), the
// registration table that AGS_EngineStartup walks (registration_table.cpp)
// and the script header that the editor offers to game scripts
// (script_header.cpp). packaging/make-readme.sh reads the same lines for
// the game maker's guide.
//
// A row is FUNCTION(result, name, (parameters)): the script's own
// declaration, as the header shows it. The engine calls each function
// through a plain C function pointer, C linkage and the C calling
// convention, one signed 32-bit integer per argument, so the script's
// `int` is the C++ `int` of 32 bits. The functions are defined beside the
// work they do (sprite/, things/) and reach the engine only through
// `engine`.
//
// The parameter lists are written exactly as the header must read, blanks
// included: the header text is made by stringizing them.
#ifndef VARNATHE_HOST_SCRIPT_FUNCTIONS_H
#define VARNATHE_HOST_SCRIPT_FUNCTIONS_H

#include <cstdint>

#include "host/export.h"

static_assert(sizeof(int) == 4, "the script's int is a signed 32-bit integer");

// clang-format off
#define VARNATHE_SCRIPT_FUNCTIONS(FUNCTION) \
    FUNCTION(void, DrawBoxBlur, (int spriteD, int radius)) \
    FUNCTION(void, ReadWalkBehindIntoSprite, (int sprite,int bgsprite,int walkbehindBaseline)) \
    FUNCTION(int, CalculateThings, ()) \
    FUNCTION(int, Objindex, (int i)) \
    FUNCTION(int, Chrindex, (int i)) \
    FUNCTION(int, Walkindex, (int i)) \
    FUNCTION(int, Baseindex, (int i))
// clang-format on

#define VARNATHE_DECLARE_SCRIPT_FUNCTION(result, name, parameters) result AGS_CDECL name parameters;
extern "C" {
VARNATHE_SCRIPT_FUNCTIONS(VARNATHE_DECLARE_SCRIPT_FUNCTION)
}
#undef VARNATHE_DECLARE_SCRIPT_FUNCTION

#endif
