# 32-bit Windows through mingw-w64 (posix threads, so that GoogleTest's
# std::mutex exists). Test programs run under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
# Every processor the engine runs on has SSE2; use it instead of x87.
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
# Test programs and tools need no DLL of the toolchain's.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
