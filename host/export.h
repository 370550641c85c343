// How the library's entry points are marked. Every export and every script
// function has C linkage and the C calling convention; only what carries
// VARNATHE_EXPORT leaves the library (symbols are hidden by default).
#ifndef VARNATHE_HOST_EXPORT_H
#define VARNATHE_HOST_EXPORT_H

#include "include/agsplugin.h"

#if defined(_WIN32)
#define VARNATHE_EXPORT extern "C" __declspec(dllexport)
#else
#define VARNATHE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

#endif
