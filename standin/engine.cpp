/*
 * Answers the plugin's host calls from a room held in memory and keeps a record of how they were
 * used. Each host call is first counted and, while recordCalls is set, logged; a misuse then adds
 * a text to violations and the call still returns, so a test can go on and inspect it. Taking and
 * releasing rows moves a count on the bitmap, which the sprite notice and the final surface check
 * read. In engine 4 mode characters and objects go out as handles instead of records, and the
 * getters found through GetScriptFunctionAddress turn those handles back into the room's records.
 */
#include "standin/engine.h"

#include <cstring>

#include "standin/transparency.h"

namespace {
// Indexed by the value of HostOperation, so the order must follow the enumeration. The assertion
// below compares only the number of entries: two swapped names would still build and mislabel the
// log.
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
    "GetEngineVersion",
    "GetScriptFunctionAddress",
    "ScriptGetter",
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

// Registrations, event requests and the bitmaps' surface counts survive, so scriptFunction still
// finds its functions and rows taken before the clear can still be released after it.
void StandinEngine::clearLog() {
    calls.clear();
    violations.clear();
    counts.fill(0);
}

void* StandinEngine::scriptFunction(const std::string& name) const {
    // Searched from the newest entry, so a name registered twice gives its latest function; a name
    // never registered gives null.
    for (auto it = registrations.rbegin(); it != registrations.rend(); ++it) {
        if (it->first == name) {
            return it->second;
        }
    }
    return nullptr;
}

// Meant for a moment when no rows should be held. It adds one violation per bitmap still taken and
// leaves the counts alone, so a second call reports the same bitmaps again.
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
    // Counted even when recording is off, so counts can be relied on in runs that keep no call
    // texts.
    ++counts[static_cast<size_t>(operation)];
    if (recordCalls) {
        calls.push_back(std::string(operationName(operation)) + "(" + arguments + ")");
    }
}

// With recording off this only counts, which spares the walk through the sprites that known makes
// to find a name for the log.
void StandinEngine::noteBitmap(HostOperation operation, const AGSBitmap* bitmap) {
    if (!recordCalls) {
        ++counts[static_cast<size_t>(operation)];
        return;
    }
    // The name is read only once known has matched the address, so a stray pointer is logged
    // without being dereferenced.
    note(operation, bitmap == nullptr ? "null" : known(bitmap) ? bitmap->name : "unknown bitmap");
}

bool StandinEngine::known(const AGSBitmap* bitmap) const {
    // Addresses are compared, nothing is read through them. In a room without a mask a null bitmap
    // matches here and counts as known, which is why callers test for null first.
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
    // A null name is stored as an empty one, because a std::string cannot be built from a null
    // pointer.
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
    // Takes are counted, not flagged: rows taken twice need two releases before the bitmap is
    // clear again.
    ++bitmap->outstandingSurfaces;
    return bitmap->rows.data();
}

void AGS_INTERFACE_CALL StandinEngine::ReleaseBitmapSurface(AGSBitmap* bitmap) {
    noteBitmap(HostOperation::ReleaseBitmapSurface, bitmap);
    if (bitmap == nullptr || !known(bitmap)) {
        violations.push_back("ReleaseBitmapSurface of a bitmap the host never gave");
        return;
    }
    // Stops before the decrement, so the count never drops below zero and a surplus release cannot
    // cancel out a later take.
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
    // The call is counted and logged but the outputs stay untouched, so the caller is left with
    // whatever it stored in them beforehand.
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
        // Reset on every failed call, so nothing written through an earlier fallback pointer shows
        // up in this one.
        missingCharacter = AGSCharacter{};
        // Keeps the refused number, so a getter given this handle reports a violation too.
        // GetObject shares the slot, so a later failed call of either kind changes what an earlier
        // pointer leads to.
        missingHandle = Handle{number, 1, this};
        return engine4 ? reinterpret_cast<AGSCharacter*>(&missingHandle) : &missingCharacter;
    }
    if (engine4) {
        // One slot per character, at the index of its number. While the room's size stays the
        // same, asking again gives the same address; growth may move the slots and leave older
        // handles dangling.
        characterHandles.resize(room.characters.size());
        characterHandles[static_cast<size_t>(number)] = Handle{number, 1, this};
        // The cast only fits the return type. What it points to is a Handle, to be passed to the
        // script getters and not read as a character record.
        return reinterpret_cast<AGSCharacter*>(&characterHandles[static_cast<size_t>(number)]);
    }
    // The room's own record, not a copy: what is written through the pointer changes the room.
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

