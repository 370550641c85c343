// The engine's and the editor's plugin interfaces, laid out byte for byte as
// the hosts build them from their published interface. The host owns every
// object declared here; the plugin only holds pointers to them and calls
// them on the host's thread, one call at a time.
//
// Layout facts this file keeps (and asserts at the bottom):
// - An interface object is the pointer to its table of operations, then
//   `version` and `pluginId` (signed 32-bit each). Operations sit at fixed
//   slots of that table, in the order declared below; a slot that the
//   plugin never calls is still declared so that the ones after it land
//   where the host put them.
// - 32-bit Windows has four engine slots that other platforms lack (three
//   after RegisterScriptFunction, GetDirectSound before DisableSound), and
//   calls every operation __stdcall: the object pointer is pushed as the
//   first argument and the callee pops. Elsewhere the platform's ordinary
//   member call applies.
// - The records hold only 32-, 16- and 8-bit integers, so their offsets are
//   the same in 32- and 64-bit builds.
//
// Integers are signed 32-bit values as the host uses them. Bitmaps are opaque
// handles: their pixels are reached only between GetRawBitmapSurface and
// ReleaseBitmapSurface, one pointer per row, row 0 at the top.
#ifndef VARNATHE_AGSPLUGIN_H
#define VARNATHE_AGSPLUGIN_H

#include <cstddef>
#include <cstdint>

// The calling convention of every export and script function: C's.
#if defined(_WIN32)
#define AGS_CDECL __cdecl
#else
#define AGS_CDECL
#endif

// The calling convention of the interfaces' operations.
#if defined(_WIN32) && defined(__i386__)
#define AGS_INTERFACE_CALL __stdcall
#else
#define AGS_INTERFACE_CALL
#endif

// A host bitmap: a sprite, a room mask or a screen. Only the host knows its
// layout.
struct AGSBitmap;

// A window of the host's (a Windows HWND), never looked into.
using AGSWindow = void*;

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

// Transparency in both records is not the script's percentage but the
// engine's own scale: 0 opaque, 255 invisible, and for a script's T of 1 to
// 99 the alpha (100 - T) * 25 / 10 (247 down to 2, higher more opaque).
// A script reads a stored S back as 0 for 0, 100 for 255, else
// 100 - S * 10 / 25, so S 1 and 2 read back as 100.

// A room object, as GetObject hands it out (48 bytes).
struct AGSObject {
    int32_t x;
    int32_t y;
    int32_t transparent;  // the engine's scale: see above
    int32_t reserved[4];
    int16_t num;       // the sprite shown
    int16_t baseline;  // a baseline of its own when above 0
    int16_t view;
    int16_t loop;
    int16_t frame;
    int16_t wait;
    int16_t moving;
    int8_t cycling;
    int8_t overall_speed;
    uint8_t on;     // 0 off, 1 shown, 2 merged into the background
    uint8_t flags;  // bit value 2: not obscured by walk-behind areas
};

// A character, as GetCharacter hands it out (780 bytes).
struct AGSCharacter {
    int32_t defview;
    int32_t talkview;
    int32_t view;
    int32_t room;  // the room it stands in
    int32_t prevroom;
    int32_t x;
    int32_t y;
    int32_t wait;
    int32_t flags;  // bit value 0x80: not obscured by walk-behind areas
    int16_t following;
    int16_t followinfo;
    int32_t idleview;
    int16_t idletime;
    int16_t idleleft;
    int16_t transparency;  // the engine's scale: see above
    int16_t baseline;      // a baseline of its own when above 0
    int32_t activeinv;
    int32_t talkcolor;
    int32_t thinkview;
    int32_t reserved[2];
    int16_t walkspeed_y;
    int16_t pic_yoffs;
    int32_t z;
    int32_t reserved2[5];
    int16_t loop;
    int16_t frame;
    int16_t walking;
    int16_t animating;
    int16_t walkspeed;
    int16_t animspeed;
    int16_t inv[301];
    int16_t actx;
    int16_t acty;
    char name[40];
    char scrname[20];
    int8_t on;
};

// The engine's interface, handed to AGS_EngineStartup. One operation per
// slot, in slot order; the plugin calls only AbortGame,
// RegisterScriptFunction, RequestEventHook, the bitmap surface and size
// operations, the character and object queries, GetSpriteGraphic,
// GetRoomMask, GetWalkbehindBaseline and, from interface version 15,
// NotifySpriteUpdated. The table goes on past NotifySpriteUpdated; the
// plugin needs nothing from there.
//
// Operations after GetWalkbehindBaseline that the plugin never calls are
// declared without their parameters: each only holds its slot, and a
// virtual call's slot does not depend on its signature.
class IAGSEngine {
public:
    int32_t version;
    int32_t pluginId;  // the engine's own; never read or written

