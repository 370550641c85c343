#include "tools/preview/output_folder.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <system_error>

#include "tools/preview/preview_error.h"
#include "tools/preview/spelling.h"

namespace fs = std::filesystem;

namespace {
// A name the preview may have written: a plain .png name, no folder, not
// hidden. Only such names in the list are ever retired, so a list edited
// by hand cannot make the preview remove anything else.
bool isPictureName(const std::string& name) {
    const std::string suffix = ".png";
    return name.size() > suffix.size() && name[0] != '.' &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
           name.find_first_of("/\\:") == std::string::npos;
}

// The names in the folder's list of what the last run wrote; none when
// there is no list.
std::vector<std::string> lastRunNames(const fs::path& list) {
    std::vector<std::string> names;
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(list, error))) {
        return names;
    }
    std::ifstream in(list, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        names.push_back(line);
    }
    return names;
}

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
    const std::vector<uint8_t>* bytes = nullptr;  // null: the old file is retired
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
        if (change->bytes != nullptr) {
            fs::remove(change->part, ignored);
        }
    }
}
}  // namespace

namespace {
// Whether two paths name one file: by the file system's own identity, or,
// where it cannot tell, by their full names (without case on Windows).
bool sameFile(const fs::path& one, const fs::path& other) {
    std::error_code error;
    if (fs::equivalent(one, other, error) && !error) {
        return true;
    }
    const auto fullName = [](const fs::path& path) {
        std::error_code ignored;
        fs::path full = fs::weakly_canonical(path, ignored);
        if (ignored) {
            full = fs::absolute(path, ignored).lexically_normal();
        }
        std::string text = full.generic_u8string();
#if defined(_WIN32)
        std::transform(text.begin(), text.end(), text.begin(), loweredLetter);
#endif
        return text;
    };
    return fullName(one) == fullName(other);
}

// Refuses the run when writing `names` into `typed` (and retiring the last
// run's pictures that it does not write) would write over, or remove, a
// file the run reads or one the preview did not write.
// `ending` says what the refusal has spared ("nothing was played").
void refuseWritingOver(const TypedPath& typed, const std::vector<std::string>& names,
                       const std::vector<InputFile>& inputs, const char* ending) {
    const fs::path& folder = typed.path;
    std::error_code error;
    if (!fs::is_directory(fs::status(folder, error))) {
        return;  // nothing is there yet to write over
    }
    const std::vector<std::string> listed = lastRunNames(folder / pathFromText(lastRunListName));
    std::vector<std::string> touched = names;  // written or retired
    for (const std::string& name : listed) {
        if (isPictureName(name) && std::find(names.begin(), names.end(), name) == names.end()) {
            touched.push_back(name);
        }
    }
    touched.push_back(lastRunListName);
    const auto refuse = [&typed, ending](const std::string& name, const std::string& problem) {
        throw PreviewError(exitCannotWrite,
                           inFolder(typed, name).text + ": " + problem + "; " + ending);
    };
    for (const std::string& name : touched) {
        const fs::path target = folder / pathFromText(name);
        if (!fs::exists(fs::symlink_status(target, error))) {
            continue;
        }
        for (const InputFile& input : inputs) {
            if (sameFile(target, input.file.path)) {
                refuse(name, "this run reads it (" + input.file.text + ", " + input.field +
                                 ") and never writes over a file it reads; choose another "
                                 "output folder with --out");
            }
        }
        const bool ours = name == lastRunListName ||
                          std::find(listed.begin(), listed.end(), name) != listed.end();
        if (!ours && fs::is_regular_file(fs::symlink_status(target, error))) {
            refuse(name,
                   "a file the preview did not write has this name, and the run would write "
                   "over it; move it away or choose another output folder with --out");
        }
    }
    // The run stages each file it writes, its list too, under these names.
    std::vector<std::string> staged = names;
    staged.push_back(lastRunListName);
    for (const std::string& name : staged) {
        for (const char* suffix : {".part", ".previous"}) {
            if (fs::exists(fs::symlink_status(besideTarget(folder, name, suffix), error))) {
                refuse("." + name + suffix,
                       "the preview works under this name, and a file has it (left, perhaps, "
                       "by a run that was stopped); remove it or choose another output folder "
                       "with --out");
            }
        }
    }
}

// Makes the folder and the folders above it that are missing, and returns
// those it made; PreviewError when the folder cannot be there.
std::vector<fs::path> makeFolder(const TypedPath& typed) {
    const fs::path& folder = typed.path;
    std::error_code error;
    const fs::file_status folderStatus = fs::status(folder, error);
    if (fs::exists(folderStatus) && !fs::is_directory(folderStatus)) {
        throw PreviewError(exitCannotWrite,
                           typed.text + ": cannot be the output folder: it is not a folder");
    }
    std::vector<fs::path> created = missingFolders(folder);
    for (const fs::path& missing : created) {
        if (!fs::create_directory(missing, error) && error) {  // made meanwhile is fine
            removeFolders(created);
            const std::string which =
                missing == created.back() ? "" : " (at " + textOf(missing) + ")";
            throw PreviewError(exitCannotWrite, typed.text + ": cannot create the folder" + which +
                                                    ": " + error.message());
        }
    }
    return created;
}
}  // namespace

