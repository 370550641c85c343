#include "tools/preview/editor_view.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "standin/editor.h"
#include "standin/plugin_library.h"
#include "tools/preview/preview_error.h"

std::string registeredScriptHeader(const PluginChoice& plugin) {
    const std::string& pluginPath = plugin.path;
    try {
        const std::unique_ptr<PluginLibrary> loaded = loadPlugin(plugin);
        const PluginLibrary& library = *loaded;
        PluginExports exports{};
        try {
            exports = findExports(library);
        } catch (const std::runtime_error& failure) {
            // The path is put in front here because the outer handler passes messages on as they
            // stand.
            throw PreviewError(exitBadPlugin, pluginPath + ": " + failure.what());
        }
        const int32_t interfaceVersion = exports.AGS_PluginV2();
        if (interfaceVersion != 1) {
            throw PreviewError(exitBadPlugin, pluginPath + ": AGS_PluginV2 answers " +
                                                  std::to_string(interfaceVersion) +
                                                  "; the editor loads only plugins that answer 1");
        }
        StandinEditor editor(1);
        // Two headers are refused just as none is.
        if (exports.AGS_EditorStartup(&editor) != 0 || editor.registered.size() != 1) {
            throw PreviewError(exitBadPlugin,
                               pluginPath + ": the editor was not given one script header");
        }
        exports.AGS_EditorShutdown();
        // The result is built before `loaded` goes out of scope, so the library is still loaded
        // while the text is read.
        return editor.registered[0].text;
    } catch (const PreviewError&) {
        // Errors made above already have their code and full text, so they pass unchanged.
        throw;
    } catch (const std::runtime_error& failure) {
        throw PreviewError(exitBadPlugin, failure.what());
    }
}
