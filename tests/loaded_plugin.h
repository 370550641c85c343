// A freshly loaded plugin for each test: the built library is copied to a
// file of its own and loaded from there, so that every test starts from the
// state the library has at load (engine and editor null, the thing table
// zero), and its exports are found by name as the engine finds them.
#ifndef VARNATHE_TESTS_LOADED_PLUGIN_H
#define VARNATHE_TESTS_LOADED_PLUGIN_H

#include <memory>
#include <string>

#include "standin/engine.h"
#include "standin/plugin_library.h"

class LoadedPlugin {
public:
    LoadedPlugin();
    ~LoadedPlugin();
    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

    PluginExports exports{};
    const PluginLibrary& library() const { return *loaded; }

private:
    std::string copyPath;
    std::unique_ptr<PluginLibrary> loaded;
};

// A loaded plugin started with a stand-in engine; `script` calls the
// functions through the pointers the engine recorded. The engine's log is
// cleared after startup, so it holds only what the test's own calls cause.
// When the test is done, every violation the engine noted (an operation the
// plugin never uses, a surface left acquired, a thing the room lacks) fails
// it, unless the test has cleared them itself.
class StartedPlugin : public LoadedPlugin {
public:
    // With `engine4`, the stand-in plays engine 4 from before startup.
    explicit StartedPlugin(int32_t engineVersion = 26, bool engine4 = false);
    ~StartedPlugin();
    StartedPlugin(const StartedPlugin&) = delete;
    StartedPlugin& operator=(const StartedPlugin&) = delete;

    StandinEngine engine;
    ScriptFunctions script{};
};

#endif
