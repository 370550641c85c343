/*
 * Loads a plugin's shared library and turns its symbols into typed function pointers. Constructing
 * a PluginLibrary loads the file or throws with the system's reason, and the destructor unloads
 * it, so pointers into the library must not be used after that object is gone. Both tables are
 * filled through bind, which throws at the first missing name. registeredScriptFunctions reads the
 * engine's registrations, so the plugin must have registered its functions beforehand.
 */
#include "standin/plugin_library.h"

#include <stdexcept>
#include <string>

#include "standin/engine.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#if defined(_WIN32)
namespace {
// The system's own text for an error code, as UTF-8, without its line end.
std::string systemMessage(DWORD code) {
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in `text`, hence
    // the cast. On failure the length is 0 and `text` stays null, which LocalFree accepts.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message;
    if (length > 0) {
        // The first call only measures the UTF-8 bytes; the second writes them.
        const int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0,
                                             nullptr, nullptr);
        message.resize(static_cast<size_t>(size));
        WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), message.data(), size,
                            nullptr, nullptr);
    }
    LocalFree(text);
    // Inserts are ignored above, so a message such as "%1 is not a valid Win32 application"
    // arrives with its %1 still in place.
    for (size_t at = message.find("%1"); at != std::string::npos; at = message.find("%1")) {
        message.replace(at, 2, "the library");
    }
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.')) {
        message.pop_back();
    }
    return message.empty() ? "the system gives no reason" : message;
}
}  // namespace
#endif

PluginLibrary::PluginLibrary(const std::string& path) {
#if defined(_WIN32)
    // The path is UTF-8 text; the wide call takes any name, whatever the
    // system's code page.
    std::wstring widePath(static_cast<size_t>(MultiByteToWideChar(
                              CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0)),
                          L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), widePath.data(),
                        static_cast<int>(widePath.size()));
    handle = reinterpret_cast<void*>(LoadLibraryW(widePath.c_str()));
    if (handle == nullptr) {
        // Read at once, before another system call can replace the thread's last error.
        const DWORD code = GetLastError();
        throw std::runtime_error("cannot load " + path + ": " + systemMessage(code) + " (error " +
                                 std::to_string(code) + ")");
    }
#else
    // RTLD_NOW makes an unresolved function fail here instead of at its first call; RTLD_LOCAL
    // keeps the library's symbols out of later lookups by other libraries.
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // Reading dlerror also clears it, so the one answer is kept.
        const char* reason = dlerror();
        throw std::runtime_error("cannot load " + path + ": " + (reason ? reason : "unknown"));
    }
#endif
}

PluginLibrary::~PluginLibrary() {
#if defined(_WIN32)
    FreeLibrary(reinterpret_cast<HMODULE>(handle));
#else
    dlclose(handle);
#endif
}

void* PluginLibrary::find(const char* name) const {
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(handle), name));
#else
    return dlsym(handle, name);
#endif
}

namespace {
// Function is deduced from the slot, so the address takes whatever type the field declares;
// nothing checks that the symbol really has it.
template <typename Function>
void bind(Function& slot, void* address, const char* what, const char* name) {
    if (address == nullptr) {
        throw std::runtime_error(std::string(what) + " " + name + " not found");
    }
    slot = reinterpret_cast<Function>(address);
}
}  // namespace

// One token gives both the field and the symbol text, so the two cannot differ.
#define BIND_EXPORT(name) bind(exports.name, library.find(#name), "export", #name)

PluginExports findExports(const PluginLibrary& library) {
    PluginExports exports{};
    BIND_EXPORT(AGS_PluginV2);
    BIND_EXPORT(AGS_GetPluginName);
    BIND_EXPORT(AGS_EngineStartup);
    BIND_EXPORT(AGS_EngineShutdown);
    BIND_EXPORT(AGS_EngineOnEvent);
    BIND_EXPORT(AGS_EngineDebugHook);
    BIND_EXPORT(AGS_EngineInitGfx);
    BIND_EXPORT(AGS_EditorStartup);
    BIND_EXPORT(AGS_EditorShutdown);
    BIND_EXPORT(AGS_EditorProperties);
    BIND_EXPORT(AGS_EditorSaveGame);
    BIND_EXPORT(AGS_EditorLoadGame);
    return exports;
}

// Expects locals called `functions` and `engine` where it is used.
#define BIND_SCRIPT(name) \
    bind(functions.name, engine.scriptFunction(#name), "script function", #name)

ScriptFunctions registeredScriptFunctions(const StandinEngine& engine) {
    ScriptFunctions functions{};
    BIND_SCRIPT(DrawBoxBlur);
    BIND_SCRIPT(ReadWalkBehindIntoSprite);
    BIND_SCRIPT(CalculateThings);
    BIND_SCRIPT(Objindex);
    BIND_SCRIPT(Chrindex);
    BIND_SCRIPT(Walkindex);
    BIND_SCRIPT(Baseindex);
    return functions;
}
