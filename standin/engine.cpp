#include "standin/engine.h"

namespace {
const char* const operationNames[] = {
    "AbortGame",
    "RegisterScriptFunction",
    "RequestEventHook",
    "GetRawBitmapSurface",
    "ReleaseBitmapSurface",
    "GetBitmapDimensions",
    "GetNumCharacters",
    "GetCharacter",
    "GetPlayerCharacter",
    "GetNumObjects",
    "GetObject",
    "GetSpriteGraphic",
    "GetRoomMask",
    "GetWalkbehindBaseline",
    "NotifySpriteUpdated",
};
static_assert(sizeof operationNames / sizeof operationNames[0] ==
                  static_cast<size_t>(HostOperation::Count),
              "one name per operation");
}  // namespace

const char* operationName(HostOperation operation) {
    return operationNames[static_cast<size_t>(operation)];
}

StandinEngine::StandinEngine(int32_t interfaceVersion) {
    version = interfaceVersion;
    pluginId = 0;
}

void StandinEngine::clearLog() {
    calls.clear();
    violations.clear();
    counts.fill(0);
}

void* StandinEngine::scriptFunction(const std::string& name) const {
    for (auto it = registrations.rbegin(); it != registrations.rend(); ++it) {
        if (it->first == name) {
            return it->second;
        }
    }
    return nullptr;
}

void StandinEngine::checkSurfacesReleased() {
    auto check = [this](const AGSBitmap& bitmap) {
        if (bitmap.outstandingSurfaces != 0) {
            violations.push_back(bitmap.name + " has " +
                                 std::to_string(bitmap.outstandingSurfaces) +
                                 " unreleased surface(s)");
        }
    };
    for (const auto& entry : room.sprites) {
        check(*entry.second);
    }
    if (room.walkBehindMask) {
        check(*room.walkBehindMask);
    }
}

void StandinEngine::note(HostOperation operation, const std::string& arguments) {
    ++counts[static_cast<size_t>(operation)];
    if (recordCalls) {
        calls.push_back(std::string(operationName(operation)) + "(" + arguments + ")");
    }
}

void StandinEngine::noteBitmap(HostOperation operation, const AGSBitmap* bitmap) {
    if (!recordCalls) {
        ++counts[static_cast<size_t>(operation)];
        return;
    }
    note(operation, bitmap == nullptr ? "null" : known(bitmap) ? bitmap->name : "unknown bitmap");
}

bool StandinEngine::known(const AGSBitmap* bitmap) const {
    if (bitmap == room.walkBehindMask.get()) {
        return true;
    }
    for (const auto& entry : room.sprites) {
        if (entry.second.get() == bitmap) {
            return true;
        }
    }
    return false;
}

void AGS_INTERFACE_CALL StandinEngine::AbortGame(const char* reason) {
    note(HostOperation::AbortGame, reason == nullptr ? "null" : reason);
}

void AGS_INTERFACE_CALL StandinEngine::RegisterScriptFunction(const char* name, void* function) {
    note(HostOperation::RegisterScriptFunction, name == nullptr ? "null" : name);
    registrations.emplace_back(name == nullptr ? "" : name, function);
}

void AGS_INTERFACE_CALL StandinEngine::RequestEventHook(int32_t event) {
    note(HostOperation::RequestEventHook, std::to_string(event));
    eventRequests.push_back(event);
}

uint8_t** AGS_INTERFACE_CALL StandinEngine::GetRawBitmapSurface(AGSBitmap* bitmap) {
    noteBitmap(HostOperation::GetRawBitmapSurface, bitmap);
    if (bitmap == nullptr || !known(bitmap)) {
        violations.push_back("GetRawBitmapSurface of a bitmap the host never gave");
        return nullptr;
    }
    ++bitmap->outstandingSurfaces;
    return bitmap->rows.data();
}

void AGS_INTERFACE_CALL StandinEngine::ReleaseBitmapSurface(AGSBitmap* bitmap) {
    noteBitmap(HostOperation::ReleaseBitmapSurface, bitmap);
    if (bitmap == nullptr || !known(bitmap)) {
        violations.push_back("ReleaseBitmapSurface of a bitmap the host never gave");
        return;
    }
    if (bitmap->outstandingSurfaces == 0) {
        violations.push_back("ReleaseBitmapSurface of " + bitmap->name + " without an acquire");
        return;
    }
    --bitmap->outstandingSurfaces;
}

