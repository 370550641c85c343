// Paths as the preview takes them and shows them: UTF-8 text on every
// system. The command line arrives as UTF-8 (on Windows, main converts the
// wide command line), picture names in a scene file are UTF-8 JSON strings,
// and every message and list of files is written in UTF-8. Windows keeps
// paths as wide characters, so a name such as "Łódź" or "東京" goes through
// the file system unchanged whatever the system's code page. Text becomes a
// path, and a path text, only through these functions: what a path's
// narrow string() holds on Windows depends on the compiler's library (the
// code page with some, UTF-8 with others).
//
// A path the user typed is shown as they typed it: a Windows path typed
// with backslashes comes back with backslashes, and a file named in a
// folder takes the separator the folder's text last used (when it has none,
// the system's own: '\' on Windows, '/' elsewhere).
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

// A path to open, and the text that names it in messages.
struct TypedPath {
    std::filesystem::path path;
    std::string text;

    TypedPath() = default;
    // As the user typed it.
    explicit TypedPath(const std::string& typed) : path(pathFromText(typed)), text(typed) {}
    // A path the program made, shown with forward slashes.
    TypedPath(const std::filesystem::path& made)  // NOLINT: a made path is shown as it is
        : path(made), text(textOf(made)) {}
};

// Whether `character` separates folders in a typed path on this system.
inline bool isSeparator(char character) {
#if defined(_WIN32)
    return character == '/' || character == '\\';
#else
    return character == '/';
#endif
}

// The file or folder `name` (typed text, which may hold folders) inside
// `folder`; a name that is a whole path of its own (absolute, or with a
// drive) is taken as it is.
inline TypedPath inFolder(const TypedPath& folder, const std::string& name) {
    const std::filesystem::path named = pathFromText(name);
    if (folder.text.empty() || named.has_root_directory() || named.has_root_name()) {
        return TypedPath(name);
    }
#if defined(_WIN32)
    char separator = '\\';
#else
    char separator = '/';
#endif
    for (const char character : folder.text) {
        if (isSeparator(character)) {
            separator = character;
        }
    }
    TypedPath joined;
    joined.path = folder.path / named;
    const char last = folder.text.back();
#if defined(_WIN32)
    const bool ends = isSeparator(last) || last == ':';  // "C:" is a folder's whole text
#else
    const bool ends = isSeparator(last);
#endif
    joined.text = folder.text + (ends ? "" : std::string(1, separator)) + name;
    return joined;
}

// The folder that holds the typed file, as typed ("" when the text names
// no folder: the working folder).
inline TypedPath folderOf(const TypedPath& file) {
    size_t end = file.text.size();
    while (end > 0 && !isSeparator(file.text[end - 1])) {
        --end;
    }
#if defined(_WIN32)
    if (end == 0 && file.text.size() >= 2 && file.text[1] == ':') {
        end = 2;  // "C:scene.json": the working folder of drive C
    }
#endif
    TypedPath folder;
    folder.text = file.text.substr(0, end);
    folder.path = file.path.parent_path();
    return folder;
}

#endif
