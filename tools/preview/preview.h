// The room preview's command line:
//
//   varnathe-preview [--plugin LIBRARY] [--out FOLDER] [--quiet | --verbose] [SCENE.json]
//   varnathe-preview [--plugin LIBRARY] --header
//   varnathe-preview --version
//
// plays the built-in demo room, or the scene file, through the plugin (by
// default the one in the editor's folder around the program, else the
// library this build made: plugin_file.h), prints the plugin's name and
// file, each
// frame's draw-order table (runs of walk-behind areas of one key collapsed
// unless --verbose), the legend of the walk-behind areas and a summary on
// `out` (nothing but the files written with --quiet), writes one PNG per
// frame (plus a blurred copy, a contact sheet and areas.png where they
// apply) into FOLDER (default: a folder beside the scene named after it,
// SCENE-preview, or "demo-preview" for the demo room) all or nothing, and
// never over a file it reads or did not write (output_folder.h),
// and lists the files written. Errors go to `err`, one line naming the file
// and the field, and the result is the exit code of preview_error.h; on an
// error the output folder is left as it was. The scene is read and the
// output folder checked before anything is played or printed; warnings
// about the scene go to `err` before the first frame. With --header it prints, one
// declaration a line, the script header that the plugin registers with an
// editor, and plays nothing. With --version (or --help) it prints
// "varnathe-preview VERSION" (or the help) and loads nothing. A failed
// write of `out` is reported after the work (exit code 5).
#ifndef VARNATHE_PREVIEW_PREVIEW_H
#define VARNATHE_PREVIEW_PREVIEW_H

#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// What the program's surroundings give a run.
struct RunSettings {
    // With a delay (main gives one second when standard error is a
    // terminal), a run that has taken longer shows on `err` which frame it
    // is playing, on one line rewritten in place and cleared at the end.
    std::optional<std::chrono::milliseconds> progressAfter;
    // The folder of the running program, where the default plugin is
    // looked for; none in the tests, which take the build's own library.
    std::optional<std::filesystem::path> programFolder;
};

int runPreview(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
               const RunSettings& settings = RunSettings());

#endif
