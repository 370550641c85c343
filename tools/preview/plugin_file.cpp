/*
 * Picks the plugin library to load, loads it, and turns a failed load into a message that says
 * what is wrong with the file. Control runs from the choice of a path to the load; only when the
 * load throws is the file itself opened and its first bytes examined. What those bytes say is
 * compared with a description of the running program, built from compile-time macros, and the
 * first difference found becomes the reason given. Both descriptions must spell machine names
 * alike, since they are compared as text.
 */
#include "tools/preview/plugin_file.h"

#include <fstream>
#include <stdexcept>
#include <system_error>

#include "tools/preview/path_text.h"
#include "tools/preview/preview_error.h"

namespace {
// Enough of a file to reach a Windows DLL's header from its offset at 0x3C
// in every file a linker writes.
constexpr std::streamsize headBytes = 4096;

// Goes from the last byte to the first, so the byte at `at` ends up lowest: 4C 01 gives 0x01, then
// 0x14C. The caller must have checked that `at + count` lies within the bytes; a count above 4
// would overflow the value.
uint32_t littleEndian(const std::vector<uint8_t>& bytes, size_t at, size_t count) {
    uint32_t value = 0;
    for (size_t index = count; index-- > 0;) {
        value = value << 8 | bytes[at + index];
    }
    return value;
}

// `names` and `codes` run in parallel and both need at least `count` entries. A code outside the
// table still gets a text, such as "machine 8", so a message can name it.
std::string machineName(const char* const* names, const uint32_t* codes, size_t count,
                        uint32_t code) {
    for (size_t index = 0; index < count; ++index) {
        if (codes[index] == code) {
            return names[index];
        }
    }
    return "machine " + std::to_string(code);
}

// Two codes share the name "ARM", so either matches an ARM program. The count passed must follow
// any change to the two tables.
std::string windowsMachine(uint32_t code) {
    static const uint32_t codes[] = {0x14C, 0x8664, 0x1C0, 0x1C4, 0xAA64};
    static const char* const names[] = {"x86", "x86-64", "ARM", "ARM", "ARM64"};
    return machineName(names, codes, 5, code);
}

std::string linuxMachine(uint32_t code) {
    static const uint32_t codes[] = {3, 62, 40, 183};
    static const char* const names[] = {"x86", "x86-64", "ARM", "ARM64"};
    return machineName(names, codes, 4, code);
}

// Bits of 0 mean an unknown width and are left out, as is an empty machine: 64 bits, a DLL and
// "x86-64" give "64-bit Windows DLL for x86-64".
std::string describe(const LibraryKind& kind) {
    std::string text = kind.bits == 0 ? "" : std::to_string(kind.bits) + "-bit ";
    text += kind.format == LibraryKind::Format::windowsLibrary
                ? (kind.program ? "Windows program" : "Windows DLL")
                : "Linux library";
    return text + (kind.machine.empty() ? "" : " for " + kind.machine);
}

std::string programName(const LibraryKind& kind) {
    return std::string("this ") + std::to_string(kind.bits) + "-bit " +
           (kind.format == LibraryKind::Format::windowsLibrary ? "Windows" : "Linux") + " program";
}

// Why a file the system would not load cannot be this program's plugin,
// from what it is; empty when it looks like one and the system's own
// reason is all there is to say.
std::string whyNotLoadable(const std::filesystem::path& path) {
    // An error other than a missing file is not reported here: the status is then no folder
    // either, and the attempt to read below gives the answer.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        return "no such file";
    }
    if (std::filesystem::is_directory(status)) {
        return "it is a folder, not a library";
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> head(static_cast<size_t>(headBytes));
    in.read(reinterpret_cast<char*>(head.data()), headBytes);
    // A file shorter than the buffer sets both the fail and end flags, so the bytes are cut to the
    // count really read and only a failure without end of file counts as unreadable.
    head.resize(static_cast<size_t>(in.gcount()));
    if (!in && !in.eof()) {
        return "it cannot be read";
    }
    const LibraryKind kind = libraryKindOf(head);
    const LibraryKind wanted = thisProgramsKind();
    if (kind.format == LibraryKind::Format::notLibrary) {
        return head.empty() ? "the file is empty, not a library"
                            : "it is not a library (neither a Windows DLL nor a Linux library)";
    }
    // The format is compared first, so the later checks, on program, width and machine, only ever
    // see a file of this system's own format.
    if (kind.format != wanted.format) {
        return "it is a " + describe(kind) + ", and " + programName(wanted) + " loads only a " +
               describe(wanted);
    }
    if (kind.program) {
        return "it is a Windows program, not a DLL";
    }
    if (kind.bits != wanted.bits) {
        return "it is a " + describe(kind) + ", and " + programName(wanted) + " loads only a " +
               std::to_string(wanted.bits) + "-bit one";
    }
    if (kind.machine != wanted.machine) {
        return "it is a " + describe(kind) + ", and " + programName(wanted) + " runs on " +
               wanted.machine;
    }
    return "";
}

std::string advice() {
    const std::string wanted = VARNATHE_EDITOR_FOLDER_PLUGIN;
    const LibraryKind kind = thisProgramsKind();
    return "pass --plugin with the path of " + textOf(pathFromText(wanted).filename()) + ", the " +
           describe(kind) + " (" + wanted + " in the editor's folder)";
}
}  // namespace

