// Which engine the plugin runs in, and on engine 4 the engine's own script
// functions through which the draw-order list reads objects and characters.
//
// Engine 4 declares its object and character records without members:
// GetObject and GetCharacter hand out handles for its script functions, and
// reading them at 3.6's offsets reads something else. Its interface version
// is the same as 3.6.3's, so only GetEngineVersion tells the two apart.
//
// The generation is asked once, by AGS_EngineStartup; the script functions
// are looked up once, by the first CalculateThings on engine 4 (the
// engine's script functions may not all be known when plugins start), and
// kept until the next AGS_EngineStartup. Nothing here allocates.
#ifndef VARNATHE_HOST_ENGINE_GENERATION_H
#define VARNATHE_HOST_ENGINE_GENERATION_H

#include <cstdint>

#include "include/agsplugin.h"

enum class EngineGeneration : uint8_t { engine3, engine4 };

// Set by AGS_EngineStartup; engine3 until then.
extern EngineGeneration engineGeneration;

// Engine 4 when the first number of GetEngineVersion's text ("4.0.0.33") is
// 4 or more; a null text, or one that does not start with a digit, counts
// as 3.6.
EngineGeneration generationOfVersion(const char* versionText);

// Engine 4's script functions that the list calls, in the order they are
// looked up. Each takes the handle that GetObject or GetCharacter returned
// and is a plain C function.
enum ScriptGetter : uint8_t {
    objectVisible,
    objectTransparency,
    objectBaseline,
    objectY,
    characterRoom,
    characterY,
    characterTransparency,
    characterBaseline,
    scriptGetterCount,
};

using HandleFlag = bool(AGS_CDECL*)(void* handle);
using HandleNumber = int32_t(AGS_CDECL*)(void* handle);

// Looks the eight functions up through `engine` the first time it is
// called after startup, every one of them whatever is missing; then answers
// from what it found. Null when all were found, else the constant text for
// AbortGame that names the first one missing.
const char* missingScriptGetter();

// A found function, typed. Only after missingScriptGetter() answered null.
HandleFlag objectVisibleGetter();
HandleNumber scriptGetter(ScriptGetter getter);

// Forgets what an earlier engine answered; called by AGS_EngineStartup.
void forgetScriptGetters();

#endif
