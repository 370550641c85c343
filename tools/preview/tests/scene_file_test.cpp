// Scene files through the whole program (runPreview): the example scene
// plays, and each bad scene gets its message, its exit code and no output.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "tools/preview/compose.h"
#include "tools/preview/output_folder.h"
#include "tools/preview/path_text.h"
#include "tools/preview/picture_file.h"
#include "tools/preview/preview.h"
#include "tools/preview/preview_error.h"
#include "tools/preview/tests/test_files.h"

namespace {
using Json = nlohmann::json;

// Counts the entries directly inside the folder, without going down into subfolders; a subfolder
// counts as one entry. A folder that does not exist counts as 0, so a test can expect 0 whether or
// not the run got as far as creating it.
size_t filesIn(const std::filesystem::path& folder) {
    std::error_code error;
    // The overload with an error code answers false instead of throwing. The early return matters
    // because building a directory_iterator on a missing folder throws.
    if (!std::filesystem::exists(folder, error)) {
        return 0;
    }
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                             std::filesystem::directory_iterator()));
}

// A small valid scene: a 4 x 3 background, a mask with area 1 in its left
// column, one sprite, one object and the player.
struct SceneFixture {
    // Cases change this value with operator[] before it is written. Entry 0 of walkBehindBaselines
    // belongs to area 1, so index 2 is reported as area 3. When dumped, the text is compact and
    // the keys of each object are in sorted order; the cases that edit the dumped text search for
    // exactly that form, such as "room":2 without a space.
    Json scene = Json::parse(R"({
        "room": 2,
        "background": "background.png",
        "walkBehindMask": "mask.png",
        "walkBehindBaselines": [2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0],
        "sprites": { "1": "sprite.png" },
        "objects": [ { "X": 1, "Y": 2, "Image": 1 } ],
        "characters": [ { "X": 2, "Y": 3, "Image": 1 } ],
        "player": 0
    })");
    // For texts a Json value cannot hold, such as malformed JSON or a key given twice. Once it is
    // set, later changes to scene have no effect on the file. Only expectRefused looks at it;
    // playFixtureInto writes scene whatever stands here.
    std::optional<std::string> rawScene;                     // replaces the JSON text when set
    // Created after the files are written, so a name that is to become a folder must first be
    // taken out of files.
    std::vector<std::string> folders;                        // made beside the files
    // The target is used as it stands, so a relative one is resolved from the folder that holds
    // the link. As with folders, the link's name must not still be in files.
    std::vector<std::pair<std::string, std::string>> links;  // symbolic link, target
    // The file is resized after it is written, so its name must also be a key of files. The bytes
    // added at the end read as zero.
    std::map<std::string, uintmax_t> grownTo;  // files made this long (sparse) once written
    // File name to content, under the names the scene uses; a case that renames or drops a picture
    // has to keep the two in step. Mask values run row by row, four to a row, so the 1 at indices
    // 0, 4 and 8 is column 0 of each row, three pixels in all. Colours are written with alpha in
    // the top byte, then red, green and blue.
    std::map<std::string, std::vector<uint8_t>> files = {
        {"background.png", rgbaPng(4, 3, 0xFF336699u)},
        {"mask.png", greyPng(4, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0})},
        {"sprite.png", rgbaPng(2, 2, 0xFFFF0000u)},
    };
};

// One way to spoil the fixture and the refusal it must lead to. The strings are not owned, so they
// have to outlive the call to expectRefused.
struct BadScene {
    const char* what;
    // Gets a freshly built fixture each time, so rows do not affect each other and their order
    // carries no meaning.
    std::function<void(SceneFixture&)> spoil;
    int exitCode;
    // Searched for as a substring, so a row may give just the part that matters. The row with
    // sprites "1" and "01", for example, leaves out which of the two spellings is named.
    const char* message;  // part of the error line
};

// A valid object at X 0 that uses the fixture's sprite 1. It gives no Visible field, and such an
// object counts as shown, which the row that overfills the draw-order list depends on.
Json thing(int32_t y) {
    return Json{{"X", 0}, {"Y", y}, {"Image", 1}};
}

