// Reads a scene file: a JSON description of a game maker's room, with PNG
// pictures for the background, the walk-behind mask and the sprites (paths
// relative to the scene file's folder). docs/scene-format.txt describes the
// format for game makers; objects and characters take the editor's names
// for their properties (X, Y, Image, Visible, Transparency, Baseline,
// IgnoreWalkbehinds, Room), and the room's ShowPlayerCharacter. The records
// hold what the engine holds: a Transparency of 0 to 100 is stored on the
// engine's own scale (standin/transparency.h), Visible as `on` 1 or 0, and a
// character's `on` is 1, or 0 for the player of a scene whose
// ShowPlayerCharacter is false.
//
// Everything is checked before anything is played: a missing or unreadable
// file, a picture or other binary file given as the scene, malformed JSON
// (with what JSON itself lacks named where it occurs: comments, a comma
// after the last field, hexadecimal numbers, single quotes), an unknown
// field (with the name meant when one is close, and the new name of each
// field of the older format), a wrong type, a value out of the range of
// the record field it fills, a sprite or mask picture that does not fit, or
// more listed things than the draw-order list holds, all give a
// PreviewError (exitBadInput) whose message starts with the file and the
// field, e.g. "room.json: objects[2].Baseline: 40000 is out of range
// -32768 to 32767". Paths in messages are shown as typed (path_text.h).
//
// A scene that reads but is likely not what its maker meant (an area drawn
// in the mask and left at baseline 0, baselines given without a mask)
// plays, with a warning for each such thing in Scene::warnings.
#ifndef VARNATHE_PREVIEW_SCENE_FILE_H
#define VARNATHE_PREVIEW_SCENE_FILE_H

#include <vector>

#include "tools/preview/path_text.h"
#include "tools/preview/scene.h"

// The most objects and characters the draw-order list can list together
// beside the fifteen walk-behind areas.
constexpr int32_t listedThingCapacity = 113;

Scene readSceneFile(const TypedPath& scene);

// The fields a scene file takes, by where they stand ("a scene", "an
// object", "a character", "a walk step", "blurSprite", "blurFrame"), for the
// tests that hold the format's document against the reader.
struct SceneFields {
    const char* where;
    std::vector<const char*> names;
};
std::vector<SceneFields> sceneFieldNames();

#endif