// Works as GetCharacter does, with kind 0 in the handle where characters have 1; the getters use
// the kind to refuse a handle of the other sort.
AGSObject* AGS_INTERFACE_CALL StandinEngine::GetObject(int32_t number) {
    note(HostOperation::GetObject, std::to_string(number));
    if (number < 0 || static_cast<size_t>(number) >= room.objects.size()) {
        violations.push_back("GetObject(" + std::to_string(number) + ") has no object");
        missingObject = AGSObject{};
        missingHandle = Handle{number, 0, this};
        return engine4 ? reinterpret_cast<AGSObject*>(&missingHandle) : &missingObject;
    }
    if (engine4) {
        objectHandles.resize(room.objects.size());
        objectHandles[static_cast<size_t>(number)] = Handle{number, 0, this};
        return reinterpret_cast<AGSObject*>(&objectHandles[static_cast<size_t>(number)]);
    }
    return &room.objects[static_cast<size_t>(number)].record;
}

AGSBitmap* AGS_INTERFACE_CALL StandinEngine::GetSpriteGraphic(int32_t spriteNumber) {
    note(HostOperation::GetSpriteGraphic, std::to_string(spriteNumber));
    // Looked up with find, since indexing a map would create an entry for the missing number. An
    // absent sprite is an ordinary null answer, not a violation.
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
    // Null when the room has no mask, without a violation, unlike the null given for another kind
    // of mask.
    return room.walkBehindMask.get();
}

int32_t AGS_INTERFACE_CALL StandinEngine::GetWalkbehindBaseline(int32_t area) {
    // The number is turned into text only when it will be logged, because this call can come once
    // per mask pixel.
    note(HostOperation::GetWalkbehindBaseline, recordCalls ? std::to_string(area) : std::string());
    // Area 0 passes when the table has an entry for it. With 16 baselines, 0 to 15 are answered,
    // while 16 is a violation and gives 0.
    if (area < 0 || static_cast<size_t>(area) >= room.walkBehindBaselines.size()) {
        violations.push_back("GetWalkbehindBaseline(" + std::to_string(area) + ") has no area");
        return 0;
    }
    return room.walkBehindBaselines[static_cast<size_t>(area)];
}

void AGS_INTERFACE_CALL StandinEngine::NotifySpriteUpdated(int32_t spriteNumber) {
    note(HostOperation::NotifySpriteUpdated, std::to_string(spriteNumber));
    // Checked before the sprite is looked up, so on an older interface the texture stays as it
    // was.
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
    // A violation, but no return: the upload below still happens, so the texture is current even
    // though the order of calls was wrong.
    if (found->second->outstandingSurfaces != 0) {
        violations.push_back("NotifySpriteUpdated(" + std::to_string(spriteNumber) +
                             ") while its rows are still taken");
    }
    found->second->upload();
}

// Switches what GetCharacter and GetObject hand out and lets GetScriptFunctionAddress find
// functions. Call it before the plugin takes any of these, since record pointers and handles are
// not interchangeable. The interface version is left as constructed.
void StandinEngine::playEngine4() {
    versionText = "4.0.0.33";
    engine4 = true;
}

const char* AGS_INTERFACE_CALL StandinEngine::GetEngineVersion() {
    note(HostOperation::GetEngineVersion, "");
    // Points into versionText, so it holds only until that text is changed, as playEngine4 does.
    return versionText.c_str();
}

// Engine 4's script functions over the room's records, each a plain C
// function of a handle. A handle the engine did not hand out, or one of a
// thing the room lacks, is a violation.
struct StandinScriptFunctions {
    // Kind is 0 for objects and 1 for characters. The handle is read before it is checked, so it
    // must point to a Handle; the engine stored in it stands in for the `this` that a plain C
    // function lacks.
    template <int32_t Kind>
    static StandinEngine::Handle* handleOf(void* handle, const char* function) {
        auto* given = static_cast<StandinEngine::Handle*>(handle);
        StandinEngine* engine = given->engine;
        engine->note(HostOperation::ScriptGetter,
                     std::string(function) + " " + std::to_string(given->number));
        const size_t count =
            Kind == 0 ? engine->room.objects.size() : engine->room.characters.size();
        // Checked against the room as it is now. Handle number 5 in a room of 3 objects is
        // refused, whether it came from a failed GetObject or the room has shrunk since.
        if (given->kind != Kind || given->number < 0 ||
            static_cast<size_t>(given->number) >= count) {
            engine->violations.push_back(std::string(function) + " given no handle of its kind");
            return nullptr;
        }
        return given;
    }
    // Resolved anew at each getter call, so a change to the room's record is seen through a handle
    // obtained earlier.
    static const AGSObject* object(void* handle, const char* function) {
        StandinEngine::Handle* given = handleOf<0>(handle, function);
        return given == nullptr
                   ? nullptr
                   : &given->engine->room.objects[static_cast<size_t>(given->number)].record;
    }
    static const AGSCharacter* character(void* handle, const char* function) {
        StandinEngine::Handle* given = handleOf<1>(handle, function);
        return given == nullptr
                   ? nullptr
                   : &given->engine->room.characters[static_cast<size_t>(given->number)].record;
    }
    static int32_t percent(int32_t stored) {
        return static_cast<int32_t>(readTransparency(stored));
    }
    // Zero and negative values both come out as 0: a stored -1 gives 0, a stored 120 gives 120.
    static int32_t ownBaseline(int16_t baseline) { return baseline > 0 ? baseline : 0; }