const BadScene badScenes[] = {
    {"malformed JSON", [](SceneFixture& f) { f.rawScene = R"({"room": 2,)"; }, exitBadInput,
     "scene.json: line 1, column 12: the file ends before the scene does: a closing } or ] is "
     "missing"},
    {"malformed JSON on a later line",
     [](SceneFixture& f) { f.rawScene = "{\n \"room\": 2,\n x}"; }, exitBadInput,
     "scene.json: line 3, column 2: x is not a value JSON knows: put text, such as a file name, "
     "in double quotes (\"x\")"},
    {"a number beyond a double", [](SceneFixture& f) { f.rawScene = R"({"room": 1e400})"; },
     exitBadInput, "scene.json: the number '1e400' is too large to be read"},
    {"a picture name holding U+0000",
     [](SceneFixture& f) {
         f.rawScene = f.scene.dump();
         const std::string from = "\"background.png\"";
         f.rawScene->replace(f.rawScene->find(from), from.size(), "\"back\\u0000ground.png\"");
     },
     exitBadInput, "scene.json: background: a file name cannot hold the character U+0000"},
#if !defined(_WIN32)
    {"background a loop of links",
     [](SceneFixture& f) {
         f.files.erase("background.png");
         f.links = {{"background.png", "loop.png"}, {"loop.png", "background.png"}};
     },
     exitBadInput,
     "background.png (background): cannot be opened: Too many levels of symbolic links"},
#endif
    {"not an object", [](SceneFixture& f) { f.rawScene = "[1, 2]"; }, exitBadInput,
     "scene.json: (top level): must be an object, not array"},
    {"misspelt field", [](SceneFixture& f) { f.scene["walkbehindMask"] = "mask.png"; },
     exitBadInput,
     "scene.json: walkbehindMask: unknown field; did you mean \"walkBehindMask\"? (names are "
     "case-sensitive)"},
    {"misspelt object field", [](SceneFixture& f) { f.scene["objects"][0]["Visibel"] = true; },
     exitBadInput, "scene.json: objects[0].Visibel: unknown field; did you mean \"Visible\"?"},
    {"no room", [](SceneFixture& f) { f.scene.erase("room"); }, exitBadInput,
     "scene.json: room: missing"},
    {"room of the wrong type", [](SceneFixture& f) { f.scene["room"] = "two"; }, exitBadInput,
     "scene.json: room: must be an integer in -2147483648 to 2147483647, not \"two\""},
    {"background missing", [](SceneFixture& f) { f.files.erase("background.png"); }, exitBadInput,
     "background.png (background): no such file"},
    {"background a folder",
     [](SceneFixture& f) {
         f.files.erase("background.png");
         f.folders.push_back("background.png");
     },
     exitBadInput, "background.png (background): not a file"},
    {"background not a picture",
     [](SceneFixture& f) {
         f.files["background.png"] = {'h', 'e', 'l', 'l', 'o'};
     },
     exitBadInput, "background.png (background): not a PNG picture"},
    {"background cut short",
     [](SceneFixture& f) {
         std::vector<uint8_t>& png = f.files["background.png"];
         png.resize(png.size() / 2);
     },
     exitBadInput, "background.png (background): is cut short"},
    {"background name of the wrong type", [](SceneFixture& f) { f.scene["background"] = 7; },
     exitBadInput, "scene.json: background: must be the name of a PNG file, not 7"},
    // A chunk that claims more than the file holds is refused before stb
    // reads the file: stb would move its pointer past the end of the file
    // by the claimed length.
    {"a chunk longer than the file",
     [](SceneFixture& f) {
         std::vector<uint8_t>& png = f.files["sprite.png"];
         png.resize(33);  // the signature and the header chunk
         png.insert(png.end(), {0xFF, 0xFF, 0xFF, 0x00, 't', 'E', 'X', 't', 'x'});
     },
     exitBadInput, "sprite.png (sprites.1): is cut short: the file ends inside a chunk"},
    {"mask in colour", [](SceneFixture& f) { f.files["mask.png"] = rgbaPng(4, 3, 0xFF010101u); },
     exitBadInput, "mask.png (walkBehindMask): must be an 8-bit palette or greyscale PNG"},
    {"mask an interlaced palette picture",
     [](SceneFixture& f) {
         f.files["mask.png"] = palettePng(4, 3, 8, std::vector<uint8_t>(12, 1));
         f.files["mask.png"][28] = 1;  // the header's interlace method
     },
     exitBadInput,
     "mask.png (walkBehindMask): is an interlaced palette PNG; save it without interlacing"},
    {"mask a palette picture cut short",
     [](SceneFixture& f) {
         std::vector<uint8_t>& png = f.files["mask.png"];
         png = palettePng(4, 3, 8, std::vector<uint8_t>(12, 1));
         png.resize(png.size() - 20);  // into the picture data
     },
     exitBadInput, "mask.png (walkBehindMask): is cut short"},
    // A palette PNG holds one palette, before its picture data; stb colours
    // a file with two by the last, other readers refuse it.
    {"mask a palette picture with two palettes",
     [](SceneFixture& f) {
         f.files["mask.png"] = withChunk(palettePng(4, 3, 8, std::vector<uint8_t>(12, 1)), "IDAT",
                                         "PLTE", {0, 0, 0, 0, 255, 0});
     },
     exitBadInput,
     "mask.png (walkBehindMask): is damaged: it holds more than one palette (PLTE chunk)"},
    {"mask a palette picture with a second palette after its picture data",
     [](SceneFixture& f) {
         f.files["mask.png"] = withChunk(palettePng(4, 3, 8, std::vector<uint8_t>(12, 1)), "IEND",
                                         "PLTE", {0, 0, 0, 0, 255, 0});
     },
     exitBadInput,
     "mask.png (walkBehindMask): is damaged: it holds more than one palette (PLTE chunk)"},
    {"mask a palette picture with an index above 15",
     [](SceneFixture& f) {
         f.files["mask.png"] = palettePng(4, 3, 8, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16});
     },
     exitBadInput,
     "scene.json: walkBehindMask: pixel (3, 2) holds 16; walk-behind areas are 0 to 15"},
    {"mask value above 15",
     [](SceneFixture& f) {
         f.files["mask.png"] = greyPng(4, 3, {0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
     },
     exitBadInput,
     "scene.json: walkBehindMask: pixel (1, 0) holds 16; walk-behind areas are 0 to 15"},
    {"mask of another size",
     [](SceneFixture& f) {
         f.files["mask.png"] = greyPng(2, 2, {0, 0, 0, 0});
     },
     exitBadInput, "scene.json: walkBehindMask: 2 x 2 pixels, but the background is 4 x 3"},
    {"baseline beyond 32 bits",
     [](SceneFixture& f) { f.scene["walkBehindBaselines"][2] = 2147483648LL; }, exitBadInput,
     "scene.json: walkBehindBaselines (area 3): 2147483648 is out of range -2147483648 to "
     "2147483647"},
    {"baseline below 32 bits",
     [](SceneFixture& f) { f.scene["walkBehindBaselines"][0] = -2147483649LL; }, exitBadInput,
     "scene.json: walkBehindBaselines (area 1): -2147483649 is out of range"},
    {"baseline beyond 64 bits",
     [](SceneFixture& f) {
         f.rawScene = f.scene.dump();
         const std::string from = "\"walkBehindBaselines\":[2,";
         f.rawScene->replace(f.rawScene->find(from), from.size(),
                             "\"walkBehindBaselines\":[99999999999999999999,");
     },
     exitBadInput, "scene.json: walkBehindBaselines (area 1): must be an integer"},
    {"sixteen baselines", [](SceneFixture& f) { f.scene["walkBehindBaselines"].push_back(0); },
     exitBadInput, "scene.json: walkBehindBaselines: 16 values; there are 15 areas"},
    {"a field given twice, named where it is given again",
     [](SceneFixture& f) { f.rawScene = "{\n  \"room\": 2,\n  \"player\": 0,\n  \"room\": 3\n}"; },
     exitBadInput,
     "scene.json: line 4, column 3: \"room\" is given twice in one object (first at line 2, "
     "column 3); keep one of them"},
    // The same name in two objects is no mistake; the object that repeats
    // it is named, by the place of the repeat, also past an escaped name.
    {"a field of an object given twice",
     [](SceneFixture& f) {
         f.rawScene =
             "{\"objects\": [{\"X\": 1, \"Image\": 1},\n"
             "  {\"X\": 1, \"\\u0049mage\": 1, \"Image\": 2}]}";
     },
     exitBadInput,
     "scene.json: line 2, column 29: \"Image\" is given twice in one object (first at line 2, "
     "column 12); keep one of them"},
    {"one sprite number spelt two ways",
     [](SceneFixture& f) { f.scene["sprites"]["01"] = "sprite.png"; }, exitBadInput,
     "is also given as \""},
#if !defined(_WIN32)
    {"a huge file that is not a picture",
     [](SceneFixture& f) {
         f.files["sprite.png"] = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
         f.grownTo["sprite.png"] = uintmax_t{300} << 20;
     },
     exitBadInput, "sprite.png (sprites.1): not a PNG picture"},
    {"a huge PNG file",
     [](SceneFixture& f) {
         f.files["sprite.png"].resize(8);
         f.grownTo["sprite.png"] = uintmax_t{300} << 20;
     },
     exitBadInput,
     "sprite.png (sprites.1): 314572800 bytes is larger than the 100663296 the preview reads"},
#endif
    {"object baseline beyond 16 bits",
     [](SceneFixture& f) { f.scene["objects"][0]["Baseline"] = 40000; }, exitBadInput,
     "scene.json: objects[0].Baseline: 40000 is out of range -32768 to 32767"},
    {"object Y not whole", [](SceneFixture& f) { f.scene["objects"][0]["Y"] = 1.5; }, exitBadInput,
     "scene.json: objects[0].Y: must be an integer"},
    {"object Visible a number", [](SceneFixture& f) { f.scene["objects"][0]["Visible"] = 1; },
     exitBadInput, "scene.json: objects[0].Visible: must be true or false, not 1"},
    {"character IgnoreWalkbehinds a flag value",
     [](SceneFixture& f) { f.scene["characters"][0]["IgnoreWalkbehinds"] = 128; }, exitBadInput,
     "scene.json: characters[0].IgnoreWalkbehinds: must be true or false, not 128"},
    {"object with an unknown sprite", [](SceneFixture& f) { f.scene["objects"][0]["Image"] = 9; },
     exitBadInput, "scene.json: objects[0].Image: no sprite 9 in sprites"},
    {"object without a position", [](SceneFixture& f) { f.scene["objects"][0].erase("X"); },
     exitBadInput, "scene.json: objects[0].X: missing"},
    {"object Transparency above 100",
     [](SceneFixture& f) { f.scene["objects"][0]["Transparency"] = 101; }, exitBadInput,
     "scene.json: objects[0].Transparency: 101 is out of range 0 to 100"},
    {"character Transparency below 0",
     [](SceneFixture& f) { f.scene["characters"][0]["Transparency"] = -1; }, exitBadInput,
     "scene.json: characters[0].Transparency: -1 is out of range 0 to 100"},
    {"sprite number not a number", [](SceneFixture& f) { f.scene["sprites"]["one"] = "x.png"; },
     exitBadInput,
     "scene.json: sprites.one: a sprite number must be a whole number from 0 to 65535"},
    {"sprite number too high", [](SceneFixture& f) { f.scene["sprites"]["65536"] = "x.png"; },
     exitBadInput, "scene.json: sprites.65536: a sprite number"},
    {"sprite of 16 bits a channel",
     [](SceneFixture& f) { f.files["sprite.png"] = pngHeaderOnly(1, 1, 16, 6); }, exitBadInput,
     "sprite.png (sprites.1): has 16 bits a channel; the preview takes 8"},
    {"sprite too wide",
     [](SceneFixture& f) { f.files["sprite.png"] = pngHeaderOnly(5000, 1, 8, 6); }, exitBadInput,
     "sprite.png (sprites.1): 5000 x 1 pixels does not fit in 1 to 4096 on each side"},
    {"no characters", [](SceneFixture& f) { f.scene["characters"] = Json::array(); }, exitBadInput,
     "scene.json: characters: empty"},
    {"player beyond the characters", [](SceneFixture& f) { f.scene["player"] = 1; }, exitBadInput,
     "scene.json: player: 1 is out of range 0 to 0"},
    {"player in another room", [](SceneFixture& f) { f.scene["characters"][0]["Room"] = 3; },
     exitBadInput,
     "scene.json: characters[0].Room: the player must be in the room shown, 2, not 3"},
    {"more shown things than the list holds",
     [](SceneFixture& f) {
         for (int32_t i = 0; i < 113; ++i) {
             f.scene["objects"].push_back(thing(i));
         }
     },
     exitBadInput,
     "scene.json: objects, characters: 115 shown objects and characters; the draw-order list "
     "holds 113"},
    // The plugin lists an object at Transparency 1 and one at 60 (the engine
    // stores them as 247 and 100) and the player of a room that hides it,
    // and the count holds them all: 113 objects, two of them faded, and the
    // hidden player.
    {"more listed things than the list holds, faded and hidden ones among them",
     [](SceneFixture& f) {
         for (int32_t i = 0; i < 112; ++i) {
             f.scene["objects"].push_back(thing(i));
         }
         f.scene["objects"][1]["Transparency"] = 1;
         f.scene["objects"][2]["Transparency"] = 60;
         f.scene["ShowPlayerCharacter"] = false;
     },
     exitBadInput,
     "scene.json: objects, characters: 114 shown objects and characters; the draw-order list "
     "holds 113"},
    {"ShowPlayerCharacter not true or false",
     [](SceneFixture& f) { f.scene["ShowPlayerCharacter"] = 0; }, exitBadInput,
     "scene.json: ShowPlayerCharacter: must be true or false, not 0"},
    {"a walk too long",
     [](SceneFixture& f) {
         for (int32_t i = 0; i < 65; ++i) {
             f.scene["walk"].push_back(Json{{"X", 0}, {"Y", i}});
         }
     },
     exitBadInput, "scene.json: walk: 65 steps; a walk has 1 to 64"},
    {"frames too large together",
     [](SceneFixture& f) {
         f.files["background.png"] = rgbaPng(1024, 1024, 0xFF000000u);
         f.files["mask.png"] = greyPng(1024, 1024, std::vector<uint8_t>(size_t{1024} * 1024));
         for (int32_t i = 0; i < 33; ++i) {
             f.scene["walk"].push_back(Json{{"X", 0}, {"Y", i}});
         }
     },
     exitBadInput,
     "scene.json: walk: 33 frames of 1024 x 1024 pixels exceed the 33554432 pixels a run may "
     "hold"},
    {"blur of a frame not played",
     [](SceneFixture& f) {
         f.scene["blurFrame"] = Json{{"frame", 1}, {"radius", 1}};
     },
     exitBadInput, "scene.json: blurFrame.frame: 1 is out of range 0 to 0"},
    {"blur of a negative radius",
     [](SceneFixture& f) {
         f.scene["blurSprite"] = Json{{"sprite", 1}, {"radius", -1}};
     },
     exitBadInput, "scene.json: blurSprite.radius: -1 is out of range 0 to 2147483647"},

    // What JSON itself does not have, named where it stands.
    {"a // comment",
     [](SceneFixture& f) { f.rawScene = "{\n  \"room\": 2, // the hall\n  \"player\": 0\n}"; },
     exitBadInput,
     "scene.json: line 2, column 14: JSON has no comments: remove the // and the rest of its "
     "line"},
    {"a /* comment */", [](SceneFixture& f) { f.rawScene = "/* the hall */ {\"room\": 2}"; },
     exitBadInput,
     "scene.json: line 1, column 1: JSON has no comments: remove the /* and everything up to "
     "its */"},
    {"a comma after the last field, reported at the comma",
     [](SceneFixture& f) { f.rawScene = "{\n  \"room\": 2,\n  \"player\": 0,\n}"; }, exitBadInput,
     "scene.json: line 3, column 14: a comma after the last field of an object, which JSON does "
     "not allow: remove it"},
    {"a comma after the last value of an array",
     [](SceneFixture& f) { f.rawScene = "{\"walkBehindBaselines\": [1, 2,]}"; }, exitBadInput,
     "scene.json: line 1, column 30: a comma after the last value of an array"},
    {"a hexadecimal number", [](SceneFixture& f) { f.rawScene = "{\"room\": 0x80}"; }, exitBadInput,
     "scene.json: line 1, column 10: 0x80 is a hexadecimal number, and JSON has only decimal "
     "ones; write it in decimal (128)"},
    {"a hexadecimal number of 16 digits",
     [](SceneFixture& f) { f.rawScene = "{\"room\": 0x8000000000000000}"; }, exitBadInput,
     "scene.json: line 1, column 10: 0x8000000000000000 is a hexadecimal number, and JSON has "
     "only decimal ones; write it in decimal (9223372036854775808)\n"},
    {"a hexadecimal number beyond 64 bits",
     [](SceneFixture& f) { f.rawScene = "{\"room\": 0x10000000000000000}"; }, exitBadInput,
     "scene.json: line 1, column 10: 0x10000000000000000 is a hexadecimal number, and JSON has "
     "only decimal ones; write it in decimal\n"},
    {"single quotes", [](SceneFixture& f) { f.rawScene = "{'room': 2}"; }, exitBadInput,
     "scene.json: line 1, column 2: JSON takes names and text in double quotes (\"), not single "
     "quotes"},
    {"a comma, slashes and a brace inside strings are not taken for JSON's limits",
     [](SceneFixture& f) { f.rawScene = "{\"background\": \"a,}//b/*\", \"note\": \"0x1 '\" x}"; },
     exitBadInput, "scene.json: line 1, column 44: x is not a value JSON knows"},
    {"a byte that is not text, shown as a code",
     [](SceneFixture& f) { f.rawScene = "{\"room\": \"\xff\"}"; }, exitBadInput,
     "scene.json: line 1, column 11: not valid JSON: invalid string: ill-formed UTF-8 byte; last "
     "read: '\"\\xFF'"},

    // What JSON's own reader stops at, in a maker's words, where to change it.
    {"True in capitals",
     [](SceneFixture& f) { f.rawScene = "{\n  \"room\": 2,\n  \"ShowPlayerCharacter\": True\n}"; },
     exitBadInput,
     "scene.json: line 3, column 26: True is not a value JSON knows: write true, in small letters "
     "and without quotes\n"},
    {"a comma missing between two fields",
     [](SceneFixture& f) { f.rawScene = "{\n  \"room\": 2\n  \"player\": 0\n}"; }, exitBadInput,
     "scene.json: line 3, column 3: a comma is missing here, between two fields; put a comma at "
     "the end of line 2\n"},
    {"a comma missing between two values of a list",
     [](SceneFixture& f) {
         f.rawScene = "{\"walk\": [\n  {\"X\": 1, \"Y\": 2}\n  {\"X\": 3, \"Y\": 4}\n]}";
     },
     exitBadInput,
     "scene.json: line 3, column 3: a comma is missing here, between two values; put a comma at "
     "the end of line 2\n"},
    {"a comma missing on one line",
     [](SceneFixture& f) { f.rawScene = "{\"room\": 2 \"player\": 0}"; }, exitBadInput,
     "scene.json: line 1, column 12: a comma is missing here, between two fields; put a comma "
     "before this one\n"},
    {"typographic quotes from a word processor",
     [](SceneFixture& f) { f.rawScene = "{\n  \u201croom\u201d: 2\n}"; }, exitBadInput,
     "scene.json: line 2, column 3: \u201c is a typographic quote, as a word processor writes it; "
     "JSON takes only plain double quotes (\"): retype the quotes"},
    {"a text closed by a typographic quote",
     [](SceneFixture& f) {
         f.rawScene = "{\n  \"background\": \"b\u00e4ck.png\u201d,\n  \"room\": 2\n}";
     },
     exitBadInput,
     "scene.json: line 2, column 26: \u201d is a typographic quote, as a word processor writes it, "
     "and does not end a text"},
    // Reported at the line break, on the line of the text, not on the next.
    {"a line break inside a text",
     [](SceneFixture& f) { f.rawScene = "{\n  \"room\": 2,\n  \"background\": \"bg\n.png\"\n}"; },
     exitBadInput,
     "scene.json: line 3, column 20: the text \"bg is not closed before the end of its line: end "
     "it with a double quote (\") on that line\n"},

    // Files that are not scene files at all.
    {"a PNG picture given as the scene",
     [](SceneFixture& f) {
         const std::vector<uint8_t> png = rgbaPng(2, 2, 0xFF000000u);
         // Built from a pair of iterators because the PNG contains zero bytes, at which a C string
         // would end.
         f.rawScene = std::string(png.begin(), png.end());
     },
     exitBadInput,
     "scene.json (scene): a PNG picture, not a scene file; give the scene's .json file, which "
     "names the pictures"},
    {"a program given as the scene",
     [](SceneFixture& f) { f.rawScene = std::string("MZ\x90\0\x03\0\0\0", 8); }, exitBadInput,
     "scene.json (scene): not a text file (byte 3, at line 1, column 3, is a control character); "
     "a scene file is JSON text"},
    {"a scene saved as UTF-16",
     [](SceneFixture& f) { f.rawScene = std::string("\xff\xfe{\0}\0", 6); }, exitBadInput,
     "scene.json (scene): saved as UTF-16 text; save it as UTF-8"},

    // Unknown fields: the name meant, when one is close, or the list.
    {"a misspelt character field",
     [](SceneFixture& f) { f.scene["characters"][0]["Transparancy"] = 0; }, exitBadInput,
     "scene.json: characters[0].Transparancy: unknown field; did you mean \"Transparency\"?"},
    {"a name in the wrong case",
     [](SceneFixture& f) { f.scene["objects"][0]["ignoreWalkBehinds"] = true; }, exitBadInput,
     "scene.json: objects[0].ignoreWalkBehinds: unknown field; did you mean "
     "\"IgnoreWalkbehinds\"? (names are case-sensitive)"},
    // A name of four letters gets a suggestion for one slip only: "Ruum"
    // is two from "room".
    {"a short name two slips from a field", [](SceneFixture& f) { f.scene["Ruum"] = 2; },
     exitBadInput,
     "scene.json: Ruum: unknown field; a scene takes room, background, walkBehindMask"},
    {"a short name one slip from a field", [](SceneFixture& f) { f.scene["Rom"] = 2; },
     exitBadInput, "scene.json: Rom: unknown field; did you mean \"room\"?"},
    {"a field nothing is close to", [](SceneFixture& f) { f.scene["objects"][0]["Colour"] = 3; },
     exitBadInput,
     "scene.json: objects[0].Colour: unknown field; an object takes X, Y, Image, Visible, "
     "Transparency, Baseline, IgnoreWalkbehinds"},
};

// Each name of the older format, and the script's name for a sprite, gets
// the name it has now; a property of the other kind of thing is named as
// such.
struct RenamedField {
    // Also the key in the scene; the old name is put into the first entry of that list.
    const char* kind;  // "objects", "characters" or "walk"
    const char* name;
    // A Json value, so a row can give a number or a boolean.
    Json value;
    const char* message;
};

const RenamedField renamedFields[] = {
    {"objects", "on", 0, "objects[0].on: \"on\" is now \"Visible\" (true or false)"},
    {"objects", "transparent", 100,
     "objects[0].transparent: \"transparent\" is now \"Transparency\" (0 to 100)"},
    {"objects", "transparency", 100, "\"transparency\" is now \"Transparency\""},
    {"objects", "flags", 2,
     "objects[0].flags: \"flags\" is now \"IgnoreWalkbehinds\" (true or false; it was flags 2)"},
    {"objects", "sprite", 1, "objects[0].sprite: \"sprite\" is now \"Image\" (the sprite number)"},
    {"objects", "Graphic", 1, "the sprite number is \"Image\", as the editor calls it"},
    {"objects", "x", 1, "objects[0].x: \"x\" is now \"X\""},
    {"objects", "baseline", 5, "objects[0].baseline: \"baseline\" is now \"Baseline\""},
    {"objects", "Room", 2,
     "objects[0].Room: objects have no \"Room\": every object is in the room"},
    {"characters", "transparency", 100, "\"transparency\" is now \"Transparency\" (0 to 100)"},
    {"characters", "transparent", 100,
     "characters[0].transparent: \"transparent\" is now \"Transparency\""},
    {"characters", "flags", 128,
     "characters[0].flags: \"flags\" is now \"IgnoreWalkbehinds\" (true or false; it was flags "
     "0x80)"},
    {"characters", "room", 2, "characters[0].room: \"room\" is now \"Room\""},
    {"characters", "y", 3, "characters[0].y: \"y\" is now \"Y\""},
    {"characters", "Visible", false,
     "characters[0].Visible: characters have no \"Visible\": to hide the player, set the "
     "scene's \"ShowPlayerCharacter\" to false, as the room's property of that name"},
    {"characters", "on", 0,
     "characters[0].on: characters have no \"on\": to hide the player, set the scene's "
     "\"ShowPlayerCharacter\" to false"},
    {"walk", "x", 1, "walk[0].x: \"x\" is now \"X\""},
};

// Writes the fixture, runs it into an output folder that holds an earlier
// run's picture, and expects the one-line error, its exit code, and the
// folder as it was.
void expectRefused(const BadScene& bad) {
    // The checks below are EXPECT and not ASSERT, so a failing row reports everything that is
    // wrong with it and the table goes on to the next row. Each failure message carries the row's
    // own description.
    ScratchFolder folder;
    SceneFixture fixture;
    bad.spoil(fixture);
    // Files are written first, then folders, sizes and links, because resizing needs an existing
    // file and the other two need their names to be free.
    folder.write("scene.json", fixture.rawScene ? *fixture.rawScene : fixture.scene.dump());
    for (const auto& file : fixture.files) {
        folder.write(file.first, file.second);
    }
    for (const std::string& name : fixture.folders) {
        std::filesystem::create_directory(folder.path() / name);
    }
    for (const auto& grown : fixture.grownTo) {
        std::filesystem::resize_file(folder.path() / grown.first, grown.second);
    }
    for (const auto& link : fixture.links) {
        // The pair holds the link and then its target, while create_symlink takes the target
        // first.
        std::filesystem::create_symlink(link.second, folder.path() / link.first);
    }
    const std::filesystem::path out = folder.path() / "out";
    // A run that cleared out old pictures before it had checked the scene would lose this one, and
    // the comparison at the end would show it.
    folder.write("out/frame-000.png", std::string("an earlier run's frame"));
    // The list names the picture as the product of an earlier run, which puts the folder in the
    // state a finished run leaves behind.
    folder.write(std::string("out/") + lastRunListName, std::string("frame-000.png\n"));
    // Taken after the last preparation and before the run; otherwise the test's own writes would
    // count as changes.
    const Snapshot before = snapshotOf(out);
    const Outcome run = runWith({"--out", out.string(), (folder.path() / "scene.json").string()});
    EXPECT_EQ(run.exitCode, bad.exitCode) << bad.what;
    EXPECT_NE(run.err.find(bad.message), std::string::npos) << bad.what << ": the error was\n"
                                                            << run.err;
    // Exactly one line end: neither a second message nor a line left open is accepted.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << bad.what;
    // Nothing on standard output means the scene was refused before any table or file name was
    // printed.
    EXPECT_EQ(run.out, "") << bad.what;
    EXPECT_EQ(changesBetween(before, snapshotOf(out)), "") << bad.what;
}

// The rows share one test, and an exception thrown while a row is prepared ends it with the
// remaining rows not run.
TEST(SceneFile, EachBadSceneIsRefusedWithItsMessageAndWritesNothing) {
    for (const BadScene& bad : badScenes) {
        expectRefused(bad);
    }
}

TEST(SceneFile, OldAndOtherNamesAreRefusedWithTheNameToUse) {
    for (const RenamedField& renamed : renamedFields) {
        // Kept in a local string because the BadScene built below holds just a pointer to its
        // characters. The string and the captured renamed both last until expectRefused returns.
        const std::string what = std::string(renamed.kind) + " " + renamed.name;
        expectRefused({what.c_str(),
                       [&renamed](SceneFixture& f) {
                           if (std::string(renamed.kind) == "walk") {
                               // The fixture has no walk, so one valid step is supplied. Otherwise
                               // the line below would create a step that holds nothing but the old
                               // name and so lacks X and Y.
                               f.scene["walk"] = Json::array({Json{{"X", 1}, {"Y", 2}}});
                           }
                           // The old name is added beside the fields already there and replaces
                           // none of them, so the entry is complete and the old name is its one
                           // mistake.
                           f.scene[renamed.kind][0][renamed.name] = renamed.value;
                       },
                       exitBadInput, renamed.message});
    }
}

// Writes the scene and its files and runs the program on them. It takes just scene and files from
// the fixture: rawScene, folders, links and grownTo are for expectRefused and have no effect here.
// The output folder is passed as text and may lie outside the scene's folder.
Outcome playFixtureInto(const SceneFixture& fixture, const ScratchFolder& folder,
                        const std::string& out) {
    folder.write("scene.json", fixture.scene.dump());
    for (const auto& file : fixture.files) {
        folder.write(file.first, file.second);
    }
    return runWith({"--out", out, (folder.path() / "scene.json").string()});
}

// Puts the output in "out" beside the scene. The caller owns the scratch folder, so the pictures
// are still there to look at after the call.
Outcome playFixture(const SceneFixture& fixture, const ScratchFolder& folder) {
    return playFixtureInto(fixture, folder, (folder.path() / "out").string());
}

// The counterpart of the table of bad scenes: if the unspoilt fixture were refused, a refusal
// there would say little about the change a row makes.
TEST(SceneFile, TheValidFixturePlays) {
    ScratchFolder folder;
    const Outcome run = playFixture(SceneFixture(), folder);
    ASSERT_EQ(run.exitCode, exitSuccess) << run.err;
    // the frame, areas.png and the list of what was written
    EXPECT_EQ(filesIn(folder.path() / "out"), 3u);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "out" / "frame-000.png"));
}

