// A host made of raw memory, for testing the plugin's view of the engine and
// the editor without trusting any declaration of ours.
//
// The engine and editor objects are byte buffers holding a table pointer,
// `version` and `pluginId` at the offsets the host builds them with; the
// table is an array of addresses filled by slot number. Every operation the
// plugin uses is a free function with the host's calling convention that
// checks it was called on the right object; every other slot holds a trap
// that notes the slot as a violation. Records and bitmaps are byte buffers
// full of noise in which only the fields the plugin reads are written.
//
// One RawEngine and one RawEditor may be alive at a time: the operations
// find them through a process-wide pointer, as the real host's `this` would.
#ifndef VARNATHE_TESTS_LAYOUT_RAW_HOST_H
#define VARNATHE_TESTS_LAYOUT_RAW_HOST_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// What the host saw: the calls in order and the faults. A call's text
// argument is kept as the pointer the plugin passed and read only when the
// log is shown, so that a plugin calling the wrong slot cannot crash the
// host while it records; show the calls only once `violations` is empty.
class HostLog {
public:
    void record(const char* operation, std::string arguments = {}, const char* text = nullptr);
    void violation(std::string what) { violations.push_back(std::move(what)); }
    // "Operation(text and arguments)", one string a call.
    std::vector<std::string> calls() const;
    // The text pointers passed to one operation, in call order.
    std::vector<const char*> textsOf(const char* operation) const;
    void clearCalls() { entries.clear(); }

    std::vector<std::string> violations;

private:
    struct Call {
        const char* operation;
        std::string arguments;
        const char* text;
    };
    std::vector<Call> entries;
};

// A bitmap the plugin sees only as an opaque pointer: `height` rows of
// `width` pixels of `depth` bits (32 or 8), each row followed by guard bytes
// and the whole preceded by more, all filled with noise at construction.
class RawBitmap {
public:
    RawBitmap(std::string label, int32_t width, int32_t height, int32_t depth, uint32_t noiseSeed);

    uint32_t pixel(int32_t x, int32_t y) const;
    void setPixel(int32_t x, int32_t y, uint32_t word);
    void setByte(int32_t x, int32_t y, uint8_t value);
    // True while every byte outside the width x height pixels is as the
    // constructor left it.
    bool guardsIntact() const;

    const std::string label;
    const int32_t width, height, depth;
    int32_t lockedSurfaces = 0;  // GetRawBitmapSurface calls not yet released
    unsigned char** rows() { return rowPointers.data(); }

private:
    size_t bytesPerPixel() const { return depth == 32 ? 4 : 1; }
    unsigned char* at(int32_t x, int32_t y) const;

    size_t pitch;
    std::vector<unsigned char> memory, initial;
    std::vector<unsigned char*> rowPointers;
};

// What the engine stores in a record for a script's Transparency of 0 to
// 100: 0 opaque, 255 invisible, else the alpha (100 - T) * 25 / 10.
int32_t engineTransparency(int32_t percent);
// What a script reads back for a stored value: 0 for 0, 100 for 255, else
// 100 - S * 10 / 25 (in 64 bits, so that no stored value overflows); engine
// 4's getters answer the same.
int32_t scriptTransparency(int32_t stored);

// The fields of a room object that the plugin reads; the rest of the
// 48-byte record is noise. Transparencies are stored values.
struct ObjectFields {
    uint8_t on;
    int32_t transparent;
    int16_t baseline;
    int32_t y;
    uint8_t flags;
};

// The fields of a character that the plugin reads; the rest of the
// 780-byte record is noise.
struct CharacterFields {
    int32_t room;
    int16_t transparency;
    int16_t baseline;
    int32_t y;
    int32_t flags;
};

struct alignas(8) ObjectRecord {
    unsigned char bytes[48];
};
struct alignas(4) CharacterRecord {
    unsigned char bytes[780];
};
static_assert(sizeof(ObjectRecord) == 48 && sizeof(CharacterRecord) == 780,
              "a record is exactly as long as the host's, so reading past it is caught");

// Engine 4's answers: GetObject and GetCharacter hand out handles (an
// object's is two 32-bit words, the first its number; a character's is
// memory of a layout the plugin must not read), and the fields are read
// through the engine's script functions, found by name with
// GetScriptFunctionAddress.
struct Engine4Answers {
    // The names GetScriptFunctionAddress knows none of.
    std::vector<std::string> missingFunctions;
    // Whether the character's y is offered as "Character::get_y" as well as
    // "Character::get_Y".
    bool lowerCaseCharacterY = true;
};

class RawEngine {
public:
    RawEngine(int32_t version, int32_t pluginId);
    ~RawEngine();
    RawEngine(const RawEngine&) = delete;
    RawEngine& operator=(const RawEngine&) = delete;

    // What AGS_EngineStartup is given, and its bytes (table pointer,
    // version, pluginId, and noise after them).
    void* object() { return objectBytes.data(); }
    std::vector<unsigned char> objectSnapshot() const { return objectBytes; }

    // Records take their noise from `recordNoise`, mixed with their number.
    void addObject(const ObjectFields& fields);
    void addCharacter(const CharacterFields& fields);
    RawBitmap& addSprite(int32_t number, int32_t width, int32_t height);
    RawBitmap& setWalkBehindMask(int32_t width, int32_t height);
    bool allSurfacesReleased() const;

    // The function registered under `name`, or null. Reads the names the
    // plugin passed: call it only once no violation was noted.
    void* registeredFunction(const char* name) const;
    size_t registrationCount() const { return registrations.size(); }

    // What GetEngineVersion answers (null allowed).
    const char* versionText = "3.6.2.21";
    // Answers as engine 4 ("4.0.0.33", handles, script functions) from now.
    void actAsEngine4(Engine4Answers answers = {});
    // Whether GetObject and GetCharacter hand out engine 4's handles.
    bool engine4 = false;

    uint32_t recordNoise = 0x2545F491u;
    int32_t playerCharacter = 0;
    int32_t walkBehindBaselines[16] = {};  // by area; area 0 is no area
    const int32_t interfaceVersion;
    HostLog log;

private:
    friend struct EngineOperations;
    friend struct ScriptOperations;
    struct Registration {
        const char* name;
        void* function;
    };
    RawBitmap* bitmapAt(void* bitmap, const char* operation);

    std::vector<void*> table;
    std::vector<unsigned char> objectBytes;
    std::vector<std::unique_ptr<ObjectRecord>> objects;
    std::vector<std::unique_ptr<CharacterRecord>> characters;
    // Engine 4's side: the fields as given, and the handles handed out.
    struct Handle {
        uint32_t words[2];
    };
    std::vector<ObjectFields> objectFields;
    std::vector<CharacterFields> characterFields;
    std::vector<std::unique_ptr<Handle>> objectHandles;
    std::vector<std::unique_ptr<CharacterRecord>> characterHandles;
    Engine4Answers engine4Answers;
    std::map<int32_t, std::unique_ptr<RawBitmap>> sprites;
    std::unique_ptr<RawBitmap> walkBehindMask;
    std::vector<Registration> registrations;
};

class RawEditor {
public:
    RawEditor(int32_t version, int32_t pluginId);
    ~RawEditor();
    RawEditor(const RawEditor&) = delete;
    RawEditor& operator=(const RawEditor&) = delete;

    void* object() { return objectBytes.data(); }
    std::vector<unsigned char> objectSnapshot() const { return objectBytes; }

    HostLog log;

private:
    friend struct EditorOperations;
    std::vector<void*> table;
    std::vector<unsigned char> objectBytes;
};

#endif
