// The library's face towards the engine: seven exports, found by name.
//
//   AGS_PluginV2()                 -> 1
//   AGS_GetPluginName()            -> "Varnathe", the same address every time
//   AGS_EngineStartup(engine)      keeps the interface, asks which engine it
//                                  is, registers the script functions and
//                                  requests five events
//   AGS_EngineOnEvent(event, data) -> 0; the plugin draws and saves nothing
//   AGS_EngineDebugHook(...)       -> 0
//   AGS_EngineShutdown(), AGS_EngineInitGfx(...)  do nothing
//
// None of them allocates, and only startup uses the engine.
#include "host/engine_generation.h"
#include "host/export.h"
#include "host/plugin_state.h"
#include "host/registration_table.h"
#include "include/agsplugin.h"

IAGSEngine* engine = nullptr;

namespace {
const char pluginName[] = "Varnathe";
const char engineTooOld[] = "Engine interface is too old, need newer version of AGS.";
constexpr int32_t oldestEngineVersion = 13;
}  // namespace

VARNATHE_EXPORT int32_t AGS_CDECL AGS_PluginV2() {
    return 1;
}

VARNATHE_EXPORT const char* AGS_CDECL AGS_GetPluginName() {
    return pluginName;
}

// Called by the engine once the game starts, before any script runs. The
// interface is kept whatever its version, so that every registered function
// finds `engine` set. A too-old engine is told so; should AbortGame return,
// the registrations still follow, exactly as for a good engine. Whatever an
// earlier engine answered is forgotten: its generation and the script
// functions found in it.
VARNATHE_EXPORT void AGS_CDECL AGS_EngineStartup(IAGSEngine* host) {
    engine = host;
    if (engine->version < oldestEngineVersion) {
        engine->AbortGame(engineTooOld);
    }
    engineGeneration = generationOfVersion(engine->GetEngineVersion());
    forgetScriptGetters();
    for (size_t i = 0; i < scriptRegistrationCount; ++i) {
        engine->RegisterScriptFunction(scriptRegistrations[i].name,
                                       scriptRegistrations[i].function);
    }
    for (size_t i = 0; i < eventRequestCount; ++i) {
        engine->RequestEventHook(eventRequests[i]);
    }
}

// `engine` stays set: the engine may still call a script function while it
// winds down.
VARNATHE_EXPORT void AGS_CDECL AGS_EngineShutdown() {}

// The data is an integer or a pointer, as wide as a pointer; it is not read.
VARNATHE_EXPORT intptr_t AGS_CDECL AGS_EngineOnEvent(int32_t /*event*/, intptr_t /*data*/) {
    return 0;
}

VARNATHE_EXPORT int32_t AGS_CDECL AGS_EngineDebugHook(const char* /*scriptName*/, int32_t /*line*/,
                                                      int32_t /*reserved*/) {
    return 0;
}

VARNATHE_EXPORT void AGS_CDECL AGS_EngineInitGfx(const char* /*driverId*/, void* /*data*/) {}
