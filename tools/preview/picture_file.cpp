#include "picture_file.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <fstream>
#include <iterator>
#include <system_error>

#include "path_text.h"
#include "preview_error.h"

namespace {
std::string where(const std::filesystem::path& path, const std::string& field) {
    return textOf(path) + " (" + field + ")";
}

PreviewError badPicture(const std::filesystem::path& path, const std::string& field,
                        const std::string& problem) {
    return PreviewError(exitBadInput, where(path, field) + ": " + problem);
}

struct PngShape {
    int width = 0;
    int height = 0;
    int channels = 0;
};

// Reads the header only; refuses what is not an 8-bit PNG of a size we take.
PngShape shapeOf(const std::vector<uint8_t>& bytes, const std::filesystem::path& path,
                 const std::string& field) {
    PngShape shape;
    const auto length = static_cast<int>(bytes.size());
    if (bytes.size() > static_cast<size_t>(INT32_MAX) ||
        stbi_info_from_memory(bytes.data(), length, &shape.width, &shape.height, &shape.channels) ==
            0) {
        throw badPicture(path, field, "not a PNG picture");
    }
    if (stbi_is_16_bit_from_memory(bytes.data(), length) != 0) {
        throw badPicture(path, field, "has 16 bits a channel; the preview takes 8");
    }
    if (shape.width < 1 || shape.height < 1 || shape.width > largestPictureSide ||
        shape.height > largestPictureSide) {
        throw badPicture(path, field,
                         std::to_string(shape.width) + " x " + std::to_string(shape.height) +
                             " pixels does not fit in 1 to " + std::to_string(largestPictureSide) +
                             " on each side");
    }
    return shape;
}

using DecodedPixels = std::unique_ptr<stbi_uc, void (*)(void*)>;

DecodedPixels decode(const std::vector<uint8_t>& bytes, int channels,
                     const std::filesystem::path& path, const std::string& field) {
    int width = 0, height = 0, channelsInFile = 0;
    DecodedPixels pixels(stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width,
                                               &height, &channelsInFile, channels),
                         stbi_image_free);
    if (!pixels) {
        const char* reason = stbi_failure_reason();
        throw badPicture(path, field,
                         std::string("cannot be decoded: ") + (reason ? reason : "unknown"));
    }
    return pixels;
}

void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}
}  // namespace

std::vector<uint8_t> readWholeFile(const std::filesystem::path& path, const std::string& field) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        throw PreviewError(exitBadInput, where(path, field) + ": no such file");
    }
    if (!std::filesystem::is_regular_file(path, error)) {
        throw PreviewError(exitBadInput, where(path, field) + ": not a file");
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        throw PreviewError(exitBadInput, where(path, field) + ": cannot be read");
    }
    return bytes;
}

std::unique_ptr<AGSBitmap> readSpritePng(const std::filesystem::path& path,
                                         const std::string& field, const std::string& name) {
    const std::vector<uint8_t> bytes = readWholeFile(path, field);
    const PngShape shape = shapeOf(bytes, path, field);
    const DecodedPixels rgba = decode(bytes, 4, path, field);
    auto bitmap = std::make_unique<AGSBitmap>(name, shape.width, shape.height, 32);
    const stbi_uc* in = rgba.get();
    for (int32_t y = 0; y < shape.height; ++y) {
        for (int32_t x = 0; x < shape.width; ++x, in += 4) {
            bitmap->setPixel(x, y,
                             static_cast<uint32_t>(in[2]) | static_cast<uint32_t>(in[1]) << 8 |
                                 static_cast<uint32_t>(in[0]) << 16 |
                                 static_cast<uint32_t>(in[3]) << 24);
        }
    }
    return bitmap;
}

std::unique_ptr<AGSBitmap> readMaskPng(const std::filesystem::path& path,
                                       const std::string& field) {
    const std::vector<uint8_t> bytes = readWholeFile(path, field);
    const PngShape shape = shapeOf(bytes, path, field);
    if (shape.channels != 1) {
        throw badPicture(path, field,
                         "must be an 8-bit greyscale PNG (each pixel the area number); this one "
                         "has " +
                             std::to_string(shape.channels) + " channels");
    }
    const DecodedPixels grey = decode(bytes, 1, path, field);
    auto bitmap = std::make_unique<AGSBitmap>("mask", shape.width, shape.height, 8);
    const stbi_uc* in = grey.get();
    for (int32_t y = 0; y < shape.height; ++y) {
        for (int32_t x = 0; x < shape.width; ++x) {
            bitmap->setByte(x, y, *in++);
        }
    }
    return bitmap;
}

std::vector<uint8_t> encodePng(const Picture& picture) {
    std::vector<uint8_t> rgba;
    rgba.reserve(picture.pixels.size() * 4);
    for (uint32_t word : picture.pixels) {
        rgba.push_back(static_cast<uint8_t>(word >> 16));
        rgba.push_back(static_cast<uint8_t>(word >> 8));
        rgba.push_back(static_cast<uint8_t>(word));
        rgba.push_back(static_cast<uint8_t>(word >> 24));
    }
    std::vector<uint8_t> png;
    stbi_write_png_to_func(appendBytes, &png, picture.width, picture.height, 4, rgba.data(),
                           picture.width * 4);
    return png;
}
