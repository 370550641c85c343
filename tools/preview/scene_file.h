// Reads a scene file: a JSON description of a game maker's room, with PNG
// pictures for the background, the walk-behind mask and the sprites (paths
// relative to the scene file's folder). The README documents the format.
//
// Everything is checked before anything is played: a missing or unreadable
// file, malformed JSON, an unknown field, a wrong type, a value out of the
// range of the record field it fills, a sprite or mask picture that does not
// fit, or more listed things than the draw-order list holds, all give a
// PreviewError (exitBadInput) whose message starts with the file and the
// field, e.g. "room.json: objects[2].baseline: 40000 is out of range
// -32768 to 32767".
#ifndef VARNATHE_PREVIEW_SCENE_FILE_H
#define VARNATHE_PREVIEW_SCENE_FILE_H

#include <filesystem>

#include "tools/preview/scene.h"

// The most objects and characters the draw-order list can list together
// beside the fifteen walk-behind areas.
constexpr int32_t listedThingCapacity = 113;

Scene readSceneFile(const std::filesystem::path& path);

#endif