    virtual void AGS_INTERFACE_CALL AbortGame(const char* reason) = 0;
    virtual const char* AGS_INTERFACE_CALL GetEngineVersion() = 0;
    // The engine calls `function` with the script's arguments, one 32-bit
    // integer each, and takes a 32-bit result.
    virtual void AGS_INTERFACE_CALL RegisterScriptFunction(const char* name, void* function) = 0;
#if defined(_WIN32)
    virtual AGSWindow AGS_INTERFACE_CALL GetWindowHandle() = 0;
    virtual void* AGS_INTERFACE_CALL GetDirectDraw2() = 0;
    virtual void* AGS_INTERFACE_CALL GetBitmapSurface(AGSBitmap* bitmap) = 0;
#endif
    virtual AGSBitmap* AGS_INTERFACE_CALL GetScreen() = 0;
    virtual void AGS_INTERFACE_CALL RequestEventHook(int32_t event) = 0;
    virtual int32_t AGS_INTERFACE_CALL GetSavedData(char* buffer, int32_t size) = 0;
    virtual AGSBitmap* AGS_INTERFACE_CALL GetVirtualScreen() = 0;
    virtual void AGS_INTERFACE_CALL DrawText(int32_t x, int32_t y, int32_t font, int32_t colour,
                                             char* text) = 0;
    virtual void AGS_INTERFACE_CALL GetScreenDimensions(int32_t* width, int32_t* height,
                                                        int32_t* colourDepth) = 0;
    // One pointer per row; a second call for the same bitmap gives the same
    // rows. Every call is matched by one ReleaseBitmapSurface.
    virtual uint8_t** AGS_INTERFACE_CALL GetRawBitmapSurface(AGSBitmap* bitmap) = 0;
    virtual void AGS_INTERFACE_CALL ReleaseBitmapSurface(AGSBitmap* bitmap) = 0;
    virtual void AGS_INTERFACE_CALL GetMousePosition(int32_t* x, int32_t* y) = 0;
    virtual int32_t AGS_INTERFACE_CALL GetCurrentRoom() = 0;
    virtual int32_t AGS_INTERFACE_CALL GetNumBackgrounds() = 0;
    virtual int32_t AGS_INTERFACE_CALL GetCurrentBackground() = 0;
    virtual AGSBitmap* AGS_INTERFACE_CALL GetBackgroundScene(int32_t frame) = 0;
    // May leave an output as it was given.
    virtual void AGS_INTERFACE_CALL GetBitmapDimensions(AGSBitmap* bitmap, int32_t* width,
                                                        int32_t* height, int32_t* colourDepth) = 0;
    virtual int32_t AGS_INTERFACE_CALL FWrite(void* buffer, int32_t length, int32_t file) = 0;
    virtual int32_t AGS_INTERFACE_CALL FRead(void* buffer, int32_t length, int32_t file) = 0;
    virtual void AGS_INTERFACE_CALL DrawTextWrapped(int32_t x, int32_t y, int32_t width,
                                                    int32_t font, int32_t colour,
                                                    const char* text) = 0;
    virtual void AGS_INTERFACE_CALL SetVirtualScreen(AGSBitmap* bitmap) = 0;
    virtual int32_t AGS_INTERFACE_CALL LookupParserWord(const char* word) = 0;
    virtual void AGS_INTERFACE_CALL BlitBitmap(int32_t x, int32_t y, AGSBitmap* bitmap,
                                               int32_t masked) = 0;
    virtual void AGS_INTERFACE_CALL PollSystem() = 0;
    virtual int32_t AGS_INTERFACE_CALL GetNumCharacters() = 0;
    virtual AGSCharacter* AGS_INTERFACE_CALL GetCharacter(int32_t number) = 0;
    virtual void* AGS_INTERFACE_CALL GetGameOptions() = 0;
    virtual void* AGS_INTERFACE_CALL GetPalette() = 0;
    virtual void AGS_INTERFACE_CALL SetPalette(int32_t start, int32_t finish, void* palette) = 0;
    virtual int32_t AGS_INTERFACE_CALL GetPlayerCharacter() = 0;
    virtual void AGS_INTERFACE_CALL RoomToViewport(int32_t* x, int32_t* y) = 0;
    virtual void AGS_INTERFACE_CALL ViewportToRoom(int32_t* x, int32_t* y) = 0;
    virtual int32_t AGS_INTERFACE_CALL GetNumObjects() = 0;
    virtual AGSObject* AGS_INTERFACE_CALL GetObject(int32_t number) = 0;
    // Within one script call the same number gives the same bitmap.
    virtual AGSBitmap* AGS_INTERFACE_CALL GetSpriteGraphic(int32_t spriteNumber) = 0;
    virtual AGSBitmap* AGS_INTERFACE_CALL CreateBlankBitmap(int32_t width, int32_t height,
                                                            int32_t colourDepth) = 0;
    virtual void AGS_INTERFACE_CALL FreeBitmap(AGSBitmap* bitmap) = 0;
    virtual AGSBitmap* AGS_INTERFACE_CALL GetRoomMask(int32_t mask) = 0;
    virtual void* AGS_INTERFACE_CALL GetViewFrame(int32_t view, int32_t loop, int32_t frame) = 0;
    virtual int32_t AGS_INTERFACE_CALL GetWalkbehindBaseline(int32_t area) = 0;
    // The engine's plain C function for a script function name, or null.
    virtual void* AGS_INTERFACE_CALL GetScriptFunctionAddress(const char* name) = 0;
    virtual void AGS_INTERFACE_CALL GetBitmapTransparentColor() = 0;
    virtual void AGS_INTERFACE_CALL GetAreaScaling() = 0;
    virtual void AGS_INTERFACE_CALL IsGamePaused() = 0;
    virtual void AGS_INTERFACE_CALL GetRawPixelColor() = 0;
    virtual void AGS_INTERFACE_CALL GetSpriteWidth() = 0;
    virtual void AGS_INTERFACE_CALL GetSpriteHeight() = 0;
    virtual void AGS_INTERFACE_CALL GetTextExtent() = 0;
    virtual void AGS_INTERFACE_CALL PrintDebugConsole() = 0;
    virtual void AGS_INTERFACE_CALL PlaySoundChannel() = 0;
    virtual void AGS_INTERFACE_CALL IsChannelPlaying() = 0;
    virtual void AGS_INTERFACE_CALL MarkRegionDirty() = 0;
    virtual void AGS_INTERFACE_CALL GetMouseCursor() = 0;
    virtual void AGS_INTERFACE_CALL GetRawColorComponents() = 0;
    virtual void AGS_INTERFACE_CALL MakeRawColorPixel() = 0;
    virtual void AGS_INTERFACE_CALL GetFontType() = 0;
    virtual void AGS_INTERFACE_CALL CreateDynamicSprite() = 0;
    virtual void AGS_INTERFACE_CALL DeleteDynamicSprite() = 0;
    virtual void AGS_INTERFACE_CALL IsSpriteAlphaBlended() = 0;
    virtual void AGS_INTERFACE_CALL UnrequestEventHook() = 0;
    virtual void AGS_INTERFACE_CALL BlitSpriteTranslucent() = 0;
    virtual void AGS_INTERFACE_CALL BlitSpriteRotated() = 0;
#if defined(_WIN32)
    virtual void AGS_INTERFACE_CALL GetDirectSound() = 0;
#endif
    virtual void AGS_INTERFACE_CALL DisableSound() = 0;
    virtual void AGS_INTERFACE_CALL CanRunScriptFunctionNow() = 0;
    virtual void AGS_INTERFACE_CALL CallGameScriptFunction() = 0;
    // Tells the renderer that a sprite's pixels changed, so that it uploads
    // them again; ReleaseBitmapSurface does not. Interface version 15 on.
    virtual void AGS_INTERFACE_CALL NotifySpriteUpdated(int32_t spriteNumber) = 0;
};

