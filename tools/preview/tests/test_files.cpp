#include "test_files.h"

#include <stb_image_write.h>

#include <atomic>
#include <fstream>

#include "compose.h"
#include "path_text.h"
#include "picture_file.h"

#if defined(_WIN32)
#include <process.h>
#define processId _getpid
#else
#include <unistd.h>
#define processId getpid
#endif

namespace {
std::filesystem::path freshFolderName() {
    static std::atomic<int> folders{0};
    return std::filesystem::temp_directory_path() /
           ("varnathe-preview-test-" + std::to_string(processId()) + "-" +
            std::to_string(folders++));
}
}  // namespace

ScratchFolder::ScratchFolder() : folder(freshFolderName()) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

void ScratchFolder::write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const std::filesystem::path path = folder / pathFromText(name);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

void ScratchFolder::write(const std::string& name, const std::string& text) const {
    write(name, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> rgbaPng(int32_t width, int32_t height, uint32_t pixel) {
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), pixel);
    return encodePng(picture);
}

namespace {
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

std::vector<uint8_t> greyPng(int32_t width, int32_t height, const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> png;
    stbi_write_png_to_func(appendBytes, &png, width, height, 1, bytes.data(), width);
    return png;
}

std::vector<uint8_t> pngHeaderOnly(uint32_t width, uint32_t height, uint8_t bitDepth,
                                   uint8_t colourType) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    appendBigEndian(png, 13);
    png.insert(png.end(), {'I', 'H', 'D', 'R'});
    appendBigEndian(png, width);
    appendBigEndian(png, height);
    png.insert(png.end(), {bitDepth, colourType, 0, 0, 0});
    appendBigEndian(png, 0);  // the chunk's CRC; the header is refused before it matters
    return png;
}
