// The program's entry: hands the command line, as UTF-8 text, to
// runPreview. On Windows the narrow argv is in the system's code page,
// which cannot hold every name (a folder "C:\Users\Zoë" under a Polish code
// page, a Japanese file name anywhere), so the command line is read as wide
// characters and converted.
#include <csignal>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "tools/preview/preview.h"

namespace {
// On a terminal, a run longer than a second shows its progress.
RunSettings settingsFor(bool terminal, const std::optional<std::filesystem::path>& program) {
    RunSettings settings;
    if (terminal) {
        settings.progressAfter = std::chrono::milliseconds(1000);
    }
    if (program) {
        settings.programFolder = program->parent_path();
    }
    return settings;
}
}  // namespace

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
// windows.h first: shellapi.h needs its types.
#include <shellapi.h>

namespace {
std::string utf8Of(const wchar_t* wide) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) {
        return std::string();
    }
    std::string text(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
    text.pop_back();  // the terminating zero
    return text;
}

std::vector<std::string> commandLineArguments() {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int index = 1; wide != nullptr && index < count; ++index) {
        arguments.push_back(utf8Of(wide[index]));
    }
    LocalFree(static_cast<HLOCAL>(wide));
    return arguments;
}

// The program's own file, from the system (not from the command line,
// which may name it by a relative path or not at all).
std::optional<std::filesystem::path> programFile() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) {
            return std::nullopt;
        }
        if (length < name.size()) {
            name.resize(length);
            return std::filesystem::path(name);
        }
        name.resize(name.size() * 2);
    }
}
}  // namespace

int main() {
    return runPreview(commandLineArguments(), std::cout, std::cerr,
                      settingsFor(_isatty(_fileno(stderr)) != 0, programFile()));
}
#else
#include <unistd.h>

namespace {
// The program's own file, from the system (not from argv[0], which may
// name it by a relative path, by a link, or not at all).
std::optional<std::filesystem::path> programFile() {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return std::nullopt;
    }
    return self;
}
}  // namespace

int main(int argc, char** argv) {
    // A reader that goes away early (`| head -1`) must not kill the run
    // before its pictures are written: the write fails instead, and
    // runPreview reports it.
    std::signal(SIGPIPE, SIG_IGN);
    return runPreview(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr,
                      settingsFor(isatty(STDERR_FILENO) != 0, programFile()));
}
#endif
