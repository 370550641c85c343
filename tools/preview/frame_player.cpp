#include "tools/preview/frame_player.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

#include "standin/transparency.h"
#include "tools/preview/preview_error.h"

namespace {
constexpr uint32_t opaque = 0xFF000000u;

// A room background is always opaque: whatever alpha the picture has.
void makeOpaque(AGSBitmap& bitmap) {
    // A background of another depth stays as it is, since the loop works on 32-bit words.
    if (bitmap.colourDepth != 32) {
        return;
    }
    for (int32_t y = 0; y < bitmap.height; ++y) {
        for (int32_t x = 0; x < bitmap.width; ++x) {
            bitmap.setPixel(x, y, bitmap.pixel(x, y) | opaque);
        }
    }
}

// Null when the room has no such sprite, which drawEntry takes as nothing to draw. The room keeps
// ownership, so the pointer must not be used after that sprite is erased.
const AGSBitmap* spriteOf(const Room& room, int32_t number) {
    const auto found = room.sprites.find(number);
    return found == room.sprites.end() ? nullptr : found->second.get();
}

// Why the script's road leaves a listed thing undrawn, or null: it draws an
// object only while Visible, which a script reads true only for `on` 1, and
// a character unless its `on` is 0.
const char* objectNotDrawnBecause(const AGSObject& record) {
    return record.on == 1 ? nullptr : record.on == 2 ? "merged into the background" : "not Visible";
}

const char* characterNotDrawnBecause(const AGSCharacter& record) {
    return record.on == 0 ? "hidden" : nullptr;
}
}  // namespace

const char* kindName(ThingKind kind) {
    switch (kind) {
        case ThingKind::object:
            return "object";
        case ThingKind::character:
            return "character";
        case ThingKind::walkBehind:
            return "walk-behind";
    }
    // Reached when the value is none of the enumerators, which a cast can produce.
    return "?";
}

// Throws PreviewError with exitBadPlugin when the plugin lacks its exports, answers another
// interface version or does not register the script functions.
FramePlayer::FramePlayer(const PluginChoice& plugin, Scene scene, int32_t engineVersion)
    : engine(engineVersion), walk(std::move(scene.walk)), frameBlur(scene.frameBlur) {
    engine.room = std::move(scene.room);
    // Taken after the move, from the engine's room. A scene without a background sprite fails
    // here, because at throws.
    AGSBitmap* background = engine.room.sprites.at(backgroundSprite).get();
    makeOpaque(*background);
    // The frame gets the background's size, so the background and the walk-behind pictures can be
    // drawn at (0, 0) and cover it.
    engine.room.addSprite(frameSprite, background->width, background->height);
    engine.recordCalls = false;

    const std::string& pluginPath = plugin.path;
    library = loadPlugin(plugin);
    PluginExports exports{};
    try {
        exports = findExports(*library);
    } catch (const std::runtime_error& failure) {
        throw PreviewError(exitBadPlugin, pluginPath + ": " + failure.what());
    }
    const int32_t interfaceVersion = exports.AGS_PluginV2();
    // Checked before AGS_EngineStartup, so a plugin with another answer is never started.
    if (interfaceVersion != 1) {
        throw PreviewError(exitBadPlugin, pluginPath + ": AGS_PluginV2 answers " +
                                              std::to_string(interfaceVersion) +
                                              "; the engine loads only plugins that answer 1");
    }
    const char* reportedName = exports.AGS_GetPluginName();
    // A std::string must not be built from a null pointer, so a missing name becomes an empty one.
    name = reportedName == nullptr ? "" : reportedName;
    exports.AGS_EngineStartup(&engine);
    try {
        // Has to follow AGS_EngineStartup, during which the plugin registers its functions with
        // the engine.
        script = registeredScriptFunctions(engine);
    } catch (const std::runtime_error& failure) {
        throw PreviewError(exitBadPlugin, pluginPath + ": " + failure.what());
    }
    // Done once, before the first frame, so every frame shows the blurred sprite. Doing it in play
    // would blur the same sprite again and again.
    if (scene.spriteBlur) {
        script.DrawBoxBlur(scene.spriteBlur->sprite, scene.spriteBlur->radius);
    }
}

// A scene without a walk still has one frame, the room as it stands.
int32_t FramePlayer::frameCount() const {
    return walk.empty() ? 1 : static_cast<int32_t>(walk.size());
}

