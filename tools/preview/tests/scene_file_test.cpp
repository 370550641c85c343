// Scene files through the whole program (runPreview): the example scene
// plays, and each bad scene gets its message, its exit code and no output.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "picture_file.h"
#include "preview.h"
#include "preview_error.h"
#include "test_files.h"

namespace {
using Json = nlohmann::json;

struct Outcome {
    int exitCode;
    std::string out;
    std::string err;
};

Outcome runWith(const std::vector<std::string>& arguments) {
    std::ostringstream out, err;
    const int exitCode = runPreview(arguments, out, err);
    return {exitCode, out.str(), err.str()};
}

size_t filesIn(const std::filesystem::path& folder) {
    std::error_code error;
    if (!std::filesystem::exists(folder, error)) {
        return 0;
    }
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                             std::filesystem::directory_iterator()));
}

// A small valid scene: a 4 x 3 background, a mask with area 1 in its left
// column, one sprite, one object and the player.
struct SceneFixture {
    Json scene = Json::parse(R"({
        "room": 2,
        "background": "background.png",
        "walkBehindMask": "mask.png",
        "walkBehindBaselines": [2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0],
        "sprites": { "1": "sprite.png" },
        "objects": [ { "x": 1, "y": 2, "sprite": 1 } ],
        "characters": [ { "x": 2, "y": 3, "sprite": 1 } ],
        "player": 0
    })");
    std::optional<std::string> rawScene;  // replaces the JSON text when set
    std::vector<std::string> folders;     // made beside the files
    std::map<std::string, std::vector<uint8_t>> files = {
        {"background.png", rgbaPng(4, 3, 0xFF336699u)},
        {"mask.png", greyPng(4, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0})},
        {"sprite.png", rgbaPng(2, 2, 0xFFFF0000u)},
    };
};

struct BadScene {
    const char* what;
    std::function<void(SceneFixture&)> spoil;
    int exitCode;
    const char* message;  // part of the error line
};

Json thing(int32_t y) {
    return Json{{"x", 0}, {"y", y}, {"sprite", 1}};
}

