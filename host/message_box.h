// The one platform call of the plugin: the Windows user interface library's
// MessageBoxA, which the About box uses. On Windows it is imported from
// USER32; elsewhere a stand-in library of the same name provides it, so the
// same code builds and tests on Linux.
#ifndef VARNATHE_HOST_MESSAGE_BOX_H
#define VARNATHE_HOST_MESSAGE_BOX_H

#if defined(_WIN32)
#define VARNATHE_WINAPI __stdcall
#define VARNATHE_IMPORT __declspec(dllimport)
#else
#define VARNATHE_WINAPI
#define VARNATHE_IMPORT
#endif

constexpr unsigned int MB_ICONINFORMATION = 0x40;

// owner: the window the box belongs to (an HWND, possibly null).
extern "C" VARNATHE_IMPORT int VARNATHE_WINAPI MessageBoxA(void* owner, const char* text,
                                                           const char* caption,
                                                           unsigned int style);

#endif
