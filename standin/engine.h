// An in-memory engine that implements IAGSEngine over a Room and records
// every call the plugin makes, in order, with its arguments. It also keeps
// the host's promises and checks the plugin's: the same bitmap for the same
// sprite number, the same rows on a second GetRawBitmapSurface, and one
// ReleaseBitmapSurface per acquire. A broken promise of the plugin's, or a
// question about a thing the room does not have, is noted in `violations`.
#ifndef VARNATHE_STANDIN_ENGINE_H
#define VARNATHE_STANDIN_ENGINE_H

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "agsplugin.h"
#include "room.h"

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
    Count,
};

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

    int64_t count(HostOperation operation) const {
        return counts[static_cast<size_t>(operation)];
    }
    // Forgets the calls, counts and violations seen so far.
    void clearLog();
    // The function last registered under `name`, or null.
    void* scriptFunction(const std::string& name) const;
    // Notes a violation for every bitmap whose rows are still acquired.
    void checkSurfacesReleased();

    void AbortGame(const char* reason) override;
    void RegisterScriptFunction(const char* name, void* function) override;
    void RequestEventHook(int32_t event) override;
    uint8_t** GetRawBitmapSurface(AGSBitmap* bitmap) override;
    void ReleaseBitmapSurface(AGSBitmap* bitmap) override;
    void GetBitmapDimensions(AGSBitmap* bitmap, int32_t* width, int32_t* height,
                             int32_t* colourDepth) override;
    int32_t GetNumCharacters() override;
    AGSCharacter* GetCharacter(int32_t number) override;
    int32_t GetPlayerCharacter() override;
    int32_t GetNumObjects() override;
    AGSObject* GetObject(int32_t number) override;
    AGSBitmap* GetSpriteGraphic(int32_t spriteNumber) override;
    AGSBitmap* GetRoomMask(int32_t mask) override;
    int32_t GetWalkbehindBaseline(int32_t area) override;

private:
    void note(HostOperation operation, const std::string& arguments);
    void noteBitmap(HostOperation operation, const AGSBitmap* bitmap);
    bool known(const AGSBitmap* bitmap) const;

    std::array<int64_t, static_cast<size_t>(HostOperation::Count)> counts{};
    AGSCharacter missingCharacter{};
    AGSObject missingObject{};
};

// The name of an operation as the call log spells it.
const char* operationName(HostOperation operation);

#endif
