// Plays frames of a scene through a built plugin, as the example room
// script does each frame: CalculateThings, then every entry of the
// draw-order list in order, read with the four queries.
//
// - An object entry draws the object's sprite while the object is Visible
//   (its `on` is 1: neither off nor merged into the background), a
//   character entry the character's sprite unless the character is hidden
//   (its `on` is 0); each at the Transparency a script reads back from its
//   record, as DrawingSurface.DrawImage draws at a transparency (compose.h).
// - The walk-behind areas come from pictures kept between frames, one per
//   distinct baseline of the list, each made with one
//   ReadWalkBehindIntoSprite call into a room-sized sprite of its own
//   (initially transparent, as DynamicSprite.Create makes it). They are made
//   again, all of them, only when an area's baseline differs from the one
//   they were made for; the scene's background never changes frame. The
//   first walk-behind entry of each baseline draws that picture, and a later
//   entry of the same baseline draws nothing.
// - The frame is drawn into the frame sprite, whose texture is then taken
//   as a script's DrawingSurface.Release takes it; a frame blur runs
//   DrawBoxBlur on it, and the blurred picture is the sprite's texture, what
//   a Direct3D or OpenGL renderer shows: a plugin that does not announce
//   its change with NotifySpriteUpdated shows the unblurred frame there.
//
// The plugin is loaded and started exactly as the engine does it, and its
// script functions are called only through the pointers it registered.
#ifndef VARNATHE_PREVIEW_FRAME_PLAYER_H
#define VARNATHE_PREVIEW_FRAME_PLAYER_H

#include <array>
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

// One entry of the draw-order list as the queries report it, and how the
// frame drew it.
struct DrawOrderEntry {
    ThingKind kind;
    int32_t number;  // object, character or walk-behind area number
    int32_t key;     // Baseindex
    // Why a listed object or character is not drawn ("hidden", "not
    // Visible", "merged into the background"), or null when it is drawn.
    const char* notDrawnBecause = nullptr;
    // The Transparency it is drawn at, as a script reads it from the record.
    int64_t transparency = 0;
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
    // starts it with a stand-in engine of interface version `engineVersion`
    // serving the scene's room, and runs the scene's sprite blur.
    // PreviewError (exitBadPlugin) when the plugin cannot be loaded or does
    // not answer as the engine needs.
    FramePlayer(const PluginChoice& plugin, Scene scene,
                int32_t engineVersion = engineInterfaceVersion);
    FramePlayer(const FramePlayer&) = delete;
    FramePlayer& operator=(const FramePlayer&) = delete;

    const std::string& pluginName() const { return name; }
    int32_t frameCount() const;
    // Moves the player to step `frame` of the walk and plays that frame.
    PlayedFrame play(int32_t frame);
    // How often the plugin has called `operation` on the stand-in engine
    // since it was loaded, for tests that count a frame's host calls.
    int64_t hostCalls(HostOperation operation) const { return engine.count(operation); }
    // The room the engine serves, for tests that change it between frames
    // as a game script would (a walk-behind area's baseline, say).
    Room& room() { return engine.room; }
    // How many walk-behind pictures are kept now.
    int32_t walkBehindPictureCount() const { return static_cast<int32_t>(pictureBaselines.size()); }

    // The interface version of the stand-in engine by default: a 3.6 engine's,
    // which has NotifySpriteUpdated.
    static constexpr int32_t engineInterfaceVersion = 26;

private:
    void updateWalkBehindPictures(const std::vector<DrawOrderEntry>& order);
    void drawEntry(const DrawOrderEntry& entry, AGSBitmap& target);

    std::unique_ptr<PluginLibrary> library;
    StandinEngine engine;
    ScriptFunctions script{};
    std::vector<WalkStep> walk;
    std::optional<FrameBlur> frameBlur;
    std::string name;
    // The baseline of each walk-behind picture, picture k in sprite
    // firstWalkBehindPictureSprite + k, and the baselines of areas 1 to 15
    // (index 0 unused) they were made for; none before the first frame.
    std::vector<int32_t> pictureBaselines;
    std::optional<std::array<int32_t, 16>> picturesMadeFor;
};

const char* kindName(ThingKind kind);

#endif
