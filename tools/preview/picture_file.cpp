#include "tools/preview/picture_file.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include "tools/preview/preview_error.h"

namespace {
std::string where(const TypedPath& file, const std::string& field) {
    return file.text + " (" + field + ")";
}

PreviewError badPicture(const TypedPath& file, const std::string& field,
                        const std::string& problem) {
    return PreviewError(exitBadInput, where(file, field) + ": " + problem);
}

struct PngShape {
    int width = 0;
    int height = 0;
    int channels = 0;
};

void checkChunks(const std::vector<uint8_t>& bytes, const TypedPath& file,
                 const std::string& field);
void checkChunkLengths(const std::vector<uint8_t>& bytes, const TypedPath& file,
                       const std::string& field);

// The file, refused from its first bytes when it is not a PNG and from its
// size when it is larger than any picture the preview takes could be.
std::vector<uint8_t> readPngFile(const TypedPath& file, const std::string& field) {
    return withoutEmptyPictureData(readWholeFile(file, field, largestPictureFile,
                                                 {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'},
                                                 "not a PNG picture"));
}

// Reads the header and walks the chunks, decoding nothing; refuses what is
// not a whole 8-bit PNG of a size we take.
PngShape shapeOf(const std::vector<uint8_t>& bytes, const TypedPath& file,
                 const std::string& field) {
    PngShape shape;
    checkChunkLengths(bytes, file, field);
    const auto length = static_cast<int>(bytes.size());
    if (bytes.size() > static_cast<size_t>(INT32_MAX) ||
        stbi_info_from_memory(bytes.data(), length, &shape.width, &shape.height, &shape.channels) ==
            0) {
        throw badPicture(file, field, "not a PNG picture");
    }
    if (stbi_is_16_bit_from_memory(bytes.data(), length) != 0) {
        throw badPicture(file, field, "has 16 bits a channel; the preview takes 8");
    }
    if (shape.width < 1 || shape.height < 1 || shape.width > largestPictureSide ||
        shape.height > largestPictureSide) {
        throw badPicture(file, field,
                         std::to_string(shape.width) + " x " + std::to_string(shape.height) +
                             " pixels does not fit in 1 to " + std::to_string(largestPictureSide) +
                             " on each side");
    }
    checkChunks(bytes, file, field);
    return shape;
}

// stb's short reason for a failed decode, in words for a game maker.
std::string decodeFailure(const char* reason) {
    const std::string code = reason == nullptr ? "" : reason;
    if (code == "outofdata" || code == "no IDAT" || code == "not enough pixels") {
        return "is cut short: the picture data ends before the last row";
    }
    if (code == "outofmem") {
        return "is too large to be decoded in the memory there is";
    }
    return "cannot be decoded: its picture data is damaged (" + code + ")";
}

using DecodedPixels = std::unique_ptr<stbi_uc, void (*)(void*)>;

DecodedPixels decode(const std::vector<uint8_t>& bytes, int channels, const TypedPath& file,
                     const std::string& field) {
    int width = 0, height = 0, channelsInFile = 0;
    DecodedPixels pixels(stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width,
                                               &height, &channelsInFile, channels),
                         stbi_image_free);
    if (!pixels) {
        throw badPicture(file, field, decodeFailure(stbi_failure_reason()));
    }
    return pixels;
}

constexpr uint8_t pngGrey = 0;
constexpr uint8_t pngPalette = 3;

uint32_t bigEndian(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
           static_cast<uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

int paeth(int left, int up, int upLeft) {
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs(estimate - left);
    const int toUp = std::abs(estimate - up);
    const int toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft) {
        return left;
    }
    return toUp <= toUpLeft ? up : upLeft;
}

// Refuses a PNG one of whose chunks, up to its end chunk, claims more data
// than the file holds. stb skips a chunk it does not need by moving its
// pointer by the chunk's length, so a length beyond the end of the file
// would take that pointer past the end (and, in a 32-bit program, around
// the address space) before stb sees the file has ended: stb is given only
// files whose lengths fit.
void checkChunkLengths(const std::vector<uint8_t>& bytes, const TypedPath& file,
                       const std::string& field) {
    for (size_t at = 8; at + 8 <= bytes.size();) {
        const uint32_t length = bigEndian(bytes, at);
        if (length > bytes.size() - at - 8) {
            throw badPicture(file, field, "is cut short: the file ends inside a chunk");
        }
        if (std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(at) + 4,
                       bytes.begin() + static_cast<std::ptrdiff_t>(at) + 8, "IEND")) {
            return;
        }
        at += 12 + static_cast<size_t>(length);
    }
}

