// An in-memory engine that implements IAGSEngine over a Room and records
// every call the plugin makes, in order, with its arguments. It also keeps
// the host's promises and checks the plugin's: the same bitmap for the same
// sprite number, the same rows on a second GetRawBitmapSurface, and one
// ReleaseBitmapSurface per acquire. A broken promise of the plugin's, a call
// of an operation the plugin never uses, or a question about a thing the room
// does not have, is noted in `violations`.
#ifndef VARNATHE_STANDIN_ENGINE_H
#define VARNATHE_STANDIN_ENGINE_H

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "include/agsplugin.h"
#include "standin/room.h"

enum class HostOperation {
    AbortGame,
    RegisterScriptFunction,
    RequestEventHook,
    GetRawBitmapSurface,
    ReleaseBitmapSurface,
    GetBitmapDimensions,
    GetNumCharacters,
    GetCharacter,
    GetPlayerCharacter,
    GetNumObjects,
    GetObject,
    GetSpriteGraphic,
    GetRoomMask,
    GetWalkbehindBaseline,
    NotifySpriteUpdated,
    GetEngineVersion,
    GetScriptFunctionAddress,
    ScriptGetter,  // one of engine 4's script functions, called by the plugin
    Count,
};

// The operations that the engine's table holds after GetScriptFunctionAddress
// and that the interface declares without parameters.
#if defined(_WIN32)
#define VARNATHE_STANDIN_WINDOWS_PLACEHOLDERS(OPERATION) OPERATION(GetDirectSound)
#else
#define VARNATHE_STANDIN_WINDOWS_PLACEHOLDERS(OPERATION)
#endif
#define VARNATHE_STANDIN_PLACEHOLDERS(OPERATION)     \
    OPERATION(GetBitmapTransparentColor)             \
    OPERATION(GetAreaScaling)                        \
    OPERATION(IsGamePaused)                          \
    OPERATION(GetRawPixelColor)                      \
    OPERATION(GetSpriteWidth)                        \
    OPERATION(GetSpriteHeight)                       \
    OPERATION(GetTextExtent)                         \
    OPERATION(PrintDebugConsole)                     \
    OPERATION(PlaySoundChannel)                      \
    OPERATION(IsChannelPlaying)                      \
    OPERATION(MarkRegionDirty)                       \
    OPERATION(GetMouseCursor)                        \
    OPERATION(GetRawColorComponents)                 \
    OPERATION(MakeRawColorPixel)                     \
    OPERATION(GetFontType)                           \
    OPERATION(CreateDynamicSprite)                   \
    OPERATION(DeleteDynamicSprite)                   \
    OPERATION(IsSpriteAlphaBlended)                  \
    OPERATION(UnrequestEventHook)                    \
    OPERATION(BlitSpriteTranslucent)                 \
    OPERATION(BlitSpriteRotated)                     \
    VARNATHE_STANDIN_WINDOWS_PLACEHOLDERS(OPERATION) \
    OPERATION(DisableSound)                          \
    OPERATION(CanRunScriptFunctionNow)               \
    OPERATION(CallGameScriptFunction)

class StandinEngine : public IAGSEngine {
public:
    explicit StandinEngine(int32_t interfaceVersion = 26);

    Room room;

    // Every call as text, e.g. "GetObject(2)" or "GetRawBitmapSurface(sprite 4)",
    // while `recordCalls` is true. Counting goes on either way.
    bool recordCalls = true;
    std::vector<std::string> calls;
    std::vector<std::string> violations;
    std::vector<std::pair<std::string, void*>> registrations;
    std::vector<int32_t> eventRequests;

    int64_t count(HostOperation operation) const { return counts[static_cast<size_t>(operation)]; }
    // Forgets the calls, counts and violations seen so far.
    void clearLog();
    // The function last registered under `name`, or null.
    void* scriptFunction(const std::string& name) const;
    // Notes a violation for every bitmap whose rows are still acquired.
    void checkSurfacesReleased();

    // Answers GetBitmapDimensions without writing its outputs when false, as
    // a host may: the plugin's starting values then stand.
    bool answerDimensions = true;

    // What GetEngineVersion answers.
    std::string versionText = "3.6.2.21";

    // Plays engine 4 from now: the version "4.0.0.33", GetObject and
    // GetCharacter hand out handles instead of records, and the fields are
    // read through the engine's script functions, found by name with
    // GetScriptFunctionAddress. Its getters read the room's records as
    // engine 4's do: Visible is true for `on` 1 only, Transparency is read
    // back as a percentage, a baseline not above 0 reads as 0.
    void playEngine4();
    bool engine4 = false;
    // Script function names that GetScriptFunctionAddress does not know.
    std::vector<std::string> missingScriptFunctions;