// A character's Transparency as the editor gives it, through the whole
// program: the engine stores it on its own scale, the plugin lists the
// character while a script reads it back below 100 (not at 99, which reads
// back as 100), the table says the Transparency it is drawn at, and the
// frame mixes its opaque red sprite with the blue background at that
// Transparency (alpha (255 * (100 - T) + 50) / 100).
TEST(SceneFile, ACharacterIsListedAndDrawnAtItsTransparency) {
    struct Case {
        const char* note;      // after the table's row, or null when not listed
        int32_t transparency;  // as the scene gives it
        uint32_t pixel;        // at (1, 2), where only its sprite lands
    };
    const Case cases[] = {
        {"", 0, 0xFFFF0000u},
        {"  drawn at Transparency 2", 1, 0xFFFB0203u},    // stored 247, alpha 250
        {"  drawn at Transparency 50", 50, 0xFF99334Cu},  // stored 125, alpha 128
        {"  drawn at Transparency 60", 60, 0xFF853D5Cu},  // stored 100, alpha 102
        {"  drawn at Transparency 62", 61, 0xFF813F5Fu},  // stored 97, alpha 97
        {"  drawn at Transparency 98", 98, 0xFF376496u},  // stored 5, alpha 5
        {nullptr, 99, 0xFF336699u},                       // stored 2, read back as 100
        {nullptr, 100, 0xFF336699u},                      // stored 255
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        SceneFixture fixture;
        fixture.scene["objects"] = Json::array();
        fixture.scene["characters"][0]["X"] = 100;  // the player, out of the picture
        fixture.scene["characters"].push_back(
            Json{{"X", 2}, {"Y", 3}, {"Image", 1}, {"Transparency", c.transparency}});
        const Outcome run = playFixture(fixture, folder);
        ASSERT_EQ(run.exitCode, exitSuccess) << c.transparency << ": " << run.err;
        const std::string row = "  character         1           3";
        const size_t at = run.out.find(row);
        if (c.note == nullptr) {
            EXPECT_EQ(at, std::string::npos) << c.transparency << "\n" << run.out;
        } else {
            EXPECT_EQ(run.out.find(row + c.note + "\n"), at) << c.transparency << "\n" << run.out;
            EXPECT_NE(at, std::string::npos) << c.transparency << "\n" << run.out;
        }
        const auto frame = readSpritePng(folder.path() / "out" / "frame-000.png", "frame", "frame");
        EXPECT_EQ(frame->pixel(1, 2), c.pixel) << c.transparency;
    }
}

