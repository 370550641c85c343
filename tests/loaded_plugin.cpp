#include "tests/loaded_plugin.h"

#include <atomic>
#include <filesystem>

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <process.h>
#define processId _getpid
#else
#include <unistd.h>
#define processId getpid
#endif

namespace {
std::string freshCopyOfPlugin() {
    static std::atomic<int> copies{0};
    const std::filesystem::path original(VARNATHE_PLUGIN_PATH);
    std::filesystem::path copy = original;
    // The process id separates test processes running side by side, the counter separates copies
    // within one.
    copy.replace_filename(original.stem().string() + "-test-" + std::to_string(processId()) + "-" +
                          std::to_string(copies++) + original.extension().string());
    std::filesystem::copy_file(original, copy, std::filesystem::copy_options::overwrite_existing);
    return copy.string();
}
}  // namespace

LoadedPlugin::LoadedPlugin()
    : copyPath(freshCopyOfPlugin()), loaded(std::make_unique<PluginLibrary>(copyPath)) {
    exports = findExports(*loaded);
}

LoadedPlugin::~LoadedPlugin() {
    // Unload first: Windows refuses to delete a library that is still loaded.
    loaded.reset();
    std::error_code ignored;
    std::filesystem::remove(copyPath, ignored);
}

StartedPlugin::StartedPlugin(int32_t engineVersion, bool engine4) : engine(engineVersion) {
    if (engine4) {
        engine.playEngine4();
    }
    exports.AGS_EngineStartup(&engine);
    script = registeredScriptFunctions(engine);
    engine.clearLog();
}

StartedPlugin::~StartedPlugin() {
    // Runs before the loop so that surfaces still acquired are reported too.
    engine.checkSurfacesReleased();
    for (const std::string& violation : engine.violations) {
        ADD_FAILURE() << "stand-in engine: " << violation;
    }
}