    // Like the getters after it, this answers false or 0 for a refused handle, after handleOf has
    // noted the violation.
    static bool AGS_CDECL objectVisible(void* handle) {
        const AGSObject* record = object(handle, "Object::get_Visible");
        // Only exactly 1 counts as visible; a record with `on` at 2 reads as not visible.
        return record != nullptr && record->on == 1;
    }
    static int32_t AGS_CDECL objectTransparency(void* handle) {
        const AGSObject* record = object(handle, "Object::get_Transparency");
        return record != nullptr ? percent(record->transparent) : 0;
    }
    static int32_t AGS_CDECL objectBaseline(void* handle) {
        const AGSObject* record = object(handle, "Object::get_Baseline");
        return record != nullptr ? ownBaseline(record->baseline) : 0;
    }
    static int32_t AGS_CDECL objectY(void* handle) {
        const AGSObject* record = object(handle, "Object::get_Y");
        return record != nullptr ? record->y : 0;
    }
    static int32_t AGS_CDECL characterRoom(void* handle) {
        const AGSCharacter* record = character(handle, "Character::get_Room");
        return record != nullptr ? record->room : 0;
    }
    static int32_t AGS_CDECL characterY(void* handle) {
        const AGSCharacter* record = character(handle, "Character::get_y");
        return record != nullptr ? record->y : 0;
    }
    static int32_t AGS_CDECL characterTransparency(void* handle) {
        const AGSCharacter* record = character(handle, "Character::get_Transparency");
        return record != nullptr ? percent(record->transparency) : 0;
    }
    static int32_t AGS_CDECL characterBaseline(void* handle) {
        const AGSCharacter* record = character(handle, "Character::get_Baseline");
        return record != nullptr ? ownBaseline(record->baseline) : 0;
    }
};

// Gives null without a violation for a null name, outside engine 4 mode, or for a name that is
// withheld or not in the table. The caller must cast the address back to the function's exact
// type, where get_Visible returns bool and the others int32_t.
void* AGS_INTERFACE_CALL StandinEngine::GetScriptFunctionAddress(const char* name) {
    note(HostOperation::GetScriptFunctionAddress, name == nullptr ? "null" : name);
    if (name == nullptr || !engine4) {
        return nullptr;
    }
    // Tested before the table, so listing a name here hides a getter that would otherwise be
    // found.
    for (const std::string& missing : missingScriptFunctions) {
        if (missing == name) {
            return nullptr;
        }
    }
    // Both spellings of the character's y lead to one function, which logs itself as
    // Character::get_y whichever was asked for.
    const struct {
        const char* name;
        void* function;
    } functions[] = {
        {"Object::get_Visible", reinterpret_cast<void*>(&StandinScriptFunctions::objectVisible)},
        {"Object::get_Transparency",
         reinterpret_cast<void*>(&StandinScriptFunctions::objectTransparency)},
        {"Object::get_Baseline", reinterpret_cast<void*>(&StandinScriptFunctions::objectBaseline)},
        {"Object::get_Y", reinterpret_cast<void*>(&StandinScriptFunctions::objectY)},
        {"Character::get_Room", reinterpret_cast<void*>(&StandinScriptFunctions::characterRoom)},
        {"Character::get_y", reinterpret_cast<void*>(&StandinScriptFunctions::characterY)},
        {"Character::get_Y", reinterpret_cast<void*>(&StandinScriptFunctions::characterY)},
        {"Character::get_Transparency",
         reinterpret_cast<void*>(&StandinScriptFunctions::characterTransparency)},
        {"Character::get_Baseline",
         reinterpret_cast<void*>(&StandinScriptFunctions::characterBaseline)},
    };
    for (const auto& function : functions) {
        // The match is exact, including case: Object::get_Y is found, Object::get_y is not.
        if (std::strcmp(function.name, name) == 0) {
            return function.function;
        }
    }
    return nullptr;
}