// A room whose "show player character" is off hides the player: the plugin
// still lists it, and the preview, as the example script, does not draw it.
TEST(SceneFile, ShowPlayerCharacterFalseHidesThePlayerWhoStaysListed) {
    for (const bool shown : {true, false}) {
        ScratchFolder folder;
        SceneFixture fixture;
        fixture.scene["objects"] = Json::array();
        fixture.scene["ShowPlayerCharacter"] = shown;
        const Outcome run = playFixture(fixture, folder);
        ASSERT_EQ(run.exitCode, exitSuccess) << shown << ": " << run.err;
        const std::string row = std::string("  character         0           3") +
                                (shown ? "" : "  not drawn: hidden") + "\n";
        EXPECT_NE(run.out.find(row), std::string::npos) << shown << "\n" << run.out;
        const auto frame = readSpritePng(folder.path() / "out" / "frame-000.png", "frame", "frame");
        EXPECT_EQ(frame->pixel(1, 2), shown ? 0xFFFF0000u : 0xFF336699u) << shown;
    }
}

// The fixture's sprite made fully transparent: it draws nothing until
// DrawBoxBlur, which keeps a constant colour and makes every pixel opaque,
// has run on it.
TEST(SceneFile, BlurSpriteBlursTheNamedSpriteBeforeTheFrameIsDrawn) {
    // Each case differs only in its blurSprite field; the sprite, the scene and the pixel that is
    // read stay the same.
    struct Case {
        const char* what;
        // Empty leaves the field out of the scene altogether.
        std::optional<Json> blurSprite;
        // The object stands at X 1 with its lower edge at Y 2, so its 2 x 2 sprite covers (1, 0).
        // The walk-behind area lies in column 0 and does not reach this pixel.
        uint32_t expected;  // at (1, 0), where only the object's sprite lands
    };
    const Case cases[] = {
        {"no blur", std::nullopt, 0xFF336699u},
        {"blurred", Json{{"sprite", 1}, {"radius", 1}}, 0xFFFF0000u},
        // The plugin takes any radius of 0 or more, so the scene does too.
        {"blurred at the largest radius", Json{{"sprite", 1}, {"radius", 2147483647}}, 0xFFFF0000u},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        SceneFixture fixture;
        // Alpha is 0 but the red is kept. Drawn as it is, the sprite leaves the background's
        // 0xFF336699; blurred first, it becomes opaque 0xFFFF0000. If the blur came after the
        // drawing, the frame would still show the background.
        fixture.files["sprite.png"] = rgbaPng(2, 2, 0x00FF0000u);
        if (c.blurSprite) {
            fixture.scene["blurSprite"] = *c.blurSprite;
        }
        const Outcome run = playFixture(fixture, folder);
        ASSERT_EQ(run.exitCode, exitSuccess) << c.what << ": " << run.err;
        const auto frame = readSpritePng(folder.path() / "out" / "frame-000.png", "frame", "frame");
        EXPECT_EQ(frame->pixel(1, 0), c.expected) << c.what;
    }
}

// The engine's masks are palette pictures whose index is the area number;
// every bit depth a palette PNG may have reads as those indices, whatever
// the row filters, on a width that does not fill the last byte of a row.
TEST(MaskPicture, APalettePngReadsAsItsIndices) {
    // 13 pixels take 13, 26 and 52 bits at depths 1, 2 and 4, which leaves 3, 6 and 4 unused bits
    // at the end of each row. A reader that ran on into those bits would shift every row after the
    // first.
    const int32_t width = 13, height = 7;
    for (const int bitDepth : {1, 2, 4, 8}) {
        std::vector<uint8_t> indices;
        for (int32_t i = 0; i < width * height; ++i) {
            // The remainder keeps each index within what the depth can hold, and at 8 bits within
            // 15, since higher areas are refused. At depth 2, i = 6 gives 42 + 1 = 43, and 43 % 4
            // is 3. The i / 5 term breaks up the regular steps of 7.
            indices.push_back(static_cast<uint8_t>((i * 7 + i / 5) % std::min(16, 1 << bitDepth)));
        }
        ScratchFolder folder;
        folder.write("mask.png", palettePng(width, height, bitDepth, indices));
        const auto mask = readMaskPng(folder.path() / "mask.png", "walkBehindMask");
        // The size is asserted before any pixel is read, because the loops below rely on it to
        // stay inside the mask.
        ASSERT_EQ(mask->width, width);
        ASSERT_EQ(mask->height, height);
        std::vector<uint8_t> read;
        // Read row by row, the order in which the indices were generated, so the two vectors can
        // be compared directly.
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                read.push_back(mask->byte(x, y));
            }
        }
        EXPECT_EQ(read, indices) << bitDepth << " bits a pixel";
    }
}

