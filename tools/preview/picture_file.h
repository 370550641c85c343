// PNG files in and out. Reading checks a picture before it is decoded, so a
// huge or odd file is refused with a message instead of exhausting memory.
// Writing the encoded pictures is output_folder.h's work.
#ifndef VARNATHE_PREVIEW_PICTURE_FILE_H
#define VARNATHE_PREVIEW_PICTURE_FILE_H

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "standin/bitmap.h"
#include "tools/preview/compose.h"
#include "tools/preview/path_text.h"

// The largest width or height of a picture the preview reads.
constexpr int32_t largestPictureSide = 4096;

// The largest PNG file the preview reads: a 4096 x 4096 picture of four
// channels stored without compression, with room to spare.
constexpr uintmax_t largestPictureFile = uintmax_t{96} << 20;

// The whole file, or PreviewError (exitBadInput) naming `path` and `field`:
// refused after its first bytes when they are not `signature` (saying
// `notSigned`), and before it is read when it is larger than `largest`.
std::vector<uint8_t> readWholeFile(const TypedPath& file, const std::string& field,
                                   uintmax_t largest, const std::vector<uint8_t>& signature,
                                   const char* notSigned);

// The PNG file `png` without its empty picture-data (IDAT) chunks, which
// hold nothing of the picture: a legal file may have them, and stb copies
// a chunk's data into a buffer it has not yet made when the first IDAT
// chunk is empty (a copy of 0 bytes to a null pointer, which C leaves
// undefined). Every file is passed through it before stb decodes it.
// Chunks are walked up to the end chunk or to the first one whose length
// the file cannot hold; from there on the file is kept as it is, for the
// readers' own checks to refuse.
std::vector<uint8_t> withoutEmptyPictureData(const std::vector<uint8_t>& png);

// A PNG of 8 bits a channel (grey, grey + alpha, RGB or RGBA) as a 32-bit
// bitmap called `name`; missing alpha reads as opaque.
std::unique_ptr<AGSBitmap> readSpritePng(const TypedPath& file, const std::string& field,
                                         const std::string& name);

// A walk-behind mask as an 8-bit bitmap, one byte a pixel: the palette
// index of each pixel of a palette PNG (1, 2, 4 or 8 bits, not interlaced),
// as the engine's own masks are, or the value of an 8-bit greyscale PNG.
std::unique_ptr<AGSBitmap> readMaskPng(const TypedPath& file, const std::string& field);

// The picture as the contents of an RGB PNG file: every picture the preview
// writes is opaque, so its alpha is left out.
std::vector<uint8_t> encodePng(const Picture& picture);

#endif
