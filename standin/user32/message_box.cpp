/*
 * Counts calls and keeps the latest in file-level state for later queries.
 */
#include "standin/user32/message_box.h"

namespace {
int callCount = 0;
MessageBoxCall lastCall{};
constexpr int idOk = 1;
}  // namespace

int MessageBoxA(void* owner, const char* text, const char* caption, unsigned int style) {
    ++callCount;
    // Only the pointers are kept, so the strings must outlive later reads.
    lastCall = MessageBoxCall{owner, text, caption, style};
    return idOk;
}

int standinMessageBoxCount() {
    return callCount;
}

MessageBoxCall standinLastMessageBox() {
    return lastCall;
}
