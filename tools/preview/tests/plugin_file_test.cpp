// The plugin a run loads: found in the editor's folder around the program,
// and, when a file cannot be loaded, a message that names the file, says
// why in plain words and names --plugin. The files of the wrong kind are
// headers written from the formats' own descriptions (the PE format's
// "MZ", offset at 0x3C, "PE\0\0", machine, characteristics and optional
// header magic; ELF's identification bytes and e_machine), so that each
// kind goes through the system's loader and is refused there first.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tools/preview/output_folder.h"
#include "tools/preview/path_text.h"
#include "tools/preview/plugin_file.h"
#include "tools/preview/preview.h"
#include "tools/preview/preview_error.h"
#include "tools/preview/tests/test_files.h"

namespace {
void putLittleEndian(std::vector<uint8_t>& bytes, size_t at, uint32_t value, size_t count) {
    for (size_t index = 0; index < count; ++index) {
        bytes[at + index] = static_cast<uint8_t>(value >> (8 * index));
    }
}

// The first 512 bytes of a Windows image: the MS-DOS header pointing at
// offset 0x80, the PE signature, the file header's machine and
// characteristics, and the optional header's magic.
std::vector<uint8_t> windowsImage(uint16_t machine, uint16_t magic, bool library) {
    std::vector<uint8_t> bytes(512, 0);
    bytes[0] = 'M';
    bytes[1] = 'Z';
    putLittleEndian(bytes, 0x3C, 0x80, 4);
    bytes[0x80] = 'P';
    bytes[0x81] = 'E';
    putLittleEndian(bytes, 0x84, machine, 2);
    putLittleEndian(bytes, 0x84 + 16, 224, 2);  // the optional header's size
    const uint16_t executable = 0x0002, dll = 0x2000;
    putLittleEndian(bytes, 0x84 + 18, library ? executable | dll : executable, 2);
    putLittleEndian(bytes, 0x84 + 20, magic, 2);
    return bytes;
}

// The first 64 bytes of an ELF shared object, little-endian.
std::vector<uint8_t> linuxLibrary(uint8_t elfClass, uint16_t machine) {
    std::vector<uint8_t> bytes(64, 0);
    bytes[0] = 0x7F;
    bytes[1] = 'E';
    bytes[2] = 'L';
    bytes[3] = 'F';
    bytes[4] = elfClass;
    bytes[5] = 1;                      // little-endian
    bytes[6] = 1;                      // the ELF version
    putLittleEndian(bytes, 16, 3, 2);  // a shared object
    putLittleEndian(bytes, 18, machine, 2);
    return bytes;
}

constexpr uint16_t peX86 = 0x14C, peX8664 = 0x8664;
constexpr uint16_t pe32 = 0x10B, pe32Plus = 0x20B;
constexpr uint8_t elf32 = 1, elf64 = 2;
constexpr uint16_t elfX86 = 3, elfX8664 = 62, elfArm64 = 183;

// The expected reason for each kind of program that runs these tests.
struct LoadCase {
    const char* what;
    const char* file;                           // its name in the scratch folder
    std::optional<std::vector<uint8_t>> bytes;  // none: no such file
    const char* linux64;
    const char* linux32;
    const char* windows32;
};

const char* expectedFor(const LoadCase& c) {
#if defined(_WIN32)
    return c.windows32;
#else
    return sizeof(void*) == 8 ? c.linux64 : c.linux32;
#endif
}

const char* const rightKindRefused = "the system cannot load it: ";

TEST(PluginLoading, EachFileOfAWrongKindIsNamedWithWhatItIs) {
    const LoadCase cases[] = {
        {"no such file", "missing.dll", std::nullopt, "no such file", "no such file",
         "no such file"},
        {"an empty file", "empty.dll", std::vector<uint8_t>(), "the file is empty, not a library",
         "the file is empty, not a library", "the file is empty, not a library"},
        {"a text file", "notes.dll", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', '\n'},
         "it is not a library (neither a Windows DLL nor a Linux library)",
         "it is not a library (neither a Windows DLL nor a Linux library)",
         "it is not a library (neither a Windows DLL nor a Linux library)"},
        {"a 32-bit Windows DLL", "agsvarnathe.dll", windowsImage(peX86, pe32, true),
         "it is a 32-bit Windows DLL for x86, and this 64-bit Linux program loads only a 64-bit "
         "Linux library for x86-64",
         "it is a 32-bit Windows DLL for x86, and this 32-bit Linux program loads only a 32-bit "
         "Linux library for x86",
         rightKindRefused},
        {"a 64-bit Windows DLL", "agsvarnathe64.dll", windowsImage(peX8664, pe32Plus, true),
         "it is a 64-bit Windows DLL for x86-64, and this 64-bit Linux program loads only a "
         "64-bit Linux library for x86-64",
         "it is a 64-bit Windows DLL for x86-64, and this 32-bit Linux program loads only a "
         "32-bit Linux library for x86",
         "it is a 64-bit Windows DLL for x86-64, and this 32-bit Windows program loads only a "
         "32-bit one"},
        {"a Windows program", "editor.exe", windowsImage(peX86, pe32, false),
         "it is a 32-bit Windows program for x86, and this 64-bit Linux program loads only a "
         "64-bit Linux library for x86-64",
         "it is a 32-bit Windows program for x86, and this 32-bit Linux program loads only a "
         "32-bit Linux library for x86",
         "it is a Windows program, not a DLL"},
        {"a 32-bit Linux library", "libagsvarnathe32.so", linuxLibrary(elf32, elfX86),
         "it is a 32-bit Linux library for x86, and this 64-bit Linux program loads only a "
         "64-bit one",
         rightKindRefused,
         "it is a 32-bit Linux library for x86, and this 32-bit Windows program loads only a "
         "32-bit Windows DLL for x86"},
        {"a 64-bit Linux library", "libagsvarnathe64.so", linuxLibrary(elf64, elfX8664),
         rightKindRefused,
         "it is a 64-bit Linux library for x86-64, and this 32-bit Linux program loads only a "
         "32-bit one",
         "it is a 64-bit Linux library for x86-64, and this 32-bit Windows program loads only a "
         "32-bit Windows DLL for x86"},
        {"a Linux library for ARM", "libagsvarnathe-arm64.so", linuxLibrary(elf64, elfArm64),
         "it is a 64-bit Linux library for ARM64, and this 64-bit Linux program runs on x86-64",
         "it is a 64-bit Linux library for ARM64, and this 32-bit Linux program loads only a "
         "32-bit one",
         "it is a 64-bit Linux library for ARM64, and this 32-bit Windows program loads only a "
         "32-bit Windows DLL for x86"},
    };
    for (const LoadCase& c : cases) {
        for (const bool header : {false, true}) {
            ScratchFolder folder;
            if (c.bytes) {
                folder.write(c.file, *c.bytes);
            }
            folder.write("out/frame-000.png", std::string("an earlier run's frame"));
            folder.write(std::string("out/") + lastRunListName, std::string("frame-000.png\n"));
            const Snapshot before = snapshotOf(folder.path());
            const std::string plugin = textOf(folder.path() / c.file);
            std::vector<std::string> arguments = {"--plugin", plugin};
            if (header) {
                arguments.emplace_back("--header");
            } else {
                arguments.insert(arguments.end(), {"--out", textOf(folder.path() / "out")});
            }
            const Outcome run = runWith(arguments);
            const std::string what = std::string(c.what) + (header ? " (--header)" : "");
            EXPECT_EQ(run.exitCode, exitBadPlugin) << what;
            const std::string start = "varnathe-preview: cannot load the plugin " + plugin + ": ";
            EXPECT_EQ(run.err.rfind(start, 0), 0u) << what << "\n" << run.err;
            EXPECT_NE(run.err.find(start + expectedFor(c)), std::string::npos) << what << "\n"
                                                                               << run.err;
            EXPECT_NE(run.err.find("; pass --plugin with the path of "), std::string::npos)
                << what << "\n"
                << run.err;
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << what;
            EXPECT_EQ(run.out, "") << what;
            EXPECT_EQ(changesBetween(before, snapshotOf(folder.path())), "") << what;
        }
    }
}

// The library this program takes, as the advice names it: the file the
// release puts in the editor's folder for this platform.
TEST(PluginLoading, TheAdviceNamesTheLibraryThisProgramTakes) {
    ScratchFolder folder;
    const Outcome run = runWith({"--plugin", textOf(folder.path() / "none.dll"), "--header"});
#if defined(_WIN32)
    const std::string advice =
        "; pass --plugin with the path of agsvarnathe.dll, the 32-bit Windows DLL for x86 "
        "(agsvarnathe.dll in the editor's folder)\n";
#else
    const std::string advice =
        sizeof(void*) == 8 ? "; pass --plugin with the path of libagsvarnathe.so, the 64-bit Linux "
                             "library for x86-64 (Linux/lib64/libagsvarnathe.so in the editor's "
                             "folder)\n"
                           : "; pass --plugin with the path of libagsvarnathe.so, the 32-bit Linux "
                             "library for x86 (Linux/lib32/libagsvarnathe.so in the editor's "
                             "folder)\n";
#endif
    EXPECT_EQ(run.err.substr(run.err.size() - std::min(run.err.size(), advice.size())), advice)
        << run.err;
}

// The release unpacks the preview into Varnathe/preview/ in the editor's
// folder and the plugin at the editor's folder's root (for Linux, in
// Linux/lib64 or Linux/lib32): run from there without --plugin, the
// program takes that library; without it, the build's own, and a message
// that says where it looked.
TEST(PluginLoading, TheDefaultPluginIsTheOneInTheEditorsFolderAroundTheProgram) {
    ScratchFolder editor;
    const std::filesystem::path program = editor.path() / "Varnathe" / "preview";
    std::filesystem::create_directories(program);
    const std::filesystem::path installed =
        editor.path() / pathFromText(VARNATHE_EDITOR_FOLDER_PLUGIN);
    const std::string fallback = VARNATHE_PLUGIN_PATH;

    const PluginChoice absent = defaultPlugin(program, VARNATHE_EDITOR_FOLDER_PLUGIN, fallback);
    EXPECT_EQ(absent.path, fallback);
    ASSERT_TRUE(absent.notInEditorFolder.has_value());
    EXPECT_EQ(pathFromText(*absent.notInEditorFolder), installed.lexically_normal());

    std::filesystem::create_directories(installed.parent_path());
    std::filesystem::copy_file(pathFromText(VARNATHE_PLUGIN_PATH), installed);
    const PluginChoice present = defaultPlugin(program, VARNATHE_EDITOR_FOLDER_PLUGIN, fallback);
    EXPECT_EQ(pathFromText(present.path), installed.lexically_normal());
    EXPECT_FALSE(present.notInEditorFolder.has_value());
    EXPECT_EQ(defaultPlugin(std::nullopt, VARNATHE_EDITOR_FOLDER_PLUGIN, fallback).path, fallback);
    // A release has no build library beside the program: the file to name
    // is the editor's, never the build's.
    const PluginChoice released = defaultPlugin(program, VARNATHE_EDITOR_FOLDER_PLUGIN,
                                                textOf(program / "build-only-library.dll"));
    EXPECT_EQ(pathFromText(released.path), installed.lexically_normal());
    EXPECT_FALSE(released.notInEditorFolder.has_value());

    // The whole program, as main runs it from that folder.
    std::ostringstream out, err;
    RunSettings settings;
    settings.programFolder = program;
    EXPECT_EQ(runPreview({"--out", textOf(editor.path() / "out")}, out, err, settings), exitSuccess)
        << err.str();
    EXPECT_TRUE(std::filesystem::exists(editor.path() / "out" / "frame-007.png"));

    // Neither there nor beside the program: both places are named.
    std::filesystem::remove(installed);
    std::ostringstream noOut, noErr;
    settings.programFolder = editor.path() / "elsewhere" / "bin";
    std::filesystem::create_directories(*settings.programFolder);
    const int exitCode =
        runPreview({"--out", textOf(editor.path() / "out2")}, noOut, noErr, settings);
#if defined(_WIN32)
    // The message names the DLL the release ships, where the program looked
    // for it, and never the build's own name for it.
    EXPECT_EQ(exitCode, exitBadPlugin);
    EXPECT_EQ(noErr.str(), "varnathe-preview: cannot load the plugin " +
                               (editor.path() / "elsewhere" / "bin" / ".." / ".." /
                                VARNATHE_EDITOR_FOLDER_PLUGIN)
                                   .lexically_normal()
                                   .u8string() +
                               ": no such file; pass --plugin with the path of agsvarnathe.dll, "
                               "the 32-bit Windows DLL for x86 (agsvarnathe.dll in the editor's "
                               "folder)\n");
    EXPECT_EQ(noErr.str().find(VARNATHE_PLUGIN_PATH), std::string::npos) << noErr.str();
#else
    // The Linux program's own library is a full path, and is there.
    EXPECT_EQ(exitCode, exitSuccess) << noErr.str();
#endif
}

TEST(PluginLoading, BothPlacesAreNamedWhenNeitherHoldsThePlugin) {
    ScratchFolder folder;
    const PluginChoice choice{textOf(folder.path() / "VARNATHE.dll"),
                              textOf(folder.path() / "agsvarnathe.dll")};
    try {
        loadPlugin(choice);
        ADD_FAILURE() << "loaded a file that is not there";
    } catch (const PreviewError& failure) {
        EXPECT_EQ(failure.exitCode, exitBadPlugin);
        EXPECT_EQ(std::string(failure.what())
                      .rfind("no plugin in the editor's folder (" + *choice.notInEditorFolder +
                                 ": no such file), and cannot load the plugin " + choice.path +
                                 ": no such file; pass --plugin with the path of ",
                             0),
                  0u)
            << failure.what();
    }
}

// The kinds read from the headers, against the values the formats define.
TEST(PluginLoading, LibraryKindsAreReadFromTheFirstBytes) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        LibraryKind::Format format;
        int32_t bits;
        const char* machine;
        bool program;
    };
    std::vector<uint8_t> bigEndianArm = linuxLibrary(elf64, 0);
    bigEndianArm[5] = 2;
    bigEndianArm[18] = 0;
    bigEndianArm[19] = static_cast<uint8_t>(elfArm64);
    std::vector<uint8_t> dosProgram = windowsImage(peX86, pe32, true);
    dosProgram[0x80] = 'N';  // no PE signature: an MS-DOS program
    std::vector<uint8_t> outside = windowsImage(peX86, pe32, true);
    putLittleEndian(outside, 0x3C, 0xFFFFFFF0u, 4);  // a header offset past the end
    const Case cases[] = {
        {"32-bit x86 DLL", windowsImage(peX86, pe32, true), LibraryKind::Format::windowsLibrary, 32,
         "x86", false},
        {"64-bit x86-64 DLL", windowsImage(peX8664, pe32Plus, true),
         LibraryKind::Format::windowsLibrary, 64, "x86-64", false},
        {"ARM64 DLL", windowsImage(0xAA64, pe32Plus, true), LibraryKind::Format::windowsLibrary, 64,
         "ARM64", false},
        {"Windows program", windowsImage(peX86, pe32, false), LibraryKind::Format::windowsLibrary,
         32, "x86", true},
        {"ELF32 x86", linuxLibrary(elf32, elfX86), LibraryKind::Format::linuxLibrary, 32, "x86",
         false},
        {"ELF64 x86-64", linuxLibrary(elf64, elfX8664), LibraryKind::Format::linuxLibrary, 64,
         "x86-64", false},
        {"ELF32 ARM", linuxLibrary(elf32, 40), LibraryKind::Format::linuxLibrary, 32, "ARM", false},
        {"big-endian ELF64 AArch64", bigEndianArm, LibraryKind::Format::linuxLibrary, 64, "ARM64",
         false},
        {"ELF64 RISC-V", linuxLibrary(elf64, 243), LibraryKind::Format::linuxLibrary, 64,
         "machine 243", false},
        {"MS-DOS program", dosProgram, LibraryKind::Format::notLibrary, 0, "", false},
        {"header offset past the end", outside, LibraryKind::Format::notLibrary, 0, "", false},
        {"MZ and nothing more", {'M', 'Z'}, LibraryKind::Format::notLibrary, 0, "", false},
        {"PNG picture",
         {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'},
         LibraryKind::Format::notLibrary,
         0,
         "",
         false},
    };
    for (const Case& c : cases) {
        const LibraryKind kind = libraryKindOf(c.bytes);
        EXPECT_EQ(kind.format, c.format) << c.what;
        EXPECT_EQ(kind.bits, c.bits) << c.what;
        EXPECT_EQ(kind.machine, c.machine) << c.what;
        EXPECT_EQ(kind.program, c.program) << c.what;
    }
}
}  // namespace
