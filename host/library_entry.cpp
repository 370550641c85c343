// The DLL's load-time entry point. Windows calls it when the library is
// loaded and unloaded; the plugin has nothing to do then, so it only accepts
// the load. Providing it ourselves means the library is linked without the
// C runtime's start-up code, which would import and call allocation
// functions on the plugin's behalf: VARNATHE.dll imports MessageBoxA and
// nothing it does not use.
extern "C" int __stdcall DllMainCRTStartup(void* /*instance*/, unsigned long /*reason*/,
                                           void* /*reserved*/) {
    return 1;
}
