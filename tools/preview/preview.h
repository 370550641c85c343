// The room preview's command line:
//
//   varnathe-preview [--plugin LIBRARY] [--out FOLDER] [SCENE.json]
//   varnathe-preview [--plugin LIBRARY] --header
//   varnathe-preview --version
//
// plays the built-in demo room, or the scene file, through the plugin (by
// default the library this build made), prints the plugin's name and each
// frame's draw-order table on `out`, writes one PNG per frame (plus a
// blurred copy and a contact sheet where they apply) into FOLDER (default
// "preview"), and lists the files written. Errors go to `err`, one line
// naming the file and the field, and the result is the exit code of
// preview_error.h; on an error no picture is written. With --header it
// prints, one declaration a line, the script header that the plugin
// registers with an editor, and plays nothing. With --version (or --help)
// it prints "varnathe-preview VERSION" (or the usage) and loads nothing.
#ifndef VARNATHE_PREVIEW_PREVIEW_H
#define VARNATHE_PREVIEW_PREVIEW_H

#include <ostream>
#include <string>
#include <vector>

int runPreview(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

#endif
