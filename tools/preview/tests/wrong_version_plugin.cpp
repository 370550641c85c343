// A library with all twelve plugin exports whose AGS_PluginV2 answers 2: a
// plugin built for another interface, which the engine and the editor
// refuse. The preview's tests load it to check that it is refused, with
// the value named, for a run and for --header. Nothing else is ever called.
#include <cstdint>

#include "include/agsplugin.h"

#if defined(_WIN32)
#define WRONG_EXPORT extern "C" __declspec(dllexport)
#else
#define WRONG_EXPORT extern "C" __attribute__((visibility("default")))
#endif

WRONG_EXPORT int32_t AGS_CDECL AGS_PluginV2() {
    return 2;
}
WRONG_EXPORT const char* AGS_CDECL AGS_GetPluginName() {
    return "Wrong version";
}
WRONG_EXPORT void AGS_CDECL AGS_EngineStartup(IAGSEngine*) {}
WRONG_EXPORT void AGS_CDECL AGS_EngineShutdown() {}
WRONG_EXPORT intptr_t AGS_CDECL AGS_EngineOnEvent(int32_t, intptr_t) {
    return 0;
}
WRONG_EXPORT int32_t AGS_CDECL AGS_EngineDebugHook(const char*, int32_t, int32_t) {
    return 0;
}
WRONG_EXPORT void AGS_CDECL AGS_EngineInitGfx(const char*, void*) {}
WRONG_EXPORT int32_t AGS_CDECL AGS_EditorStartup(IAGSEditor*) {
    return 0;
}
WRONG_EXPORT void AGS_CDECL AGS_EditorShutdown() {}
WRONG_EXPORT void AGS_CDECL AGS_EditorProperties(AGSWindow) {}
WRONG_EXPORT int32_t AGS_CDECL AGS_EditorSaveGame(char*, int32_t) {
    return 0;
}
WRONG_EXPORT void AGS_CDECL AGS_EditorLoadGame(char*, int32_t) {}
