// The plugin's module state towards its two hosts. `engine` is written only
// by AGS_EngineStartup, `editor` only by an accepted AGS_EditorStartup;
// every other reader only reads them. Neither is ever cleared or freed.
#ifndef VARNATHE_HOST_PLUGIN_STATE_H
#define VARNATHE_HOST_PLUGIN_STATE_H

#include "include/agsplugin.h"

extern IAGSEngine* engine;
extern IAGSEditor* editor;

#endif