// Refuses a PNG whose chunks do not run whole up to its end chunk: a file
// cut short (a download or a copy that stopped) is named as such before
// any decoding.
void checkChunks(const std::vector<uint8_t>& bytes, const TypedPath& file,
                 const std::string& field) {
    for (size_t at = 8; at + 8 <= bytes.size();) {
        const uint32_t length = bigEndian(bytes, at);
        if (length > bytes.size() - at - 8 || bytes.size() - at - 8 - length < 4) {
            throw badPicture(file, field, "is cut short: the file ends inside a chunk");
        }
        if (std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(at) + 4,
                       bytes.begin() + static_cast<std::ptrdiff_t>(at) + 8, "IEND")) {
            return;
        }
        at += 12 + length;
    }
    throw badPicture(file, field, "is cut short: the file ends before its end chunk");
}

// The palette index of every pixel of a non-interlaced palette PNG of 1, 2,
// 4 or 8 bits a pixel, row by row. stb_image turns a palette picture into
// colours and keeps no indices, so the preview undoes the PNG's row filters
// itself, over the data stb's zlib decoder inflates.
std::vector<uint8_t> paletteIndices(const std::vector<uint8_t>& bytes, int width, int height,
                                    int bitDepth, const TypedPath& file, const std::string& field) {
    if (bitDepth != 1 && bitDepth != 2 && bitDepth != 4 && bitDepth != 8) {
        throw badPicture(file, field, "is a palette PNG of an unknown bit depth");
    }
    // A palette PNG holds one palette, before its picture data (one with
    // none there stb refuses while reading its header). The indices do not
    // depend on it, but a file with a second palette is one that other PNG
    // readers refuse and stb colours by the last one, even one after the
    // picture data, so the game maker cannot know which colour stands for
    // which area: such a file is refused.
    bool palette = false;
    std::vector<uint8_t> compressed;
    for (size_t at = 8; at + 12 <= bytes.size();) {
        const uint32_t length = bigEndian(bytes, at);  // checkChunks has checked it fits
        const std::string type(bytes.begin() + static_cast<std::ptrdiff_t>(at) + 4,
                               bytes.begin() + static_cast<std::ptrdiff_t>(at) + 8);
        if (type == "PLTE") {
            if (palette) {
                throw badPicture(file, field,
                                 "is damaged: it holds more than one palette (PLTE chunk)");
            }
            palette = true;
        }
        if (type == "IDAT") {
            compressed.insert(compressed.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at) + 8,
                              bytes.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
        }
        if (type == "IEND") {
            break;
        }
        at += 12 + length;
    }
    const size_t rowBytes = (static_cast<size_t>(width) * static_cast<size_t>(bitDepth) + 7) / 8;
    const size_t expected = (rowBytes + 1) * static_cast<size_t>(height);
    int inflatedLength = 0;
    const std::unique_ptr<char, void (*)(void*)> inflated(
        stbi_zlib_decode_malloc_guesssize_headerflag(
            reinterpret_cast<const char*>(compressed.data()), static_cast<int>(compressed.size()),
            static_cast<int>(expected), &inflatedLength, 1),
        stbi_image_free);
    if (!inflated || static_cast<size_t>(inflatedLength) < expected) {
        throw badPicture(file, field,
                         "cannot be decoded: its picture data is damaged or cut short");
    }
    const auto* raw = reinterpret_cast<const uint8_t*>(inflated.get());
    std::vector<uint8_t> rows(rowBytes * static_cast<size_t>(height));
    for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
        const uint8_t filter = raw[y * (rowBytes + 1)];
        const uint8_t* in = raw + y * (rowBytes + 1) + 1;
        uint8_t* row = rows.data() + y * rowBytes;
        const uint8_t* above = y == 0 ? nullptr : row - rowBytes;
        if (filter > 4) {
            throw badPicture(
                file, field,
                "cannot be decoded: row " + std::to_string(y) + " has an unknown filter");
        }
        for (size_t x = 0; x < rowBytes; ++x) {
            const int left = x == 0 ? 0 : row[x - 1];
            const int up = above == nullptr ? 0 : above[x];
            const int upLeft = x == 0 || above == nullptr ? 0 : above[x - 1];
            const int predictors[] = {0, left, up, (left + up) / 2, paeth(left, up, upLeft)};
            row[x] = static_cast<uint8_t>(in[x] + predictors[filter]);
        }
    }
    std::vector<uint8_t> indices(static_cast<size_t>(width) * static_cast<size_t>(height));
    const int perByte = 8 / bitDepth;
    const unsigned mask = (1u << bitDepth) - 1;
    for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
        for (size_t x = 0; x < static_cast<size_t>(width); ++x) {
            const uint8_t packed = rows[y * rowBytes + x / static_cast<size_t>(perByte)];
            const auto shift =
                static_cast<unsigned>(8 - bitDepth * (1 + static_cast<int>(x) % perByte));
            indices[y * static_cast<size_t>(width) + x] =
                static_cast<uint8_t>((packed >> shift) & mask);
        }
    }
    return indices;
}

void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}
}  // namespace