void checkOutputFolder(const TypedPath& folder, const std::vector<std::string>& names,
                       const std::vector<InputFile>& inputs) {
    refuseWritingOver(folder, names, inputs, "nothing was played");
    const std::vector<fs::path> created = makeFolder(folder);
    // The run's own staging name for its list: never a name of anyone else's.
    const fs::path probe = besideTarget(folder.path, lastRunListName, ".part");
    const std::error_code failure = writeFile(probe, {});
    std::error_code ignored;
    fs::remove(probe, ignored);
    removeFolders(created);
    if (failure) {
        throw PreviewError(exitCannotWrite, folder.text + ": cannot be written into: " +
                                                failure.message() + "; nothing was played");
    }
}

void writeOutputFolder(const TypedPath& typedFolder, const std::vector<OutputFile>& files,
                       const std::vector<InputFile>& inputs) {
    std::vector<std::string> names;
    for (const OutputFile& file : files) {
        names.push_back(file.name);
    }
    refuseWritingOver(typedFolder, names, inputs, "nothing was written");
    const fs::path& folder = typedFolder.path;
    std::error_code error;
    const std::vector<fs::path> created = makeFolder(typedFolder);
    const auto shown = [&typedFolder](const Change& change) {
        return inFolder(typedFolder, textOf(change.target.filename())).text;
    };

    // This run's pictures, the list of them, and the last run's pictures
    // that this run does not write, which are retired.
    const fs::path list = folder / pathFromText(lastRunListName);
    std::vector<uint8_t> listBytes;
    std::vector<Change> changes;
    const auto addChange = [&](const std::string& name, const std::vector<uint8_t>* bytes) {
        Change change;
        change.target = folder / pathFromText(name);
        change.part = besideTarget(folder, name, ".part");
        change.backup = besideTarget(folder, name, ".previous");
        change.bytes = bytes;
        const fs::file_status status = fs::symlink_status(change.target, error);
        change.hadOld = fs::exists(status);
        if (change.hadOld && !fs::is_regular_file(status)) {
            if (bytes == nullptr) {
                return;  // not a file the preview wrote: left alone
            }
            removeFolders(created);
            throw PreviewError(exitCannotWrite,
                               shown(change) + ": cannot be written: " + reasonFor(change.target) +
                                   "; nothing was written");
        }
        if (bytes != nullptr || change.hadOld) {
            changes.push_back(change);
        }
    };
    for (const OutputFile& file : files) {
        addChange(file.name, &file.bytes);
        listBytes.insert(listBytes.end(), file.name.begin(), file.name.end());
        listBytes.push_back('\n');
    }
    addChange(lastRunListName, &listBytes);
    for (const std::string& name : lastRunNames(list)) {
        const bool written =
            std::any_of(files.begin(), files.end(),
                        [&name](const OutputFile& file) { return file.name == name; });
        const bool retiredAlready = std::any_of(
            changes.begin(), changes.end(),
            [&](const Change& change) { return change.target == folder / pathFromText(name); });
        if (isPictureName(name) && !written && !retiredAlready) {
            addChange(name, nullptr);
        }
    }

    for (const Change& change : changes) {
        const std::error_code failure =
            change.bytes == nullptr ? std::error_code() : writeFile(change.part, *change.bytes);
        if (failure) {
            undo(changes);
            removeFolders(created);
            throw PreviewError(exitCannotWrite, shown(change) + ": cannot be written: " +
                                                    failure.message() + "; nothing was written");
        }
    }

    for (Change& change : changes) {
        error.clear();
        if (change.hadOld) {
            fs::rename(change.target, change.backup, error);
            change.movedAside = !error;
        }
        if (!error && change.bytes != nullptr) {
            fs::rename(change.part, change.target, error);
            change.placed = !error;
        }
        if (error) {
            undo(changes);
            removeFolders(created);
            throw PreviewError(exitCannotWrite, shown(change) + ": cannot be replaced: " +
                                                    error.message() + "; nothing was changed");
        }
    }
    for (const Change& change : changes) {
        fs::remove(change.backup, error);  // a leftover only; the run has succeeded
    }
}
