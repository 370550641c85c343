// The engine's and the editor's plugin interfaces, as far as Varnathe uses
// them. The host owns every object declared here; the plugin only holds
// pointers to them and calls them on the host's thread, one call at a time.
//
// Integers are signed 32-bit values as the host uses them. Bitmaps are opaque
// handles: their pixels are reached only between GetRawBitmapSurface and
// ReleaseBitmapSurface, one pointer per row, row 0 at the top.
#ifndef VARNATHE_AGSPLUGIN_H
#define VARNATHE_AGSPLUGIN_H

#include <cstdint>

// The calling convention of every export and script function: C's.
#if defined(_WIN32)
#define AGS_CDECL __cdecl
#else
#define AGS_CDECL
#endif

// A host bitmap: a sprite or a room mask. Only the host knows its layout.
struct AGSBitmap;

// Events that RequestEventHook takes, one bit per call.
enum AGSEvent : int32_t {
    AGSE_POSTSCREENDRAW = 0x04,
    AGSE_PRESCREENDRAW = 0x08,
    AGSE_SAVEGAME = 0x10,
    AGSE_RESTOREGAME = 0x20,
    AGSE_PREGUIDRAW = 0x40,
};

// The mask that GetRoomMask returns for this number: one byte per pixel,
// the walk-behind area there (1 to 15) or 0 for none.
constexpr int32_t MASK_WALKBEHIND = 2;

// A room object, as GetObject hands it out.
struct AGSObject {
    int32_t y;
    int32_t transparent;  // percent; 100 or more is invisible
    int16_t baseline;     // a baseline of its own when above 0
    uint8_t on;           // non-zero while shown
    uint8_t flags;        // bit value 2: not obscured by walk-behind areas
};

// A character, as GetCharacter hands it out.
struct AGSCharacter {
    int32_t room;
    int32_t y;
    int32_t flags;         // bit value 0x80: not obscured by walk-behind areas
    int16_t transparency;  // percent; 100 or more is invisible
    int16_t baseline;      // a baseline of its own when above 0
};

// The engine's interface, handed to AGS_EngineStartup. The order of the
// virtual operations is the interface's layout and must not change.
class IAGSEngine {
public:
    int32_t version;

    virtual void AbortGame(const char* reason) = 0;
    // The engine calls `function` with the script's arguments, one 32-bit
    // integer each, and takes a 32-bit result.
    virtual void RegisterScriptFunction(const char* name, void* function) = 0;
    virtual void RequestEventHook(int32_t event) = 0;
    // One pointer per row; a second call for the same bitmap gives the same
    // rows. Every call is matched by one ReleaseBitmapSurface.
    virtual uint8_t** GetRawBitmapSurface(AGSBitmap* bitmap) = 0;
    virtual void ReleaseBitmapSurface(AGSBitmap* bitmap) = 0;
    virtual void GetBitmapDimensions(AGSBitmap* bitmap, int32_t* width, int32_t* height,
                                     int32_t* colourDepth) = 0;
    virtual int32_t GetNumCharacters() = 0;
    virtual AGSCharacter* GetCharacter(int32_t number) = 0;
    virtual int32_t GetPlayerCharacter() = 0;
    virtual int32_t GetNumObjects() = 0;
    virtual AGSObject* GetObject(int32_t number) = 0;
    // Within one script call the same number gives the same bitmap.
    virtual AGSBitmap* GetSpriteGraphic(int32_t spriteNumber) = 0;
    virtual AGSBitmap* GetRoomMask(int32_t mask) = 0;
    virtual int32_t GetWalkbehindBaseline(int32_t area) = 0;
};

// The editor's interface, handed to AGS_EditorStartup. The first two
// operations are the editor's own and never called by the plugin; they are
// declared only to keep the layout.
class IAGSEditor {
public:
    int32_t version;

    virtual void* EditorOperation1() = 0;
    virtual void* EditorOperation2() = 0;
    virtual void RegisterScriptHeader(const char* header) = 0;
    virtual void UnregisterScriptHeader(const char* header) = 0;
};

#endif
