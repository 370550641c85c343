// The library's face towards the editor: five exports, found by name.
//
//   AGS_EditorStartup(editor)   -> 0 and the script header registered, or -1
//                                  for an interface older than version 1
//   AGS_EditorShutdown()        withdraws the header
//   AGS_EditorProperties(owner) shows the About box
//   AGS_EditorSaveGame(buf, n)  -> 0: the plugin stores nothing in a project
//   AGS_EditorLoadGame(buf, n)  ignores what it is given
#include "host/export.h"
#include "host/message_box.h"
#include "host/plugin_state.h"
#include "host/script_header.h"
#include "include/agsplugin.h"

IAGSEditor* editor = nullptr;

namespace {
constexpr int32_t oldestEditorVersion = 1;
const char aboutText[] = "Varnathe";
const char aboutCaption[] = "About";
}  // namespace

// A refused interface leaves `editor` as it was. An accepted one is kept
// before the header goes to it.
VARNATHE_EXPORT int32_t AGS_CDECL AGS_EditorStartup(IAGSEditor* host) {
    if (host->version < oldestEditorVersion) {
        return -1;
    }
    editor = host;
    editor->RegisterScriptHeader(scriptHeader);
    return 0;
}

// Withdraws the header at the address startup registered. Without an
// accepted startup there is nothing to withdraw, and nothing is done.
VARNATHE_EXPORT void AGS_CDECL AGS_EditorShutdown() {
    if (editor != nullptr) {
        editor->UnregisterScriptHeader(scriptHeader);
    }
}

// Blocks until the box is closed; the owner is passed on unchanged. In a
// process without MessageBoxA (a Linux one without the stand-in) it returns
// at once and shows nothing.
VARNATHE_EXPORT void AGS_CDECL AGS_EditorProperties(AGSWindow parentWindow) {
    if (messageBoxAvailable()) {
        MessageBoxA(parentWindow, aboutText, aboutCaption, MB_ICONINFORMATION);
    }
}

VARNATHE_EXPORT int32_t AGS_CDECL AGS_EditorSaveGame(char* /*buffer*/, int32_t /*size*/) {
    return 0;
}

VARNATHE_EXPORT void AGS_CDECL AGS_EditorLoadGame(char* /*buffer*/, int32_t /*size*/) {}
