// Which plugin library a run loads, and, when it cannot be loaded, why, in
// a game maker's words, and what to pass instead.
//
// Without --plugin the program first looks in the editor's folder: the
// release puts the preview at Varnathe/preview/ inside that folder and the
// plugin at its root (agsvarnathe.dll; for a Linux build, the editor's
// Linux/lib64 or Linux/lib32 library), two folders up from the program's
// own folder. When that file is not there it takes the library its build
// made (the build's DLL beside the Windows program, the full path of
// libagsvarnathe.so for the Linux one), if that is there.
//
// A library that the system will not load is read for its first bytes: a
// Windows DLL starts "MZ" and, at the offset stored at byte 0x3C, "PE\0\0"
// followed by its machine (0x14C x86, 0x8664 x86-64, 0x1C0 or 0x1C4 ARM,
// 0xAA64 ARM64); its characteristics (the DLL bit 0x2000) are 18 bytes
// further and its optional header's magic (0x10B 32-bit, 0x20B 64-bit) 20
// bytes further still. A Linux library starts 0x7F "ELF", then its class
// (1 32-bit, 2 64-bit) and byte order, and holds its machine at byte 18 (3
// x86, 62 x86-64, 40 ARM, 183 ARM64). So the message can say "a Windows DLL
// given to the Linux program", "a 32-bit library given to a 64-bit
// program", "a Linux library given to the Windows program", "no such file"
// or "not a library".
#ifndef VARNATHE_PREVIEW_PLUGIN_FILE_H
#define VARNATHE_PREVIEW_PLUGIN_FILE_H

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "standin/plugin_library.h"

// What a file is as a library, read from its first bytes.
struct LibraryKind {
    enum class Format { windowsLibrary, linuxLibrary, notLibrary };
    Format format = Format::notLibrary;
    int32_t bits = 0;      // 32 or 64; 0 when not known
    std::string machine;   // "x86", "x86-64", "ARM", "ARM64", or "machine N"
    bool program = false;  // a Windows program (.exe), not a DLL
};

// The kind of library the file's first bytes describe.
LibraryKind libraryKindOf(const std::vector<uint8_t>& firstBytes);

// The kind of library this program can load.
LibraryKind thisProgramsKind();

// The plugin a run loads, and what it looked for on the way.
struct PluginChoice {
    std::string path;  // UTF-8
    // The editor's-folder library that was looked for and not found, when
    // the choice fell back to the build's own.
    std::optional<std::string> notInEditorFolder;
};

// The plugin to load without --plugin: `inEditorFolder` (a path relative to
// the editor's folder) two folders up from `programFolder` when that is a
// file, else `fallback` when that is a file, else the editor's-folder one
// (so that a release without it names the file it lacks, never the
// build's own). Without a program folder (the tests, which run
// in-process), `fallback`.
PluginChoice defaultPlugin(const std::optional<std::filesystem::path>& programFolder,
                           const std::string& inEditorFolder, const std::string& fallback);

// The library loaded by path; PreviewError (exitBadPlugin) when the system
// will not load it, saying which file was tried, why in plain words, and
// that --plugin names another (the library this program takes, as it lies
// in the editor's folder: VARNATHE_EDITOR_FOLDER_PLUGIN).
std::unique_ptr<PluginLibrary> loadPlugin(const PluginChoice& choice);

#endif
