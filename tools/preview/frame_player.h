// Plays frames of a scene through a built plugin, as a game script does
// each frame: CalculateThings, then every entry of the draw-order list in
// order, read with the four queries. An object or character entry draws
// that thing's sprite; the first walk-behind entry of each baseline clears
// the layer sprite, lifts all the areas of that baseline out of the
// background into it with one ReadWalkBehindIntoSprite call, and draws the
// layer, and a later entry of the same baseline draws nothing. The plugin is
// loaded and started exactly as the engine does it, and its script functions
// are called only through the pointers it registered.
#ifndef VARNATHE_PREVIEW_FRAME_PLAYER_H
#define VARNATHE_PREVIEW_FRAME_PLAYER_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "standin/engine.h"
#include "standin/plugin_library.h"
#include "tools/preview/compose.h"
#include "tools/preview/plugin_file.h"
#include "tools/preview/scene.h"

enum class ThingKind { object, character, walkBehind };

// One entry of the draw-order list as the queries report it.
struct DrawOrderEntry {
    ThingKind kind;
    int32_t number;  // object, character or walk-behind area number
    int32_t key;     // Baseindex
};

struct PlayedFrame {
    std::vector<DrawOrderEntry> order;
    Picture picture;
    // The finished frame after DrawBoxBlur, when the scene asks for it.
    std::optional<Picture> blurred;
};

class FramePlayer {
public:
    // Loads the plugin `plugin` (plugin_file.h), checks that AGS_PluginV2 answers 1,
    // starts it with a stand-in engine serving the scene's room, and runs
    // the scene's sprite blur. PreviewError (exitBadPlugin) when the plugin
    // cannot be loaded or does not answer as the engine needs.
    FramePlayer(const PluginChoice& plugin, Scene scene);
    FramePlayer(const FramePlayer&) = delete;
    FramePlayer& operator=(const FramePlayer&) = delete;

    const std::string& pluginName() const { return name; }
    int32_t frameCount() const;
    // Moves the player to step `frame` of the walk and plays that frame.
    PlayedFrame play(int32_t frame);
    // How often the plugin has called `operation` on the stand-in engine
    // since it was loaded, for tests that count a frame's host calls.
    int64_t hostCalls(HostOperation operation) const { return engine.count(operation); }

private:
    void drawEntry(const DrawOrderEntry& entry, AGSBitmap& target);

    std::unique_ptr<PluginLibrary> library;
    StandinEngine engine;
    ScriptFunctions script{};
    std::vector<WalkStep> walk;
    std::optional<FrameBlur> frameBlur;
    std::string name;
};

const char* kindName(ThingKind kind);

#endif
