// Fuzz target for the preview's readers: a game maker's scene file and the
// PNG pictures it names, read through stb's PNG decoder and the preview's
// own palette path for walk-behind masks.
//
// The input is up to five files, one after another, each ended by the line
// "----" ("\n----\n"): scene.json, then a.png, b.png, c.png and d.png (the
// names the seeds' scenes give their pictures). Each input is written into
// a folder of its own and read as the program reads it:
//
//   - readSceneFile on scene.json: it either refuses the scene with a
//     PreviewError or returns a scene that holds what the reader promises
//     (a background of 1 to 4096 pixels a side, a mask of its size holding
//     areas 0 to 15, things whose sprites exist, Transparency held as the
//     engine stores it, every character shown but perhaps the player, at
//     most 64 steps and 113 things listed by the plugin's rule); any other
//     exception escapes and fails the run;
//   - readSpritePng and readMaskPng on each picture: a refusal is a
//     PreviewError, and a sprite has the size stb reports for the file;
//   - a palette mask the preview accepts holds exactly one palette, and
//     when stb decodes it too the two agree: the colour stb gives each
//     pixel is the palette entry of the index the preview read there.
#include <stb_image.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "standin/transparency.h"
#include "tools/preview/picture_file.h"
#include "tools/preview/preview_error.h"
#include "tools/preview/scene_file.h"

#if defined(_WIN32)
#include <process.h>
#define processId _getpid
#else
#include <unistd.h>
#define processId getpid
#endif

namespace {
const char* const fileNames[] = {"scene.json", "a.png", "b.png", "c.png", "d.png"};
const std::string separator = "\n----\n";

void check(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "read_scene: %s\n", what);
        std::abort();
    }
}

const std::filesystem::path& workFolder() {
    static const std::filesystem::path folder = [] {
        std::filesystem::path made = std::filesystem::temp_directory_path() /
                                     ("varnathe-read-scene-" + std::to_string(processId()));
        std::filesystem::create_directories(made);
        return made;
    }();
    return folder;
}

void writeFile(const std::filesystem::path& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

uint32_t bigEndian(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
           static_cast<uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

// The palettes (PLTE chunks) of a PNG whose chunks run whole (the reader
// has checked them before accepting it), each three bytes an entry, up to
// its end chunk.
std::vector<std::vector<uint8_t>> palettesOf(const std::vector<uint8_t>& bytes) {
    std::vector<std::vector<uint8_t>> palettes;
    for (size_t at = 8; at + 12 <= bytes.size();) {
        const uint32_t length = bigEndian(bytes, at);
        if (length > bytes.size() - at - 12) {
            break;
        }
        const std::string type(bytes.begin() + static_cast<std::ptrdiff_t>(at) + 4,
                               bytes.begin() + static_cast<std::ptrdiff_t>(at) + 8);
        if (type == "PLTE") {
            palettes.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at) + 8,
                                  bytes.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
        }
        if (type == "IEND") {
            break;
        }
        at += 12 + length;
    }
    return palettes;
}

// stb is asked about a file only once the reader has accepted it, as the
// reader itself asks stb only about files whose chunks fit.
void checkPicture(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    int width = 0, height = 0, channels = 0;
    const auto stbReadsHeader = [&] {
        return stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                                     &channels) != 0;
    };
    try {
        const std::unique_ptr<AGSBitmap> sprite = readSpritePng(path, "sprite", "sprite");
        check(stbReadsHeader() && sprite->width == width && sprite->height == height,
              "a sprite's size is not the one stb reads from its header");
        check(sprite->width >= 1 && sprite->width <= largestPictureSide && sprite->height >= 1 &&
                  sprite->height <= largestPictureSide,
              "a sprite larger than the preview takes was accepted");
    } catch (const PreviewError&) {
    }
    std::unique_ptr<AGSBitmap> mask;
    try {
        mask = readMaskPng(path, "walkBehindMask");
    } catch (const PreviewError&) {
        return;
    }
    check(stbReadsHeader() && mask->width == width && mask->height == height,
          "a mask's size is not the one stb reads from its header");
    const bool palette = bytes.size() > 25 && bytes[25] == 3;
    if (!palette) {
        return;
    }
    // stb colours the pixels by the last palette before the end chunk; the
    // reader accepts a palette mask only with exactly one, so the palette
    // the colours and the indices are compared through is the one stb uses.
    const std::vector<std::vector<uint8_t>> palettes = palettesOf(bytes);
    check(palettes.size() == 1, "a palette mask without exactly one palette was accepted");
    const std::vector<uint8_t>& entries = palettes.front();
    // stb is given the file as the reader gives it, without the empty
    // picture-data chunks it cannot take.
    const std::vector<uint8_t> decodable = withoutEmptyPictureData(bytes);
    int decodedWidth = 0, decodedHeight = 0, inFile = 0;
    const std::unique_ptr<stbi_uc, void (*)(void*)> colours(
        stbi_load_from_memory(decodable.data(), static_cast<int>(decodable.size()), &decodedWidth,
                              &decodedHeight, &inFile, 3),
        stbi_image_free);
    if (!colours) {
        return;  // stb refuses some files the index reader takes, and that is no fault
    }
    for (int32_t y = 0; y < mask->height; ++y) {
        for (int32_t x = 0; x < mask->width; ++x) {
            const size_t index = mask->byte(x, y);
            if (3 * index + 3 > entries.size()) {
                continue;  // no such entry: stb's colour for it is not defined
            }
            const stbi_uc* colour =
                colours.get() + 3 * (static_cast<size_t>(y) * static_cast<size_t>(mask->width) +
                                     static_cast<size_t>(x));
            check(colour[0] == entries[3 * index] && colour[1] == entries[3 * index + 1] &&
                      colour[2] == entries[3 * index + 2],
                  "a palette mask's index disagrees with the colour stb decodes there");
        }
    }
}