const BadScene badScenes[] = {
    {"malformed JSON", [](SceneFixture& f) { f.rawScene = R"({"room": 2,)"; }, exitBadInput,
     "scene.json: malformed JSON"},
    {"not an object", [](SceneFixture& f) { f.rawScene = "[1, 2]"; }, exitBadInput,
     "scene.json: (top level): must be an object, not array"},
    {"misspelt field", [](SceneFixture& f) { f.scene["walkbehindMask"] = "mask.png"; },
     exitBadInput, "scene.json: walkbehindMask: unknown field"},
    {"misspelt object field", [](SceneFixture& f) { f.scene["objects"][0]["visible"] = 1; },
     exitBadInput, "scene.json: objects[0].visible: unknown field"},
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
     exitBadInput, "background.png (background): cannot be decoded"},
    {"background name of the wrong type", [](SceneFixture& f) { f.scene["background"] = 7; },
     exitBadInput, "scene.json: background: must be the name of a PNG file, not 7"},
    {"mask in colour", [](SceneFixture& f) { f.files["mask.png"] = rgbaPng(4, 3, 0xFF010101u); },
     exitBadInput, "mask.png (walkBehindMask): must be an 8-bit greyscale PNG"},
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
     "scene.json: walkBehindBaselines[2]: 2147483648 is out of range -2147483648 to 2147483647"},
    {"baseline below 32 bits",
     [](SceneFixture& f) { f.scene["walkBehindBaselines"][0] = -2147483649LL; }, exitBadInput,
     "scene.json: walkBehindBaselines[0]: -2147483649 is out of range"},
    {"baseline beyond 64 bits",
     [](SceneFixture& f) {
         f.rawScene = f.scene.dump();
         const std::string from = "\"walkBehindBaselines\":[2,";
         f.rawScene->replace(f.rawScene->find(from), from.size(),
                             "\"walkBehindBaselines\":[99999999999999999999,");
     },
     exitBadInput, "scene.json: walkBehindBaselines[0]: must be an integer"},
    {"fourteen baselines", [](SceneFixture& f) { f.scene["walkBehindBaselines"].erase(0); },
     exitBadInput, "scene.json: walkBehindBaselines: 14 values"},
    {"object baseline beyond 16 bits",
     [](SceneFixture& f) { f.scene["objects"][0]["baseline"] = 40000; }, exitBadInput,
     "scene.json: objects[0].baseline: 40000 is out of range -32768 to 32767"},
    {"object y not whole", [](SceneFixture& f) { f.scene["objects"][0]["y"] = 1.5; }, exitBadInput,
     "scene.json: objects[0].y: must be an integer"},
    {"object on beyond a byte", [](SceneFixture& f) { f.scene["objects"][0]["on"] = 256; },
     exitBadInput, "scene.json: objects[0].on: 256 is out of range 0 to 255"},
    {"object with an unknown sprite", [](SceneFixture& f) { f.scene["objects"][0]["sprite"] = 9; },
     exitBadInput, "scene.json: objects[0].sprite: no sprite 9 in sprites"},
    {"object without a position", [](SceneFixture& f) { f.scene["objects"][0].erase("x"); },
     exitBadInput, "scene.json: objects[0].x: missing"},
    {"character transparency beyond 16 bits",
     [](SceneFixture& f) { f.scene["characters"][0]["transparency"] = 32768; }, exitBadInput,
     "scene.json: characters[0].transparency: 32768 is out of range -32768 to 32767"},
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
    {"player in another room", [](SceneFixture& f) { f.scene["characters"][0]["room"] = 3; },
     exitBadInput,
     "scene.json: characters[0].room: the player must be in the room shown, 2, not 3"},
    {"more shown things than the list holds",
     [](SceneFixture& f) {
         for (int32_t i = 0; i < 113; ++i) {
             f.scene["objects"].push_back(thing(i));
         }
     },
     exitBadInput,
     "scene.json: objects, characters: 115 shown objects and characters; the draw-order list "
     "holds 113"},
    {"a walk too long",
     [](SceneFixture& f) {
         for (int32_t i = 0; i < 65; ++i) {
             f.scene["walk"].push_back(Json{{"x", 0}, {"y", i}});
         }
     },
     exitBadInput, "scene.json: walk: 65 steps; a walk has 1 to 64"},
    {"frames too large together",
     [](SceneFixture& f) {
         f.files["background.png"] = rgbaPng(1024, 1024, 0xFF000000u);
         f.files["mask.png"] = greyPng(1024, 1024, std::vector<uint8_t>(size_t{1024} * 1024));
         for (int32_t i = 0; i < 33; ++i) {
             f.scene["walk"].push_back(Json{{"x", 0}, {"y", i}});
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
     exitBadInput, "scene.json: blurSprite.radius: -1 is out of range 0 to 1000"},
};

TEST(SceneFile, EachBadSceneIsRefusedWithItsMessageAndWritesNothing) {
    for (const BadScene& bad : badScenes) {
        ScratchFolder folder;
        SceneFixture fixture;
        bad.spoil(fixture);
        folder.write("scene.json", fixture.rawScene ? *fixture.rawScene : fixture.scene.dump());
        for (const auto& file : fixture.files) {
            folder.write(file.first, file.second);
        }
        for (const std::string& name : fixture.folders) {
            std::filesystem::create_directory(folder.path() / name);
        }
        const std::filesystem::path out = folder.path() / "out";
        const Outcome run =
            runWith({"--out", out.string(), (folder.path() / "scene.json").string()});
        EXPECT_EQ(run.exitCode, bad.exitCode) << bad.what;
        EXPECT_NE(run.err.find(bad.message), std::string::npos) << bad.what << ": the error was\n"
                                                                << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << bad.what;
        EXPECT_FALSE(std::filesystem::exists(out)) << bad.what;
    }
}

Outcome playFixture(const SceneFixture& fixture, const ScratchFolder& folder) {
    folder.write("scene.json", fixture.scene.dump());
    for (const auto& file : fixture.files) {
        folder.write(file.first, file.second);
    }
    return runWith(
        {"--out", (folder.path() / "out").string(), (folder.path() / "scene.json").string()});
}

TEST(SceneFile, TheValidFixturePlays) {
    ScratchFolder folder;
    const Outcome run = playFixture(SceneFixture(), folder);
    ASSERT_EQ(run.exitCode, exitSuccess) << run.err;
    EXPECT_EQ(filesIn(folder.path() / "out"), 1u);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "out" / "frame-000.png"));
}

