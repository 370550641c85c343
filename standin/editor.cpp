/*
 * Records script header registrations and withdrawals in call order, and answers null to either
 * window request after noting a violation.
 */
#include "standin/editor.h"

AGSWindow AGS_INTERFACE_CALL StandinEditor::GetEditorHandle() {
    violations.emplace_back("the plugin called GetEditorHandle, which it never uses");
    return nullptr;
}

AGSWindow AGS_INTERFACE_CALL StandinEditor::GetWindowHandle() {
    violations.emplace_back("the plugin called GetWindowHandle, which it never uses");
    return nullptr;
}

void AGS_INTERFACE_CALL StandinEditor::RegisterScriptHeader(const char* header) {
    // Null is recorded with empty text, since building a std::string from a null pointer is
    // undefined.
    registered.push_back({header, header == nullptr ? std::string() : std::string(header)});
}

void AGS_INTERFACE_CALL StandinEditor::UnregisterScriptHeader(const char* header) {
    unregistered.push_back({header, header == nullptr ? std::string() : std::string(header)});
}
