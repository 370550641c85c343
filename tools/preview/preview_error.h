// The one kind of failure the preview reports: a message for the user that
// names the file and the field at fault, and the exit code that goes with it.
#ifndef VARNATHE_PREVIEW_PREVIEW_ERROR_H
#define VARNATHE_PREVIEW_PREVIEW_ERROR_H

#include <stdexcept>
#include <string>

enum ExitCode : int {
    exitSuccess = 0,
    exitBadInput = 1,     // a scene file or a picture it names is missing or wrong
    exitUsage = 2,        // the command line itself is wrong
    exitBadPlugin = 3,    // the plugin cannot be loaded or does not answer as the engine needs
    exitCannotWrite = 4,  // an output picture cannot be written
    exitCannotPrint = 5,  // standard output cannot be written (a closed pipe, a full disk)
};

class PreviewError : public std::runtime_error {
public:
    PreviewError(ExitCode code, const std::string& message)
        : std::runtime_error(message), exitCode(code) {}

    ExitCode exitCode;
};

#endif