void AGS_INTERFACE_CALL StandinEngine::GetBitmapDimensions(AGSBitmap* bitmap, int32_t* width,
                                                           int32_t* height, int32_t* colourDepth) {
    noteBitmap(HostOperation::GetBitmapDimensions, bitmap);
    if (bitmap == nullptr || !known(bitmap)) {
        violations.push_back("GetBitmapDimensions of a bitmap the host never gave");
        return;
    }
    if (!answerDimensions) {
        return;
    }
    if (width != nullptr) {
        *width = bitmap->width;
    }
    if (height != nullptr) {
        *height = bitmap->height;
    }
    if (colourDepth != nullptr) {
        *colourDepth = bitmap->colourDepth;
    }
}

int32_t AGS_INTERFACE_CALL StandinEngine::GetNumCharacters() {
    note(HostOperation::GetNumCharacters, "");
    return static_cast<int32_t>(room.characters.size());
}

AGSCharacter* AGS_INTERFACE_CALL StandinEngine::GetCharacter(int32_t number) {
    note(HostOperation::GetCharacter, std::to_string(number));
    if (number < 0 || static_cast<size_t>(number) >= room.characters.size()) {
        violations.push_back("GetCharacter(" + std::to_string(number) + ") has no character");
        missingCharacter = AGSCharacter{};
        return &missingCharacter;
    }
    return &room.characters[static_cast<size_t>(number)].record;
}

int32_t AGS_INTERFACE_CALL StandinEngine::GetPlayerCharacter() {
    note(HostOperation::GetPlayerCharacter, "");
    return room.player;
}

int32_t AGS_INTERFACE_CALL StandinEngine::GetNumObjects() {
    note(HostOperation::GetNumObjects, "");
    return static_cast<int32_t>(room.objects.size());
}

AGSObject* AGS_INTERFACE_CALL StandinEngine::GetObject(int32_t number) {
    note(HostOperation::GetObject, std::to_string(number));
    if (number < 0 || static_cast<size_t>(number) >= room.objects.size()) {
        violations.push_back("GetObject(" + std::to_string(number) + ") has no object");
        missingObject = AGSObject{};
        return &missingObject;
    }
    return &room.objects[static_cast<size_t>(number)].record;
}

AGSBitmap* AGS_INTERFACE_CALL StandinEngine::GetSpriteGraphic(int32_t spriteNumber) {
    note(HostOperation::GetSpriteGraphic, std::to_string(spriteNumber));
    const auto found = room.sprites.find(spriteNumber);
    return found == room.sprites.end() ? nullptr : found->second.get();
}

AGSBitmap* AGS_INTERFACE_CALL StandinEngine::GetRoomMask(int32_t mask) {
    note(HostOperation::GetRoomMask, std::to_string(mask));
    if (mask != MASK_WALKBEHIND) {
        violations.push_back("GetRoomMask(" + std::to_string(mask) +
                             ") is not the walk-behind mask");
        return nullptr;
    }
    return room.walkBehindMask.get();
}

int32_t AGS_INTERFACE_CALL StandinEngine::GetWalkbehindBaseline(int32_t area) {
    note(HostOperation::GetWalkbehindBaseline, recordCalls ? std::to_string(area) : std::string());
    if (area < 0 || static_cast<size_t>(area) >= room.walkBehindBaselines.size()) {
        violations.push_back("GetWalkbehindBaseline(" + std::to_string(area) + ") has no area");
        return 0;
    }
    return room.walkBehindBaselines[static_cast<size_t>(area)];
}

void AGS_INTERFACE_CALL StandinEngine::NotifySpriteUpdated(int32_t spriteNumber) {
    note(HostOperation::NotifySpriteUpdated, std::to_string(spriteNumber));
    if (version < firstEngineWithSpriteNotification) {
        violations.push_back("NotifySpriteUpdated on an engine of interface version " +
                             std::to_string(version) + ", whose table has no such slot");
        return;
    }
    const auto found = room.sprites.find(spriteNumber);
    if (found == room.sprites.end()) {
        violations.push_back("NotifySpriteUpdated(" + std::to_string(spriteNumber) +
                             ") has no sprite");
        return;
    }
    if (found->second->outstandingSurfaces != 0) {
        violations.push_back("NotifySpriteUpdated(" + std::to_string(spriteNumber) +
                             ") while its rows are still taken");
    }
    found->second->upload();
}