// The fixture's sprite made fully transparent: it draws nothing until
// DrawBoxBlur, which keeps a constant colour and makes every pixel opaque,
// has run on it.
TEST(SceneFile, BlurSpriteBlursTheNamedSpriteBeforeTheFrameIsDrawn) {
    struct Case {
        const char* what;
        std::optional<Json> blurSprite;
        uint32_t expected;  // at (1, 0), where only the object's sprite lands
    };
    const Case cases[] = {
        {"no blur", std::nullopt, 0xFF336699u},
        {"blurred", Json{{"sprite", 1}, {"radius", 1}}, 0xFFFF0000u},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        SceneFixture fixture;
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

TEST(SceneFile, AMissingSceneFileIsNamed) {
    ScratchFolder folder;
    const Outcome run = runWith(
        {"--out", (folder.path() / "out").string(), (folder.path() / "missing.json").string()});
    EXPECT_EQ(run.exitCode, exitBadInput);
    EXPECT_NE(run.err.find("missing.json (scene): no such file"), std::string::npos) << run.err;
    EXPECT_EQ(filesIn(folder.path()), 0u);
}

TEST(SceneFile, TheExampleScenePlaysEveryStepOfItsWalk) {
    ScratchFolder folder;
    const std::filesystem::path out = folder.path() / "out";
    const Outcome run =
        runWith({"--out", out.string(), std::string(VARNATHE_EXAMPLES_DIR) + "/garden/scene.json"});
    ASSERT_EQ(run.exitCode, exitSuccess) << run.err;
    for (const char* name :
         {"frame-000.png", "frame-004.png", "frame-004-blurred.png", "contact-sheet.png"}) {
        EXPECT_TRUE(std::filesystem::exists(out / name)) << name;
        EXPECT_NE(run.out.find("out/" + std::string(name)), std::string::npos) << name;
    }
    EXPECT_EQ(filesIn(out), 7u);
}

// A loadable library that has none of the plugin's entry points.
#if defined(_WIN32)
const char* const libraryWithoutExports = "user32.dll";
#else
const char* const libraryWithoutExports = USER32_LIBRARY_PATH;
#endif

struct BadCommand {
    const char* what;
    std::vector<std::string> arguments;  // "--out" and a fresh folder are added
    int exitCode;
    const char* message;
};

TEST(CommandLine, BadCommandsAreRefusedAndWriteNothing) {
    const BadCommand commands[] = {
        {"unknown option", {"--colour"}, exitUsage, "unexpected argument --colour"},
        {"two scenes", {"a.json", "b.json"}, exitUsage, "unexpected argument b.json"},
        {"plugin without a path", {"--plugin"}, exitUsage, "--plugin needs a value"},
        {"plugin that is not there",
         {"--plugin", "no-such-plugin.so"},
         exitBadPlugin,
         "no-such-plugin.so"},
        {"library that is not a plugin",
         {"--plugin", libraryWithoutExports},
         exitBadPlugin,
         "export AGS_PluginV2 not found"},
    };
    for (const BadCommand& command : commands) {
        ScratchFolder folder;
        std::vector<std::string> arguments = {"--out", (folder.path() / "out").string()};
        arguments.insert(arguments.end(), command.arguments.begin(), command.arguments.end());
        const Outcome run = runWith(arguments);
        EXPECT_EQ(run.exitCode, command.exitCode) << command.what;
        EXPECT_NE(run.err.find(command.message), std::string::npos) << command.what << "\n"
                                                                    << run.err;
        EXPECT_EQ(filesIn(folder.path()), 0u) << command.what;
    }
}

// --version and --help answer from the program alone: they load no plugin
// (not even a missing one), play nothing and write nothing.
struct InformationCommand {
    const char* what;
    std::vector<std::string> arguments;  // "--out" and a fresh folder are added
    std::string out;                     // the whole output, or a part of it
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
        {"help first", {"-h", "--version"}, "usage: varnathe-preview ", false},
    };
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
        EXPECT_EQ(filesIn(folder.path()), 0u) << command.what;
    }
}

TEST(CommandLine, AnOutputFolderThatCannotBeMadeLeavesNoPicture) {
    ScratchFolder folder;
    folder.write("taken", std::string("a file, not a folder"));
    const Outcome run = runWith({"--out", (folder.path() / "taken").string()});
    EXPECT_EQ(run.exitCode, exitCannotWrite);
    EXPECT_NE(run.err.find("taken: cannot create the folder"), std::string::npos) << run.err;
    EXPECT_EQ(filesIn(folder.path()), 1u);
}

// --header shows what the built library registers with an editor, one
// declaration a line; a library that cannot serve an editor is refused.
TEST(CommandLine, HeaderPrintsTheScriptHeaderTheLibraryRegisters) {
    const Outcome run = runWith({"--header"});
    EXPECT_EQ(run.exitCode, exitSuccess) << run.err;
    EXPECT_EQ(run.out,
              "import void DrawBoxBlur(int spriteD, int radius);\n"
              "import void ReadWalkBehindIntoSprite(int sprite,int bgsprite,int "
              "walkbehindBaseline);\n"
              "import int CalculateThings();\n"
              "import int Objindex(int i);\n"
              "import int Chrindex(int i);\n"
              "import int Walkindex(int i);\n"
              "import int Baseindex(int i);\n");

    const Outcome refused = runWith({"--plugin", libraryWithoutExports, "--header"});
    EXPECT_EQ(refused.exitCode, exitBadPlugin);
    EXPECT_NE(refused.err.find("not found"), std::string::npos) << refused.err;
    EXPECT_TRUE(refused.out.empty());
}
}  // namespace
