// Paths as the preview takes them and shows them: UTF-8 text on every
// system. The command line arrives as UTF-8 (on Windows, main converts the
// wide command line), picture names in a scene file are UTF-8 JSON strings,
// and every message and list of files is written in UTF-8. Windows keeps
// paths as wide characters, so a name such as "Łódź" or "東京" goes through
// the file system unchanged whatever the system's code page. Text becomes a
// path, and a path text, only through these two functions: what a path's
// narrow string() holds on Windows depends on the compiler's library (the
// code page with some, UTF-8 with others).
#ifndef VARNATHE_PREVIEW_PATH_TEXT_H
#define VARNATHE_PREVIEW_PATH_TEXT_H

#include <filesystem>
#include <string>

// The path named by UTF-8 text.
inline std::filesystem::path pathFromText(const std::string& text) {
    return std::filesystem::u8path(text);
}

// The path as UTF-8 text, with forward slashes.
inline std::string textOf(const std::filesystem::path& path) {
    return path.generic_u8string();
}

#endif
