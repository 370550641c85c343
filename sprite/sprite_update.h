// Telling the engine that a sprite's pixels changed.
//
// ReleaseBitmapSurface does not tell the engine's Direct3D and OpenGL
// renderers that a sprite was written: each keeps a texture per sprite and
// uploads it again only after NotifySpriteUpdated. Without the notice a blur
// or a copy into a sprite never reaches the screen on those renderers (the
// software renderer draws from the pixels and shows it either way).
#ifndef VARNATHE_SPRITE_SPRITE_UPDATE_H
#define VARNATHE_SPRITE_SPRITE_UPDATE_H

#include <cstdint>

#include "host/plugin_state.h"

// Called once, after the last ReleaseBitmapSurface of a call that may have
// written sprite `spriteNumber`. Engines whose interface is older than
// version 15 have no such operation in their table, so nothing is called.
inline void announceSpriteChange(int32_t spriteNumber) {
    if (engine->version >= firstEngineWithSpriteNotification) {
        engine->NotifySpriteUpdated(spriteNumber);
    }
}

#endif
