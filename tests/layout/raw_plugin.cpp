#include "tests/layout/raw_plugin.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#if defined(_WIN32)
#include <process.h>
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

// The exports take the interface objects as plain pointers, which is all the
// caller's side of the binary interface knows of them; the library declares
// them with a class of its own. The function-type check of clang's
// undefined-behaviour sanitizer compares those C++ types, not the calls, so
// it is left out of the calls that pass an interface object.
#if defined(__clang__)
#define ANY_INTERFACE_POINTER __attribute__((no_sanitize("function")))
#else
#define ANY_INTERFACE_POINTER
#endif

namespace {
int processNumber() {
#if defined(_WIN32)
    return _getpid();
#else
    return static_cast<int>(getpid());
#endif
}

// The library under test: the build's own, or the file that VARNATHE_PLUGIN
// names (the release archive's test points it at the unpacked libraries).
std::filesystem::path pluginUnderTest() {
    const char* named = std::getenv("VARNATHE_PLUGIN");
    return std::filesystem::absolute(named != nullptr && *named != '\0' ? named
                                                                        : VARNATHE_PLUGIN_PATH);
}

// A copy beside the original, so that the library finds what it links
// against exactly as the original does.
std::string freshCopyOfPlugin() {
    static std::atomic<int> copies{0};
    const std::filesystem::path original = pluginUnderTest();
    std::filesystem::path copy = original;
    copy.replace_filename(original.stem().string() + "-layout-" + std::to_string(processNumber()) +
                          "-" + std::to_string(copies++) + original.extension().string());
    // A copy left behind by a run that crashed may carry the same name (wine
    // hands out the same process numbers again).
    std::error_code ignored;
    std::filesystem::remove(copy, ignored);
    std::filesystem::copy_file(original, copy);
    return copy.string();
}

template <typename Function>
void bind(Function& entry, const RawPlugin& plugin, const char* name) {
    entry = reinterpret_cast<Function>(plugin.find(name));
}
}  // namespace

RawPlugin::RawPlugin() : copyPath(freshCopyOfPlugin()) {
#if defined(_WIN32)
    handle = reinterpret_cast<void*>(LoadLibraryA(copyPath.c_str()));
    if (handle == nullptr) {
        throw std::runtime_error("cannot load " + copyPath + ": error " +
                                 std::to_string(GetLastError()));
    }
#else
    handle = dlopen(copyPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        throw std::runtime_error("cannot load " + copyPath + ": " +
                                 (reason != nullptr ? reason : "unknown"));
    }
#endif
    bind(AGS_EngineStartup, *this, "AGS_EngineStartup");
    bind(AGS_EngineOnEvent, *this, "AGS_EngineOnEvent");
    bind(AGS_EditorStartup, *this, "AGS_EditorStartup");
    bind(AGS_EditorShutdown, *this, "AGS_EditorShutdown");
}

RawPlugin::~RawPlugin() {
#if defined(_WIN32)
    FreeLibrary(reinterpret_cast<HMODULE>(handle));
#else
    dlclose(handle);
#endif
    std::error_code ignored;
    std::filesystem::remove(copyPath, ignored);
}

void* RawPlugin::find(const char* name) const {
#if defined(_WIN32)
    void* address =
        reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(handle), name));
#else
    void* address = dlsym(handle, name);
#endif
    if (address == nullptr) {
        throw std::runtime_error(std::string("export ") + name + " not found");
    }
    return address;
}

ANY_INTERFACE_POINTER void RawPlugin::engineStartup(void* engine) const {
    AGS_EngineStartup(engine);
}

intptr_t RawPlugin::engineOnEvent(int event, intptr_t data) const {
    return AGS_EngineOnEvent(event, data);
}

ANY_INTERFACE_POINTER int RawPlugin::editorStartup(void* editor) const {
    return AGS_EditorStartup(editor);
}

void RawPlugin::editorShutdown() const {
    AGS_EditorShutdown();
}
