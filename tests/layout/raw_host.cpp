/*
 * Builds by hand the interface objects a plugin sees from its host engine or editor: raw bytes
 * holding a pointer to a function table, then a version and a plugin id. A plugin's call lands in
 * an operation or in a generated trap, which finds its host through activeEngine or activeEditor,
 * so one host of each kind may live at a time. What happened goes into that host's HostLog as a
 * record or a violation. Tests add objects, characters and bitmaps for the plugin to fetch;
 * actAsEngine4 switches the answers from raw records to opaque handles read through
 * ScriptOperations.
 */
#include "tests/layout/raw_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <stdexcept>
#include <utility>

// The convention of the interfaces' operations. On 32-bit Windows the host
// is built with __stdcall: `this` pushed as the first stack argument and the
// callee popping every argument. Elsewhere an ordinary member call passes
// `this` exactly as a free function's first argument (System V x86-64 in the
// first integer register; i386 on the stack, caller popping).
#if defined(_WIN32) && defined(__i386__)
#define HOST_CALL __stdcall
// Picks the column of the slot tables that Slot::number() reads. It is set beside HOST_CALL so
// that slot numbering and calling convention cannot disagree.
constexpr bool windowsSlots = true;
#elif defined(_WIN32)
#error "the Windows host is 32-bit only"
#else
#define HOST_CALL
constexpr bool windowsSlots = false;
#endif

namespace {

// ---------------------------------------------------------------------------
// The slot tables, one operation a line, as the host numbers them. `arity`
// counts the arguments after `this`; on 32-bit Windows a trap must pop
// exactly that many words, so that a plugin calling a wrong slot keeps its
// stack and is reported rather than crashing.

constexpr int absent = -1;

// One row of a slot table. `used` decides what buildTable puts in the slot: a used row needs an
// Implementation of the same name, any other row gets its trap.
struct Slot {
    int windows;
    int other;
    const char* name;
    size_t arity;
    bool used;

