// What the plugin offers the editor, read the way the editor reads it: the
// library loaded by path, AGS_EditorStartup with a stand-in editor, and the
// script header it registers.
#ifndef VARNATHE_PREVIEW_EDITOR_VIEW_H
#define VARNATHE_PREVIEW_EDITOR_VIEW_H

#include <string>

#include "tools/preview/plugin_file.h"

// The header text exactly as registered (CR LF line ends). PreviewError
// (exitBadPlugin) when the library cannot be loaded, refuses the editor or
// registers no header.
std::string registeredScriptHeader(const PluginChoice& plugin);

#endif
