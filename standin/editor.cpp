#include "editor.h"

void* StandinEditor::EditorOperation1() {
    ++otherCalls;
    return nullptr;
}

void* StandinEditor::EditorOperation2() {
    ++otherCalls;
    return nullptr;
}

void StandinEditor::RegisterScriptHeader(const char* header) {
    registered.push_back({header, header == nullptr ? std::string() : std::string(header)});
}

void StandinEditor::UnregisterScriptHeader(const char* header) {
    unregistered.push_back({header, header == nullptr ? std::string() : std::string(header)});
}