    // May be `absent` (-1) on the platform being built, so test for that before using the result
    // as an index.
    constexpr int number() const { return windowsSlots ? windows : other; }
};

// Rows that are absent off Windows shift the later numbers there: GetScreen is slot 6 on Windows
// but 3 elsewhere, after three absent rows, and NotifySpriteUpdated is 69 against 65, after a
// fourth. When a row becomes used, add an entry of the same name to the list in RawEngine's
// constructor, or that constructor throws.
constexpr Slot engineSlots[] = {
    {0, 0, "AbortGame", 1, true},
    {1, 1, "GetEngineVersion", 0, true},
    {2, 2, "RegisterScriptFunction", 2, true},
    {3, absent, "GetWindowHandle", 0, false},
    {4, absent, "GetDirectDraw2", 0, false},
    {5, absent, "GetBitmapSurface", 1, false},
    {6, 3, "GetScreen", 0, false},
    {7, 4, "RequestEventHook", 1, true},
    {8, 5, "GetSavedData", 2, false},
    {9, 6, "GetVirtualScreen", 0, false},
    {10, 7, "DrawText", 5, false},
    {11, 8, "GetScreenDimensions", 3, false},
    {12, 9, "GetRawBitmapSurface", 1, true},
    {13, 10, "ReleaseBitmapSurface", 1, true},
    {14, 11, "GetMousePosition", 2, false},
    {15, 12, "GetCurrentRoom", 0, false},
    {16, 13, "GetNumBackgrounds", 0, false},
    {17, 14, "GetCurrentBackground", 0, false},
    {18, 15, "GetBackgroundScene", 1, false},
    {19, 16, "GetBitmapDimensions", 4, true},
    {20, 17, "FWrite", 3, false},
    {21, 18, "FRead", 3, false},
    {22, 19, "DrawTextWrapped", 6, false},
    {23, 20, "SetVirtualScreen", 1, false},
    {24, 21, "LookupParserWord", 1, false},
    {25, 22, "BlitBitmap", 4, false},
    {26, 23, "PollSystem", 0, false},
    {27, 24, "GetNumCharacters", 0, true},
    {28, 25, "GetCharacter", 1, true},
    {29, 26, "GetGameOptions", 0, false},
    {30, 27, "GetPalette", 0, false},
    {31, 28, "SetPalette", 3, false},
    {32, 29, "GetPlayerCharacter", 0, true},
    {33, 30, "RoomToViewport", 2, false},
    {34, 31, "ViewportToRoom", 2, false},
    {35, 32, "GetNumObjects", 0, true},
    {36, 33, "GetObject", 1, true},
    {37, 34, "GetSpriteGraphic", 1, true},
    {38, 35, "CreateBlankBitmap", 3, false},
    {39, 36, "FreeBitmap", 1, false},
    {40, 37, "GetRoomMask", 1, true},
    {41, 38, "GetViewFrame", 3, false},
    {42, 39, "GetWalkbehindBaseline", 1, true},
    {43, 40, "GetScriptFunctionAddress", 1, true},
    // The parameters of the operations from here to NotifySpriteUpdated are
    // not part of what the plugin relies on; their traps pop none, so a
    // plugin that calls one is reported and may then lose its stack.
    {44, 41, "GetBitmapTransparentColor", 0, false},
    {45, 42, "GetAreaScaling", 0, false},
    {46, 43, "IsGamePaused", 0, false},
    {47, 44, "GetRawPixelColor", 0, false},
    {48, 45, "GetSpriteWidth", 0, false},
    {49, 46, "GetSpriteHeight", 0, false},
    {50, 47, "GetTextExtent", 0, false},
    {51, 48, "PrintDebugConsole", 0, false},
    {52, 49, "PlaySoundChannel", 0, false},
    {53, 50, "IsChannelPlaying", 0, false},
    {54, 51, "MarkRegionDirty", 0, false},
    {55, 52, "GetMouseCursor", 0, false},
    {56, 53, "GetRawColorComponents", 0, false},
    {57, 54, "MakeRawColorPixel", 0, false},
    {58, 55, "GetFontType", 0, false},
    {59, 56, "CreateDynamicSprite", 0, false},
    {60, 57, "DeleteDynamicSprite", 0, false},
    {61, 58, "IsSpriteAlphaBlended", 0, false},
    {62, 59, "UnrequestEventHook", 0, false},
    {63, 60, "BlitSpriteTranslucent", 0, false},
    {64, 61, "BlitSpriteRotated", 0, false},
    {65, absent, "GetDirectSound", 0, false},
    {66, 62, "DisableSound", 0, false},
    {67, 63, "CanRunScriptFunctionNow", 0, false},
    {68, 64, "CallGameScriptFunction", 0, false},
    {69, 65, "NotifySpriteUpdated", 1, true},
    // The host's table goes on; the plugin needs none of the later slots.
    {70, 66, "(after NotifySpriteUpdated)", 0, false},
    {71, 67, "(after NotifySpriteUpdated)", 0, false},
};

// The editor's slots are the same on every platform.
constexpr Slot editorSlots[] = {
    {0, 0, "GetEditorHandle", 0, false},
    {1, 1, "GetWindowHandle", 0, false},
    {2, 2, "RegisterScriptHeader", 1, true},
    {3, 3, "UnregisterScriptHeader", 1, true},
    {4, 4, "(after UnregisterScriptHeader)", 0, false},
    {5, 5, "(after UnregisterScriptHeader)", 0, false},
};

// The interface objects: the table pointer at 0, then `version` and
// `pluginId`, signed 32-bit, right after it.
constexpr size_t versionOffset = sizeof(void*) == 8 ? 8 : 4;
// With 8-byte pointers the table pointer fills bytes 0 to 7, the version 8 to 11 and the plugin id
// 12 to 15. With 4-byte pointers they start at 0, 4 and 8.
constexpr size_t pluginIdOffset = sizeof(void*) == 8 ? 12 : 8;
// Larger than the fields need (they end at byte 16 or 12), so that a plugin reading past them gets
// noise from memory the host owns.
constexpr size_t interfaceObjectSize = 32;

// Set as the last step of a host's constructor and cleared by its destructor. The table's
// functions are plain functions with no state of their own, and the script functions are not even
// passed the engine, so this is how they reach the log and the data.
RawEngine* activeEngine = nullptr;
RawEditor* activeEditor = nullptr;

// Writes lower-case hexadecimal without padding: 255 becomes "0xff".
std::string hex(uintptr_t value) {
    std::ostringstream text;
    text << "0x" << std::hex << value;
    return text.str();
}

std::string addressOf(const void* pointer) {
    return hex(reinterpret_cast<uintptr_t>(pointer));
}

// A fixed pseudo-random byte stream (xorshift32) for a seed.
void fillNoise(unsigned char* bytes, size_t count, uint32_t seed) {
    // Xorshift never leaves state 0, which would fill the buffer with zeros, so a zero seed is
    // replaced by a nonzero constant.
    uint32_t state = seed != 0 ? seed : 0x9E3779B9u;
    for (size_t i = 0; i < count; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Takes the top byte of the state, one byte for each step, so the stream does not depend
        // on the machine's byte order.
        bytes[i] = static_cast<unsigned char>(state >> 24);
    }
}

// Copies the value's bytes to any offset, aligned or not. The argument's own type sets how many
// bytes are written, so changing a field's type in the header changes the layout: an int16 at 30
// covers bytes 30 and 31, an int32 would run on to 33.
template <typename Value>
void put(unsigned char* bytes, size_t offset, Value value) {
    std::memcpy(bytes + offset, &value, sizeof value);
}

// The noise goes in first and the three fields overwrite it, so bytes that belong to no field hold
// values a plugin cannot mistake for zeros. The object stores the address of the table, not a
// copy, so the table's memory must outlive it and stay where it is.
std::vector<unsigned char> interfaceObject(const void* table, int32_t version, int32_t pluginId,
                                           uint32_t noiseSeed) {
    std::vector<unsigned char> bytes(interfaceObjectSize);
    fillNoise(bytes.data(), bytes.size(), noiseSeed);
    put(bytes.data(), 0, table);
    put(bytes.data(), versionOffset, version);
    put(bytes.data(), pluginIdOffset, pluginId);
    return bytes;
}

// ---------------------------------------------------------------------------
// Traps: one function per slot row, popping that slot's arguments.

void noteTrap(const Slot* table, size_t row, void* self) {
    // Traps are generated from the two slot tables alone, so comparing the table's address is
    // enough to tell which host was meant.
    const bool engineSide = table == engineSlots;
    HostLog* log = nullptr;
    void* expected = nullptr;
    if (engineSide && activeEngine != nullptr) {
        log = &activeEngine->log;
        expected = activeEngine->object();
    } else if (!engineSide && activeEditor != nullptr) {
        log = &activeEditor->log;
        expected = activeEditor->object();
    }
    // Gives, for example, "engine slot 3 (GetScreen) called" off Windows. The number is the one
    // for the platform being built, so it matches the plugin's own index.
    std::string what = std::string(engineSide ? "engine" : "editor") + " slot " +
                       std::to_string(table[row].number()) + " (" + table[row].name + ") called";
    // A wrong object is added to the same message, because a bad `this` and a bad slot can come
    // from a single wrong call.
    if (self != expected) {
        what += " on " + addressOf(self) + ", not on its object";
    }
    // Without a host there is no log to write to, so the test is failed directly through
    // GoogleTest.
    if (log == nullptr) {
        ADD_FAILURE() << what << " with no host alive";
        return;
    }
    log->violation(what);
}

// Ignores its index and names one pointer-sized argument. Expanding it over an index sequence
// gives a parameter list of the wanted length.
template <size_t>
using Word = intptr_t;

// Table and Row are template arguments because a bare function address in a slot can carry no
// data: each row needs a function of its own to know which slot was called. The number of Words is
// what makes a __stdcall trap pop the right amount of stack. It returns 0, which a caller
// expecting a pointer sees as null.
template <const Slot* Table, size_t Row, typename... Words>
intptr_t HOST_CALL trap(void* self, Words... /*arguments*/) {
    noteTrap(Table, Row, self);
    return 0;
}

// Turns an arity into a parameter list. For DrawText, with arity 5, the sequence is 0 to 4 and the
// trap takes `this` and five words.
template <const Slot* Table, size_t Row, size_t... Argument>
void* trapTaking(std::index_sequence<Argument...> /*arguments*/) {
    return reinterpret_cast<void*>(&trap<Table, Row, Word<Argument>...>);
}

// Returns the traps in row order, indexed by row and not by slot number. Absent rows get one too,
// which keeps the indexes in step with the rows; buildTable passes over them.
template <const Slot* Table, size_t... Row>
std::vector<void*> trapsFor(std::index_sequence<Row...> /*rows*/) {
    return {trapTaking<Table, Row>(std::make_index_sequence<Table[Row].arity>{})...};
}

// Ties a function to a slot by name. The name must match the row's spelling exactly, since
// buildTable compares the text.
struct Implementation {
    const char* name;
    void* function;
};

// Converts a function pointer to void* for storage in a table. The signature is lost here, so the
// compiler no longer checks that an operation's parameters agree with what the plugin passes.
template <typename Function>
void* address(Function function) {
    return reinterpret_cast<void*>(function);
}

// The table by slot number: the implementation for a used slot, the row's
// trap for every other. A slot given twice or left empty is a mistake in the
// rows above, not in the plugin.
std::vector<void*> buildTable(const Slot* rows, size_t rowCount, const std::vector<void*>& traps,
                              const std::vector<Implementation>& implementations) {
    // Starting from -1 lets absent rows drop out of the maximum and gives an empty table for no
    // rows. For the engine the highest number is 67 off Windows, hence 68 entries, and 71 on
    // Windows, hence 72.
    int last = absent;
    for (size_t row = 0; row < rowCount; ++row) {
        last = rows[row].number() > last ? rows[row].number() : last;
    }
    std::vector<void*> table(static_cast<size_t>(last + 1), nullptr);
    size_t implemented = 0;
    for (size_t row = 0; row < rowCount; ++row) {
        if (rows[row].number() == absent) {
            continue;
        }
        void* entry = traps[row];
        if (rows[row].used) {
            // The trap is dropped before the search, so a used row without an implementation
            // throws instead of quietly becoming a trap.
            entry = nullptr;
            for (const Implementation& implementation : implementations) {
                if (std::strcmp(implementation.name, rows[row].name) == 0) {
                    entry = implementation.function;
                    ++implemented;
                }
            }
            if (entry == nullptr) {
                throw std::logic_error(std::string("no implementation of ") + rows[row].name);
            }
        }
        void*& slot = table[static_cast<size_t>(rows[row].number())];
        // The table starts out all null, so a value already here means two rows claim this number.
        if (slot != nullptr) {
            throw std::logic_error("slot " + std::to_string(rows[row].number()) + " given twice");
        }
        slot = entry;
    }
    // Catches gaps in the numbering, which would otherwise leave a null entry for the plugin to
    // jump through.
    for (size_t slot = 0; slot < table.size(); ++slot) {
        if (table[slot] == nullptr) {
            throw std::logic_error("slot " + std::to_string(slot) + " left empty");
        }
    }
    // Each match was counted, so a lower total means an entry whose name is misspelt or belongs to
    // a row not marked used.
    if (implemented != implementations.size()) {
        throw std::logic_error("an implementation has no used slot");
    }
    return table;
}

}  // namespace

