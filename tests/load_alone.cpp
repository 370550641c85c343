// Loads the plugin as the Linux engine does, in a process that has nothing
// to offer it: no stand-in host and no MessageBoxA. RTLD_NOW binds every
// reference at once, so a missing library or an unresolvable symbol fails
// the load here instead of at the first call. The load must bring in the
// plugin alone: a library it needs, found through a search path it carries,
// would show as one more loaded object. Then the engine's first question
// (AGS_PluginV2 must answer 1), the plugin's name, and the About box, which
// must return without a MessageBoxA to call.
//   load_alone LIBRARY
// tests/load_alone.sh puts LIBRARY alone in an empty folder first.
#include <dlfcn.h>
#include <link.h>

#include <cstdio>

namespace {
// The objects loaded in this process: the program, its libraries, and what
// dlopen added.
int loadedObjects() {
    int count = 0;
    dl_iterate_phdr(
        [](dl_phdr_info*, size_t, void* counter) {
            ++*static_cast<int*>(counter);
            return 0;
        },
        &count);
    return count;
}

int fail(const char* library, const char* what) {
    std::fprintf(stderr, "FAIL: %s: %s\n", library, what);
    return 1;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: load_alone LIBRARY\n");
        return 2;
    }
    const char* const path = argv[1];
    // The About box below tests the path without a MessageBoxA only if this
    // process really has none.
    if (dlsym(RTLD_DEFAULT, "MessageBoxA") != nullptr) {
        return fail(path, "the loading program has a MessageBoxA of its own");
    }
    const int objectsBefore = loadedObjects();
    void* const library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* const reason = dlerror();
        return fail(path, reason != nullptr ? reason : "cannot be loaded");
    }
    const int objectsAdded = loadedObjects() - objectsBefore;
    if (objectsAdded != 1) {
        std::fprintf(stderr, "FAIL: %s: loading it brought in %d objects, not the library alone\n",
                     path, objectsAdded);
        return 1;
    }

    using PluginV2 = int (*)();
    using PluginName = const char* (*)();
    using EditorProperties = void (*)(void*);
    const auto pluginV2 = reinterpret_cast<PluginV2>(dlsym(library, "AGS_PluginV2"));
    const auto pluginName = reinterpret_cast<PluginName>(dlsym(library, "AGS_GetPluginName"));
    const auto properties =
        reinterpret_cast<EditorProperties>(dlsym(library, "AGS_EditorProperties"));
    if (pluginV2 == nullptr || pluginName == nullptr || properties == nullptr) {
        return fail(path, "an export the hosts call is missing");
    }
    const int answer = pluginV2();
    if (answer != 1) {
        std::fprintf(stderr, "FAIL: %s: AGS_PluginV2 answered %d, not 1\n", path, answer);
        return 1;
    }
    const char* const name = pluginName();
    if (name == nullptr || name[0] == '\0') {
        return fail(path, "AGS_GetPluginName gives no name");
    }
    properties(nullptr);

    std::printf("%s: loaded alone; AGS_PluginV2 = 1, name \"%s\", About box returned\n", path,
                name);
    dlclose(library);
    return 0;
}
