// A room to preview: the room the stand-in engine serves, its background,
// and what to play in it. Built in code (demo_room.h) or read from a scene
// file (scene_file.h).
#ifndef VARNATHE_PREVIEW_SCENE_H
#define VARNATHE_PREVIEW_SCENE_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "standin/room.h"
#include "tools/preview/path_text.h"

// Sprite numbers 0 to highestSceneSprite belong to the scene; the preview
// keeps the numbers above for the background, the frame it draws into and
// its walk-behind pictures, one per distinct baseline of the list, from
// firstWalkBehindPictureSprite on.
constexpr int32_t highestSceneSprite = 65535;
constexpr int32_t backgroundSprite = highestSceneSprite + 1;
constexpr int32_t frameSprite = highestSceneSprite + 2;
constexpr int32_t firstWalkBehindPictureSprite = highestSceneSprite + 3;

// The most frames a walk may have, and the most pixels all frames of a run
// may hold together: the preview keeps every frame until the contact sheet
// is made, also in the 32-bit Windows build.
constexpr int32_t longestWalk = 64;
constexpr int64_t largestFramePixels = int64_t{1} << 25;

struct WalkStep {
    int32_t x = 0;
    int32_t y = 0;
};

// DrawBoxBlur on one of the scene's sprites, once before the first frame.
struct SpriteBlur {
    int32_t sprite = 0;
    int32_t radius = 0;
};

// DrawBoxBlur on one finished frame, through the frame sprite, written as
// an extra picture beside the frame.
struct FrameBlur {
    int32_t frame = 0;
    int32_t radius = 0;
};

// A file a run reads, and what the scene calls it ("scene", "background",
// "walkBehindMask", "sprites.3"): a run never writes over one of them.
struct InputFile {
    TypedPath file;
    std::string field;
};

struct Scene {
    // The room, with the background as sprite `backgroundSprite`.
    Room room;
    // Where the player stands in each frame; empty plays one frame as the
    // room stands.
    std::vector<WalkStep> walk;
    std::optional<SpriteBlur> spriteBlur;
    std::optional<FrameBlur> frameBlur;
    // What the scene's maker likely did not mean, one line each, shown
    // before the frames are played; the scene plays all the same.
    std::vector<std::string> warnings;
    // Every file read for the scene: none for the demo room.
    std::vector<InputFile> inputFiles;
};

#endif
