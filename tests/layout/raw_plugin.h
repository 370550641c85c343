// The built library loaded the way the engine loads it, with nothing of our
// own declarations: a fresh copy of the file, opened with the system's
// loader, its exports found by name and typed here from the published export
// table. Each RawPlugin starts from the state the library has at load.
#ifndef VARNATHE_TESTS_LAYOUT_RAW_PLUGIN_H
#define VARNATHE_TESTS_LAYOUT_RAW_PLUGIN_H

#include <cstdint>
#include <string>

// Exports and script functions use the C calling convention everywhere.
#if defined(_WIN32)
#define PLUGIN_CALL __cdecl
#else
#define PLUGIN_CALL
#endif

// The script functions, as the engine calls them through the addresses the
// plugin registered: one int32 per script argument, an int32 result.
struct PluginScriptFunctions {
    void(PLUGIN_CALL* DrawBoxBlur)(int32_t spriteD, int32_t radius);
    void(PLUGIN_CALL* ReadWalkBehindIntoSprite)(int32_t sprite, int32_t bgsprite,
                                                int32_t walkbehindBaseline);
    int32_t(PLUGIN_CALL* CalculateThings)();
    int32_t(PLUGIN_CALL* Objindex)(int32_t i);
    int32_t(PLUGIN_CALL* Chrindex)(int32_t i);
    int32_t(PLUGIN_CALL* Walkindex)(int32_t i);
    int32_t(PLUGIN_CALL* Baseindex)(int32_t i);
};

class RawPlugin {
public:
    // Copies the library (the build's, or the file named by the environment
    // variable VARNATHE_PLUGIN) to a file of its own and loads that copy
    // (with every symbol bound at once); throws when it cannot.
    RawPlugin();
    ~RawPlugin();
    RawPlugin(const RawPlugin&) = delete;
    RawPlugin& operator=(const RawPlugin&) = delete;

    // The address of an export; throws when the library lacks it.
    void* find(const char* name) const;

    // The exports these tests call, as the engine and the editor call them.
    void engineStartup(void* engine) const;
    intptr_t engineOnEvent(int event, intptr_t data) const;
    int editorStartup(void* editor) const;
    void editorShutdown() const;

private:
    std::string copyPath;
    void* handle = nullptr;
    void(PLUGIN_CALL* AGS_EngineStartup)(void* engine) = nullptr;
    intptr_t(PLUGIN_CALL* AGS_EngineOnEvent)(int event, intptr_t data) = nullptr;
    int(PLUGIN_CALL* AGS_EditorStartup)(void* editor) = nullptr;
    void(PLUGIN_CALL* AGS_EditorShutdown)() = nullptr;
};

#endif
