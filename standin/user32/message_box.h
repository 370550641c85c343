// The stand-in for the Windows user interface library on other systems: a
// MessageBoxA that shows nothing and returns at once (as Windows does with
// no display), and remembers each call so that tests can see what the
// plugin asked for.
#ifndef VARNATHE_STANDIN_USER32_MESSAGE_BOX_H
#define VARNATHE_STANDIN_USER32_MESSAGE_BOX_H

#define STANDIN_USER32_API extern "C" __attribute__((visibility("default")))

struct MessageBoxCall {
    void* owner;
    const char* text;     // the caller's pointer, as given
    const char* caption;  // the caller's pointer, as given
    unsigned int style;
};

STANDIN_USER32_API int MessageBoxA(void* owner, const char* text, const char* caption,
                                   unsigned int style);
// How many calls were made, and the last one (all null before the first).
STANDIN_USER32_API int standinMessageBoxCount();
STANDIN_USER32_API MessageBoxCall standinLastMessageBox();

#endif
