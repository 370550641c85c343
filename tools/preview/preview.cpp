#include "preview.h"

#include <filesystem>
#include <iomanip>
#include <optional>
#include <sstream>
#include <utility>

#include "demo_room.h"
#include "editor_view.h"
#include "frame_player.h"
#include "picture_file.h"
#include "preview_error.h"
#include "scene_file.h"

namespace {
constexpr const char* usage =
    "usage: varnathe-preview [--plugin LIBRARY] [--out FOLDER] [SCENE.json]\n"
    "       varnathe-preview [--plugin LIBRARY] --header\n"
    "       varnathe-preview --version\n"
    "Plays the built-in demo room, or SCENE.json, through the plugin and writes\n"
    "each frame as a PNG into FOLDER (default: preview). With --header, prints\n"
    "the script header that the plugin offers the editor instead. With\n"
    "--version, prints the version of Varnathe this program was built with.\n";
constexpr int32_t contactSheetGap = 4;

struct Options {
    std::string plugin = VARNATHE_PLUGIN_PATH;
    std::filesystem::path outFolder = "preview";
    std::optional<std::filesystem::path> scene;
    bool help = false;
    bool version = false;
    bool header = false;
};

Options parseArguments(const std::vector<std::string>& arguments) {
    Options options;
    for (size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        const bool takesValue = argument == "--plugin" || argument == "--out";
        if (takesValue && index + 1 == arguments.size()) {
            throw PreviewError(exitUsage, argument + " needs a value");
        }
        if (argument == "--plugin") {
            options.plugin = arguments[++index];
        } else if (argument == "--out") {
            options.outFolder = std::filesystem::u8path(arguments[++index]);
        } else if (argument == "--header") {
            options.header = true;
        } else if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (argument.empty() || argument[0] == '-' || options.scene) {
            throw PreviewError(exitUsage, "unexpected argument " + argument);
        } else {
            options.scene = std::filesystem::u8path(argument);
        }
    }
    return options;
}

void printTable(std::ostream& out, const std::vector<DrawOrderEntry>& order) {
    out << "  entry  kind         number         key\n";
    for (size_t index = 0; index < order.size(); ++index) {
        const DrawOrderEntry& entry = order[index];
        out << "  " << std::setw(5) << index << "  " << std::left << std::setw(11)
            << kindName(entry.kind) << std::right << "  " << std::setw(6) << entry.number << "  "
            << std::setw(10) << entry.key << "\n";
    }
}

// One line per declaration, without the CR that ends each in the header.
void printHeader(const std::string& header, std::ostream& out) {
    for (char character : header) {
        if (character != '\r') {
            out << character;
        }
    }
}

std::string frameName(int32_t frame, const char* suffix) {
    std::ostringstream name;
    name << "frame-" << std::setw(3) << std::setfill('0') << frame << suffix << ".png";
    return name.str();
}

struct Output {
    std::filesystem::path path;
    std::vector<uint8_t> png;
};

int run(const Options& options, std::ostream& out) {
    Scene scene = options.scene ? readSceneFile(*options.scene) : demoScene();
    const std::vector<WalkStep> walk = scene.walk;
    const int32_t playerNumber = scene.room.player;
    FramePlayer framePlayer(options.plugin, std::move(scene));
    out << "plugin: " << framePlayer.pluginName() << " (AGS_PluginV2 = 1)\n";
    out << "scene: "
        << (options.scene ? options.scene->generic_string() : std::string("built-in demo room"))
        << "\n";

    std::vector<Output> outputs;
    std::vector<Picture> frames;
    for (int32_t frame = 0; frame < framePlayer.frameCount(); ++frame) {
        PlayedFrame played = framePlayer.play(frame);
        out << "\nframe " << frame;
        if (!walk.empty()) {
            out << ": character " << playerNumber << " (the player) at (" << walk[frame].x << ", "
                << walk[frame].y << ")";
        }
        out << "\n";
        printTable(out, played.order);
        outputs.push_back({options.outFolder / frameName(frame, ""), encodePng(played.picture)});
        if (played.blurred) {
            outputs.push_back(
                {options.outFolder / frameName(frame, "-blurred"), encodePng(*played.blurred)});
        }
        frames.push_back(std::move(played.picture));
    }
    if (frames.size() > 1) {
        outputs.push_back({options.outFolder / "contact-sheet.png",
                           encodePng(contactSheet(frames, contactSheetGap))});
    }

    std::error_code error;
    std::filesystem::create_directories(options.outFolder, error);
    if (error) {
        throw PreviewError(exitCannotWrite,
                           options.outFolder.generic_string() + ": cannot create the folder");
    }
    out << "\nwrote:\n";
    for (const Output& output : outputs) {
        writeFileAtomically(output.path, output.png);
        out << "  " << output.path.generic_string() << "\n";
    }
    return exitSuccess;
}
}  // namespace

int runPreview(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    try {
        const Options options = parseArguments(arguments);
        if (options.help) {
            out << usage;
            return exitSuccess;
        }
        if (options.version) {
            out << "varnathe-preview " << VARNATHE_VERSION << "\n";
            return exitSuccess;
        }
        if (options.header) {
            printHeader(registeredScriptHeader(options.plugin), out);
            return exitSuccess;
        }
        return run(options, out);
    } catch (const PreviewError& failure) {
        err << "varnathe-preview: " << failure.what() << "\n";
        if (failure.exitCode == exitUsage) {
            err << usage;
        }
        return failure.exitCode;
    } catch (const std::exception& failure) {
        err << "varnathe-preview: " << failure.what() << "\n";
        return exitBadInput;
    }
}