// Converts a percentage to the stored scale, where 0 is opaque, 255 is fully transparent and the
// values between run downwards: 10 percent gives 90 * 25 / 10 = 225 and 90 percent gives 25. The
// two ends are handled apart because the formula would turn 0 into 250 and 100 into 0.
int32_t engineTransparency(int32_t percent) {
    if (percent == 0) {
        return 0;
    }
    return percent == 100 ? 255 : (100 - percent) * 25 / 10;
}

// The reverse of engineTransparency: 225 gives 100 - 2250 / 25 = 10. Even percentages come back
// exactly. Odd ones may not, since both divisions drop the fraction: 75 is stored as 62, and 62
// reads back as 76.
int32_t scriptTransparency(int32_t stored) {
    if (stored == 0) {
        return 0;
    }
    // The product is taken in 64 bits because a stored int32 of any size may arrive here, and ten
    // times a large one would overflow 32 bits.
    return stored == 255 ? 100 : static_cast<int32_t>(100 - int64_t{stored} * 10 / 25);
}

// ---------------------------------------------------------------------------
// HostLog and RawBitmap

void HostLog::record(const char* operation, std::string arguments, const char* text) {
    // `operation` and `text` are kept as pointers, not copied, so a test can check which address
    // the plugin handed over. The characters are read later, in calls(), so the plugin's text must
    // still exist then.
    entries.push_back(Call{operation, std::move(arguments), text});
}

// Shows each call as name(text and arguments) in the order made, such as "GetCharacter(3)". A null
// text is shown as nothing, so it looks the same as an empty one here; textsOf keeps the two
// apart.
std::vector<std::string> HostLog::calls() const {
    std::vector<std::string> shown;
    for (const Call& call : entries) {
        shown.push_back(std::string(call.operation) + "(" +
                        (call.text != nullptr ? call.text : "") + call.arguments + ")");
    }
    return shown;
}