    // The operations the plugin calls.
    void AGS_INTERFACE_CALL AbortGame(const char* reason) override;
    void AGS_INTERFACE_CALL RegisterScriptFunction(const char* name, void* function) override;
    void AGS_INTERFACE_CALL RequestEventHook(int32_t event) override;
    uint8_t** AGS_INTERFACE_CALL GetRawBitmapSurface(AGSBitmap* bitmap) override;
    void AGS_INTERFACE_CALL ReleaseBitmapSurface(AGSBitmap* bitmap) override;
    void AGS_INTERFACE_CALL GetBitmapDimensions(AGSBitmap* bitmap, int32_t* width, int32_t* height,
                                                int32_t* colourDepth) override;
    int32_t AGS_INTERFACE_CALL GetNumCharacters() override;
    AGSCharacter* AGS_INTERFACE_CALL GetCharacter(int32_t number) override;
    int32_t AGS_INTERFACE_CALL GetPlayerCharacter() override;
    int32_t AGS_INTERFACE_CALL GetNumObjects() override;
    AGSObject* AGS_INTERFACE_CALL GetObject(int32_t number) override;
    AGSBitmap* AGS_INTERFACE_CALL GetSpriteGraphic(int32_t spriteNumber) override;
    AGSBitmap* AGS_INTERFACE_CALL GetRoomMask(int32_t mask) override;
    int32_t AGS_INTERFACE_CALL GetWalkbehindBaseline(int32_t area) override;
    // Uploads the sprite's pixels into its texture. A call on an engine
    // whose interface is older than 15 (no such slot), for a sprite the room
    // lacks, or while the sprite's rows are still taken is a violation.
    void AGS_INTERFACE_CALL NotifySpriteUpdated(int32_t spriteNumber) override;
    const char* AGS_INTERFACE_CALL GetEngineVersion() override;
    void* AGS_INTERFACE_CALL GetScriptFunctionAddress(const char* name) override;

    // The engine's other operations, which the plugin must never call: each
    // notes a violation naming itself and answers 0 or null
    // (unused_operations.cpp).
#if defined(_WIN32)
    AGSWindow AGS_INTERFACE_CALL GetWindowHandle() override;
    void* AGS_INTERFACE_CALL GetDirectDraw2() override;
    void* AGS_INTERFACE_CALL GetBitmapSurface(AGSBitmap* bitmap) override;
#endif
    AGSBitmap* AGS_INTERFACE_CALL GetScreen() override;
    int32_t AGS_INTERFACE_CALL GetSavedData(char* buffer, int32_t size) override;
    AGSBitmap* AGS_INTERFACE_CALL GetVirtualScreen() override;
    void AGS_INTERFACE_CALL DrawText(int32_t x, int32_t y, int32_t font, int32_t colour,
                                     char* text) override;
    void AGS_INTERFACE_CALL GetScreenDimensions(int32_t* width, int32_t* height,
                                                int32_t* colourDepth) override;
    void AGS_INTERFACE_CALL GetMousePosition(int32_t* x, int32_t* y) override;
    int32_t AGS_INTERFACE_CALL GetCurrentRoom() override;
    int32_t AGS_INTERFACE_CALL GetNumBackgrounds() override;
    int32_t AGS_INTERFACE_CALL GetCurrentBackground() override;
    AGSBitmap* AGS_INTERFACE_CALL GetBackgroundScene(int32_t frame) override;
    int32_t AGS_INTERFACE_CALL FWrite(void* buffer, int32_t length, int32_t file) override;
    int32_t AGS_INTERFACE_CALL FRead(void* buffer, int32_t length, int32_t file) override;
    void AGS_INTERFACE_CALL DrawTextWrapped(int32_t x, int32_t y, int32_t width, int32_t font,
                                            int32_t colour, const char* text) override;
    void AGS_INTERFACE_CALL SetVirtualScreen(AGSBitmap* bitmap) override;
    int32_t AGS_INTERFACE_CALL LookupParserWord(const char* word) override;
    void AGS_INTERFACE_CALL BlitBitmap(int32_t x, int32_t y, AGSBitmap* bitmap,
                                       int32_t masked) override;
    void AGS_INTERFACE_CALL PollSystem() override;
    void* AGS_INTERFACE_CALL GetGameOptions() override;
    void* AGS_INTERFACE_CALL GetPalette() override;
    void AGS_INTERFACE_CALL SetPalette(int32_t start, int32_t finish, void* palette) override;
    void AGS_INTERFACE_CALL RoomToViewport(int32_t* x, int32_t* y) override;
    void AGS_INTERFACE_CALL ViewportToRoom(int32_t* x, int32_t* y) override;
    AGSBitmap* AGS_INTERFACE_CALL CreateBlankBitmap(int32_t width, int32_t height,
                                                    int32_t colourDepth) override;
    void AGS_INTERFACE_CALL FreeBitmap(AGSBitmap* bitmap) override;
    void* AGS_INTERFACE_CALL GetViewFrame(int32_t view, int32_t loop, int32_t frame) override;
#define VARNATHE_STANDIN_PLACEHOLDER(operation) void AGS_INTERFACE_CALL operation() override;
    VARNATHE_STANDIN_PLACEHOLDERS(VARNATHE_STANDIN_PLACEHOLDER)
#undef VARNATHE_STANDIN_PLACEHOLDER

    // Engine 4's handles: an object's begins with its number; both lead
    // back to this engine.
    struct Handle {
        int32_t number;
        int32_t kind;  // 0 object, 1 character
        StandinEngine* engine;
    };

private:
    friend struct StandinScriptFunctions;
    void unused(const char* operation);
    void note(HostOperation operation, const std::string& arguments);
    void noteBitmap(HostOperation operation, const AGSBitmap* bitmap);
    bool known(const AGSBitmap* bitmap) const;

    std::array<int64_t, static_cast<size_t>(HostOperation::Count)> counts{};
    AGSCharacter missingCharacter{};
    AGSObject missingObject{};
    std::vector<Handle> objectHandles, characterHandles;
    Handle missingHandle{};
};

// The name of an operation as the call log spells it.
const char* operationName(HostOperation operation);

#endif
