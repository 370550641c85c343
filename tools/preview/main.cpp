// The program's entry: hands the command line, as UTF-8 text, to
// runPreview. On Windows the narrow argv is in the system's code page,
// which cannot hold every name (a folder "C:\Users\Zoë" under a Polish code
// page, a Japanese file name anywhere), so the command line is read as wide
// characters and converted.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "tools/preview/preview.h"

namespace {
// On a terminal, a run longer than a second shows its progress.
std::optional<std::chrono::milliseconds> progressOn(bool terminal) {
    if (!terminal) {
        return std::nullopt;
    }
    return std::chrono::milliseconds(1000);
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
}  // namespace

int main() {
    return runPreview(commandLineArguments(), std::cout, std::cerr,
                      progressOn(_isatty(_fileno(stderr)) != 0));
}
#else
#include <unistd.h>

int main(int argc, char** argv) {
    // A reader that goes away early (`| head -1`) must not kill the run
    // before its pictures are written: the write fails instead, and
    // runPreview reports it.
    std::signal(SIGPIPE, SIG_IGN);
    return runPreview(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr,
                      progressOn(isatty(STDERR_FILENO) != 0));
}
#endif
