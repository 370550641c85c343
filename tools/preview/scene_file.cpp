#include "tools/preview/scene_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "tools/preview/path_text.h"
#include "tools/preview/picture_file.h"
#include "tools/preview/preview_error.h"

namespace {
using Json = nlohmann::json;

constexpr int64_t int32Lowest = std::numeric_limits<int32_t>::min();
constexpr int64_t int32Highest = std::numeric_limits<int32_t>::max();
constexpr int64_t int16Lowest = std::numeric_limits<int16_t>::min();
constexpr int64_t int16Highest = std::numeric_limits<int16_t>::max();
constexpr int64_t largestRadius = 1000;
constexpr int32_t walkBehindAreas = 15;
// A scene is a small text; one far larger is not a scene file.
constexpr uintmax_t largestSceneFile = uintmax_t{16} << 20;

// Reads one scene file; every message it raises starts with the file's name.
class SceneReader {
public:
    explicit SceneReader(const std::filesystem::path& scenePath)
        : path(scenePath), file(textOf(scenePath)) {}

    Scene read();

private:
    [[noreturn]] void fail(const std::string& field, const std::string& problem) const {
        throw PreviewError(exitBadInput, file + ": " + field + ": " + problem);
    }

    void onlyFields(const Json& object, const std::string& field,
                    std::initializer_list<const char*> known) const;
    const Json& objectAt(const Json& parent, const char* key, const std::string& field) const;
    int32_t integer(const Json& value, const std::string& field, int64_t lowest,
                    int64_t highest) const;
    int32_t integerField(const Json& object, const char* key, const std::string& field,
                         int64_t lowest, int64_t highest) const;
    int32_t integerField(const Json& object, const char* key, const std::string& field,
                         int64_t lowest, int64_t highest, int32_t otherwise) const;
    std::filesystem::path pictureField(const Json& object, const char* key,
                                       const std::string& field) const;
    const Json& arrayField(const Json& object, const char* key, const std::string& field) const;

    void readSprites(const Json& scene, Room& room) const;
    void readMask(const Json& scene, Room& room) const;
    void readObjects(const Json& scene, Room& room) const;
    void readCharacters(const Json& scene, Room& room, int32_t roomNumber) const;
    void checkListedCount(const Room& room) const;
    void readWalk(const Json& scene, Scene& result) const;
    void readBlurs(const Json& scene, Scene& result) const;
    int32_t spriteField(const Json& object, const std::string& field, const Room& room) const;

