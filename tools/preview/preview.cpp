#include "tools/preview/preview.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <iomanip>
#include <optional>
#include <sstream>
#include <utility>

#include "tools/preview/demo_room.h"
#include "tools/preview/editor_view.h"
#include "tools/preview/frame_player.h"
#include "tools/preview/output_folder.h"
#include "tools/preview/path_text.h"
#include "tools/preview/picture_file.h"
#include "tools/preview/plugin_file.h"
#include "tools/preview/preview_error.h"
#include "tools/preview/scene_file.h"
#include "tools/preview/spelling.h"

namespace {
constexpr const char* usage =
    "usage: varnathe-preview [--plugin LIBRARY] [--out FOLDER] [--quiet | --verbose] [SCENE.json]\n"
    "       varnathe-preview [--plugin LIBRARY] --header\n"
    "       varnathe-preview --version\n"
    "\n"
    "Plays the built-in demo room, or the room of SCENE.json, through the plugin\n"
    "and writes each frame as a PNG into FOLDER.\n"
    "\n"
    "options:\n"
    "  --plugin LIBRARY   the plugin to load (default: " VARNATHE_EDITOR_FOLDER_PLUGIN
    "\n"
    "                     in the editor's folder, two folders up from this\n"
    "                     program); a name without a folder is a file in the\n"
    "                     working folder\n"
    "  -o, --out FOLDER   where the pictures go (default: a folder beside the\n"
    "                     scene named after it, SCENE-preview; for the demo\n"
    "                     room, demo-preview in the working folder)\n"
    "  -q, --quiet        print only the files written, and errors\n"
    "  -v, --verbose      list every entry of every table\n"
    "  --header           print the script header the plugin offers the editor\n"
    "                     and play nothing\n"
    "  --version          print the version of Varnathe this program was built with\n"
    "  -h, --help         print this help\n"
    "  --                 end of the options: what follows is the scene\n"
    "An option takes its value as the next argument or after '=' (--out=FOLDER).\n"
    "Put a path that holds spaces in double quotes: \"My Games\\garden\\scene.json\".\n"
    "A run never writes over the files it reads, nor over a file of its own\n"
    "names that it did not write itself.\n"
    "\n"
    "exit codes:\n"
    "  0  frames played and written\n"
    "  1  a scene file or a picture it names is missing or wrong\n"
    "  2  the command line is wrong\n"
    "  3  the plugin cannot be loaded or does not answer as the engine needs\n"
    "  4  an output picture or folder cannot be written (nothing was written)\n"
    "  5  standard output cannot be written (the pictures were written)\n"
    "\n"
    "The scene format is described in scene-format.txt, beside this program in\n"
    "the editor's folder (Varnathe/preview/scene-format.txt).\n";
constexpr int32_t contactSheetGap = 4;

struct Options {
    std::optional<std::string> plugin;   // the default when not given (pluginChoice)
    std::optional<TypedPath> outFolder;  // the default when not given (outputFolder)
    std::optional<TypedPath> scene;
    bool help = false;
    bool version = false;
    bool header = false;
    bool quiet = false;    // only errors and the files written
    bool verbose = false;  // every entry of every table
};

// The names of the options, each with its short spelling (or null) and
// whether it takes a value.
struct OptionName {
    const char* name;
    const char* shortName;
    bool takesValue;
};
constexpr OptionName optionNames[] = {
    {"--plugin", nullptr, true}, {"--out", "-o", true},        {"--quiet", "-q", false},
    {"--verbose", "-v", false},  {"--header", nullptr, false}, {"--version", nullptr, false},
    {"--help", "-h", false},
};

// A --plugin name without a folder names a file in the working folder, as
// every other path on the command line does, not one the system's loader
// looks for on its own search path.
std::string pluginPath(const std::string& given) {
#if defined(_WIN32)
    const bool hasFolder = given.find_first_of("/\\:") != std::string::npos;
#else
    const bool hasFolder = given.find('/') != std::string::npos;
#endif
    return hasFolder ? given : std::filesystem::absolute(pathFromText(given)).u8string();
}

PreviewError usageError(const std::string& problem) {
    return PreviewError(exitUsage, problem + " (see varnathe-preview --help)");
}

Options parseArguments(const std::vector<std::string>& arguments) {
    Options options;
    std::vector<std::string> given;  // the options seen, by their long names
    bool optionsEnded = false;
    for (size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            if (options.scene) {
                throw usageError("a second scene, " + argument + ", after " + options.scene->text +
                                 ": a run plays one scene; put a path that holds spaces in "
                                 "double quotes");
            }
            options.scene = TypedPath(argument);
            continue;
        }
        const size_t equals = argument.find('=');
        const std::string spelled = argument.substr(0, equals);
        const OptionName* option = nullptr;
        for (const OptionName& candidate : optionNames) {
            if (spelled == candidate.name ||
                (candidate.shortName != nullptr && spelled == candidate.shortName)) {
                option = &candidate;
            }
        }
        if (option == nullptr) {
            std::vector<const char*> names;
            for (const OptionName& candidate : optionNames) {
                names.push_back(candidate.name);
            }
            size_t distance = 0;
            const char* meant = closestName(spelled, names, distance);
            throw usageError(
                "unknown option " + spelled +
                (meant == nullptr ? std::string() : std::string("; did you mean ") + meant + "?"));
        }
        const std::string name = option->name;
        if (std::find(given.begin(), given.end(), name) != given.end()) {
            throw usageError(name + " is given twice");
        }
        given.push_back(name);
        std::string value;
        if (option->takesValue) {
            if (equals != std::string::npos) {
                value = argument.substr(equals + 1);
            } else if (index + 1 < arguments.size()) {
                value = arguments[++index];
            } else {
                throw usageError(name + " needs a value");
            }
            if (value.empty()) {
                throw usageError(name + " needs a value");
            }
        } else if (equals != std::string::npos) {
            throw usageError(name + " takes no value");
        }
        if (name == "--plugin") {
            options.plugin = pluginPath(value);
        } else if (name == "--out") {
            options.outFolder = TypedPath(value);
        } else {
            bool& flag = name == "--quiet"     ? options.quiet
                         : name == "--verbose" ? options.verbose
                         : name == "--header"  ? options.header
                         : name == "--version" ? options.version
                                               : options.help;
            flag = true;
        }
    }
    // --help and --version answer whatever else is given; --header plays
    // nothing, so what only a played room uses is a mistake there.
    if (options.help || options.version) {
        return options;
    }
    if (options.quiet && options.verbose) {
        throw usageError("--quiet and --verbose cannot go together");
    }
    if (options.header) {
        for (const char* playing : {"--out", "--quiet", "--verbose"}) {
            if (std::find(given.begin(), given.end(), playing) != given.end()) {
                throw usageError(std::string(playing) + " has no use with --header");
            }
        }
        if (options.scene) {
            throw usageError("a scene has no use with --header");
        }
    }
    return options;
}