// Returns the recorded pointers themselves, nulls included, in call order.
std::vector<const char*> HostLog::textsOf(const char* operation) const {
    std::vector<const char*> texts;
    for (const Call& call : entries) {
        if (std::strcmp(call.operation, operation) == 0) {
            texts.push_back(call.text);
        }
    }
    return texts;
}

namespace {
// Bytes of noise before the first row and after each row, watched by guardsIntact.
constexpr size_t guardBytes = 16;
}

// One block holds a leading guard, then rows of pixels each followed by a guard. A 32-bit bitmap
// 10 wide and 2 high has a pitch of 40 + 16 = 56 and 16 + 2 * 56 = 128 bytes, with rows at 16 and
// 72. The size of `memory` is computed from the member `pitch`, so the class must declare `pitch`
// before `memory`.
RawBitmap::RawBitmap(std::string label, int32_t width, int32_t height, int32_t depth,
                     uint32_t noiseSeed)
    : label(std::move(label)),
      width(width),
      height(height),
      depth(depth),
      pitch(static_cast<size_t>(width) * (depth == 32 ? 4 : 1) + guardBytes),
      memory(guardBytes + pitch * static_cast<size_t>(height)),
      rowPointers(static_cast<size_t>(height)) {
    fillNoise(memory.data(), memory.size(), noiseSeed);
    // Copied after the noise is in place and before anyone can write, so it is the reference
    // guardsIntact compares with.
    initial = memory;
    // These point into `memory`, which therefore must not be resized once they are set.
    for (size_t y = 0; y < rowPointers.size(); ++y) {
        rowPointers[y] = memory.data() + guardBytes + y * pitch;
    }
}

// A row outside the bitmap throws std::out_of_range, a negative y included, as it becomes a huge
// index. x is not checked, so callers must keep it within the width.
unsigned char* RawBitmap::at(int32_t x, int32_t y) const {
    return rowPointers.at(static_cast<size_t>(y)) + static_cast<size_t>(x) * bytesPerPixel();
}

// Copies four bytes whatever the depth, so it suits 32-bit bitmaps; on an 8-bit mask it would take
// in four neighbouring pixels. Going through memcpy avoids reading the byte buffer as another
// type.
uint32_t RawBitmap::pixel(int32_t x, int32_t y) const {
    uint32_t word = 0;
    std::memcpy(&word, at(x, y), sizeof word);
    return word;
}

void RawBitmap::setPixel(int32_t x, int32_t y, uint32_t word) {
    std::memcpy(at(x, y), &word, sizeof word);
}

// Writes a single byte, which is one whole pixel of an 8-bit mask.
void RawBitmap::setByte(int32_t x, int32_t y, uint8_t value) {
    *at(x, y) = value;
}