// With a walk, frame must lie between 0 and frameCount() - 1, or at throws. Without one it serves
// just to pick the frame to blur.
PlayedFrame FramePlayer::play(int32_t frame) {
    Room& room = engine.room;
    // The player has to be moved before CalculateThings, because its y decides its place in the
    // drawing order.
    if (!walk.empty()) {
        RoomCharacter& player = room.characters.at(static_cast<size_t>(room.player));
        player.x = walk.at(static_cast<size_t>(frame)).x;
        player.record.y = walk.at(static_cast<size_t>(frame)).y;
    }

    PlayedFrame played;
    const int32_t count = script.CalculateThings();
    for (int32_t i = 0; i < count; ++i) {
        const int32_t object = script.Objindex(i);
        const int32_t character = script.Chrindex(i);
        const int32_t area = script.Walkindex(i);
        const int32_t key = script.Baseindex(i);
        // A getter answers -1 when the entry is not of its kind, so an entry that is neither
        // object nor character is a walk-behind.
        if (object != -1) {
            const AGSObject& record = room.objects.at(static_cast<size_t>(object)).record;
            played.order.push_back({ThingKind::object, object, key, objectNotDrawnBecause(record),
                                    readTransparency(record.transparent)});
        } else if (character != -1) {
            const AGSCharacter& record = room.characters.at(static_cast<size_t>(character)).record;
            played.order.push_back({ThingKind::character, character, key,
                                    characterNotDrawnBecause(record),
                                    readTransparency(record.transparency)});
        } else {
            played.order.push_back({ThingKind::walkBehind, area, key});
        }
    }
    // Must come before the drawing loop, in which drawEntry looks up the pictures by baseline.
    updateWalkBehindPictures(played.order);

    AGSBitmap& target = *room.sprites.at(frameSprite);
    // The sprite is reused from frame to frame, so what the last call left in it, a blur included,
    // is wiped first.
    fill(target, opaque);
    drawBitmap(target, *room.sprites.at(backgroundSprite), 0, 0);
    // The picture of a baseline holds every area of it, and the list is
    // sorted by key, so a walk-behind entry whose baseline is the last one
    // drawn this frame has nothing left to draw. Any integer is a baseline,
    // so "none drawn yet" cannot be a value of it.
    std::optional<int32_t> drawnBaseline;
    for (const DrawOrderEntry& entry : played.order) {
        if (entry.kind == ThingKind::walkBehind) {
            // An empty optional equals no integer, so the first walk-behind is always drawn. Two
            // areas with baseline 150 share one picture; drawing it twice could cover a thing with
            // the same key listed between them.
            if (drawnBaseline == entry.key) {
                continue;
            }
            drawnBaseline = entry.key;
        }
        drawEntry(entry, target);
    }
    // What the script's DrawingSurface.Release does: the renderer takes the
    // frame's new pixels.
    target.upload();
    // Copied before the blur, which changes frameSprite itself.
    played.picture = pictureOf(target.asShown());
    if (frameBlur && frameBlur->frame == frame) {
        script.DrawBoxBlur(frameSprite, frameBlur->radius);
        // There is no upload here as there is above, so this shows the blur as far as the plugin's
        // own call has passed it on.
        played.blurred = pictureOf(target.asShown());
    }
    return played;
}

// Makes one picture for each different baseline in the list, not one for each area. The picture at
// index i of pictureBaselines is sprite firstWalkBehindPictureSprite + i, and drawEntry relies on
// that pairing.
void FramePlayer::updateWalkBehindPictures(const std::vector<DrawOrderEntry>& order) {
    std::array<int32_t, 16> baselines{};
    for (const DrawOrderEntry& entry : order) {
        if (entry.kind == ThingKind::walkBehind && entry.number >= 1 && entry.number <= 15) {
            baselines[static_cast<size_t>(entry.number)] = entry.key;
        }
    }
    // Moving things about does not change the baselines, so most frames of a walk can keep their
    // pictures.
    if (picturesMadeFor == baselines) {
        return;
    }
    Room& room = engine.room;
    // The size of pictureBaselines tells how many old sprites there are, so they have to be erased
    // before the list is cleared.
    for (size_t picture = 0; picture < pictureBaselines.size(); ++picture) {
        room.sprites.erase(firstWalkBehindPictureSprite + static_cast<int32_t>(picture));
    }
    pictureBaselines.clear();
    const AGSBitmap& background = *room.sprites.at(backgroundSprite);
    for (const DrawOrderEntry& entry : order) {
        // Skips a baseline that already has its picture. In the demo room the baselines are 120,
        // 150 and 150, which makes two pictures: the counter's, and one for both pillars.
        if (entry.kind != ThingKind::walkBehind ||
            std::find(pictureBaselines.begin(), pictureBaselines.end(), entry.key) !=
                pictureBaselines.end()) {
            continue;
        }
        // Uses the size before the push_back below, so number and index stay in step.
        const int32_t sprite =
            firstWalkBehindPictureSprite + static_cast<int32_t>(pictureBaselines.size());
        room.addSprite(sprite, background.width, background.height);
        script.ReadWalkBehindIntoSprite(sprite, backgroundSprite, entry.key);
        pictureBaselines.push_back(entry.key);
    }
    picturesMadeFor = baselines;
}

void FramePlayer::drawEntry(const DrawOrderEntry& entry, AGSBitmap& target) {
    Room& room = engine.room;
    // Such an entry stays in played.order with its reason, but leaves no pixels.
    if (entry.notDrawnBecause != nullptr) {
        return;
    }
    switch (entry.kind) {
        case ThingKind::object: {
            const RoomObject& object = room.objects.at(static_cast<size_t>(entry.number));
            if (const AGSBitmap* sprite = spriteOf(room, object.sprite)) {
                // The position is read from the room again, not from the entry; it still fits,
                // since play moves the player before the list is made.
                const Placement at = objectPlacement(object.x, object.record.y, *sprite);
                drawBitmap(target, *sprite, at.left, at.top, entry.transparency);
            }
            break;
        }
        case ThingKind::character: {
            const RoomCharacter& character = room.characters.at(static_cast<size_t>(entry.number));
            if (const AGSBitmap* sprite = spriteOf(room, character.sprite)) {
                const Placement at = characterPlacement(character.x, character.record.y, *sprite);
                drawBitmap(target, *sprite, at.left, at.top, entry.transparency);
            }
            break;
        }
        case ThingKind::walkBehind: {
            const auto picture =
                std::find(pictureBaselines.begin(), pictureBaselines.end(), entry.key);
            // A baseline without a picture draws nothing.
            if (picture != pictureBaselines.end()) {
                const auto sprite = firstWalkBehindPictureSprite +
                                    static_cast<int32_t>(picture - pictureBaselines.begin());
                drawBitmap(target, *room.sprites.at(sprite), 0, 0);
            }
            break;
        }
    }
}