LibraryKind libraryKindOf(const std::vector<uint8_t>& bytes) {
    LibraryKind kind;
    // The machine code fills bytes 18 and 19, hence the least size of 20. Byte 5 gives the byte
    // order: with 2 the high byte comes first, so 00 3E reads as 62, x86-64.
    if (bytes.size() >= 20 && bytes[0] == 0x7F && bytes[1] == 'E' && bytes[2] == 'L' &&
        bytes[3] == 'F') {
        kind.format = LibraryKind::Format::linuxLibrary;
        kind.bits = bytes[4] == 1 ? 32 : bytes[4] == 2 ? 64 : 0;
        const uint32_t machine = bytes[5] == 2 ? static_cast<uint32_t>(bytes[18]) << 8 | bytes[19]
                                               : littleEndian(bytes, 18, 2);
        kind.machine = linuxMachine(machine);
        return kind;
    }
    if (bytes.size() < 0x40 || bytes[0] != 'M' || bytes[1] != 'Z') {
        return kind;
    }
    // The offset comes from the file and may be any 32-bit value. The sum below is made in 64 bits
    // because 0xFFFFFFFF + 26 would wrap to 25 in 32 bits and pass the check. The 26 bytes are 4
    // of signature, 20 of file header and 2 of magic, which covers every read that follows.
    const size_t header = littleEndian(bytes, 0x3C, 4);
    // The signature, the file header and the optional header's magic.
    if (static_cast<uint64_t>(header) + 26 > bytes.size()) {
        return kind;  // cut short, or an MS-DOS program's offset
    }
    if (bytes[header] != 'P' || bytes[header + 1] != 'E' || bytes[header + 2] != 0 ||
        bytes[header + 3] != 0) {
        return kind;  // an MS-DOS program
    }
    kind.format = LibraryKind::Format::windowsLibrary;
    kind.machine = windowsMachine(littleEndian(bytes, header + 4, 2));
    // The flags lie 18 bytes into the file header, after the 4-byte signature; 0x2000 is the bit
    // that marks a DLL.
    kind.program = (littleEndian(bytes, header + 22, 2) & 0x2000) == 0;
    // The magic tells a 32-bit image from a 64-bit one; another value leaves the width unknown, as
    // 0.
    const uint32_t magic = littleEndian(bytes, header + 24, 2);
    kind.bits = magic == 0x10B ? 32 : magic == 0x20B ? 64 : 0;
    return kind;
}

LibraryKind thisProgramsKind() {
    LibraryKind kind;
#if defined(_WIN32)
    kind.format = LibraryKind::Format::windowsLibrary;
#else
    kind.format = LibraryKind::Format::linuxLibrary;
#endif
    // Pointer size gives the width: 8 bytes make 64 bits.
    kind.bits = static_cast<int32_t>(sizeof(void*) * 8);
#if defined(__x86_64__) || defined(_M_X64)
    kind.machine = "x86-64";
#elif defined(__i386__) || defined(_M_IX86)
    kind.machine = "x86";
#elif defined(__aarch64__)
    kind.machine = "ARM64";
#elif defined(__arm__)
    kind.machine = "ARM";
#endif
    return kind;
}

// Tries the editor's folder, two levels above the program's, before the fallback: from /a/b/c,
// "p.so" is looked for as /a/p.so. Without a program folder the fallback is returned unchecked, so
// the path chosen need not exist.
PluginChoice defaultPlugin(const std::optional<std::filesystem::path>& programFolder,
                           const std::string& inEditorFolder, const std::string& fallback) {
    PluginChoice choice;
    choice.path = fallback;
    if (!programFolder) {
        return choice;
    }
    const std::filesystem::path candidate =
        (*programFolder / ".." / ".." / pathFromText(inEditorFolder)).lexically_normal();
    // With an error code passed, a path that cannot be examined counts as absent instead of
    // throwing.
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error)) {
        choice.path = candidate.u8string();
    } else if (std::filesystem::is_regular_file(pathFromText(fallback), error)) {
        // Set only when the fallback is taken in place of a missing candidate, so that a later
        // load failure can mention both places.
        choice.notInEditorFolder = candidate.u8string();
    } else {
        // Only a build puts its own library beside the program: without
        // it, the file to name is the one the editor's folder lacks.
        choice.path = candidate.u8string();
    }
    return choice;
}

std::unique_ptr<PluginLibrary> loadPlugin(const PluginChoice& choice) {
    try {
        return std::make_unique<PluginLibrary>(choice.path);
    } catch (const std::runtime_error& failure) {
        // The loader's message is "cannot load PATH: REASON".
        const std::string system = failure.what();
        const std::string prefix = "cannot load " + choice.path + ": ";
        // Strips the loader's own prefix so the path is not named twice; a message of another form
        // is kept whole. `compare` shortens its range to the text, so a message shorter than the
        // prefix is no error.
        const std::string reason =
            system.compare(0, prefix.size(), prefix) == 0 ? system.substr(prefix.size()) : system;
        // What the file shows takes precedence over the system's reason, which is used only when
        // nothing in the file explains the failure.
        std::string why = whyNotLoadable(pathFromText(choice.path));
        if (why.empty()) {
            why = "the system cannot load it: " + reason;
        }
        std::string message = "cannot load the plugin " + choice.path + ": " + why;
        if (choice.notInEditorFolder) {
            message = "no plugin in the editor's folder (" + *choice.notInEditorFolder +
                      ": no such file), and " + message;
        }
        throw PreviewError(exitBadPlugin, message + "; " + advice());
    }
}
