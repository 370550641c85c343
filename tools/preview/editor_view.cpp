#include "editor_view.h"

#include <stdexcept>

#include "editor.h"
#include "plugin_library.h"
#include "preview_error.h"

std::string registeredScriptHeader(const std::string& pluginPath) {
    try {
        const PluginLibrary library(pluginPath);
        const PluginExports exports = findExports(library);
        StandinEditor editor(1);
        if (exports.AGS_EditorStartup(&editor) != 0 || editor.registered.size() != 1) {
            throw PreviewError(exitBadPlugin,
                               pluginPath + ": the editor was not given one script header");
        }
        exports.AGS_EditorShutdown();
        return editor.registered[0].text;
    } catch (const PreviewError&) {
        throw;
    } catch (const std::runtime_error& failure) {
        throw PreviewError(exitBadPlugin, failure.what());
    }
}