// The draw-order table of one frame, an object or character that is not
// drawn, or drawn at a Transparency above 0, with a note saying so. Unless
// `everyEntry`, a run of three
// or more walk-behind areas of one key that no object or character shares
// shows its first area and then one line for the rest, e.g.
// "    ...  (areas 5 to 15, all at baseline 0)".
void printTable(std::ostream& out, const std::vector<DrawOrderEntry>& order, bool everyEntry) {
    out << "  entry  kind         number         key\n";
    const auto printEntry = [&out](size_t index, const DrawOrderEntry& entry) {
        out << "  " << std::setw(5) << index << "  " << std::left << std::setw(11)
            << kindName(entry.kind) << std::right << "  " << std::setw(6) << entry.number << "  "
            << std::setw(10) << entry.key;
        if (entry.notDrawnBecause != nullptr) {
            out << "  not drawn: " << entry.notDrawnBecause;
        } else if (entry.transparency != 0) {
            out << "  drawn at Transparency " << entry.transparency;
        }
        out << "\n";
    };
    for (size_t index = 0; index < order.size();) {
        const DrawOrderEntry& entry = order[index];
        size_t end = index + 1;  // one past the run of areas of this key
        while (end < order.size() && order[end].key == entry.key &&
               order[end].kind == ThingKind::walkBehind && entry.kind == ThingKind::walkBehind) {
            ++end;
        }
        const bool keyShared = (index > 0 && order[index - 1].key == entry.key) ||
                               (end < order.size() && order[end].key == entry.key);
        printEntry(index, entry);
        if (everyEntry || end - index < 3 || keyShared) {
            for (size_t other = index + 1; other < end; ++other) {
                printEntry(other, order[other]);
            }
        } else {
            bool consecutive = true;
            for (size_t other = index + 2; other < end; ++other) {
                consecutive = consecutive && order[other].number == order[other - 1].number + 1;
            }
            out << "    ...  (areas ";
            if (consecutive) {
                out << order[index + 1].number << " to " << order[end - 1].number;
            } else {
                for (size_t other = index + 1; other < end; ++other) {
                    out << order[other].number << (other + 1 < end ? ", " : "");
                }
            }
            out << ", all at baseline " << entry.key << ")\n";
        }
        index = end;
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

// A line on standard error, rewritten in place, while a run that has taken
// longer than `after` plays its frames (never without `after`). Cleared
// before the list of files is printed.
class Progress {
public:
    Progress(std::ostream& err, std::optional<std::chrono::milliseconds> after, int32_t frames)
        : stream(err), delay(after), frameCount(frames), start(std::chrono::steady_clock::now()) {}
    void at(int32_t frame) {
        if (delay && std::chrono::steady_clock::now() - start >= *delay) {
            stream << "\rplaying frame " << frame + 1 << " of " << frameCount << std::flush;
            written = true;
        }
    }
    void done() {
        if (written) {
            stream << "\r" << std::string(40, ' ') << "\r" << std::flush;
        }
    }

private:
    std::ostream& stream;
    std::optional<std::chrono::milliseconds> delay;
    int32_t frameCount;
    std::chrono::steady_clock::time_point start;
    bool written = false;
};

std::string frameName(int32_t frame, const char* suffix) {
    std::ostringstream name;
    name << "frame-" << std::setw(3) << std::setfill('0') << frame << suffix << ".png";
    return name.str();
}

// The plugin named by --plugin, or else the one in the editor's folder
// around the program, or else the one this build made (plugin_file.h).
PluginChoice pluginChoice(const Options& options, const RunSettings& settings) {
    if (options.plugin) {
        return PluginChoice{*options.plugin, std::nullopt};
    }
#if defined(_WIN32)
    // The build puts its DLL beside the program; the release does not.
    const std::string fallback =
        settings.programFolder
            ? (*settings.programFolder / pathFromText(VARNATHE_PLUGIN_PATH)).u8string()
            : std::string(VARNATHE_PLUGIN_PATH);
#else
    const std::string fallback = VARNATHE_PLUGIN_PATH;
#endif
    return defaultPlugin(settings.programFolder, VARNATHE_EDITOR_FOLDER_PLUGIN, fallback);
}

// The output folder without --out: beside the scene, named after it
// ("garden/scene.json" writes into "garden/scene-preview"), so that the
// pictures land where the game maker keeps the scene, never in the
// program's own folder; the demo room's "demo-preview" in the working
// folder.
TypedPath outputFolder(const Options& options) {
    if (options.outFolder) {
        return *options.outFolder;
    }
    if (!options.scene) {
        return TypedPath(std::string("demo-preview"));
    }
    const TypedPath folder = folderOf(*options.scene);
    const std::string name = options.scene->text.substr(folder.text.size());
    return inFolder(folder, textOf(pathFromText(name).stem()) + "-preview");
}

// The names of the pictures a run of `scene` writes, in the order it
// writes them.
std::vector<std::string> pictureNames(const Scene& scene) {
    const int32_t frames = scene.walk.empty() ? 1 : static_cast<int32_t>(scene.walk.size());
    std::vector<std::string> names;
    for (int32_t frame = 0; frame < frames; ++frame) {
        names.push_back(frameName(frame, ""));
        if (scene.frameBlur && scene.frameBlur->frame == frame) {
            names.push_back(frameName(frame, "-blurred"));
        }
    }
    if (frames > 1) {
        names.push_back("contact-sheet.png");
    }
    if (scene.room.walkBehindMask) {
        names.push_back("areas.png");
    }
    return names;
}

// The folder as typed, and, when that is relative, the full path too, so
// that a game maker can find it.
std::string whereFolderIs(const TypedPath& folder) {
    if (folder.path.is_absolute()) {
        return folder.text;
    }
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(folder.path, error);
    return error ? folder.text : folder.text + " (" + full.lexically_normal().u8string() + ")";
}

// Reads the scene, then checks the output folder, before anything is
// played or printed: a mistake in either costs nothing.
void run(const Options& options, const RunSettings& settings, std::ostream& out,
         std::ostream& err) {
    Scene scene = options.scene ? readSceneFile(*options.scene) : demoScene();
    const TypedPath outFolder = outputFolder(options);
    const PluginChoice plugin = pluginChoice(options, settings);
    std::vector<InputFile> inputs = scene.inputFiles;
    inputs.push_back({TypedPath(plugin.path), "plugin"});
    checkOutputFolder(outFolder, pictureNames(scene), inputs);
    for (const std::string& warning : scene.warnings) {
        err << "varnathe-preview: warning: " << warning << "\n";
    }
    const std::vector<WalkStep> walk = scene.walk;
    const int32_t playerNumber = scene.room.player;
    std::optional<Picture> areas;
    std::string legend;
    if (scene.room.walkBehindMask) {
        const AGSBitmap& mask = *scene.room.walkBehindMask;
        areas = walkBehindAreas(*scene.room.sprites.at(backgroundSprite), mask);
        legend = areaLegend(mask, scene.room.walkBehindBaselines);
    }
    FramePlayer framePlayer(plugin, std::move(scene));
    // The tables go to a stream that drops them under --quiet.
    std::ostream tables(options.quiet ? nullptr : out.rdbuf());
    tables << "plugin: " << framePlayer.pluginName() << ", from " << plugin.path << "\n";
    tables << "scene: " << (options.scene ? options.scene->text : std::string("built-in demo room"))
           << "\n";
    Progress progress(err, settings.progressAfter, framePlayer.frameCount());

    std::vector<OutputFile> outputs;
    std::vector<Picture> frames;
    for (int32_t frame = 0; frame < framePlayer.frameCount(); ++frame) {
        progress.at(frame);
        PlayedFrame played = framePlayer.play(frame);
        tables << "\nframe " << frame;
        if (!walk.empty()) {
            tables << ": character " << playerNumber << " (the player) at (" << walk[frame].x
                   << ", " << walk[frame].y << ")";
        }
        tables << "\n";
        printTable(tables, played.order, options.verbose);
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
        tables << "\n" << legend;
        outputs.push_back({"areas.png", encodePng(*areas)});
    }

    progress.done();
    writeOutputFolder(outFolder, outputs, inputs);
    tables << "\nwrote:\n";
    for (const OutputFile& output : outputs) {
        (options.quiet ? out : tables << "  ") << inFolder(outFolder, output.name).text << "\n";
    }
    tables << framePlayer.frameCount() << (framePlayer.frameCount() == 1 ? " frame" : " frames")
           << " played, " << outputs.size() << " pictures written to " << whereFolderIs(outFolder)
           << "\n";
    if (!options.quiet && !tables) {
        out.setstate(std::ios::badbit);  // a lost table is a failed standard output
    }
}
}  // namespace

int runPreview(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
               const RunSettings& settings) {
    try {
        const Options options = parseArguments(arguments);
        if (options.help) {
            out << usage;
        } else if (options.version) {
            out << "varnathe-preview " << VARNATHE_VERSION << "\n";
        } else if (options.header) {
            printHeader(registeredScriptHeader(pluginChoice(options, settings)), out);
        } else {
            run(options, settings, out, err);
        }
    } catch (const PreviewError& failure) {
        err << "varnathe-preview: " << failure.what() << "\n";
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
