// The output folder through the whole program (runPreview): a run that
// fails leaves the folder exactly as it was, byte for byte; a run that
// succeeds replaces the old pictures and leaves nothing of its own work
// (staged parts, moved-aside pictures) behind.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>

#include "tools/preview/output_folder.h"
#include "tools/preview/path_text.h"
#include "tools/preview/preview.h"
#include "tools/preview/preview_error.h"
#include "tools/preview/tests/test_files.h"

#if !defined(_WIN32)
#include <sys/resource.h>

#include <csignal>
#endif

namespace fs = std::filesystem;

namespace {
// The names the demo room writes, in the order it writes them: eight
// frames, the blurred frame 0 after frame 0, the contact sheet and the
// picture of the walk-behind areas.
std::vector<std::string> demoPictureNames() {
    std::vector<std::string> names;
    for (int frame = 0; frame < 8; ++frame) {
        names.push_back("frame-00" + std::to_string(frame) + ".png");
        if (frame == 0) {
            names.push_back("frame-000-blurred.png");
        }
    }
    names.push_back("contact-sheet.png");
    names.push_back("areas.png");
    return names;
}

// A folder as an earlier, longer run left it: each picture a few bytes of
// its own, and a ninth frame that a run of the demo room retires.
void fillWithOldPictures(const ScratchFolder& folder, const std::string& out) {
    std::string list;
    std::vector<std::string> names = demoPictureNames();
    names.push_back("frame-008.png");
    for (const std::string& name : names) {
        folder.write(std::string(out).append("/").append(name), "old " + name);
        list += name + "\n";
    }
    folder.write(out + "/" + lastRunListName, list);
}

const std::string gardenScene = std::string(VARNATHE_EXAMPLES_DIR) + "/garden/scene.json";

#if !defined(_WIN32)
// A limit on the size of every file this process writes, as a full disk
// gives it: a write beyond it fails (EFBIG, with SIGXFSZ ignored).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved{};
    void (*previousHandler)(int) = nullptr;
};
#endif

struct FailedWrite {
    const char* what;
    std::string out;  // the output folder, under the scratch folder
    std::function<void(const ScratchFolder&)> prepare;
    bool fullDisk;        // every file larger than the largest frame fails
    std::string message;  // part of the error line
};

TEST(OutputFolder, AFailedRunLeavesTheFolderAsItWas) {
    // The limit is frame 0's size: frame 0 is staged, and the first larger
    // picture fails, after it.
    uintmax_t limit = 0;
    std::string tooLarge;
    {
        ScratchFolder reference;
        ASSERT_EQ(runWith({"--out", textOf(reference.path())}).exitCode, exitSuccess);
        limit = fs::file_size(reference.path() / "frame-000.png");
        for (const std::string& name : demoPictureNames()) {
            if (tooLarge.empty() && fs::file_size(reference.path() / name) > limit) {
                tooLarge = name;
            }
        }
        ASSERT_FALSE(tooLarge.empty());
    }
    const FailedWrite cases[] = {
        {"a folder in the way of a picture", "out",
         [](const ScratchFolder& folder) {
             fillWithOldPictures(folder, "out");
             fs::remove(folder.path() / "out" / "frame-003.png");
             folder.write("out/frame-003.png/a file of the user's", "keep me");
         },
         false,
         "out/frame-003.png: cannot be written: a folder has that name; nothing was written"},
        {"a full disk, into a folder of old pictures", "out",
         [](const ScratchFolder& folder) { fillWithOldPictures(folder, "out"); }, true,
         "out/" + tooLarge + ": cannot be written: File too large; nothing was written"},
        {"a full disk, into folders not there yet", "new/deeper", [](const ScratchFolder&) {}, true,
         "new/deeper/" + tooLarge + ": cannot be written"},
    };
    for (const FailedWrite& c : cases) {
#if defined(_WIN32)
        if (c.fullDisk) {
            continue;  // Windows has no per-process file-size limit to stand in for a full disk
        }
#endif
        ScratchFolder folder;
        c.prepare(folder);
        const Snapshot before = snapshotOf(folder.path());
        Outcome run;
        if (c.fullDisk) {
#if !defined(_WIN32)
            const FileSizeLimit fullDisk(static_cast<rlim_t>(limit));
            run = runWith({"--out", textOf(folder.path()) + "/" + c.out});
#endif
        } else {
            run = runWith({"--out", textOf(folder.path()) + "/" + c.out});
        }
        EXPECT_EQ(run.exitCode, exitCannotWrite) << c.what << "\n" << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": the error was\n"
                                                              << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.what;
        EXPECT_EQ(changesBetween(before, snapshotOf(folder.path())), "") << c.what;
    }
}

