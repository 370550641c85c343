/*
 * Builds what the preview's tests work on and reads back what a run did. Scratch folders are named
 * by process id and a shared counter, filled through write, and compared before and after by
 * snapshotOf and changesBetween. Ordinary PNGs come from stb's writer, while palette ones are
 * assembled by hand: indices are packed into rows, filtered, wrapped in a zlib stream of stored
 * blocks and put into chunks with their CRCs. withChunk then splices further chunks into a
 * finished PNG, and runWith runs the program against string streams.
 */
#include "tools/preview/tests/test_files.h"

#include <stb_image_write.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tools/preview/compose.h"
#include "tools/preview/path_text.h"
#include "tools/preview/picture_file.h"
#include "tools/preview/preview.h"

#if defined(_WIN32)
#include <process.h>
#define processId _getpid
#else
#include <unistd.h>
#define processId getpid
#endif

namespace {
// The process id keeps test processes running at once apart, and the counter keeps folders within
// one process apart; it is atomic so that two threads never draw the same number. Process 4711
// gets names ending in 4711-0, 4711-1 and so on.
std::filesystem::path freshFolderName() {
    static std::atomic<int> folders{0};
    return std::filesystem::temp_directory_path() /
           ("varnathe-preview-test-" + std::to_string(processId()) + "-" +
            std::to_string(folders++));
}
}  // namespace

ScratchFolder::ScratchFolder() : folder(freshFolderName()) {
    // A process id can come round again, so a folder left behind by a process that ended without
    // its destructors may already bear this name; clearing it first makes the folder start empty.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
}

ScratchFolder::~ScratchFolder() {
    // The overload taking an error code reports a failed removal there instead of throwing; an
    // exception leaving a destructor would end the whole test program.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

void ScratchFolder::write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const std::filesystem::path path = folder / pathFromText(name);
    std::filesystem::create_directories(path.parent_path());
    // Binary mode, because a text stream on Windows would write each 0x0A byte as 0x0D 0x0A and so
    // break a PNG.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

void ScratchFolder::write(const std::string& name, const std::string& text) const {
    write(name, std::vector<uint8_t>(text.begin(), text.end()));
}

namespace {
// The callback stb's writer hands its output to; `context` is the vector given to
// stbi_write_png_to_func. It appends, so the result is the same whether the picture arrives in one
// piece or several.
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

void appendBigEndian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}
}  // namespace

std::string contentsOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Snapshot snapshotOf(const std::filesystem::path& folder) {
    if (!std::filesystem::exists(folder)) {
        // An empty folder gives an empty map, so this entry is what tells a missing folder from an
        // empty one: creating it shows up as "(absent): gone".
        return {{"(absent)", ""}};
    }
    Snapshot snapshot;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = textOf(entry.path().lexically_relative(folder));
        snapshot[name] = entry.is_directory() ? "folder" : contentsOf(entry.path());
    }
    return snapshot;
}

// Two passes over sorted maps, so the text has a fixed order: gone and changed names first, then
// new ones. From {a: 1, b: 2} to {b: 3, c: 4} it gives "a: gone", "b: changed", "c: new".
std::string changesBetween(const Snapshot& before, const Snapshot& after) {
    std::string changes;
    for (const auto& entry : before) {
        const auto found = after.find(entry.first);
        if (found == after.end()) {
            changes += entry.first + ": gone\n";
        } else if (found->second != entry.second) {
            changes += entry.first + ": changed\n";
        }
    }
    for (const auto& entry : after) {
        if (before.count(entry.first) == 0) {
            changes += entry.first + ": new\n";
        }
    }
    return changes;
}

std::vector<uint8_t> rgbaPng(int32_t width, int32_t height, uint32_t pixel) {
    std::vector<uint8_t> rgba;
    for (size_t index = 0; index < static_cast<size_t>(width) * static_cast<size_t>(height);
         ++index) {
        // PNG wants the bytes as red, green, blue, alpha: 0xFF112233 becomes 11 22 33 FF.
        rgba.insert(rgba.end(),
                    {static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8),
                     static_cast<uint8_t>(pixel), static_cast<uint8_t>(pixel >> 24)});
    }
    std::vector<uint8_t> png;
    stbi_write_png_to_func(appendBytes, &png, width, height, 4, rgba.data(), width * 4);
    return png;
}

