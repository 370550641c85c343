#include "output_folder.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <system_error>

#include "path_text.h"
#include "preview_error.h"

namespace fs = std::filesystem;

namespace {
// The folders that creating `folder` makes, outermost first.
std::vector<fs::path> missingFolders(const fs::path& folder) {
    std::vector<fs::path> missing;
    std::error_code error;
    for (fs::path at = folder; !at.empty(); at = at.parent_path()) {
        if (fs::exists(fs::symlink_status(at, error)) || at == at.parent_path()) {
            break;
        }
        if (at.has_filename()) {  // "out/" and "out" are one folder
            missing.push_back(at);
        }
    }
    std::reverse(missing.begin(), missing.end());
    return missing;
}

// Removes the folders this run made, innermost first, if they are empty.
void removeFolders(const std::vector<fs::path>& created) {
    std::error_code ignored;
    for (auto folder = created.rbegin(); folder != created.rend(); ++folder) {
        fs::remove(*folder, ignored);
    }
}

// Writes all of `bytes` to `path`; the system's reason when it cannot.
std::error_code writeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) {
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        out.close();
    }
    if (!out.fail()) {
        return {};
    }
    return {errno != 0 ? errno : EIO, std::generic_category()};
}

std::string reasonFor(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (fs::is_directory(status)) {
        return "a folder has that name";
    }
    if (fs::is_symlink(status)) {
        return "a link has that name";
    }
    return "something other than a file has that name";
}

// One name of the folder as the run changes it: the new file is staged at
// `part`; an old file is moved aside to `backup` before the part takes its
// place.
struct Change {
    fs::path target;
    fs::path part;
    fs::path backup;
    bool hadOld = false;
    bool movedAside = false;
    bool placed = false;
};

fs::path besideTarget(const fs::path& folder, const std::string& name, const char* suffix) {
    return folder / pathFromText("." + name + suffix);
}

// Puts the folder back as it was: new files out, old files back in their
// places, staged parts removed.
void undo(std::vector<Change>& changes) {
    std::error_code ignored;
    for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
        if (change->placed) {
            fs::remove(change->target, ignored);
        }
        if (change->movedAside) {
            fs::rename(change->backup, change->target, ignored);
        }
        fs::remove(change->part, ignored);
    }
}
}  // namespace

void writeOutputFolder(const fs::path& folder, const std::vector<OutputFile>& files) {
    std::error_code error;
    const fs::file_status folderStatus = fs::status(folder, error);
    if (fs::exists(folderStatus) && !fs::is_directory(folderStatus)) {
        throw PreviewError(exitCannotWrite,
                           textOf(folder) + ": cannot be the output folder: it is not a folder");
    }
    const std::vector<fs::path> created = missingFolders(folder);
    for (const fs::path& missing : created) {
        if (!fs::create_directory(missing, error) && error) {  // made meanwhile is fine
            removeFolders(created);
            throw PreviewError(exitCannotWrite,
                               textOf(missing) + ": cannot create the folder: " + error.message());
        }
    }

    std::vector<Change> changes;
    for (const OutputFile& file : files) {
        Change change;
        change.target = folder / pathFromText(file.name);
        change.part = besideTarget(folder, file.name, ".part");
        change.backup = besideTarget(folder, file.name, ".previous");
        const fs::file_status status = fs::symlink_status(change.target, error);
        change.hadOld = fs::exists(status);
        if (change.hadOld && !fs::is_regular_file(status)) {
            removeFolders(created);
            throw PreviewError(exitCannotWrite, textOf(change.target) + ": cannot be written: " +
                                                    reasonFor(change.target) +
                                                    "; nothing was written");
        }
        changes.push_back(change);
    }

    for (size_t index = 0; index < files.size(); ++index) {
        const std::error_code failure = writeFile(changes[index].part, files[index].bytes);
        if (failure) {
            undo(changes);
            removeFolders(created);
            throw PreviewError(exitCannotWrite, textOf(changes[index].target) +
                                                    ": cannot be written: " + failure.message() +
                                                    "; nothing was written");
        }
    }

    for (Change& change : changes) {
        error.clear();
        if (change.hadOld) {
            fs::rename(change.target, change.backup, error);
            change.movedAside = !error;
        }
        if (!error) {
            fs::rename(change.part, change.target, error);
            change.placed = !error;
        }
        if (error) {
            undo(changes);
            removeFolders(created);
            throw PreviewError(exitCannotWrite, textOf(change.target) + ": cannot be replaced: " +
                                                    error.message() + "; nothing was changed");
        }
    }
    for (const Change& change : changes) {
        fs::remove(change.backup, error);  // a leftover only; the run has succeeded
    }
}