// Empty picture-data chunks are left out before stb decodes a file, and
// nothing else changes: chunks after the end chunk, and a file that ends
// inside a chunk, are kept as they are for the readers to refuse.
TEST(PictureFile, EmptyPictureDataChunksAreLeftOut) {
    const std::vector<uint8_t> png = rgbaPng(2, 2, 0xFF102030u);
    std::vector<uint8_t> cut = png;
    cut.resize(cut.size() - 5);
    std::vector<uint8_t> trailing = png;
    trailing.insert(trailing.end(), {0, 0, 0, 0, 'I', 'D', 'A', 'T', 1, 2, 3, 4});
    struct Case {
        const char* what;
        std::vector<uint8_t> given;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {"no empty chunk", png, png},
        {"an empty first chunk", withChunk(png, "IDAT", "IDAT", {}), png},
        {"an empty last chunk", withChunk(png, "IEND", "IDAT", {}), png},
        {"an empty chunk of another type", withChunk(png, "IDAT", "tEXt", {}),
         withChunk(png, "IDAT", "tEXt", {})},
        {"an empty chunk after the end chunk", trailing, trailing},
        {"cut short", withChunk(cut, "IDAT", "IDAT", {}), cut},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(withoutEmptyPictureData(c.given), c.expected) << c.what;
    }
}

// areas.png shows each area of the mask in its own colour over the
// background, whether the mask is a palette or a greyscale picture, and the
// legend names each area with its colour, baseline and size; a scene
// without a mask has no areas.png.
TEST(SceneFile, AreasPngTintsEachWalkBehindAreaInItsColour) {
    const std::vector<uint8_t> areaOneOnTheLeft = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    struct Case {
        const char* what;
        std::optional<std::vector<uint8_t>> mask;
    };
    const Case cases[] = {
        {"greyscale mask", greyPng(4, 3, areaOneOnTheLeft)},
        {"palette mask", palettePng(4, 3, 4, areaOneOnTheLeft)},
        {"no mask", std::nullopt},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        SceneFixture fixture;
        if (c.mask) {
            fixture.files["mask.png"] = *c.mask;
        } else {
            fixture.files.erase("mask.png");
            fixture.scene.erase("walkBehindMask");
        }
        const Outcome run = playFixture(fixture, folder);
        ASSERT_EQ(run.exitCode, exitSuccess) << c.what << ": " << run.err;
        const std::filesystem::path areas = folder.path() / "out" / "areas.png";
        if (!c.mask) {
            EXPECT_FALSE(std::filesystem::exists(areas)) << c.what;
            EXPECT_EQ(run.out.find("walk-behind areas"), std::string::npos) << c.what;
            continue;
        }
        // Column 0 is area 1, column 1 its outline (black where (x + y) / 2
        // is even, white where odd), the rest the background.
        const auto picture = readSpritePng(areas, "areas", "areas");
        const uint32_t background = 0xFF336699u;
        const uint32_t tinted =
            blendPixel(background, (walkBehindAreaColour(1) & 0x00FFFFFFu) | 0x80000000u);
        ASSERT_NE(tinted, background);
        const uint32_t outline[] = {0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu};
        for (int32_t y = 0; y < 3; ++y) {
            EXPECT_EQ(picture->pixel(0, y), tinted) << c.what << " at (0, " << y << ")";
            EXPECT_EQ(picture->pixel(1, y), outline[y]) << c.what << " at (1, " << y << ")";
            EXPECT_EQ(picture->pixel(2, y), background) << c.what << " at (2, " << y << ")";
        }
        EXPECT_NE(run.out.find("walk-behind areas (areas.png):\n"
                               "   area  colour      baseline     pixels\n"
                               "      1  red                2          3\n"),
                  std::string::npos)
            << c.what << "\n"
            << run.out;
    }
}

// walkBehindBaselines may stop early: the areas it does not reach have
// baseline 0.
TEST(SceneFile, AShortListOfBaselinesLeavesTheOtherAreasAtZero) {
    ScratchFolder folder;
    SceneFixture fixture;
    // Only area 1 gets a value; areas 2 to 15 are left to the default.
    fixture.scene["walkBehindBaselines"] = Json::array({5});
    const Outcome run = playFixture(fixture, folder);
    ASSERT_EQ(run.exitCode, exitSuccess) << run.err;
    EXPECT_NE(run.out.find("      1  red                5          3\n"), std::string::npos)
        << run.out;
    // The first area of a collapsed run keeps a line of its own, so area 2 is listed and the text
    // in brackets begins at 3.
    EXPECT_NE(run.out.find("(areas 3 to 15, all at baseline 0)"), std::string::npos) << run.out;
}

TEST(SceneFile, AMissingSceneFileIsNamed) {
    ScratchFolder folder;
    const Outcome run = runWith(
        {"--out", (folder.path() / "out").string(), (folder.path() / "missing.json").string()});
    EXPECT_EQ(run.exitCode, exitBadInput);
    EXPECT_NE(run.err.find("missing.json (scene): no such file"), std::string::npos) << run.err;
    // Counted in the parent folder, so even an empty output folder would make this fail.
    EXPECT_EQ(filesIn(folder.path()), 0u);
}

TEST(SceneFile, TheExampleScenePlaysEveryStepOfItsWalk) {
    ScratchFolder folder;
    const std::filesystem::path out = folder.path() / "out";
    const Outcome run =
        runWith({"--out", textOf(out), std::string(VARNATHE_EXAMPLES_DIR) + "/garden/scene.json"});
    ASSERT_EQ(run.exitCode, exitSuccess) << run.err;
    for (const char* name : {"frame-000.png", "frame-004.png", "frame-004-blurred.png",
                             "contact-sheet.png", "areas.png"}) {
        EXPECT_TRUE(std::filesystem::exists(out / name)) << name;
        EXPECT_NE(run.out.find("out/" + std::string(name)), std::string::npos) << name;
    }
    EXPECT_EQ(filesIn(out), 9u);  // eight pictures and the list of what was written
    // The ghost at Transparency 50 is listed, and drawn so, in every frame.
    const std::string ghost = "  character         3         134  drawn at Transparency 50\n";
    size_t listed = 0;
    for (size_t at = run.out.find(ghost); at != std::string::npos;
         at = run.out.find(ghost, at + 1)) {
        ++listed;
    }
    EXPECT_EQ(listed, 5u) << run.out;
}