// `bytes` must hold at least width * height values, as the writer reads that many without knowing
// the vector's size.
std::vector<uint8_t> greyPng(int32_t width, int32_t height, const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> png;
    stbi_write_png_to_func(appendBytes, &png, width, height, 1, bytes.data(), width);
    return png;
}

namespace {
uint32_t crc32Of(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) {
            // The subtraction gives all ones when the low bit is set and zero otherwise, so the
            // polynomial is applied only for a set bit.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

void appendChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    appendBigEndian(png, static_cast<uint32_t>(data.size()));
    // The CRC covers the type and the data but not the length, so its range starts here.
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    appendBigEndian(png, crc32Of(png.data() + start, png.size() - start));
}

// `bytes` as a zlib stream of stored (uncompressed) blocks.
std::vector<uint8_t> storedZlib(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> stream = {0x78, 0x01};
    size_t at = 0;
    // The body runs once even for no bytes, since a deflate stream needs a final block. 70000
    // bytes make two blocks, 65535 and then 4465 marked as last.
    do {
        const size_t length = std::min<size_t>(bytes.size() - at, 65535);
        const bool last = at + length == bytes.size();
        stream.push_back(last ? 1 : 0);
        // Block lengths are little-endian and followed by their complement, unlike PNG's
        // big-endian numbers: 5 is written 05 00 FA FF.
        const auto size = static_cast<uint16_t>(length);
        const auto complement = static_cast<uint16_t>(~size);
        stream.insert(stream.end(),
                      {static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8),
                       static_cast<uint8_t>(complement), static_cast<uint8_t>(complement >> 8)});
        stream.insert(stream.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                      bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    } while (at < bytes.size());
    // Adler-32 of the uncompressed bytes, which ends a zlib stream. The single byte 97 gives a =
    // 98 and b = 98, so 0x00620062.
    uint32_t a = 1, b = 0;
    for (uint8_t byte : bytes) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    appendBigEndian(stream, b << 16 | a);
    return stream;
}

// Ties go to left, then up, then upLeft, the order a decoder uses; another order would restore
// wrong bytes. For left 3, up 6, upLeft 5 the estimate is 4, one away from both left and upLeft,
// and left wins.
int paethPredictor(int left, int up, int upLeft) {
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs(estimate - left), toUp = std::abs(estimate - up),
              toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft) {
        return left;
    }
    return toUp <= toUpLeft ? up : upLeft;
}
}  // namespace