// True while no byte outside the pixels has changed from the initial noise. Pixels may hold
// anything.
bool RawBitmap::guardsIntact() const {
    const size_t rowBytes = static_cast<size_t>(width) * bytesPerPixel();
    for (size_t i = 0; i < memory.size(); ++i) {
        // In the bitmap 10 wide at 32 bits, byte 60 lies (60 - 16) % 56 = 44 into its row, past
        // the 40 pixel bytes, so it is guard; byte 72 gives 0 and is a pixel. The first test comes
        // first because i - guardBytes would wrap around in the leading guard.
        const bool inPixels = i >= guardBytes && (i - guardBytes) % pitch < rowBytes;
        if (!inPixels && memory[i] != initial[i]) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// The engine's operations

struct EngineOperations {
    // The engine the call reached, or null (and a violation) when `self` is
    // not its object.
    static RawEngine* on(void* self, const char* operation) {
        // No engine means no log either, so the failure goes straight to GoogleTest.
        if (activeEngine == nullptr) {
            ADD_FAILURE() << operation << " called with no engine alive";
            return nullptr;
        }
        if (self != activeEngine->object()) {
            activeEngine->log.violation(std::string(operation) + " called on " + addressOf(self) +
                                        ", not on the engine object");
            return nullptr;
        }
        return activeEngine;
    }

    // Only records the reason and returns, unlike a real abort, so the plugin's code after the
    // call still runs.
    static void HOST_CALL abortGame(void* self, const char* reason) {
        if (RawEngine* engine = on(self, "AbortGame")) {
            engine->log.record("AbortGame", {}, reason);
        }
    }

    static void HOST_CALL registerScriptFunction(void* self, const char* name, void* function) {
        if (RawEngine* engine = on(self, "RegisterScriptFunction")) {
            engine->log.record("RegisterScriptFunction", {}, name);
            // Stored besides the log entry because the log has no place for the function's
            // address, which registeredFunction looks up later.
            engine->registrations.push_back(RawEngine::Registration{name, function});
        }
    }

    static void HOST_CALL requestEventHook(void* self, int32_t event) {
        if (RawEngine* engine = on(self, "RequestEventHook")) {
            // The cast to unsigned keeps a negative event to eight hex digits instead of
            // sign-extending it on 64-bit builds.
            engine->log.record("RequestEventHook", hex(static_cast<uint32_t>(event)));
        }
    }

    static unsigned char** HOST_CALL getRawBitmapSurface(void* self, void* bitmap) {
        RawEngine* engine = on(self, "GetRawBitmapSurface");
        RawBitmap* raw =
            engine != nullptr ? engine->bitmapAt(bitmap, "GetRawBitmapSurface") : nullptr;
        if (raw == nullptr) {
            return nullptr;
        }
        // Recorded after the bitmap is recognised, so a call with an unknown pointer appears as a
        // violation and not as a call.
        engine->log.record("GetRawBitmapSurface", raw->label);
        // Counts takes, not a yes or no: a surface taken twice needs two releases before
        // allSurfacesReleased is true.
        ++raw->lockedSurfaces;
        return raw->rows();
    }

    static void HOST_CALL releaseBitmapSurface(void* self, void* bitmap) {
        RawEngine* engine = on(self, "ReleaseBitmapSurface");
        RawBitmap* raw =
            engine != nullptr ? engine->bitmapAt(bitmap, "ReleaseBitmapSurface") : nullptr;
        if (raw == nullptr) {
            return;
        }
        engine->log.record("ReleaseBitmapSurface", raw->label);
        // Checked before the decrement so that a surplus release is reported and the count stays
        // at zero.
        if (raw->lockedSurfaces == 0) {
            engine->log.violation("ReleaseBitmapSurface of " + raw->label + ", not taken");
            return;
        }
        --raw->lockedSurfaces;
    }

    static void HOST_CALL getBitmapDimensions(void* self, void* bitmap, int32_t* width,
                                              int32_t* height, int32_t* depth) {
        RawEngine* engine = on(self, "GetBitmapDimensions");
        RawBitmap* raw =
            engine != nullptr ? engine->bitmapAt(bitmap, "GetBitmapDimensions") : nullptr;
        if (raw == nullptr) {
            return;
        }
        engine->log.record("GetBitmapDimensions", raw->label);
        // All three outputs are required; if one is null, none is written.
        if (width == nullptr || height == nullptr || depth == nullptr) {
            engine->log.violation("GetBitmapDimensions given a null pointer");
            return;
        }
        *width = raw->width;
        *height = raw->height;
        *depth = raw->depth;
    }

    static int32_t HOST_CALL getNumCharacters(void* self) {
        RawEngine* engine = on(self, "GetNumCharacters");
        if (engine == nullptr) {
            return 0;
        }
        engine->log.record("GetNumCharacters");
        return static_cast<int32_t>(engine->characters.size());
    }

    static void* HOST_CALL getCharacter(void* self, int32_t number) {
        RawEngine* engine = on(self, "GetCharacter");
        if (engine == nullptr) {
            return nullptr;
        }
        engine->log.record("GetCharacter", std::to_string(number));
        // The sign is tested first, because a negative number cast to size_t would become a large
        // index.
        if (number < 0 || static_cast<size_t>(number) >= engine->characters.size()) {
            engine->log.violation("GetCharacter(" + std::to_string(number) + ") out of range");
            return nullptr;
        }
        // An engine 4 handle is a block of noise, not a record: a plugin reading fields from it
        // gets nonsense, while passing it to a script function works.
        if (engine->engine4) {
            return engine->characterHandles[static_cast<size_t>(number)]->bytes;
        }
        return engine->characters[static_cast<size_t>(number)]->bytes;
    }

    static int32_t HOST_CALL getPlayerCharacter(void* self) {
        RawEngine* engine = on(self, "GetPlayerCharacter");
        if (engine == nullptr) {
            return 0;
        }
        engine->log.record("GetPlayerCharacter");
        return engine->playerCharacter;
    }

    static int32_t HOST_CALL getNumObjects(void* self) {
        RawEngine* engine = on(self, "GetNumObjects");
        if (engine == nullptr) {
            return 0;
        }
        engine->log.record("GetNumObjects");
        return static_cast<int32_t>(engine->objects.size());
    }

    static void* HOST_CALL getObject(void* self, int32_t number) {
        RawEngine* engine = on(self, "GetObject");
        if (engine == nullptr) {
            return nullptr;
        }
        engine->log.record("GetObject", std::to_string(number));
        if (number < 0 || static_cast<size_t>(number) >= engine->objects.size()) {
            engine->log.violation("GetObject(" + std::to_string(number) + ") out of range");
            return nullptr;
        }
        if (engine->engine4) {
            // Here too engine 4 gives an opaque handle, which ScriptOperations::object recognises
            // by its address.
            return engine->objectHandles[static_cast<size_t>(number)].get();
        }
        return engine->objects[static_cast<size_t>(number)]->bytes;
    }

    static void* HOST_CALL getSpriteGraphic(void* self, int32_t number) {
        RawEngine* engine = on(self, "GetSpriteGraphic");
        if (engine == nullptr) {
            return nullptr;
        }
        engine->log.record("GetSpriteGraphic", std::to_string(number));
        // Asking for a sprite that was never added is allowed and gives null, with no violation.
        const auto found = engine->sprites.find(number);
        return found != engine->sprites.end() ? found->second.get() : nullptr;
    }

    static void* HOST_CALL getRoomMask(void* self, int32_t mask) {
        RawEngine* engine = on(self, "GetRoomMask");
        if (engine == nullptr) {
            return nullptr;
        }
        engine->log.record("GetRoomMask", std::to_string(mask));
        constexpr int32_t walkBehindMask = 2;
        // Other masks give null without a violation, and so does this one until setWalkBehindMask
        // has been called.
        return mask == walkBehindMask ? engine->walkBehindMask.get() : nullptr;
    }

    static const char* HOST_CALL getEngineVersion(void* self) {
        RawEngine* engine = on(self, "GetEngineVersion");
        if (engine == nullptr) {
            return nullptr;
        }
        engine->log.record("GetEngineVersion");
        return engine->versionText;
    }

    // Engine 4 only: a 3.6 engine knows none of these names here, so that a
    // plugin asking one there is seen.
    static void* HOST_CALL getScriptFunctionAddress(void* self, const char* name);

    // Interface version 15 and later only; the renderer takes the sprite's
    // pixels again, so they must be released by then.
    static void HOST_CALL notifySpriteUpdated(void* self, int32_t number) {
        RawEngine* engine = on(self, "NotifySpriteUpdated");
        if (engine == nullptr) {
            return;
        }
        engine->log.record("NotifySpriteUpdated", std::to_string(number));
        // Does not return after the violation, so the checks on the sprite below still run and one
        // call can be reported twice.
        if (engine->interfaceVersion < 15) {
            engine->log.violation("NotifySpriteUpdated on an engine of interface version " +
                                  std::to_string(engine->interfaceVersion));
        }
        const auto found = engine->sprites.find(number);
        if (found == engine->sprites.end()) {
            engine->log.violation("NotifySpriteUpdated(" + std::to_string(number) +
                                  ") of no sprite");
        } else if (found->second->lockedSurfaces != 0) {
            engine->log.violation("NotifySpriteUpdated(" + std::to_string(number) +
                                  ") before its rows were released");
        }
    }

    static int32_t HOST_CALL getWalkbehindBaseline(void* self, int32_t area) {
        RawEngine* engine = on(self, "GetWalkbehindBaseline");
        if (engine == nullptr) {
            return 0;
        }
        engine->log.record("GetWalkbehindBaseline", std::to_string(area));
        // Areas outside 0 to 15 give 0 and are not violations; the call is recorded in either
        // case.
        return area >= 0 && area < 16 ? engine->walkBehindBaselines[area] : 0;
    }
};

// Throws if an engine is already alive or if the slot rows and the list below disagree. A
// constructor that throws runs no destructor, so a refused second engine leaves activeEngine
// pointing at the first.
RawEngine::RawEngine(int32_t version, int32_t pluginId) : interfaceVersion(version) {
    if (activeEngine != nullptr) {
        throw std::logic_error("one raw engine at a time");
    }
    // Must name exactly the rows marked used in engineSlots: buildTable throws for a used row
    // missing here and for an entry here that no used row matches.
    const std::vector<Implementation> implementations = {
        {"AbortGame", address(&EngineOperations::abortGame)},
        {"RegisterScriptFunction", address(&EngineOperations::registerScriptFunction)},
        {"RequestEventHook", address(&EngineOperations::requestEventHook)},
        {"GetRawBitmapSurface", address(&EngineOperations::getRawBitmapSurface)},
        {"ReleaseBitmapSurface", address(&EngineOperations::releaseBitmapSurface)},
        {"GetBitmapDimensions", address(&EngineOperations::getBitmapDimensions)},
        {"GetNumCharacters", address(&EngineOperations::getNumCharacters)},
        {"GetCharacter", address(&EngineOperations::getCharacter)},
        {"GetPlayerCharacter", address(&EngineOperations::getPlayerCharacter)},
        {"GetNumObjects", address(&EngineOperations::getNumObjects)},
        {"GetObject", address(&EngineOperations::getObject)},
        {"GetSpriteGraphic", address(&EngineOperations::getSpriteGraphic)},
        {"GetRoomMask", address(&EngineOperations::getRoomMask)},
        {"GetWalkbehindBaseline", address(&EngineOperations::getWalkbehindBaseline)},
        {"NotifySpriteUpdated", address(&EngineOperations::notifySpriteUpdated)},
        {"GetEngineVersion", address(&EngineOperations::getEngineVersion)},
        {"GetScriptFunctionAddress", address(&EngineOperations::getScriptFunctionAddress)},
    };
    constexpr size_t rows = sizeof engineSlots / sizeof engineSlots[0];
    table = buildTable(engineSlots, rows, trapsFor<engineSlots>(std::make_index_sequence<rows>{}),
                       implementations);
    // Takes the address of the table's storage, so `table` must be complete by now and never be
    // grown or replaced afterwards.
    objectBytes = interfaceObject(table.data(), version, pluginId, 0xE4617A5Bu);
    // Comes last, so that a throw above cannot leave the pointer on a half-built engine.
    activeEngine = this;
}

RawEngine::~RawEngine() {
    activeEngine = nullptr;
}

// Object record: y int32 @4, transparent int32 @8, baseline int16 @30,
// on int8 @44, flags int8 @45.
void RawEngine::addObject(const ObjectFields& fields) {
    auto record = std::make_unique<ObjectRecord>();
    // The seed mixes in the object's index plus one, so records get different noise, and repeated
    // runs with the same recordNoise get the same bytes. The noise must come before the fields,
    // which overwrite it.
    fillNoise(record->bytes, sizeof record->bytes,
              recordNoise ^ (static_cast<uint32_t>(objects.size()) + 1) * 0x9E3779B9u);
    put(record->bytes, 4, fields.y);
    put(record->bytes, 8, fields.transparent);
    put(record->bytes, 30, fields.baseline);
    put(record->bytes, 44, fields.on);
    put(record->bytes, 45, fields.flags);
    objects.push_back(std::move(record));
    // objects, objectFields and objectHandles grow together, so one index means the same object in
    // each. The fields are kept for the engine 4 getters, which answer from them and not from the
    // record.
    objectFields.push_back(fields);
    // Made whichever engine is being played, so actAsEngine4 may be called before or after objects
    // are added.
    auto handle = std::make_unique<Handle>();
    handle->words[0] = static_cast<uint32_t>(objectHandles.size());
    handle->words[1] = recordNoise;
    objectHandles.push_back(std::move(handle));
}

// Character record: room int32 @12, y int32 @24, flags int32 @32,
// transparency int16 @48, baseline int16 @50.
void RawEngine::addCharacter(const CharacterFields& fields) {
    auto record = std::make_unique<CharacterRecord>();
    fillNoise(record->bytes, sizeof record->bytes,
              recordNoise ^ (static_cast<uint32_t>(characters.size()) + 1) * 0x85EBCA6Bu);
    put(record->bytes, 12, fields.room);
    put(record->bytes, 24, fields.y);
    put(record->bytes, 32, fields.flags);
    put(record->bytes, 48, fields.transparency);
    put(record->bytes, 50, fields.baseline);
    characters.push_back(std::move(record));
    characterFields.push_back(fields);
    auto handle = std::make_unique<CharacterRecord>();
    // As large as a real record, so a plugin that wrongly reads record fields from a handle stays
    // within it. The inverted recordNoise and another multiplier give it other bytes than the
    // record has.
    fillNoise(handle->bytes, sizeof handle->bytes,
              ~recordNoise ^ (static_cast<uint32_t>(characterHandles.size()) + 1) * 0xC2B2AE35u);
    characterHandles.push_back(std::move(handle));
}

// Adding a number a second time replaces the sprite and destroys the old bitmap, so references and
// row pointers to it become invalid.
RawBitmap& RawEngine::addSprite(int32_t number, int32_t width, int32_t height) {
    auto& sprite = sprites[number];
    sprite = std::make_unique<RawBitmap>("sprite " + std::to_string(number), width, height, 32,
                                         0xC2B2AE35u ^ static_cast<uint32_t>(number));
    return *sprite;
}

// Depth 8 gives one byte per pixel, to be set with setByte. A second call destroys the previous
// mask.
RawBitmap& RawEngine::setWalkBehindMask(int32_t width, int32_t height) {
    walkBehindMask = std::make_unique<RawBitmap>("walk-behind mask", width, height, 8, 0x27D4EB2Fu);
    return *walkBehindMask;
}

// Changes what getCharacter, getObject, getEngineVersion and getScriptFunctionAddress answer from
// now on. Pointers fetched earlier are raw records, which the script functions would report as no
// handle. The interface version stays as constructed.
void RawEngine::actAsEngine4(Engine4Answers answers) {
    versionText = "4.0.0.33";
    engine4 = true;
    engine4Answers = std::move(answers);
}

// ---------------------------------------------------------------------------
// Engine 4's script functions: plain C functions of the handle, each
// recording its call with the thing's number.

#if defined(_WIN32)
#define SCRIPT_CALL __cdecl
#else
#define SCRIPT_CALL
#endif

namespace {
// Zero and negative baselines both come out as 0; a positive one is passed on unchanged.
int32_t ownBaseline(int16_t baseline) {
    return baseline > 0 ? baseline : 0;
}
}  // namespace

struct ScriptOperations {
    // Recognises a handle by comparing addresses and never reads through it, so any pointer a
    // plugin passes can be reported. A match is recorded with the object's number; anything else
    // is a violation and null, which the getters turn into 0 or false. With no engine alive it
    // returns null without a report.
    static const ObjectFields* object(const char* function, void* handle) {
        RawEngine* engine = activeEngine;
        for (size_t i = 0; engine != nullptr && i < engine->objectHandles.size(); ++i) {
            if (engine->objectHandles[i].get() == handle) {
                engine->log.record(function, std::to_string(i));
                return &engine->objectFields[i];
            }
        }
        if (engine != nullptr) {
            engine->log.violation(std::string(function) + " given " + addressOf(handle) +
                                  ", which is no object handle");
        }
        return nullptr;
    }

    static const CharacterFields* character(const char* function, void* handle) {
        RawEngine* engine = activeEngine;
        for (size_t i = 0; engine != nullptr && i < engine->characterHandles.size(); ++i) {
            // Matches handles alone: the address of a character's raw record is a violation here,
            // which shows up a plugin that mixes the two.
            if (engine->characterHandles[i]->bytes == handle) {
                engine->log.record(function, std::to_string(i));
                return &engine->characterFields[i];
            }
        }
        if (engine != nullptr) {
            engine->log.violation(std::string(function) + " given " + addressOf(handle) +
                                  ", which is no character handle");
        }
        return nullptr;
    }

    // A C++ bool: one byte, as engine 4's getter returns it.
    static bool SCRIPT_CALL objectVisible(void* handle) {
        const ObjectFields* fields = object("Object::get_Visible", handle);
        // Exactly 1 counts as visible; any other value of `on`, nonzero ones included, does not.
        return fields != nullptr && fields->on == 1;
    }
    static int32_t SCRIPT_CALL objectTransparency(void* handle) {
        const ObjectFields* fields = object("Object::get_Transparency", handle);
        // The field holds the stored scale, while a script getter answers in percent: a stored 255
        // is returned as 100.
        return fields != nullptr ? scriptTransparency(fields->transparent) : 0;
    }
    static int32_t SCRIPT_CALL objectBaseline(void* handle) {
        const ObjectFields* fields = object("Object::get_Baseline", handle);
        return fields != nullptr ? ownBaseline(fields->baseline) : 0;
    }
    static int32_t SCRIPT_CALL objectY(void* handle) {
        const ObjectFields* fields = object("Object::get_Y", handle);
        return fields != nullptr ? fields->y : 0;
    }
    static int32_t SCRIPT_CALL characterRoom(void* handle) {
        const CharacterFields* fields = character("Character::get_Room", handle);
        return fields != nullptr ? fields->room : 0;
    }
    // Serves both spellings of the name, so the log says "Character::get_y" even when the plugin
    // asked for "Character::get_Y".
    static int32_t SCRIPT_CALL characterY(void* handle) {
        const CharacterFields* fields = character("Character::get_y", handle);
        return fields != nullptr ? fields->y : 0;
    }
    static int32_t SCRIPT_CALL characterTransparency(void* handle) {
        const CharacterFields* fields = character("Character::get_Transparency", handle);
        return fields != nullptr ? scriptTransparency(fields->transparency) : 0;
    }
    static int32_t SCRIPT_CALL characterBaseline(void* handle) {
        const CharacterFields* fields = character("Character::get_Baseline", handle);
        return fields != nullptr ? ownBaseline(fields->baseline) : 0;
    }
};

// Defined here and not in the class because it takes the addresses of ScriptOperations' members,
// which must be declared first. An unknown name gives null without a violation, so a plugin may
// probe for functions, and the log shows what it asked.
void* HOST_CALL EngineOperations::getScriptFunctionAddress(void* self, const char* name) {
    RawEngine* engine = on(self, "GetScriptFunctionAddress");
    if (engine == nullptr) {
        return nullptr;
    }
    engine->log.record("GetScriptFunctionAddress", {}, name);
    if (name == nullptr) {
        engine->log.violation("GetScriptFunctionAddress given a null name");
        return nullptr;
    }
    if (!engine->engine4) {
        return nullptr;
    }
    // Looked at before the table, so a test can withdraw any function by name, even one listed
    // below.
    for (const std::string& missing : engine->engine4Answers.missingFunctions) {
        if (missing == name) {
            return nullptr;
        }
    }
    // "Character::get_y" is offered when lowerCaseCharacterY is set, "Character::get_Y" whatever
    // that setting is; both lead to characterY. The table is built on each call, so it follows the
    // current answers.
    const struct {
        const char* name;
        void* function;
    } functions[] = {
        {"Object::get_Visible", address(&ScriptOperations::objectVisible)},
        {"Object::get_Transparency", address(&ScriptOperations::objectTransparency)},
        {"Object::get_Baseline", address(&ScriptOperations::objectBaseline)},
        {"Object::get_Y", address(&ScriptOperations::objectY)},
        {"Character::get_Room", address(&ScriptOperations::characterRoom)},
        {engine->engine4Answers.lowerCaseCharacterY ? "Character::get_y" : "",
         address(&ScriptOperations::characterY)},
        {"Character::get_Y", address(&ScriptOperations::characterY)},
        {"Character::get_Transparency", address(&ScriptOperations::characterTransparency)},
        {"Character::get_Baseline", address(&ScriptOperations::characterBaseline)},
    };
    for (const auto& function : functions) {
        if (std::strcmp(function.name, name) == 0) {
            return function.function;
        }
    }
    return nullptr;
}

// Meant for after the plugin's work: true when each sprite, and the mask if there is one, has had
// as many releases as takes.
bool RawEngine::allSurfacesReleased() const {
    for (const auto& sprite : sprites) {
        if (sprite.second->lockedSurfaces != 0) {
            return false;
        }
    }
    return walkBehindMask == nullptr || walkBehindMask->lockedSurfaces == 0;
}

// The first registration of a name wins. Names are compared through the plugin's own pointers, so
// its strings must still exist; registrations with a null name are passed over.
void* RawEngine::registeredFunction(const char* name) const {
    for (const Registration& registration : registrations) {
        if (registration.name != nullptr && std::strcmp(registration.name, name) == 0) {
            return registration.function;
        }
    }
    return nullptr;
}

// Compares addresses without reading through `bitmap`, so a stray pointer ends as a violation
// naming the operation and a null result, not as a crash. The callers stop on null and add no
// report of their own.
RawBitmap* RawEngine::bitmapAt(void* bitmap, const char* operation) {
    for (const auto& sprite : sprites) {
        if (sprite.second.get() == bitmap) {
            return sprite.second.get();
        }
    }
    if (walkBehindMask != nullptr && walkBehindMask.get() == bitmap) {
        return walkBehindMask.get();
    }
    log.violation(std::string(operation) + " given " + addressOf(bitmap) +
                  ", which is no bitmap of the host's");
    return nullptr;
}

// ---------------------------------------------------------------------------
// The editor's operations

struct EditorOperations {
    // Does for the editor what EngineOperations::on does for the engine: a violation for a wrong
    // object, a direct test failure when there is no editor.
    static RawEditor* on(void* self, const char* operation) {
        if (activeEditor == nullptr) {
            ADD_FAILURE() << operation << " called with no editor alive";
            return nullptr;
        }
        if (self != activeEditor->object()) {
            activeEditor->log.violation(std::string(operation) + " called on " + addressOf(self) +
                                        ", not on the editor object");
            return nullptr;
        }
        return activeEditor;
    }

    static void HOST_CALL registerScriptHeader(void* self, const char* header) {
        if (RawEditor* editor = on(self, "RegisterScriptHeader")) {
            // Records the header's address, so a test can check through textsOf that unregistering
            // passes the same pointer as registering.
            editor->log.record("RegisterScriptHeader", {}, header);
        }
    }

    static void HOST_CALL unregisterScriptHeader(void* self, const char* header) {
        if (RawEditor* editor = on(self, "UnregisterScriptHeader")) {
            editor->log.record("UnregisterScriptHeader", {}, header);
        }
    }
};

// Follows the same order as RawEngine's constructor, for the same reasons. The version is written
// into the object's bytes and nowhere else, as no editor operation depends on it.
RawEditor::RawEditor(int32_t version, int32_t pluginId) {
    if (activeEditor != nullptr) {
        throw std::logic_error("one raw editor at a time");
    }
    const std::vector<Implementation> implementations = {
        {"RegisterScriptHeader", address(&EditorOperations::registerScriptHeader)},
        {"UnregisterScriptHeader", address(&EditorOperations::unregisterScriptHeader)},
    };
    constexpr size_t rows = sizeof editorSlots / sizeof editorSlots[0];
    table = buildTable(editorSlots, rows, trapsFor<editorSlots>(std::make_index_sequence<rows>{}),
                       implementations);
    objectBytes = interfaceObject(table.data(), version, pluginId, 0x165667B1u);
    activeEditor = this;
}

RawEditor::~RawEditor() {
    // Lets a test create the next editor, and makes a late call by the plugin fail the test
    // instead of reaching a destroyed object.
    activeEditor = nullptr;
}
