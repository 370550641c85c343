#include "preview.h"

#include <array>
#include <filesystem>
#include <iomanip>
#include <optional>
#include <sstream>
#include <utility>

#include "demo_room.h"
#include "editor_view.h"
#include "frame_player.h"
#include "output_folder.h"
#include "path_text.h"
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
            options.outFolder = pathFromText(arguments[++index]);
        } else if (argument == "--header") {
            options.header = true;
        } else if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (argument.empty() || argument[0] == '-' || options.scene) {
            throw PreviewError(exitUsage, "unexpected argument " + argument);
        } else {
            options.scene = pathFromText(argument);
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

// One line per walk-behind area the mask holds: its number, the colour it
// has in areas.png, its baseline and how many pixels it covers.
std::string areaLegend(const AGSBitmap& mask, const std::array<int32_t, 256>& baselines) {
    int64_t pixels[16] = {};
    for (int32_t y = 0; y < mask.height; ++y) {
        for (int32_t x = 0; x < mask.width; ++x) {
            const uint8_t area = mask.byte(x, y);
            if (area >= 1 && area <= 15) {
                ++pixels[area];
            }
        }
    }
    std::ostringstream legend;
    legend << "walk-behind areas (areas.png):\n"
           << "   area  colour      baseline     pixels\n";
    bool any = false;
    for (int32_t area = 1; area <= 15; ++area) {
        if (pixels[area] == 0) {
            continue;
        }
        any = true;
        legend << "  " << std::setw(5) << area << "  " << std::left << std::setw(8)
               << walkBehindAreaColourName(area) << std::right << "  " << std::setw(10)
               << baselines[area] << " " << std::setw(10) << pixels[area] << "\n";
    }
    if (!any) {
        legend << "  (none: the mask is all 0)\n";
    }
    return legend.str();
}

std::string frameName(int32_t frame, const char* suffix) {
    std::ostringstream name;
    name << "frame-" << std::setw(3) << std::setfill('0') << frame << suffix << ".png";
    return name.str();
}

void run(const Options& options, std::ostream& out) {
    Scene scene = options.scene ? readSceneFile(*options.scene) : demoScene();
    const std::vector<WalkStep> walk = scene.walk;
    const int32_t playerNumber = scene.room.player;
    std::optional<Picture> areas;
    std::string legend;
    if (scene.room.walkBehindMask) {
        const AGSBitmap& mask = *scene.room.walkBehindMask;
        areas = walkBehindAreas(*scene.room.sprites.at(backgroundSprite), mask);
        legend = areaLegend(mask, scene.room.walkBehindBaselines);
    }
    FramePlayer framePlayer(options.plugin, std::move(scene));
    out << "plugin: " << framePlayer.pluginName() << " (AGS_PluginV2 = 1)\n";
    out << "scene: " << (options.scene ? textOf(*options.scene) : std::string("built-in demo room"))
        << "\n";

    std::vector<OutputFile> outputs;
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
        outputs.push_back({frameName(frame, ""), encodePng(played.picture)});
        if (played.blurred) {
            outputs.push_back({frameName(frame, "-blurred"), encodePng(*played.blurred)});
        }
        frames.push_back(std::move(played.picture));
    }
    if (frames.size() > 1) {
        outputs.push_back({"contact-sheet.png", encodePng(contactSheet(frames, contactSheetGap))});
    }
    if (areas) {
        out << "\n" << legend;
        outputs.push_back({"areas.png", encodePng(*areas)});
    }

    writeOutputFolder(options.outFolder, outputs);
    out << "\nwrote:\n";
    for (const OutputFile& output : outputs) {
        out << "  " << textOf(options.outFolder / pathFromText(output.name)) << "\n";
    }
}
}  // namespace

int runPreview(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    try {
        const Options options = parseArguments(arguments);
        if (options.help) {
            out << usage;
        } else if (options.version) {
            out << "varnathe-preview " << VARNATHE_VERSION << "\n";
        } else if (options.header) {
            printHeader(registeredScriptHeader(options.plugin), out);
        } else {
            run(options, out);
        }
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
    // The work does not depend on who reads the output: the pictures are
    // written whether or not the tables could be; a lost table is still an
    // error of its own.
    out.flush();
    if (!out) {
        err << "varnathe-preview: standard output cannot be written (a closed pipe or a full "
               "disk); what it should have shown is lost\n";
        return exitCannotPrint;
    }
    return exitSuccess;
}