// `indices` needs width * height entries, each below 1 << bitDepth; a larger one would spill into
// the bits of a neighbouring pixel.
std::vector<uint8_t> palettePng(int32_t width, int32_t height, int bitDepth,
                                const std::vector<uint8_t>& indices) {
    // Each row starts on a byte of its own, so the bits are rounded up: 5 pixels of 2 bits take 2
    // bytes.
    const size_t rowBytes = (static_cast<size_t>(width) * static_cast<size_t>(bitDepth) + 7) / 8;
    std::vector<uint8_t> rows(rowBytes * static_cast<size_t>(height), 0);
    const int perByte = 8 / bitDepth;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // The leftmost pixel takes the highest bits: at 2 bits the shifts run 6, 4, 2, 0, and
            // x = 4 starts the next byte at 6.
            const int shift = 8 - bitDepth * (1 + x % perByte);
            rows[static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x / perByte)] |=
                static_cast<uint8_t>(indices[static_cast<size_t>(y) * static_cast<size_t>(width) +
                                             static_cast<size_t>(x)]
                                     << shift);
        }
    }
    std::vector<uint8_t> filtered;
    for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
        const int filter = static_cast<int>(y % 5);
        filtered.push_back(static_cast<uint8_t>(filter));
        for (size_t x = 0; x < rowBytes; ++x) {
            const int value = rows[y * rowBytes + x];
            // Neighbours are whole bytes, even when a byte holds several pixels, and come from the
            // unfiltered rows; those outside the picture count as 0.
            const int left = x == 0 ? 0 : rows[y * rowBytes + x - 1];
            const int up = y == 0 ? 0 : rows[(y - 1) * rowBytes + x];
            const int upLeft = x == 0 || y == 0 ? 0 : rows[(y - 1) * rowBytes + x - 1];
            const int predictors[] = {0, left, up, (left + up) / 2,
                                      paethPredictor(left, up, upLeft)};
            // The difference wraps modulo 256, which the decoder's addition undoes: 5 after a left
            // of 10 is stored as 251, and 251 + 10 is 5 again.
            filtered.push_back(static_cast<uint8_t>(value - predictors[filter]));
        }
    }
    const std::vector<uint8_t> data = storedZlib(filtered);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    appendBigEndian(header, static_cast<uint32_t>(width));
    appendBigEndian(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {static_cast<uint8_t>(bitDepth), 3, 0, 0, 0});
    appendChunk(png, "IHDR", header);
    std::vector<uint8_t> palette;
    for (int entry = 0; entry < (1 << bitDepth); ++entry) {
        // The red wraps at 256, so at 8 bits entries 16 apart share a colour and only the index
        // tells them apart.
        palette.insert(palette.end(), {static_cast<uint8_t>(entry * 16), 0, 0});
    }
    appendChunk(png, "PLTE", palette);
    appendChunk(png, "IDAT", data);
    appendChunk(png, "IEND", {});
    return png;
}

namespace {
// Where the chunk of `type` first starts in `png` (its length field), or
// the size of `png` when there is none.
size_t chunkStart(const std::vector<uint8_t>& png, const char* type) {
    size_t at = 8;
    while (at + 8 <= png.size() &&
           !std::equal(type, type + 4, png.begin() + static_cast<std::ptrdiff_t>(at) + 4)) {
        const uint32_t length = static_cast<uint32_t>(png[at]) << 24 |
                                static_cast<uint32_t>(png[at + 1]) << 16 |
                                static_cast<uint32_t>(png[at + 2]) << 8 | png[at + 3];
        // The 12 is the length, type and CRC fields, 4 bytes each; a header chunk at 8 with 13
        // data bytes leads on to 33.
        at += 12 + static_cast<size_t>(length);
    }
    return std::min(at, png.size());
}
}  // namespace

std::vector<uint8_t> withChunk(const std::vector<uint8_t>& png, const char* before,
                               const char* type, const std::vector<uint8_t>& data) {
    // With no chunk of type `before` this is the size of `png`, and the new chunk lands at the
    // very end.
    const auto at = static_cast<std::ptrdiff_t>(chunkStart(png, before));
    std::vector<uint8_t> chunk;
    appendChunk(chunk, type, data);
    std::vector<uint8_t> out(png.begin(), png.begin() + at);
    out.insert(out.end(), chunk.begin(), chunk.end());
    out.insert(out.end(), png.begin() + at, png.end());
    return out;
}

std::vector<uint8_t> pngHeaderOnly(uint32_t width, uint32_t height, uint8_t bitDepth,
                                   uint8_t colourType) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Two 4-byte sizes and the five single bytes below make 13.
    appendBigEndian(png, 13);
    png.insert(png.end(), {'I', 'H', 'D', 'R'});
    appendBigEndian(png, width);
    appendBigEndian(png, height);
    png.insert(png.end(), {bitDepth, colourType, 0, 0, 0});
    appendBigEndian(png, 0);  // the chunk's CRC; the header is refused before it matters
    return png;
}

Outcome runWith(const std::vector<std::string>& arguments) {
    std::ostringstream out, err;
    const int exitCode = runPreview(arguments, out, err);
    return {exitCode, out.str(), err.str()};
}