TEST(OutputFolder, ASuccessfulRunReplacesOldPicturesAndLeavesNoWorkFiles) {
    ScratchFolder reference, folder;
    ASSERT_EQ(runWith({"--out", textOf(reference.path())}).exitCode, exitSuccess);
    fillWithOldPictures(folder, "out");
    const Outcome run = runWith({"--out", textOf(folder.path() / "out")});
    ASSERT_EQ(run.exitCode, exitSuccess) << run.err;
    EXPECT_EQ(changesBetween(snapshotOf(reference.path()), snapshotOf(folder.path() / "out")), "");
    // Every picture written is opaque, and written as an 8-bit RGB PNG: the
    // header's bit depth (byte 24) is 8 and its colour type (byte 25) is 2.
    for (const std::string& name : demoPictureNames()) {
        const std::string png = contentsOf(folder.path() / "out" / name);
        ASSERT_GT(png.size(), 25u) << name;
        EXPECT_EQ(png[24], 8) << name;
        EXPECT_EQ(png[25], 2) << name;
    }
}
// A shorter run after a longer one: the folder holds exactly the shorter
// run's pictures. Only the pictures the list names are retired: the user's
// own files, of any name, stay, and so do names in an edited list that the
// preview cannot have written.
TEST(OutputFolder, ARunRetiresTheLastRunsPicturesAndNothingElse) {
    ScratchFolder reference, folder;
    ASSERT_EQ(runWith({"--out", textOf(reference.path()), gardenScene}).exitCode, exitSuccess);
    const std::string out = textOf(folder.path() / "out");
    ASSERT_EQ(runWith({"--out", out}).exitCode, exitSuccess);  // the demo room: 8 frames

    Snapshot expected = snapshotOf(reference.path());
    const std::pair<std::string, std::string> usersFiles[] = {
        {"notes.txt", "the user's notes"},
        {"frame-009.png", "the user's own picture, never in the list"},
        {"sketches/frame-006.png", "in a folder of the user's"},
    };
    for (const auto& file : usersFiles) {
        folder.write("out/" + file.first, file.second);
        expected[file.first] = file.second;
    }
    expected["sketches"] = "folder";
    folder.write("outside.png", std::string("beside the output folder"));
    std::ofstream(folder.path() / "out" / lastRunListName, std::ios::app)
        << "notes.txt\n../outside.png\nsketches/frame-006.png\nsketches\n.hidden.png\n";
    folder.write("out/.hidden.png", std::string("hidden"));
    expected[".hidden.png"] = "hidden";

    const Outcome run = runWith({"--out", out, gardenScene});
    ASSERT_EQ(run.exitCode, exitSuccess) << run.err;
    EXPECT_EQ(changesBetween(expected, snapshotOf(folder.path() / "out")), "");
    EXPECT_TRUE(fs::exists(folder.path() / "outside.png"));
    EXPECT_EQ(run.out.find(lastRunListName), std::string::npos)
        << "the list is not one of the pictures written";
}
// Standard output that fails (here a stream without a buffer, which fails
// every write) is an error of its own after the work is done: every
// command answers exit code 5 with one line on standard error, and a run
// writes the same pictures as one whose output is read.
TEST(StandardOutput, AFailedWriteIsAnErrorOfItsOwnAndThePicturesAreWritten) {
    ScratchFolder reference;
    ASSERT_EQ(runWith({"--out", textOf(reference.path())}).exitCode, exitSuccess);
    const std::vector<std::string> commands[] = {{}, {"--version"}, {"--help"}, {"--header"}};
    for (const std::vector<std::string>& command : commands) {
        ScratchFolder folder;
        std::vector<std::string> arguments = command;
        if (command.empty()) {
            arguments = {"--out", textOf(folder.path() / "out")};
        }
        std::ostream failing(nullptr);
        std::ostringstream err;
        const int exitCode = runPreview(arguments, failing, err);
        const std::string what = command.empty() ? "a run" : command[0];
        EXPECT_EQ(exitCode, exitCannotPrint) << what;
        EXPECT_EQ(err.str(),
                  "varnathe-preview: standard output cannot be written (a closed pipe or a full "
                  "disk); what it should have shown is lost\n")
            << what;
        if (command.empty()) {
            EXPECT_EQ(
                changesBetween(snapshotOf(reference.path()), snapshotOf(folder.path() / "out")),
                "");
        } else {
            EXPECT_FALSE(fs::exists(folder.path() / "out")) << what;
        }
    }
}
}  // namespace
