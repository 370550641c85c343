// The one platform call of the plugin: the Windows user interface library's
// MessageBoxA, which the About box uses.
//
// On Windows it is imported from USER32, which every Windows process has, so
// it is always there. Elsewhere there is no such library: the Linux engine
// has no MessageBoxA and no editor, and the library must load beside nothing
// but the C library. There MessageBoxA is a weak reference that the dynamic
// loader fills in from the loading process if the process has one (the test
// programs link a stand-in that records each call) and leaves null
// otherwise; the About box then shows nothing. An Android game has no
// editor and no such library either, and its library refers to nothing
// outside itself: there the About box is compiled to show nothing.
#ifndef VARNATHE_HOST_MESSAGE_BOX_H
#define VARNATHE_HOST_MESSAGE_BOX_H

constexpr unsigned int MB_ICONINFORMATION = 0x40;

#if defined(__ANDROID__)
inline int MessageBoxA(void* /*owner*/, const char* /*text*/, const char* /*caption*/,
                       unsigned int /*style*/) {
    return 0;
}
inline bool messageBoxAvailable() {
    return false;
}
#else

#if defined(_WIN32)
#define VARNATHE_WINAPI __stdcall
#define VARNATHE_USER32_IMPORT __declspec(dllimport)
#else
#define VARNATHE_WINAPI
#define VARNATHE_USER32_IMPORT __attribute__((weak))
#endif

// owner: the window the box belongs to (an HWND, possibly null).
extern "C" VARNATHE_USER32_IMPORT int VARNATHE_WINAPI MessageBoxA(void* owner, const char* text,
                                                                  const char* caption,
                                                                  unsigned int style);

// Whether MessageBoxA may be called in this process.
inline bool messageBoxAvailable() {
#if defined(_WIN32)
    return true;
#else
    return &MessageBoxA != nullptr;
#endif
}
#endif

#endif
