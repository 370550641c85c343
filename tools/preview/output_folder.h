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
//
// Nothing is ever written over that the preview did not write itself:
// before anything is played or written, a run is refused, naming the file,
// when a name it would write (or retire) is one of the files it reads (the
// scene, its background, mask or sprites, by any spelling or link), when a
// file of a name it would write is there but not in the last run's list,
// or when a file has one of the names the run works under (".NAME.part",
// ".NAME.previous").
#ifndef VARNATHE_PREVIEW_OUTPUT_FOLDER_H
#define VARNATHE_PREVIEW_OUTPUT_FOLDER_H

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/preview/path_text.h"
#include "tools/preview/scene.h"

// The list of what the last run wrote, one name a line, in the folder.
constexpr const char* lastRunListName = ".varnathe-preview-files";

struct OutputFile {
    std::string name;  // a plain file name, no folder
    std::vector<uint8_t> bytes;
};

// Whether a run could write the pictures `names` into `folder`: it is a
// folder or can be made one, a file can be written in it, and none of the
// names would write over a file of `inputs` or one the preview did not
// write (see above). Leaves the folder as it was (a folder it had to make
// is removed again); PreviewError (exitCannotWrite) naming the folder or
// the file as typed and the reason when not. Asked before a run plays or
// prints anything, so that a wrong --out costs nothing.
void checkOutputFolder(const TypedPath& folder, const std::vector<std::string>& names,
                       const std::vector<InputFile>& inputs);

// Writes `files` into `folder`, creating it (and its parents) if needed,
// after the same checks. PreviewError (exitCannotWrite) naming the path (as
// typed) and the reason on failure.
void writeOutputFolder(const TypedPath& folder, const std::vector<OutputFile>& files,
                       const std::vector<InputFile>& inputs);

#endif
