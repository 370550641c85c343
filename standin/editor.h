// An in-memory editor that implements IAGSEditor and records the script
// headers registered and withdrawn, with their addresses and texts. A call
// of either window operation, which the plugin never uses, is noted in
// `violations`.
#ifndef VARNATHE_STANDIN_EDITOR_H
#define VARNATHE_STANDIN_EDITOR_H

#include <cstdint>
#include <string>
#include <vector>

#include "include/agsplugin.h"

struct HeaderCall {
    const char* address;
    std::string text;
};

class StandinEditor : public IAGSEditor {
public:
    explicit StandinEditor(int32_t interfaceVersion = 1) {
        version = interfaceVersion;
        pluginId = 0;
    }

    std::vector<HeaderCall> registered;
    std::vector<HeaderCall> unregistered;
    std::vector<std::string> violations;

    AGSWindow AGS_INTERFACE_CALL GetEditorHandle() override;
    AGSWindow AGS_INTERFACE_CALL GetWindowHandle() override;
    void AGS_INTERFACE_CALL RegisterScriptHeader(const char* header) override;
    void AGS_INTERFACE_CALL UnregisterScriptHeader(const char* header) override;
};

#endif
