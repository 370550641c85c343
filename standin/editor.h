// An in-memory editor that implements IAGSEditor and records the script
// headers registered and withdrawn, with their addresses and texts.
#ifndef VARNATHE_STANDIN_EDITOR_H
#define VARNATHE_STANDIN_EDITOR_H

#include <cstdint>
#include <string>
#include <vector>

#include "agsplugin.h"

struct HeaderCall {
    const char* address;
    std::string text;
};

class StandinEditor : public IAGSEditor {
public:
    explicit StandinEditor(int32_t interfaceVersion = 1) { version = interfaceVersion; }

    std::vector<HeaderCall> registered;
    std::vector<HeaderCall> unregistered;
    // Calls of the two operations the plugin is never meant to use.
    int32_t otherCalls = 0;

    void* EditorOperation1() override;
    void* EditorOperation2() override;
    void RegisterScriptHeader(const char* header) override;
    void UnregisterScriptHeader(const char* header) override;
};

#endif