std::vector<uint8_t> withoutEmptyPictureData(const std::vector<uint8_t>& png) {
    constexpr size_t signatureSize = 8;
    std::vector<uint8_t> kept(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(
                                                             std::min(png.size(), signatureSize)));
    size_t at = signatureSize;
    while (at + 12 <= png.size()) {
        const uint32_t length = bigEndian(png, at);
        if (length > png.size() - at - 12) {
            break;
        }
        const auto chunk = png.begin() + static_cast<std::ptrdiff_t>(at);
        const bool emptyData = length == 0 && std::equal(chunk + 4, chunk + 8, "IDAT");
        if (!emptyData) {
            kept.insert(kept.end(), chunk, chunk + 12 + static_cast<std::ptrdiff_t>(length));
        }
        at += 12 + static_cast<size_t>(length);
        if (std::equal(chunk + 4, chunk + 8, "IEND")) {
            break;
        }
    }
    if (at < png.size()) {
        kept.insert(kept.end(), png.begin() + static_cast<std::ptrdiff_t>(at), png.end());
    }
    return kept;
}

std::vector<uint8_t> readWholeFile(const TypedPath& file, const std::string& field,
                                   uintmax_t largest, const std::vector<uint8_t>& signature,
                                   const char* notSigned) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(file.path, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        throw PreviewError(exitBadInput, where(file, field) + ": no such file");
    }
    if (error) {  // a loop of links, a folder that cannot be searched
        throw PreviewError(exitBadInput,
                           where(file, field) + ": cannot be opened: " + error.message());
    }
    if (!std::filesystem::is_regular_file(status)) {
        throw PreviewError(exitBadInput, where(file, field) + ": not a file");
    }
    std::ifstream in(file.path, std::ios::binary);
    std::vector<uint8_t> bytes(signature.size());
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    if (bytes != signature) {
        throw PreviewError(exitBadInput, where(file, field) + ": " + notSigned);
    }
    const uintmax_t size = std::filesystem::file_size(file.path, error);
    if (!error && size > largest) {
        throw PreviewError(exitBadInput, where(file, field) + ": " + std::to_string(size) +
                                             " bytes is larger than the " +
                                             std::to_string(largest) + " the preview reads");
    }
    bytes.insert(bytes.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        throw PreviewError(exitBadInput, where(file, field) + ": cannot be read");
    }
    return bytes;
}

std::unique_ptr<AGSBitmap> readSpritePng(const TypedPath& file, const std::string& field,
                                         const std::string& name) {
    const std::vector<uint8_t> bytes = readPngFile(file, field);
    const PngShape shape = shapeOf(bytes, file, field);
    const DecodedPixels rgba = decode(bytes, 4, file, field);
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

std::unique_ptr<AGSBitmap> readMaskPng(const TypedPath& file, const std::string& field) {
    const std::vector<uint8_t> bytes = readPngFile(file, field);
    const PngShape shape = shapeOf(bytes, file, field);
    // The header chunk follows the 8-byte signature: its bit depth is byte
    // 24 of the file, the colour type byte 25, the interlace method byte 28.
    const uint8_t colourType = bytes[25];
    auto bitmap = std::make_unique<AGSBitmap>("mask", shape.width, shape.height, 8);
    if (colourType == pngPalette) {
        if (bytes[28] != 0) {
            throw badPicture(file, field,
                             "is an interlaced palette PNG; save it without interlacing");
        }
        const std::vector<uint8_t> indices =
            paletteIndices(bytes, shape.width, shape.height, bytes[24], file, field);
        for (int32_t y = 0; y < shape.height; ++y) {
            for (int32_t x = 0; x < shape.width; ++x) {
                bitmap->setByte(x, y, indices[static_cast<size_t>(y) * shape.width + x]);
            }
        }
        return bitmap;
    }
    if (colourType != pngGrey) {
        throw badPicture(file, field,
                         "must be an 8-bit palette or greyscale PNG (each pixel's index or grey "
                         "value the area number); this one has " +
                             std::to_string(shape.channels) + " channels");
    }
    const DecodedPixels grey = decode(bytes, 1, file, field);
    const stbi_uc* in = grey.get();
    for (int32_t y = 0; y < shape.height; ++y) {
        for (int32_t x = 0; x < shape.width; ++x) {
            bitmap->setByte(x, y, *in++);
        }
    }
    return bitmap;
}

std::vector<uint8_t> encodePng(const Picture& picture) {
    std::vector<uint8_t> rgb;
    rgb.reserve(picture.pixels.size() * 3);
    for (uint32_t word : picture.pixels) {
        rgb.push_back(static_cast<uint8_t>(word >> 16));
        rgb.push_back(static_cast<uint8_t>(word >> 8));
        rgb.push_back(static_cast<uint8_t>(word));
    }
    std::vector<uint8_t> png;
    stbi_write_png_to_func(appendBytes, &png, picture.width, picture.height, 3, rgb.data(),
                           picture.width * 3);
    return png;
}
