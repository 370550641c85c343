// Loads a built plugin the way the engine and the editor do: by path, then
// each entry point by its exported name. The script functions are reached
// only through the pointers the plugin registered with a StandinEngine.
#ifndef VARNATHE_STANDIN_PLUGIN_LIBRARY_H
#define VARNATHE_STANDIN_PLUGIN_LIBRARY_H

#include <cstdint>
#include <string>

#include "include/agsplugin.h"

class StandinEngine;

class PluginLibrary {
public:
    // `path` is UTF-8 text. Throws std::runtime_error, naming the path, when
    // the library cannot be loaded.
    explicit PluginLibrary(const std::string& path);
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // The exported entry point of that name, or null.
    void* find(const char* name) const;

private:
    void* handle;
};

// The twelve exports, typed as the hosts call them.
struct PluginExports {
    int32_t(AGS_CDECL* AGS_PluginV2)();
    const char*(AGS_CDECL* AGS_GetPluginName)();
    void(AGS_CDECL* AGS_EngineStartup)(IAGSEngine*);
    void(AGS_CDECL* AGS_EngineShutdown)();
    intptr_t(AGS_CDECL* AGS_EngineOnEvent)(int32_t, intptr_t);
    int32_t(AGS_CDECL* AGS_EngineDebugHook)(const char*, int32_t, int32_t);
    void(AGS_CDECL* AGS_EngineInitGfx)(const char*, void*);
    int32_t(AGS_CDECL* AGS_EditorStartup)(IAGSEditor*);
    void(AGS_CDECL* AGS_EditorShutdown)();
    void(AGS_CDECL* AGS_EditorProperties)(AGSWindow);
    int32_t(AGS_CDECL* AGS_EditorSaveGame)(char*, int32_t);
    void(AGS_CDECL* AGS_EditorLoadGame)(char*, int32_t);
};

// Finds all twelve; throws std::runtime_error naming the first one missing.
PluginExports findExports(const PluginLibrary& library);

// The seven script functions, typed as a game script calls them.
struct ScriptFunctions {
    void(AGS_CDECL* DrawBoxBlur)(int32_t spriteD, int32_t radius);
    void(AGS_CDECL* ReadWalkBehindIntoSprite)(int32_t sprite, int32_t bgsprite,
                                              int32_t walkbehindBaseline);
    int32_t(AGS_CDECL* CalculateThings)();
    int32_t(AGS_CDECL* Objindex)(int32_t i);
    int32_t(AGS_CDECL* Chrindex)(int32_t i);
    int32_t(AGS_CDECL* Walkindex)(int32_t i);
    int32_t(AGS_CDECL* Baseindex)(int32_t i);
};

// The functions as `engine` recorded their registration; throws
// std::runtime_error naming the first one that was not registered.
ScriptFunctions registeredScriptFunctions(const StandinEngine& engine);

#endif