    std::filesystem::path path;
    std::string file;
};

// "line L, column C" of the character at 1-based byte `position` of `text`.
std::string jsonPlace(const std::vector<uint8_t>& text, size_t position) {
    const size_t before = std::min(position == 0 ? 0 : position - 1, text.size());
    size_t line = 1, lineStart = 0;
    for (size_t index = 0; index < before; ++index) {
        if (text[index] == '\n') {
            ++line;
            lineStart = index + 1;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(before - lineStart + 1);
}

// What follows the last `separator` in `text`, or all of it.
std::string afterLast(const std::string& text, const char* separator) {
    const size_t at = text.rfind(separator);
    return at == std::string::npos ? text : text.substr(at + std::strlen(separator));
}

std::string member(const std::string& field, const char* key) {
    return field.empty() ? key : field + "." + key;
}

std::string element(const std::string& field, size_t index) {
    return field + "[" + std::to_string(index) + "]";
}

std::string range(int64_t lowest, int64_t highest) {
    return std::to_string(lowest) + " to " + std::to_string(highest);
}

void SceneReader::onlyFields(const Json& object, const std::string& field,
                             std::initializer_list<const char*> known) const {
    for (const auto& item : object.items()) {
        bool found = false;
        for (const char* key : known) {
            found = found || item.key() == key;
        }
        if (!found) {
            fail(member(field, item.key().c_str()), "unknown field");
        }
    }
}

const Json& SceneReader::objectAt(const Json& parent, const char* key,
                                  const std::string& field) const {
    const Json& value = parent.at(key);
    if (!value.is_object()) {
        fail(member(field, key), std::string("must be an object, not ") + value.type_name());
    }
    return value;
}

int32_t SceneReader::integer(const Json& value, const std::string& field, int64_t lowest,
                             int64_t highest) const {
    if (!value.is_number_integer()) {
        fail(field, "must be an integer in " + range(lowest, highest) + ", not " + value.dump());
    }
    if (value.is_number_unsigned()) {
        const auto number = value.get<uint64_t>();
        if (number > static_cast<uint64_t>(highest)) {
            fail(field, std::to_string(number) + " is out of range " + range(lowest, highest));
        }
        return static_cast<int32_t>(number);
    }
    const auto number = value.get<int64_t>();
    if (number < lowest || number > highest) {
        fail(field, std::to_string(number) + " is out of range " + range(lowest, highest));
    }
    return static_cast<int32_t>(number);
}

int32_t SceneReader::integerField(const Json& object, const char* key, const std::string& field,
                                  int64_t lowest, int64_t highest) const {
    if (!object.contains(key)) {
        fail(member(field, key), "missing");
    }
    return integer(object.at(key), member(field, key), lowest, highest);
}

int32_t SceneReader::integerField(const Json& object, const char* key, const std::string& field,
                                  int64_t lowest, int64_t highest, int32_t otherwise) const {
    if (!object.contains(key)) {
        return otherwise;
    }
    return integer(object.at(key), member(field, key), lowest, highest);
}

std::filesystem::path SceneReader::pictureField(const Json& object, const char* key,
                                                const std::string& field) const {
    if (!object.contains(key)) {
        fail(member(field, key), "missing");
    }
    const Json& value = object.at(key);
    if (!value.is_string() || value.get<std::string>().empty()) {
        fail(member(field, key), "must be the name of a PNG file, not " + value.dump());
    }
    if (value.get<std::string>().find('\0') != std::string::npos) {
        fail(member(field, key), "a file name cannot hold the character U+0000");
    }
    return path.parent_path() / pathFromText(value.get<std::string>());
}

const Json& SceneReader::arrayField(const Json& object, const char* key,
                                    const std::string& field) const {
    const Json& value = object.at(key);
    if (!value.is_array()) {
        fail(member(field, key), std::string("must be an array, not ") + value.type_name());
    }
    return value;
}

void SceneReader::readSprites(const Json& scene, Room& room) const {
    if (!scene.contains("sprites")) {
        return;
    }
    const Json& sprites = objectAt(scene, "sprites", "");
    std::map<int32_t, std::string> spellings;  // each sprite number's key
    for (const auto& item : sprites.items()) {
        const std::string field = member("sprites", item.key().c_str());
        const std::string& key = item.key();
        const bool digits = !key.empty() && key.size() <= 5 &&
                            key.find_first_not_of("0123456789") == std::string::npos;
        if (!digits || std::stol(key) > highestSceneSprite) {
            fail(field, "a sprite number must be a whole number from 0 to " +
                            std::to_string(highestSceneSprite));
        }
        const auto number = static_cast<int32_t>(std::stol(key));
        const auto spelled = spellings.emplace(number, key);
        if (!spelled.second) {
            fail(field, "sprite " + std::to_string(number) + " is also given as \"" +
                            spelled.first->second + "\"");
        }
        const std::filesystem::path picture = pictureField(sprites, key.c_str(), "sprites");
        room.sprites[number] = readSpritePng(picture, field, "sprite " + key);
    }
}

void SceneReader::readMask(const Json& scene, Room& room) const {
    const AGSBitmap& background = *room.sprites.at(backgroundSprite);
    if (!scene.contains("walkBehindMask")) {
        return;
    }
    const std::filesystem::path picture = pictureField(scene, "walkBehindMask", "");
    room.walkBehindMask = readMaskPng(picture, "walkBehindMask");
    const AGSBitmap& mask = *room.walkBehindMask;
    if (mask.width != background.width || mask.height != background.height) {
        fail("walkBehindMask", std::to_string(mask.width) + " x " + std::to_string(mask.height) +
                                   " pixels, but the background is " +
                                   std::to_string(background.width) + " x " +
                                   std::to_string(background.height));
    }
    for (int32_t y = 0; y < mask.height; ++y) {
        for (int32_t x = 0; x < mask.width; ++x) {
            if (mask.byte(x, y) > walkBehindAreas) {
                fail("walkBehindMask", "pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                           ") holds " + std::to_string(mask.byte(x, y)) +
                                           "; walk-behind areas are 0 to 15");
            }
        }
    }
}

int32_t SceneReader::spriteField(const Json& object, const std::string& field,
                                 const Room& room) const {
    const int32_t sprite = integerField(object, "sprite", field, 0, highestSceneSprite);
    if (room.sprites.count(sprite) == 0) {
        fail(member(field, "sprite"), "no sprite " + std::to_string(sprite) + " in sprites");
    }
    return sprite;
}

void SceneReader::readObjects(const Json& scene, Room& room) const {
    if (!scene.contains("objects")) {
        return;
    }
    const Json& objects = arrayField(scene, "objects", "");
    for (size_t index = 0; index < objects.size(); ++index) {
        const std::string field = element("objects", index);
        const Json& value = objects[index];
        if (!value.is_object()) {
            fail(field, std::string("must be an object, not ") + value.type_name());
        }
        onlyFields(value, field, {"x", "y", "sprite", "on", "transparent", "baseline", "flags"});
        RoomObject object;
        object.x = integerField(value, "x", field, int32Lowest, int32Highest);
        object.record.y = integerField(value, "y", field, int32Lowest, int32Highest);
        object.sprite = spriteField(value, field, room);
        object.record.on = static_cast<uint8_t>(integerField(value, "on", field, 0, 255, 1));
        object.record.transparent =
            integerField(value, "transparent", field, int32Lowest, int32Highest, 0);
        object.record.baseline = static_cast<int16_t>(
            integerField(value, "baseline", field, int16Lowest, int16Highest, 0));
        object.record.flags = static_cast<uint8_t>(integerField(value, "flags", field, 0, 255, 0));
        room.objects.push_back(object);
    }
}

void SceneReader::readCharacters(const Json& scene, Room& room, int32_t roomNumber) const {
    if (!scene.contains("characters")) {
        fail("characters", "missing (the player is one of them)");
    }
    const Json& characters = arrayField(scene, "characters", "");
    for (size_t index = 0; index < characters.size(); ++index) {
        const std::string field = element("characters", index);
        const Json& value = characters[index];
        if (!value.is_object()) {
            fail(field, std::string("must be an object, not ") + value.type_name());
        }
        onlyFields(value, field, {"x", "y", "sprite", "room", "transparency", "baseline", "flags"});
        RoomCharacter character;
        character.x = integerField(value, "x", field, int32Lowest, int32Highest);
        character.record.y = integerField(value, "y", field, int32Lowest, int32Highest);
        character.sprite = spriteField(value, field, room);
        character.record.room =
            integerField(value, "room", field, int32Lowest, int32Highest, roomNumber);
        character.record.transparency = static_cast<int16_t>(
            integerField(value, "transparency", field, int16Lowest, int16Highest, 0));
        character.record.baseline = static_cast<int16_t>(
            integerField(value, "baseline", field, int16Lowest, int16Highest, 0));
        character.record.flags = integerField(value, "flags", field, int32Lowest, int32Highest, 0);
        room.characters.push_back(character);
    }
    if (room.characters.empty()) {
        fail("characters", "empty; the player is one of them");
    }
    room.player =
        integerField(scene, "player", "", 0, static_cast<int64_t>(room.characters.size()) - 1, 0);
    const int32_t playerRoom = room.characters[static_cast<size_t>(room.player)].record.room;
    if (playerRoom != roomNumber) {
        fail(element("characters", static_cast<size_t>(room.player)) + ".room",
             "the player must be in the room shown, " + std::to_string(roomNumber) + ", not " +
                 std::to_string(playerRoom));
    }
}

void SceneReader::checkListedCount(const Room& room) const {
    const int32_t playerRoom = room.characters[static_cast<size_t>(room.player)].record.room;
    const auto shownObjects =
        std::count_if(room.objects.begin(), room.objects.end(), [](const RoomObject& object) {
            return object.record.on != 0 && object.record.transparent < 100;
        });
    const auto shownCharacters = std::count_if(room.characters.begin(), room.characters.end(),
                                               [playerRoom](const RoomCharacter& character) {
                                                   return character.record.room == playerRoom &&
                                                          character.record.transparency < 100;
                                               });
    const int64_t listed = shownObjects + shownCharacters;
    if (listed > listedThingCapacity) {
        fail("objects, characters",
             std::to_string(listed) + " shown objects and characters; the draw-order list holds " +
                 std::to_string(listedThingCapacity));
    }
}

void SceneReader::readWalk(const Json& scene, Scene& result) const {
    if (!scene.contains("walk")) {
        return;
    }
    const Json& walk = arrayField(scene, "walk", "");
    if (walk.empty() || walk.size() > static_cast<size_t>(longestWalk)) {
        fail("walk", std::to_string(walk.size()) + " steps; a walk has 1 to " +
                         std::to_string(longestWalk));
    }
    for (size_t index = 0; index < walk.size(); ++index) {
        const std::string field = element("walk", index);
        const Json& value = walk[index];
        if (!value.is_object()) {
            fail(field, std::string("must be an object, not ") + value.type_name());
        }
        onlyFields(value, field, {"x", "y"});
        result.walk.push_back({integerField(value, "x", field, int32Lowest, int32Highest),
                               integerField(value, "y", field, int32Lowest, int32Highest)});
    }
    const AGSBitmap& background = *result.room.sprites.at(backgroundSprite);
    const int64_t pixels = static_cast<int64_t>(walk.size()) * background.width * background.height;
    if (pixels > largestFramePixels) {
        fail("walk", std::to_string(walk.size()) + " frames of " +
                         std::to_string(background.width) + " x " +
                         std::to_string(background.height) + " pixels exceed the " +
                         std::to_string(largestFramePixels) + " pixels a run may hold");
    }
}

void SceneReader::readBlurs(const Json& scene, Scene& result) const {
    if (scene.contains("blurSprite")) {
        const Json& blur = objectAt(scene, "blurSprite", "");
        onlyFields(blur, "blurSprite", {"sprite", "radius"});
        result.spriteBlur =
            SpriteBlur{spriteField(blur, "blurSprite", result.room),
                       integerField(blur, "radius", "blurSprite", 0, largestRadius)};
    }
    if (scene.contains("blurFrame")) {
        const Json& blur = objectAt(scene, "blurFrame", "");
        onlyFields(blur, "blurFrame", {"frame", "radius"});
        const int64_t lastFrame =
            result.walk.empty() ? 0 : static_cast<int64_t>(result.walk.size()) - 1;
        result.frameBlur = FrameBlur{integerField(blur, "frame", "blurFrame", 0, lastFrame),
                                     integerField(blur, "radius", "blurFrame", 0, largestRadius)};
    }
}

Scene SceneReader::read() {
    const std::vector<uint8_t> bytes = readWholeFile(path, "scene", largestSceneFile, {}, "");
    Json scene;
    try {
        // JSON lets a key appear twice in one object and keeps the last;
        // in a scene that is always a mistake, so it is refused.
        std::vector<std::set<std::string>> openObjects;
        const Json::parser_callback_t eachKeyOnce = [&](int, Json::parse_event_t event,
                                                        Json& parsed) {
            if (event == Json::parse_event_t::object_start) {
                openObjects.emplace_back();
            } else if (event == Json::parse_event_t::object_end) {
                openObjects.pop_back();
            } else if (event == Json::parse_event_t::key &&
                       !openObjects.back().insert(parsed.get<std::string>()).second) {
                throw PreviewError(exitBadInput, file + ": \"" + parsed.get<std::string>() +
                                                     "\" is given twice in one object");
            }
            return true;
        };
        scene = Json::parse(bytes.begin(), bytes.end(), eachKeyOnce);
    } catch (const Json::parse_error& error) {
        throw PreviewError(exitBadInput, file + ": " + jsonPlace(bytes, error.byte) +
                                             ": not valid JSON: " + afterLast(error.what(), " - "));
    } catch (const Json::out_of_range& error) {
        throw PreviewError(exitBadInput, file + ": the number " + afterLast(error.what(), " ") +
                                             " is too large to be read");
    }
    if (!scene.is_object()) {
        fail("(top level)", std::string("must be an object, not ") + scene.type_name());
    }
    onlyFields(scene, "",
               {"room", "background", "walkBehindMask", "walkBehindBaselines", "sprites", "objects",
                "characters", "player", "walk", "blurSprite", "blurFrame"});

    Scene result;
    Room& room = result.room;
    const int32_t roomNumber = integerField(scene, "room", "", int32Lowest, int32Highest);
    room.sprites[backgroundSprite] =
        readSpritePng(pictureField(scene, "background", ""), "background", "background");
    readMask(scene, room);
    if (scene.contains("walkBehindBaselines")) {
        const Json& baselines = arrayField(scene, "walkBehindBaselines", "");
        if (baselines.size() > static_cast<size_t>(walkBehindAreas)) {
            fail("walkBehindBaselines",
                 std::to_string(baselines.size()) +
                     " values; there are 15 areas (areas not given have baseline 0)");
        }
        for (size_t index = 0; index < baselines.size(); ++index) {
            room.walkBehindBaselines[index + 1] = integer(
                baselines[index], "walkBehindBaselines (area " + std::to_string(index + 1) + ")",
                int32Lowest, int32Highest);
        }
    }
    readSprites(scene, room);
    readObjects(scene, room);
    readCharacters(scene, room, roomNumber);
    checkListedCount(room);
    readWalk(scene, result);
    readBlurs(scene, result);
    return result;
}
}  // namespace

Scene readSceneFile(const std::filesystem::path& path) {
    return SceneReader(path).read();
}
