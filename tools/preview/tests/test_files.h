// Files for the preview's tests: a fresh folder per test, PNG pictures made
// in memory, and a run of the program in-process.
#ifndef VARNATHE_PREVIEW_TESTS_TEST_FILES_H
#define VARNATHE_PREVIEW_TESTS_TEST_FILES_H

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// An empty folder of its own under the temporary folder, removed with
// everything in it at the end of its life.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return folder; }
    // Writes a file under the folder, making the folders it names; `name`
    // is UTF-8 and may hold slashes.
    void write(const std::string& name, const std::vector<uint8_t>& bytes) const;
    void write(const std::string& name, const std::string& text) const;

private:
    std::filesystem::path folder;
};

// The whole contents of a file ("" when it cannot be read).
std::string contentsOf(const std::filesystem::path& path);

// Every file and folder under a folder, by its path relative to it (UTF-8,
// forward slashes), with its contents ("folder" for a folder); the one
// entry "(absent)" when there is no such folder.
using Snapshot = std::map<std::string, std::string>;
Snapshot snapshotOf(const std::filesystem::path& folder);
// The names whose contents differ between two snapshots, one a line, each
// with what became of it ("gone", "changed", "new"); empty when they match.
std::string changesBetween(const Snapshot& before, const Snapshot& after);

// A width x height RGBA PNG, every pixel the 32-bit word `pixel` (blue in
// bits 0-7 ... alpha in 24-31).
std::vector<uint8_t> rgbaPng(int32_t width, int32_t height, uint32_t pixel);
// A greyscale PNG of one byte a pixel, row by row.
std::vector<uint8_t> greyPng(int32_t width, int32_t height, const std::vector<uint8_t>& bytes);
// A palette PNG of `bitDepth` (1, 2, 4 or 8) bits a pixel holding the
// palette index `indices[y * width + x]` at each pixel, its rows filtered
// in turn with each of PNG's five filters (none, sub, up, average, Paeth),
// as an editor's mask may be.
std::vector<uint8_t> palettePng(int32_t width, int32_t height, int bitDepth,
                                const std::vector<uint8_t>& indices);
// `png` with a chunk of `type` holding `data` (its CRC computed) inserted
// before its first chunk of type `before`.
std::vector<uint8_t> withChunk(const std::vector<uint8_t>& png, const char* before,
                               const char* type, const std::vector<uint8_t>& data);
// Only the signature and the header chunk of a PNG: enough for a reader
// that refuses the picture before decoding it.
std::vector<uint8_t> pngHeaderOnly(uint32_t width, uint32_t height, uint8_t bitDepth,
                                   uint8_t colourType);

// What one in-process run of the program gave: its exit code and what it
// wrote to standard output and standard error.
struct Outcome {
    int exitCode;
    std::string out;
    std::string err;
};
Outcome runWith(const std::vector<std::string>& arguments);

#endif