// Game makers' folders and pictures have names in their own languages: a
// scene folder, a picture and an output folder with accented, Polish and
// CJK letters play, are listed as given, and are named as given in errors.
TEST(SceneFile, NamesOutsideAsciiAreTakenAndShownAsGiven) {
    ScratchFolder folder;
    const std::string sceneFolder = "Zoë Łódź 東京";
    const std::string picture = "tło-ścian 背景.png";
    const std::string outFolder = "wyjście ñ 出力";
    // Names are converted with pathFromText and textOf instead of being handed to std::filesystem
    // as plain strings, because on Windows a path built from a narrow string is read in the
    // system's code page, which need not be UTF-8.
    std::filesystem::create_directory(folder.path() / pathFromText(sceneFolder));
    SceneFixture fixture;
    fixture.scene["background"] = picture;
    // Copied under its new name before the old entry is erased. Adding a key to a std::map leaves
    // references to its other entries valid, so the copy reads the right bytes.
    fixture.files[picture] = fixture.files["background.png"];
    fixture.files.erase("background.png");
    for (const auto& file : fixture.files) {
        // Every file sits beside scene.json in the named folder, since the scene refers to its
        // pictures by file name alone.
        folder.write(sceneFolder + "/" + file.first, file.second);
    }
    folder.write(sceneFolder + "/scene.json", fixture.scene.dump());
    const std::string scenePath = textOf(folder.path()) + "/" + sceneFolder + "/scene.json";
    const std::string out = textOf(folder.path()) + "/" + outFolder;

    const Outcome run = runWith({"--out", out, scenePath});
    ASSERT_EQ(run.exitCode, exitSuccess) << run.err;
    EXPECT_NE(run.out.find("scene: " + scenePath + "\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("  " + out + "/frame-000.png\n"), std::string::npos) << run.out;
    // Finding the file by its converted path shows that the name on disk is the one that was
    // printed.
    EXPECT_TRUE(std::filesystem::is_regular_file(pathFromText(out + "/frame-000.png")));

    // The second run uses the same scene with its background gone, and a different output folder,
    // so the first run's pictures play no part in it.
    std::filesystem::remove(folder.path() / pathFromText(sceneFolder + "/" + picture));
    const Outcome missing = runWith({"--out", out + "-2", scenePath});
    EXPECT_EQ(missing.exitCode, exitBadInput);
    // The expected text joins the folder as typed with the picture's name as the scene writes it,
    // then the field that named it.
    EXPECT_NE(missing.err.find(sceneFolder + "/" + picture + " (background): no such file"),
              std::string::npos)
        << missing.err;
}

// What a run prints: by default each table with a run of areas of one key
// that nothing else shares collapsed into one line, and a summary; with
// --verbose every entry; with --quiet only the files written.
TEST(CommandLine, TablesAreCompactByDefaultCompleteWhenVerboseAndAbsentWhenQuiet) {
    struct Case {
        const char* what;
        std::vector<std::string> arguments;  // "--out" and a fresh folder are added
        std::vector<std::string> shown;      // each in the output
        std::vector<std::string> notShown;   // none in the output
    };
    const Case cases[] = {
        {"the demo room",
         {},
         {"      0  walk-behind       4           0\n"
          "    ...  (areas 5 to 15, all at baseline 0)\n"
          "     12  object            3         100\n"
          // listed, and not drawn
          "     13  character         4         110  not drawn: hidden\n"
          "     14  walk-behind       3         120\n"
          "     15  object            6         126  not drawn: merged into the background\n"
          // two areas of one key, and an object sharing it: all listed
          "     16  walk-behind       1         150\n"
          "     17  walk-behind       2         150\n"
          "     18  object            5         150\n"
          "     19  character         5         158  drawn at Transparency 50\n",
          "\n8 frames played, 11 pictures written to ",
          std::string("plugin: Varnathe, from ") + VARNATHE_PLUGIN_PATH + "\n"},
         {"      5  walk-behind", "AGS_PluginV2"}},
        {"the demo room, verbose",
         {"--verbose"},
         {"      0  walk-behind       4           0\n"
          "      1  walk-behind       5           0\n",
          "     11  walk-behind      15           0\n"},
         {"..."}},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        std::vector<std::string> arguments = {"--out", textOf(folder.path() / "out")};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const Outcome run = runWith(arguments);
        ASSERT_EQ(run.exitCode, exitSuccess) << c.what << "\n" << run.err;
        for (const std::string& part : c.shown) {
            EXPECT_NE(run.out.find(part), std::string::npos) << c.what << ": no\n"
                                                             << part << "in\n"
                                                             << run.out;
        }
        for (const std::string& part : c.notShown) {
            EXPECT_EQ(run.out.find(part), std::string::npos) << c.what << ": " << part;
        }
    }

    // The fixture's areas 2 to 15 are at baseline 0; an object at y 0 shares
    // that key, so none of them is collapsed.
    ScratchFolder folder;
    SceneFixture fixture;
    fixture.scene["objects"][0]["Y"] = 0;
    const Outcome shared = playFixture(fixture, folder);
    ASSERT_EQ(shared.exitCode, exitSuccess) << shared.err;
    EXPECT_EQ(shared.out.find("..."), std::string::npos) << shared.out;
    EXPECT_NE(shared.out.find("  walk-behind      15           0\n"), std::string::npos)
        << shared.out;

    ScratchFolder quietFolder;
    const std::string out = textOf(quietFolder.path() / "out");
    const Outcome quiet = runWith({"--out", out, "--quiet"});
    ASSERT_EQ(quiet.exitCode, exitSuccess) << quiet.err;
    std::string expected;
    for (const char* name : {"frame-000.png", "frame-000-blurred.png", "frame-001.png",
                             "frame-002.png", "frame-003.png", "frame-004.png", "frame-005.png",
                             "frame-006.png", "frame-007.png", "contact-sheet.png", "areas.png"}) {
        expected += out + "/" + name + "\n";
    }
    EXPECT_EQ(quiet.out, expected);
    EXPECT_TRUE(quiet.err.empty()) << quiet.err;
}

// The progress line goes to standard error, rewritten in place once the
// run has taken longer than its delay, and is cleared before the list of
// files; with no delay given (not a terminal) there is none. Standard
// output is the same either way.
TEST(CommandLine, ProgressShowsOnStandardErrorOnlyWhenAskedAndIsCleared) {
    // Both runs write to the same folder with the same arguments, so the paths they print are
    // identical and their outputs can be compared as a whole.
    ScratchFolder folder;
    const std::vector<std::string> arguments = {"--out", textOf(folder.path() / "out")};
    std::ostringstream quietOut, quietErr, shownOut, shownErr;
    // Calls runPreview directly, first without settings and then with them, because the settings
    // decide whether progress is shown.
    ASSERT_EQ(runPreview(arguments, quietOut, quietErr), exitSuccess) << quietErr.str();
    // A delay of 0 ms makes the progress line appear from the first frame, so the test does not
    // depend on how long the run takes.
    ASSERT_EQ(runPreview(arguments, shownOut, shownErr,
                         RunSettings{std::chrono::milliseconds(0), std::nullopt}),
              exitSuccess)
        << shownErr.str();
    EXPECT_EQ(quietErr.str(), "");
    const std::string progress = shownErr.str();
    EXPECT_NE(progress.find("\rplaying frame 1 of 8"), std::string::npos) << progress;
    EXPECT_NE(progress.find("\rplaying frame 8 of 8"), std::string::npos) << progress;
    EXPECT_EQ(progress.find('\n'), std::string::npos) << "one line, rewritten in place";
    // The last 42 characters are a carriage return, 40 spaces that overwrite the line, and a
    // second return that leaves the cursor at the start, ready for whatever is printed next.
    EXPECT_EQ(progress.substr(progress.size() - 42), "\r" + std::string(40, ' ') + "\r");
    EXPECT_EQ(shownOut.str(), quietOut.str());
}

// A loadable library that has none of the plugin's entry points.
#if defined(_WIN32)
const char* const libraryWithoutExports = "C:\\windows\\system32\\user32.dll";
// A library the system's loader finds by name, but not in the working folder.
const char* const libraryOnTheLoadersPath = "user32.dll";
#else
const char* const libraryWithoutExports = USER32_LIBRARY_PATH;
// In the table below this bare name must fail with "cannot load". If it were handed to the
// system's loader as it stands, the library would be found and the error would be about its
// missing exports instead.
const char* const libraryOnTheLoadersPath = "libc.so.6";
#endif

// A command line that must be refused, with the exit code and the part of the message that tell
// one kind of mistake from another.
struct BadCommand {
    const char* what;
    std::vector<std::string> arguments;  // "--out" and a fresh folder are added
    int exitCode;
    const char* message;
};

TEST(CommandLine, BadCommandsAreRefusedAndWriteNothing) {
    const BadCommand commands[] = {
        {"unknown option", {"--colour"}, exitUsage, "unknown option --colour (see"},
        {"a misspelt option",
         {"--outt", "x"},
         exitUsage,
         "unknown option --outt; did you mean --out? (see"},
        {"a misspelt option with a value",
         {"--plugni=x.dll"},
         exitUsage,
         "unknown option --plugni; did you mean --plugin? (see"},
        {"quiet and verbose",
         {"--quiet", "--verbose"},
         exitUsage,
         "--quiet and --verbose cannot go together"},
        // A path with a space, not in quotes, reaches the program in two.
        {"two scenes",
         {"My", "Games\\scene.json"},
         exitUsage,
         "a second scene, Games\\scene.json, after My: a run plays one scene; put a path that "
         "holds spaces in double quotes"},
        {"plugin without a path", {"--plugin"}, exitUsage, "--plugin needs a value"},
        {"plugin that is not there",
         {"--plugin", "no-such-plugin.so"},
         exitBadPlugin,
         "no-such-plugin.so"},
        {"library that is not a plugin",
         {"--plugin", libraryWithoutExports},
         exitBadPlugin,
         "export AGS_PluginV2 not found"},
        {"plugin of another interface version",
         {"--plugin", WRONG_VERSION_PLUGIN_PATH},
         exitBadPlugin,
         "AGS_PluginV2 answers 2; the engine loads only plugins that answer 1"},
        {"plugin named without a folder, not in the working folder",
         {"--plugin", libraryOnTheLoadersPath},
         exitBadPlugin,
         "cannot load"},
        {"option given twice", {"--quiet", "-q"}, exitUsage, "--quiet is given twice"},
        {"output folder given twice", {"-o", "elsewhere"}, exitUsage, "--out is given twice"},
        {"option without a value after =", {"--plugin="}, exitUsage, "--plugin needs a value"},
        {"option that takes no value", {"--verbose=yes"}, exitUsage, "--verbose takes no value"},
        {"header with an output folder", {"--header"}, exitUsage, "--out has no use with --header"},
        {"options ended by --",
         {"--", "--version"},
         exitBadInput,
         "--version (scene): no such file"},
    };
    for (const BadCommand& command : commands) {
        ScratchFolder folder;
        folder.write("out/frame-000.png", std::string("an earlier run's frame"));
        folder.write(std::string("out/") + lastRunListName, std::string("frame-000.png\n"));
        const Snapshot before = snapshotOf(folder.path());
        std::vector<std::string> arguments = {"--out", (folder.path() / "out").string()};
        arguments.insert(arguments.end(), command.arguments.begin(), command.arguments.end());
        const Outcome run = runWith(arguments);
        EXPECT_EQ(run.exitCode, command.exitCode) << command.what;
        EXPECT_NE(run.err.find(command.message), std::string::npos) << command.what << "\n"
                                                                    << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << command.what << "\n"
                                                                       << run.err;
        EXPECT_EQ(changesBetween(before, snapshotOf(folder.path())), "") << command.what;
    }
    // --header plays nothing: a scene is a mistake there too.
    const Outcome headerWithScene = runWith({"--header", "a.json"});
    EXPECT_EQ(headerWithScene.exitCode, exitUsage);
    EXPECT_NE(headerWithScene.err.find("a scene has no use with --header"), std::string::npos)
        << headerWithScene.err;
}

// The output folder by -o, --out DIR and --out=DIR, and the plugin by a
// name without a folder, which is a file in the working folder (the tests
// run in the folder the plugin is built in).
TEST(CommandLine, OptionsTakeTheirValuesInEveryConventionalSpelling) {
    // Only the file name is kept from the built plugin's path, which makes it a name without a
    // folder.
    const std::string pluginFile = textOf(pathFromText(VARNATHE_PLUGIN_PATH).filename());
    struct Case {
        const char* what;
        // A function and not a fixed list, since the output folder is new for each case and one
        // spelling joins it to the option in a single argument.
        std::function<std::vector<std::string>(const std::string& out)> arguments;
    };
    const Case cases[] = {
        {"-o DIR",
         [](const std::string& out) {
             return std::vector<std::string>{"-o", out};
         }},
        {"--out=DIR",
         [](const std::string& out) { return std::vector<std::string>{"--out=" + out}; }},
        {"--plugin without a folder",
         [&pluginFile](const std::string& out) {
             return std::vector<std::string>{"--out", out, "--plugin", pluginFile};
         }},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        const std::string out = textOf(folder.path() / "out");
        const Outcome run = runWith(c.arguments(out));
        EXPECT_EQ(run.exitCode, exitSuccess) << c.what << "\n" << run.err;
        // The demo room has eight frames, so number 7 exists only if the run reached the end.
        EXPECT_TRUE(std::filesystem::exists(folder.path() / "out" / "frame-007.png")) << c.what;
    }
}

// --version and --help answer from the program alone: they load no plugin
// (not even a missing one), play nothing and write nothing.
struct InformationCommand {
    const char* what;
    std::vector<std::string> arguments;  // "--out" and a fresh folder are added
    std::string out;                     // the whole output, or a part of it
    // True compares the output exactly, so nothing may be printed beside the version line. False
    // only looks for the text somewhere in it, as for the longer help.
    bool wholeOutput;
};

TEST(CommandLine, VersionAndHelpPrintWithoutPlaying) {
    const std::string versionLine =
        std::string("varnathe-preview ") + VARNATHE_EXPECTED_VERSION + "\n";
    const InformationCommand commands[] = {
        {"version", {"--version"}, versionLine, true},
        {"version with a plugin that is not there",
         {"--plugin", "no-such-plugin.so", "--version"},
         versionLine,
         true},
        {"version before a scene", {"--version", "a.json"}, versionLine, true},
        {"help names --version", {"--help"}, "\n       varnathe-preview --version\n", false},
        {"help lists the exit codes", {"--help"}, "  5  standard output cannot be written", false},
        {"help says where the scene format is",
         {"--help"},
         "The scene format is described in scene-format.txt, beside this program in\n"
         "the editor's folder (Varnathe/preview/scene-format.txt).\n",
         false},
        {"help first", {"-h", "--version"}, "usage: varnathe-preview ", false},
        {"help names the default plugin as the release has it",
         {"--help"},
         "(default: " VARNATHE_EDITOR_FOLDER_PLUGIN "\n"
         "                     in the editor's folder, two folders up from this\n"
         "                     program); a name",
         false},
        {"help names the default output folder",
         {"--help"},
         "(default: a folder beside the\n"
         "                     scene named after it, SCENE-preview; for the demo\n"
         "                     room, demo-preview in the working folder)\n",
         false},
    };
    // What a game maker reads names only what they have: no build's file.
    const char* const neverShown[] = {"this build made", "VARNATHE.dll"};
    for (const InformationCommand& command : commands) {
        ScratchFolder folder;
        std::vector<std::string> arguments = {"--out", (folder.path() / "out").string()};
        arguments.insert(arguments.end(), command.arguments.begin(), command.arguments.end());
        const Outcome run = runWith(arguments);
        EXPECT_EQ(run.exitCode, exitSuccess) << command.what << "\n" << run.err;
        EXPECT_TRUE(run.err.empty()) << command.what << "\n" << run.err;
        if (command.wholeOutput) {
            EXPECT_EQ(run.out, command.out) << command.what;
        } else {
            EXPECT_NE(run.out.find(command.out), std::string::npos) << command.what << "\n"
                                                                    << run.out;
        }
        for (const char* part : neverShown) {
            EXPECT_EQ(run.out.find(part), std::string::npos) << command.what << ": " << part;
        }
        EXPECT_EQ(filesIn(folder.path()), 0u) << command.what;
    }
}

// An output folder that cannot be written is refused before anything is
// played or printed: nothing on standard output, one line on standard
// error naming the folder as typed, and every folder as it was.
TEST(CommandLine, AnOutputFolderThatCannotBeWrittenIsRefusedBeforeAnythingIsPrinted) {
    struct Case {
        const char* what;
        // Joined to the scratch folder's path with a slash.
        const char* out;  // under the scratch folder
        const char* message;
        bool needsPermissions;  // the owner of a read-only folder cannot write it
    };
    // The expected texts end where the system's own reason or the folder concerned would follow,
    // as that part differs between systems.
    const Case cases[] = {
        {"a file", "taken", "taken: cannot be the output folder: it is not a folder", false},
        {"a folder under a file", "taken/pictures",
         "taken/pictures: cannot create the folder: ", false},
        {"a read-only folder", "read-only", "read-only: cannot be written into: ", true},
        {"a folder to make in a read-only folder", "read-only/new/pictures",
         "read-only/new/pictures: cannot create the folder (at ", true},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        folder.write("taken", std::string("a file, not a folder"));
        folder.write("read-only/frame-000.png", std::string("an earlier run's frame"));
        // Removes only the owner's permission to write; reading stays possible, which the
        // snapshots need.
        std::filesystem::permissions(folder.path() / "read-only",
                                     std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::remove);
        // Where permissions do not bind (an administrator, wine's file
        // system), a read-only folder is writable and has no case to test.
        const bool bound = !std::ofstream(folder.path() / "read-only" / "probe").is_open();
        if (c.needsPermissions && !bound) {
            std::filesystem::remove(folder.path() / "read-only" / "probe");
        }
        if (!c.needsPermissions || bound) {
            // Taken after the probe and after the folder's permissions were set, so neither shows
            // up as a change made by the run.
            const Snapshot before = snapshotOf(folder.path());
            // Each folder is tried with the demo room and with a scene, since both must be refused
            // before they print anything.
            for (const bool withScene : {false, true}) {
                // The scene has a folder of its own, so writing its files does not alter the
                // folder that is being compared.
                ScratchFolder sceneFolder;
                const Outcome run = withScene
                                        ? playFixtureInto(SceneFixture(), sceneFolder,
                                                          textOf(folder.path()) + "/" + c.out)
                                        : runWith({"--out", textOf(folder.path()) + "/" + c.out});
                EXPECT_EQ(run.exitCode, exitCannotWrite) << c.what;
                EXPECT_EQ(run.out, "") << c.what;
                EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << "\n" << run.err;
                EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.what;
                EXPECT_EQ(changesBetween(before, snapshotOf(folder.path())), "") << c.what;
            }
        }
        // Given back before the scratch folder goes out of use: on POSIX systems the files in a
        // folder that its owner cannot write to cannot be deleted.
        std::filesystem::permissions(folder.path() / "read-only",
                                     std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
    }
}

// Mistakes that still make a room: each gets a warning on standard error,
// before the frames, and the scene plays all the same.
TEST(SceneFile, LikelyMistakesAreWarnedOfAndPlay) {
    struct Case {
        const char* what;
        std::function<void(SceneFixture&)> change;
        std::vector<std::string> warnings;  // each one line on standard error, in order
    };
    const Case cases[] = {
        {"the fixture", [](SceneFixture&) {}, {}},
        {"an area drawn and left at baseline 0",
         [](SceneFixture& f) {
             f.files["mask.png"] = greyPng(4, 3, {1, 0, 0, 3, 1, 0, 0, 3, 1, 0, 0, 0});
         },
         {"scene.json: walkBehindBaselines (area 3): area 3 is drawn in the walk-behind mask (2 "
          "pixels) but its baseline is 0, so it hides nothing; give it a baseline"}},
        {"areas drawn and no baselines at all",
         [](SceneFixture& f) {
             f.scene.erase("walkBehindBaselines");
             f.files["mask.png"] = greyPng(4, 3, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 15});
         },
         {"(area 1): area 1 is drawn in the walk-behind mask (1 pixel) but its baseline is 0",
          "(area 15): area 15 is drawn in the walk-behind mask (1 pixel) but its baseline is 0"}},
        {"baselines without a mask",
         [](SceneFixture& f) {
             f.scene.erase("walkBehindMask");
             f.files.erase("mask.png");
         },
         {"scene.json: walkBehindBaselines: given without a walkBehindMask, so no area is drawn "
          "and the baselines hide nothing; name the mask picture in walkBehindMask"}},
        {"neither mask nor baselines",
         [](SceneFixture& f) {
             f.scene.erase("walkBehindMask");
             f.scene.erase("walkBehindBaselines");
             f.files.erase("mask.png");
         },
         {}},
        {"an area drawn at a baseline below 0",
         [](SceneFixture& f) { f.scene["walkBehindBaselines"][0] = -5; },
         {"scene.json: walkBehindBaselines (area 1): area 1 is drawn in the walk-behind mask (3 "
          "pixels) but its baseline is -5, above the top of the room, so it hides nothing; give "
          "it a baseline from 1 to the room's height, 3"}},
        // The list holds 113 things beside the areas: 112 objects and the
        // player fill it.
        {"exactly as many shown things as the list holds",
         [](SceneFixture& f) {
             for (int32_t i = 1; i < 112; ++i) {
                 f.scene["objects"].push_back(thing(i));
             }
         },
         {}},
        // What the plugin does not list does not count: a character at
        // Transparency 100, one in another room and a hidden object.
        {"a full list beside things that are not listed",
         [](SceneFixture& f) {
             for (int32_t i = 1; i < 112; ++i) {
                 f.scene["objects"].push_back(thing(i));
             }
             f.scene["objects"].push_back(
                 Json{{"X", 0}, {"Y", 1}, {"Image", 1}, {"Visible", false}});
             f.scene["characters"].push_back(
                 Json{{"X", 0}, {"Y", 1}, {"Image", 1}, {"Transparency", 100}});
             f.scene["characters"].push_back(Json{{"X", 0}, {"Y", 1}, {"Image", 1}, {"Room", 9}});
         },
         {}},
        // A legal PNG may begin its picture data with an empty chunk.
        {"pictures whose first picture-data chunk is empty",
         [](SceneFixture& f) {
             for (const char* name : {"background.png", "sprite.png"}) {
                 f.files[name] = withChunk(f.files[name], "IDAT", "IDAT", {});
             }
             f.files["mask.png"] =
                 withChunk(palettePng(4, 3, 4, std::vector<uint8_t>(12, 1)), "IDAT", "IDAT", {});
         },
         {}},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        SceneFixture fixture;
        c.change(fixture);
        const Outcome run = playFixture(fixture, folder);
        EXPECT_EQ(run.exitCode, exitSuccess) << c.what << "\n" << run.err;
        EXPECT_TRUE(std::filesystem::exists(folder.path() / "out" / "frame-000.png")) << c.what;
        std::istringstream lines(run.err);
        size_t count = 0;
        for (std::string line; std::getline(lines, line); ++count) {
            ASSERT_LT(count, c.warnings.size()) << c.what << ": " << line;
            EXPECT_EQ(line.rfind("varnathe-preview: warning: ", 0), 0u) << c.what << ": " << line;
            EXPECT_NE(line.find(c.warnings[count]), std::string::npos) << c.what << ": " << line;
        }
        EXPECT_EQ(count, c.warnings.size()) << c.what << "\n" << run.err;
    }
}

// Paths come back as they were typed: the scene, the pictures it names
// (its folder as typed, then the name as written in the scene) and the
// output folder, in the tables, the list of files and the messages. A
// Windows path typed with backslashes keeps them.
TEST(CommandLine, PathsAreShownAsTyped) {
#if defined(_WIN32)
    const char separator = '\\';
#else
    const char separator = '/';
#endif
    ScratchFolder folder;
    std::string root = textOf(folder.path());
    // Turns the text into what a user would type on Windows. Elsewhere the separator is already a
    // slash and nothing changes.
    std::replace(root.begin(), root.end(), '/', separator);
    const std::string sceneFolder = root + separator + "my room" + separator;
    SceneFixture fixture;
    // The scene names its picture with a forward slash on every system, and that slash must
    // survive in messages next to backslashes typed on the command line.
    fixture.scene["background"] = "pictures/background.png";
    for (const auto& file : fixture.files) {
        // Only the background moves into the subfolder; the mask and the sprite stay beside
        // scene.json, where the scene still looks for them.
        folder.write("my room/" + (file.first == "background.png" ? "pictures/" : std::string()) +
                         file.first,
                     file.second);
    }
    folder.write("my room/scene.json", fixture.scene.dump());
    // Neither "out" nor "run 1" exists yet, so the run has to create both levels, and the space in
    // the name must come through unchanged.
    const std::string out = root + separator + "out" + separator + "run 1";
    const Outcome run = runWith({"--out", out, sceneFolder + "scene.json"});
    ASSERT_EQ(run.exitCode, exitSuccess) << run.err;
    // The line end is part of the searched text here and below, so extra characters after the path
    // would be noticed.
    EXPECT_NE(run.out.find("scene: " + sceneFolder + "scene.json\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("  " + out + separator + "frame-000.png\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(" pictures written to " + out + "\n"), std::string::npos) << run.out;

    std::filesystem::remove(folder.path() / "my room" / "pictures" / "background.png");
    const Outcome missing = runWith({"--out", out, sceneFolder + "scene.json"});
    EXPECT_EQ(missing.exitCode, exitBadInput);
    // On Windows the expected path mixes both separators: backslashes in the folder as typed, then
    // the slash from the scene. The colon and space in front keep the match from starting in the
    // middle of a longer path.
    EXPECT_NE(missing.err.find(": " + sceneFolder +
                               "pictures/background.png (background): no "
                               "such file\n"),
              std::string::npos)
        << missing.err;
}

// --header shows what the built library registers with an editor, one
// declaration a line; a library that cannot serve an editor is refused.
TEST(CommandLine, HeaderPrintsTheScriptHeaderTheLibraryRegisters) {
    // Neither a plugin nor an output folder is given: the library that is built is the default,
    // and "--out" would be refused together with "--header".
    const Outcome run = runWith({"--header"});
    EXPECT_EQ(run.exitCode, exitSuccess) << run.err;
    // Compared in full, so a change in the order, the parameter names or even the spacing of the
    // registered text fails here. The uneven spaces after commas are part of it.
    EXPECT_EQ(run.out,
              "import void DrawBoxBlur(int spriteD, int radius);\n"
              "import void ReadWalkBehindIntoSprite(int sprite,int bgsprite,int "
              "walkbehindBaseline);\n"
              "import int CalculateThings();\n"
              "import int Objindex(int i);\n"
              "import int Chrindex(int i);\n"
              "import int Walkindex(int i);\n"
              "import int Baseindex(int i);\n");

    // The same library is refused as when playing, but the message speaks of the editor instead of
    // the engine.
    const Outcome otherVersion = runWith({"--plugin", WRONG_VERSION_PLUGIN_PATH, "--header"});
    EXPECT_EQ(otherVersion.exitCode, exitBadPlugin);
    EXPECT_NE(otherVersion.err.find(std::string(WRONG_VERSION_PLUGIN_PATH) +
                                    ": AGS_PluginV2 answers 2; the editor loads only plugins "
                                    "that answer 1"),
              std::string::npos)
        << otherVersion.err;
    // No part of a header may be printed for a library that is refused.
    EXPECT_TRUE(otherVersion.out.empty());

    // This library loads but lacks the entry point, so the error has to name the missing export
    // and not a failure to load.
    const Outcome refused = runWith({"--plugin", libraryWithoutExports, "--header"});
    EXPECT_EQ(refused.exitCode, exitBadPlugin);
    EXPECT_NE(
        refused.err.find(std::string(libraryWithoutExports) + ": export AGS_PluginV2 not found"),
        std::string::npos)
        << refused.err;
    EXPECT_TRUE(refused.out.empty());
}
}  // namespace

namespace {
// Runs with the working folder set to `folder`, as a game maker's command
// prompt would be, and back where it was at the end.
class InWorkingFolder {
public:
    explicit InWorkingFolder(const std::filesystem::path& folder)
        : saved(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~InWorkingFolder() { std::filesystem::current_path(saved); }
    InWorkingFolder(const InWorkingFolder&) = delete;
    InWorkingFolder& operator=(const InWorkingFolder&) = delete;

private:
    std::filesystem::path saved;
};

#if defined(_WIN32)
const char* const systemSeparator = "\\";
#else
const char* const systemSeparator = "/";
#endif

// Without --out the pictures go beside the scene, into a folder named
// after it, and the demo room's into demo-preview in the working folder;
// the names listed take the system's separator when none was typed, and
// the summary gives the folder's full path when it was typed relative.
TEST(CommandLine, WithoutOutThePicturesGoBesideTheScene) {
    struct Case {
        const char* what;
        std::vector<std::string> arguments;  // run in the scratch folder
        std::string folder;                  // where the pictures go, as shown
    };
    // The working folder changes: the build's plugin by its full path.
    const std::string plugin =
        textOf(std::filesystem::absolute(pathFromText(VARNATHE_PLUGIN_PATH)));
    const std::string typedFolder = std::string("my room") + systemSeparator;
    const Case cases[] = {
        {"a scene in the working folder",
         {"--quiet", "--plugin", plugin, "hall.json"},
         "hall-preview"},
        {"a scene in a folder",
         {"--quiet", "--plugin", plugin, typedFolder + "hall.json"},
         typedFolder + "hall-preview"},
        {"the demo room", {"--quiet", "--plugin", plugin}, "demo-preview"},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        SceneFixture fixture;
        for (const std::string& at : {std::string(), std::string("my room/")}) {
            folder.write(at + "hall.json", fixture.scene.dump());
            for (const auto& file : fixture.files) {
                folder.write(at + file.first, file.second);
            }
        }
        Outcome run;
        {
            const InWorkingFolder working(folder.path());
            run = runWith(c.arguments);
        }
        ASSERT_EQ(run.exitCode, exitSuccess) << c.what << "\n" << run.err;
        EXPECT_EQ(run.out.rfind(c.folder + systemSeparator + "frame-000.png\n", 0), 0u)
            << c.what << "\n"
            << run.out;
        EXPECT_TRUE(std::filesystem::is_regular_file(folder.path() / pathFromText(c.folder) /
                                                     "frame-000.png"))
            << c.what;
        if (c.what == cases[0].what) {
            std::vector<std::string> loud = c.arguments;
            loud.erase(loud.begin());  // not --quiet
            const InWorkingFolder working(folder.path());
            const Outcome shown = runWith(loud);
            const std::string full =
                (std::filesystem::current_path() / "hall-preview").lexically_normal().u8string();
            EXPECT_NE(shown.out.find(" pictures written to hall-preview (" + full + ")\n"),
                      std::string::npos)
                << shown.out;
        }
    }
}

// A run never writes over a file it reads, nor over one of its own names
// that it did not write: it is refused before anything is played or
// printed, names the file, and changes nothing.
TEST(OutputFolder, ARunNeverWritesOverItsInputsOrFilesItDidNotWrite) {
    struct Case {
        const char* what;
        std::function<void(SceneFixture&, const ScratchFolder&)> prepare;
        std::string out;  // under the scratch folder, where the scene is too
        std::string message;
    };
    const auto rename = [](SceneFixture& f, const std::string& field, const std::string& from,
                           const std::string& to) {
        f.files[to] = f.files[from];
        f.files.erase(from);
        if (field == "sprites") {
            f.scene["sprites"]["1"] = to;
        } else {
            f.scene[field] = to;
        }
    };
    const Case cases[] = {
        {"a background named areas.png, the output folder the scene's",
         [&](SceneFixture& f, const ScratchFolder&) {
             rename(f, "background", "background.png", "areas.png");
         },
         "", "areas.png: this run reads it ("},
        {"the output folder spelt another way",
         [&](SceneFixture& f, const ScratchFolder& folder) {
             rename(f, "walkBehindMask", "mask.png", "areas.png");
             folder.write("sub/keep", std::string("a folder to pass through"));
         },
         "sub/..", "sub/../areas.png: this run reads it ("},
        // Listed by an earlier run, and read by this one all the same.
        {"a sprite named as a listed frame",
         [&](SceneFixture& f, const ScratchFolder& folder) {
             rename(f, "sprites", "sprite.png", "frame-000.png");
             folder.write(lastRunListName, std::string("frame-000.png\n"));
         },
         "", "frame-000.png: this run reads it ("},
        // The last run's eighth frame would be retired: it is read instead.
        {"a sprite named as a picture the run would retire",
         [&](SceneFixture& f, const ScratchFolder& folder) {
             rename(f, "sprites", "sprite.png", "frame-007.png");
             folder.write(lastRunListName, std::string("frame-000.png\nframe-007.png\n"));
         },
         "", "frame-007.png: this run reads it ("},
        {"a picture of the maker's own with no list",
         [](SceneFixture&, const ScratchFolder& folder) {
             folder.write("out/frame-000.png", std::string("the maker's own picture"));
         },
         "out",
         "out/frame-000.png: a file the preview did not write has this name, and the run "
         "would write over it; move it away or choose another output folder with --out; "
         "nothing was played"},
        {"a picture the list does not name",
         [](SceneFixture&, const ScratchFolder& folder) {
             folder.write("out/areas.png", std::string("the maker's own picture"));
             folder.write(std::string("out/") + lastRunListName, std::string("frame-000.png\n"));
         },
         "out", "out/areas.png: a file the preview did not write has this name"},
        {"a file of a name the run works under",
         [](SceneFixture&, const ScratchFolder& folder) {
             folder.write("out/.frame-000.png.part", std::string("the maker's own file"));
         },
         "out", "out/.frame-000.png.part: the preview works under this name, and a file has it"},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        SceneFixture fixture;
        c.prepare(fixture, folder);
        folder.write("scene.json", fixture.scene.dump());
        for (const auto& file : fixture.files) {
            folder.write(file.first, file.second);
        }
        const Snapshot before = snapshotOf(folder.path());
        const std::string out = textOf(folder.path()) + (c.out.empty() ? "" : "/" + c.out);
        const Outcome run = runWith({"--out", out, textOf(folder.path() / "scene.json")});
        EXPECT_EQ(run.exitCode, exitCannotWrite) << c.what << "\n" << run.err;
        EXPECT_NE(run.err.find(textOf(folder.path()) + "/" + c.message), std::string::npos)
            << c.what << "\n"
            << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.what;
        EXPECT_EQ(run.out, "") << c.what;
        EXPECT_EQ(changesBetween(before, snapshotOf(folder.path())), "") << c.what;
    }
}
}  // namespace