// Whether the engine's setter gives `stored` for some Transparency of 0 to
// 100, as it does for every value a scene may give.
bool storedBySetter(int32_t stored) {
    for (int32_t percent = 0; percent <= 100; ++percent) {
        if (storedTransparency(percent) == stored) {
            return true;
        }
    }
    return false;
}

void checkScene(const Scene& scene) {
    const Room& room = scene.room;
    const AGSBitmap& background = *room.sprites.at(backgroundSprite);
    check(background.width >= 1 && background.width <= largestPictureSide &&
              background.height >= 1 && background.height <= largestPictureSide,
          "a background larger than the preview takes was accepted");
    if (room.walkBehindMask) {
        const AGSBitmap& mask = *room.walkBehindMask;
        check(mask.width == background.width && mask.height == background.height,
              "a mask of another size than the background was accepted");
        for (int32_t y = 0; y < mask.height; ++y) {
            for (int32_t x = 0; x < mask.width; ++x) {
                check(mask.byte(x, y) <= 15, "a mask pixel above area 15 was accepted");
            }
        }
    }
    int64_t listed = 0;
    for (const RoomObject& object : room.objects) {
        check(room.sprites.count(object.sprite) == 1, "an object's Image names no sprite");
        check(storedBySetter(object.record.transparent),
              "an object's Transparency is not one the engine stores");
        check(object.record.on == 0 || object.record.on == 1, "an object's on is not 0 or 1");
        listed +=
            object.record.on != 0 && readTransparency(object.record.transparent) < 100 ? 1 : 0;
    }
    check(!room.characters.empty() && room.player >= 0 &&
              static_cast<size_t>(room.player) < room.characters.size(),
          "a scene without its player was accepted");
    const int32_t playerRoom = room.characters[static_cast<size_t>(room.player)].record.room;
    for (size_t number = 0; number < room.characters.size(); ++number) {
        const RoomCharacter& character = room.characters[number];
        check(room.sprites.count(character.sprite) == 1, "a character's Image names no sprite");
        check(storedBySetter(character.record.transparency),
              "a character's Transparency is not one the engine stores");
        check(character.record.on == 1 ||
                  (character.record.on == 0 && number == static_cast<size_t>(room.player)),
              "a character other than the player is hidden, or its on is not 0 or 1");
        listed += character.record.room == playerRoom &&
                          readTransparency(character.record.transparency) < 100
                      ? 1
                      : 0;
    }
    check(listed <= listedThingCapacity, "more listed things than the list holds were accepted");
    check(scene.walk.size() <= static_cast<size_t>(longestWalk), "too long a walk was accepted");
    if (scene.frameBlur) {
        check(scene.frameBlur->radius >= 0 && scene.frameBlur->frame >= 0 &&
                  static_cast<size_t>(scene.frameBlur->frame) <
                      std::max<size_t>(1, scene.walk.size()),
              "a frame blur outside the walk was accepted");
    }
    if (scene.spriteBlur) {
        check(scene.spriteBlur->radius >= 0 && room.sprites.count(scene.spriteBlur->sprite) == 1,
              "a sprite blur of no sprite was accepted");
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path& folder = workFolder();
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    for (size_t file = 0; file < 5; ++file) {
        const std::filesystem::path path = folder / fileNames[file];
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        if (start > input.size()) {
            continue;
        }
        size_t end = input.find(separator, start);
        if (end == std::string::npos || file == 4) {
            end = input.size();
        }
        writeFile(path, data + start, end - start);
        if (file > 0) {
            checkPicture(path, std::vector<uint8_t>(data + start, data + end));
        }
        start = end + separator.size();
    }
    try {
        checkScene(readSceneFile(folder / "scene.json"));
    } catch (const PreviewError&) {
    }
    return 0;
}
