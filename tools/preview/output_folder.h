// Puts one run's pictures into the output folder, all or nothing: when it
// throws, the folder holds exactly what it held before (and a folder it had
// to create is gone again).
//
// Every picture is first written in full beside its final name, as
// ".NAME.part"; only when all are written does each take its name, and a
// picture it replaces is first moved aside as ".NAME.previous". If a write
// fails (a full disk, a file-size limit) the parts are removed and nothing
// was replaced; if a rename fails the renames done so far are undone. A
// name that is taken by something other than a file (a folder, a device)
// is refused before anything is written.
//
// The folder holds one run's pictures: a list of the names the run wrote
// is kept in it (lastRunListName), and the next run retires the pictures of
// that list it does not write itself, as part of the same all-or-nothing
// change. Nothing else is ever removed: not a file of another name, not a
// name in the list that the preview could not have written (not a plain
// ".png" name), not a folder.
#ifndef VARNATHE_PREVIEW_OUTPUT_FOLDER_H
#define VARNATHE_PREVIEW_OUTPUT_FOLDER_H

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/preview/path_text.h"

// The list of what the last run wrote, one name a line, in the folder.
constexpr const char* lastRunListName = ".varnathe-preview-files";

struct OutputFile {
    std::string name;  // a plain file name, no folder
    std::vector<uint8_t> bytes;
};

// Whether a run could write into `folder`: it is a folder or can be made
// one, and a file can be written in it. Leaves the folder as it was (a
// folder it had to make is removed again); PreviewError (exitCannotWrite)
// naming the folder as typed and the reason when not. Asked before a run
// plays or prints anything, so that a wrong --out costs nothing.
void checkOutputFolder(const TypedPath& folder);

// Writes `files` into `folder`, creating it (and its parents) if needed.
// PreviewError (exitCannotWrite) naming the path (as typed) and the reason
// on failure.
void writeOutputFolder(const TypedPath& folder, const std::vector<OutputFile>& files);

#endif