// The first interface version whose table reaches NotifySpriteUpdated.
constexpr int32_t firstEngineWithSpriteNotification = 15;

// The editor's interface, handed to AGS_EditorStartup. The plugin calls
// only the two script header operations.
class IAGSEditor {
public:
    int32_t version;
    int32_t pluginId;  // the editor's own; never read or written

    virtual AGSWindow AGS_INTERFACE_CALL GetEditorHandle() = 0;
    virtual AGSWindow AGS_INTERFACE_CALL GetWindowHandle() = 0;
    virtual void AGS_INTERFACE_CALL RegisterScriptHeader(const char* header) = 0;
    virtual void AGS_INTERFACE_CALL UnregisterScriptHeader(const char* header) = 0;
};

// The layout the hosts rely on. The records are plain structs; the two
// interfaces are classes with a table pointer, for which offsetof is
// conditionally supported: GCC and Clang give the real offsets, and warn.
static_assert(sizeof(AGSObject) == 48, "object record size");
static_assert(offsetof(AGSObject, y) == 4, "object y");
static_assert(offsetof(AGSObject, transparent) == 8, "object transparent");
static_assert(offsetof(AGSObject, baseline) == 30, "object baseline");
static_assert(offsetof(AGSObject, on) == 44, "object on");
static_assert(offsetof(AGSObject, flags) == 45, "object flags");

static_assert(sizeof(AGSCharacter) == 780, "character record size");
static_assert(offsetof(AGSCharacter, room) == 12, "character room");
static_assert(offsetof(AGSCharacter, y) == 24, "character y");
static_assert(offsetof(AGSCharacter, flags) == 32, "character flags");
static_assert(offsetof(AGSCharacter, transparency) == 48, "character transparency");
static_assert(offsetof(AGSCharacter, baseline) == 50, "character baseline");
static_assert(offsetof(AGSCharacter, on) == 778, "character on");

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#endif
static_assert(offsetof(IAGSEngine, version) == sizeof(void*), "engine version");
static_assert(offsetof(IAGSEngine, pluginId) == sizeof(void*) + 4, "engine pluginId");
static_assert(offsetof(IAGSEditor, version) == sizeof(void*), "editor version");
static_assert(offsetof(IAGSEditor, pluginId) == sizeof(void*) + 4, "editor pluginId");
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#endif
