// The room preview's command line:
//
//   varnathe-preview [--plugin LIBRARY] [--out FOLDER] [--quiet | --verbose] [SCENE.json]
//   varnathe-preview [--plugin LIBRARY] --header
//   varnathe-preview --version
//
// plays the built-in demo room, or the scene file, through the plugin (by
// default the library this build made), prints the plugin's name, each
// frame's draw-order table (runs of walk-behind areas of one key collapsed
// unless --verbose), the legend of the walk-behind areas and a summary on
// `out` (nothing but the files written with --quiet), writes one PNG per
// frame (plus a blurred copy, a contact sheet and areas.png where they
// apply) into FOLDER (default "preview") all or nothing (output_folder.h),
// and lists the files written. Errors go to `err`, one line naming the file
// and the field, and the result is the exit code of preview_error.h; on an
// error the output folder is left as it was. With --header it prints, one
// declaration a line, the script header that the plugin registers with an
// editor, and plays nothing. With --version (or --help) it prints
// "varnathe-preview VERSION" (or the help) and loads nothing. A failed
// write of `out` is reported after the work (exit code 5).
#ifndef VARNATHE_PREVIEW_PREVIEW_H
#define VARNATHE_PREVIEW_PREVIEW_H

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// With `progressAfter` (main gives one second when standard error is a
// terminal), a run that has taken longer shows on `err` which frame it is
// playing, on one line rewritten in place and cleared at the end.
int runPreview(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
               std::optional<std::chrono::milliseconds> progressAfter = std::nullopt);

#endif
