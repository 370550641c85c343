/*
 * Turns the JSON text of a scene file into a Scene, or throws a PreviewError with exitBadInput
 * that names the file and the field or place at fault. readSceneFile hands the path to a
 * SceneReader, which loads the bytes, rules out what is not text, parses them and fills the Scene
 * section by section. The sections depend on one another: the mask needs the background, the
 * baselines the mask, objects and characters the sprites, and the frame blur the walk. When the
 * JSON library refuses the text, the free functions scan the same raw bytes again to find the
 * place to change. The field tables drive both the check for unknown names and the list that
 * sceneFieldNames gives.
 */
#include "tools/preview/scene_file.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

#include "standin/transparency.h"
#include "tools/preview/picture_file.h"
#include "tools/preview/preview_error.h"
#include "tools/preview/spelling.h"

namespace {
using Json = nlohmann::json;

// The limits are held as int64_t so that a number from the file is compared in 64 bits before it
// is narrowed to the field's own type.
constexpr int64_t int32Lowest = std::numeric_limits<int32_t>::min();
constexpr int64_t int32Highest = std::numeric_limits<int32_t>::max();
constexpr int64_t int16Lowest = std::numeric_limits<int16_t>::min();
constexpr int64_t int16Highest = std::numeric_limits<int16_t>::max();
// Transparency as the editor and the script give it: 0 opaque, 100 unseen.
constexpr int64_t mostTransparent = 100;
// The highest area number a mask pixel may hold. Arrays indexed by area need one entry more,
// because 0 stands for no area.
constexpr int32_t walkBehindAreas = 15;
// The record bits that IgnoreWalkbehinds sets.
constexpr uint8_t objectIgnoresWalkbehinds = 2;
constexpr int32_t characterIgnoresWalkbehinds = 0x80;
// A scene is a small text; one far larger is not a scene file.
constexpr uintmax_t largestSceneFile = uintmax_t{16} << 20;

// A field name the reader does not take, and what to say of it: the name
// it has now, or why there is none.
struct NamedMistake {
    const char* name;
    // The whole text shown after the field's name, so it has to read as a sentence of its own.
    const char* message;
};

// The fields of one kind of JSON object in a scene, and the names of the
// older format (or of the other kind of thing) that a maker may write
// there.
struct FieldSet {
    // Also the subject of the sentence that lists the names, as in "an object takes X, Y, ...", so
    // it has to read well there.
    const char* where;  // "a scene", "an object", ...
    // Spelled exactly as the scene must spell them; the comparison heeds letter case. The pointers
    // are to string literals, so copies of the list stay valid for the whole run.
    std::vector<const char*> names;
    std::vector<NamedMistake> mistakes;
};

// The mistakes are empty here, so a wrong name at the top level gets a near name from this list or
// the list itself.
const FieldSet sceneFields = {
    "a scene",
    {"room", "background", "walkBehindMask", "walkBehindBaselines", "sprites", "objects",
     "characters", "player", "ShowPlayerCharacter", "walk", "blurSprite", "blurFrame"},
    {},
};

// X, Y and Image are required by readObjects; the other names have defaults. A name added here is
// accepted at once, but it has no effect until readObjects reads it.
const FieldSet objectFields = {
    "an object",
    {"X", "Y", "Image", "Visible", "Transparency", "Baseline", "IgnoreWalkbehinds"},
    {
        {"x", "\"x\" is now \"X\""},
        {"y", "\"y\" is now \"Y\""},
        {"sprite", "\"sprite\" is now \"Image\" (the sprite number)"},
        {"Graphic", "the sprite number is \"Image\", as the editor calls it"},
        {"on", "\"on\" is now \"Visible\" (true or false)"},
        {"transparent", "\"transparent\" is now \"Transparency\" (0 to 100)"},
        {"transparency", "\"transparency\" is now \"Transparency\" (0 to 100)"},
        {"baseline", "\"baseline\" is now \"Baseline\""},
        {"flags", "\"flags\" is now \"IgnoreWalkbehinds\" (true or false; it was flags 2)"},
        {"Room", "objects have no \"Room\": every object is in the room shown"},
        {"room", "objects have no \"Room\": every object is in the room shown"},
    },
};

// Objects and characters differ in two names: Room is taken here and refused for an object,
// Visible the other way round. The mistakes explain both, since a maker easily carries one over to
// the other.
const FieldSet characterFields = {
    "a character",
    {"X", "Y", "Image", "Room", "Transparency", "Baseline", "IgnoreWalkbehinds"},
    {
        {"x", "\"x\" is now \"X\""},
        {"y", "\"y\" is now \"Y\""},
        {"sprite", "\"sprite\" is now \"Image\" (the sprite number)"},
        {"Graphic", "the sprite number is \"Image\", as the editor calls it"},
        {"room", "\"room\" is now \"Room\""},
        {"transparency", "\"transparency\" is now \"Transparency\" (0 to 100)"},
        {"transparent", "\"transparent\" is now \"Transparency\" (0 to 100)"},
        {"baseline", "\"baseline\" is now \"Baseline\""},
        {"flags", "\"flags\" is now \"IgnoreWalkbehinds\" (true or false; it was flags 0x80)"},
        {"Visible",
         "characters have no \"Visible\": to hide the player, set the scene's "
         "\"ShowPlayerCharacter\" to false, as the room's property of that name"},
        {"on",
         "characters have no \"on\": to hide the player, set the scene's "
         "\"ShowPlayerCharacter\" to false, as the room's property of that name"},
    },
};

const FieldSet walkStepFields = {
    "a walk step",
    {"X", "Y"},
    {{"x", "\"x\" is now \"X\""}, {"y", "\"y\" is now \"Y\""}},
};

// With no article in the first text, the message reads "unknown field; blurSprite takes sprite,
// radius".
const FieldSet blurSpriteFields = {"blurSprite", {"sprite", "radius"}, {}};
const FieldSet blurFrameFields = {"blurFrame", {"frame", "radius"}, {}};

// What to say of a field that `fields` does not take.
std::string unknownFieldMessage(const std::string& name, const FieldSet& fields) {
    // The table is asked before the spelling guess. Otherwise "x" would get the general hint about
    // case, and "Graphic", which is spelled nothing like "Image", would get no useful hint.
    for (const NamedMistake& mistake : fields.mistakes) {
        if (name == mistake.name) {
            return mistake.message;
        }
    }
    size_t distance = 0;
    const char* closest = closestName(name, fields.names, distance);
    if (closest != nullptr) {
        std::string message = std::string("unknown field; did you mean \"") + closest + "\"?";
        // onlyFields has already let exact matches through, so at distance 0 the letter case is
        // what differs, as in "Walk" for "walk".
        if (distance == 0) {
            message += " (names are case-sensitive)";
        }
        return message;
    }
    // With no name near enough to suggest, the message lists what the object takes, in the order
    // of the table.
    std::string message = std::string("unknown field; ") + fields.where + " takes ";
    for (size_t index = 0; index < fields.names.size(); ++index) {
        message += std::string(index == 0 ? "" : ", ") + fields.names[index];
    }
    return message;
}

// Whether the byte continues a letter of several UTF-8 bytes.
bool isContinuationByte(uint8_t byte) {
    // The top two bits of such a byte are 10. For é, stored as C3 A9, A9 & C0 is 80 and C3 & C0 is
    // C0, so the letter is counted once, at its first byte.
    return (byte & 0xC0) == 0x80;
}

struct Place {
    size_t line;    // from 1
    size_t column;  // from 1, in letters: a letter of several bytes is one column
};

Place placeAt(const std::vector<uint8_t>& text, size_t index) {
    Place place{1, 1};
    for (size_t at = 0; at < index && at < text.size(); ++at) {
        if (text[at] == '\n') {
            ++place.line;
            place.column = 1;
        } else if (!isContinuationByte(text[at])) {
            ++place.column;
        }
    }
    return place;
}

// "line L, column C" of the byte at 0-based `index` of `text`.
std::string placeOf(const std::vector<uint8_t>& text, size_t index) {
    const Place place = placeAt(text, index);
    return "line " + std::to_string(place.line) + ", column " + std::to_string(place.column);
}

// A place where a text breaks one of JSON's own rules that people used to
// other formats often break, and what to say of it.
struct JsonLimit {
    // Counted in bytes from 0 in the raw text, so that parse can compare it with the byte where
    // the JSON reader stopped.
    size_t index;
    std::string message;
};

// The full stop and the underscore count, so that hero.png and 1.5 are taken as one word. A sign
// does not; tokenStart accepts it by itself.
bool isWordCharacter(uint8_t byte) {
    return (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') ||
           (byte >= 'A' && byte <= 'Z') || byte == '.' || byte == '_';
}

// The hexadecimal number that starts at `index` ("0x80"), in decimal when
// it fits in 64 bits (16 digits or fewer).
std::string hexadecimalAdvice(const std::vector<uint8_t>& text, size_t index) {
    // The scan starts after the two bytes of "0x" and ends at the first byte that is no
    // hexadecimal digit, or at the end of the text.
    std::string digits;
    for (size_t at = index + 2; at < text.size() && std::isxdigit(text[at]) != 0; ++at) {
        digits += static_cast<char>(text[at]);
    }
    std::string message = "0x" + digits +
                          " is a hexadecimal number, and JSON has only decimal ones; write it in "
                          "decimal";
    // Both conditions guard std::stoull, which throws on an empty text and on a value beyond 64
    // bits. "0x80" gives 128; a bare "0x" or 17 digits get the advice without a number.
    if (!digits.empty() && digits.size() <= 16) {
        message += " (" + std::to_string(std::stoull(digits, nullptr, 16)) + ")";
    }
    return message;
}

// The typographic quote (‘ ’ “ ”) that starts at `index`, as a word
// processor writes for a typed quote; empty when there is none.
std::string typographicQuoteAt(const std::vector<uint8_t>& text, size_t index) {
    // These quotes take three bytes in UTF-8, and the first two, E2 80, are shared with other
    // punctuation, so the third decides. The length test comes first so that no byte past the end
    // is read.
    if (index + 2 >= text.size() || text[index] != 0xE2 || text[index + 1] != 0x80) {
        return "";
    }
    const uint8_t last = text[index + 2];
    if (last != 0x98 && last != 0x99 && last != 0x9C && last != 0x9D) {
        return "";
    }
    return std::string(text.begin() + static_cast<std::ptrdiff_t>(index),
                       text.begin() + static_cast<std::ptrdiff_t>(index) + 3);
}

// What to say of the typographic quote `quote`; `more` (", and does not end
// a text") says what else it did, or is empty.
std::string typographicQuoteAdvice(const std::string& quote, const char* more) {
    return quote + " is a typographic quote, as a word processor writes it" + more +
           "; JSON takes only plain double quotes (\"): retype the quotes in a plain-text "
           "editor such as Notepad";
}

// The first comment, comma before a closing bracket, hexadecimal number,
// single-quoted string or typographic quote outside JSON strings, if any.
// Only asked for a text that JSON refused, to name what it refused in a
// maker's words.
std::optional<JsonLimit> firstJsonLimit(const std::vector<uint8_t>& text) {
    // Tracks whether the scan is inside a string, where the characters looked for below are
    // ordinary text: "a//b.png" holds no comment.
    bool inString = false;
    for (size_t index = 0; index < text.size(); ++index) {
        const uint8_t byte = text[index];
        // At the last byte this is 0, which matches none of the two-character cases below.
        const uint8_t next = index + 1 < text.size() ? text[index + 1] : 0;
        if (inString) {
            if (byte == '\\') {
                ++index;
            } else if (byte == '"') {
                inString = false;
            }
            continue;
        }
        // Asked outside strings alone, because inside one a typographic quote is valid text. One
        // that stands where a closing quote was meant is found by jsonMistake instead.
        const std::string typographic = typographicQuoteAt(text, index);
        if (!typographic.empty()) {
            return JsonLimit{index, typographicQuoteAdvice(typographic, "")};
        }
        if (byte == '"') {
            inString = true;
        } else if (byte == '/' && (next == '/' || next == '*')) {
            return JsonLimit{index, std::string("JSON has no comments: remove the ") +
                                        (next == '/' ? "// and the rest of its line"
                                                     : "/* and everything up to its */")};
        } else if (byte == '#') {
            return JsonLimit{index, "JSON has no comments: remove the # and the rest of its line"};
        } else if (byte == '\'') {
            return JsonLimit{index,
                             "JSON takes names and text in double quotes (\"), not single "
                             "quotes"};
        } else if (byte == '0' && (next == 'x' || next == 'X') &&
                   (index == 0 || !isWordCharacter(text[index - 1]))) {
            // The test of the byte before keeps the 0 in a word such as 10x5 from being taken for
            // the start of a hexadecimal number.
            return JsonLimit{index, hexadecimalAdvice(text, index)};
        } else if (byte == ',') {
            // Looks past blanks for a closing bracket, since the bracket often stands on the next
            // line. When a comment follows the comma, this finds no bracket, and the outer loop
            // goes on to report the comment itself.
            size_t after = index + 1;
            while (after < text.size() && (text[after] == ' ' || text[after] == '\t' ||
                                           text[after] == '\n' || text[after] == '\r')) {
                ++after;
            }
            if (after < text.size() && (text[after] == '}' || text[after] == ']')) {
                return JsonLimit{
                    index, std::string("a comma after the last ") +
                               (text[after] == '}' ? "field of an object" : "value of an array") +
                               ", which JSON does not allow: remove it"};
            }
        }
    }
    return std::nullopt;
}

// The JSON reader's reason, with the bytes it quotes shown as text: a
// control character or a byte that is not ASCII as \xNN.
std::string printable(const std::string& reason) {
    static const char digits[] = "0123456789ABCDEF";
    std::string shown;
    for (const char character : reason) {
        // A plain char may be signed, so a byte of 0x80 or more could compare as negative and
        // index outside the digits. As a uint8_t, 0xC3 is split into 12 and 3 and shown as \xC3.
        const auto byte = static_cast<uint8_t>(character);
        if (byte < 0x20 || byte >= 0x7F) {
            shown += std::string("\\x") + digits[byte >> 4] + digits[byte & 15];
        } else {
            shown += character;
        }
    }
    return shown;
}

// The four characters that JSON allows between its tokens.
bool isBlank(uint8_t byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r';
}

// Whether the quote at `index` opens or closes a string: it is not
// escaped by an odd number of backslashes before it.
bool isPlainQuote(const std::vector<uint8_t>& text, size_t index) {
    size_t backslashes = 0;
    // Counts the backslashes that directly precede the quote; the bound keeps the subtraction from
    // going below 0. One backslash escapes the quote; two are an escaped backslash, so the quote
    // after them is a plain one.
    while (backslashes < index && text[index - 1 - backslashes] == '\\') {
        ++backslashes;
    }
    return text[index] == '"' && backslashes % 2 == 0;
}

// The opening quote of the string that holds the byte at `index`.
size_t stringStartBefore(const std::vector<uint8_t>& text, size_t index) {
    // The byte at `index` itself is not looked at, so for a closing quote this finds its opening
    // one. The search goes backward to the nearest plain quote, so `index` must lie in a string or
    // at its end; from between two strings it would find the end of the earlier one.
    size_t at = std::min(index, text.size());
    while (at > 0) {
        --at;
        if (isPlainQuote(text, at)) {
            return at;
        }
    }
    // With no quote before `index`, the start of the text serves as the place.
    return 0;
}

// Where the token whose last byte is at `last` starts: a string's opening
// quote, a word's or a number's first letter, or the bracket itself.
size_t tokenStart(const std::vector<uint8_t>& text, size_t last) {
    // `last` must be a valid index; jsonMistake checks that before it calls. The JSON reader
    // reports the last byte of the token it could not use, while a maker looks for its start.
    if (text[last] == '"') {
        return stringStartBefore(text, last);
    }
    size_t start = last;
    // Signs are accepted beside word characters, so from the 2 of -12 this goes back to the minus.
    while (start > 0 &&
           (isWordCharacter(text[start - 1]) || text[start - 1] == '-' || text[start - 1] == '+')) {
        --start;
    }
    return start;
}

// The text between a string's opening quote and `end`, as the maker wrote it.
std::string textBetween(const std::vector<uint8_t>& text, size_t start, size_t end) {
    return std::string(text.begin() + static_cast<std::ptrdiff_t>(start),
                       text.begin() + static_cast<std::ptrdiff_t>(end));
}

// A word JSON does not know as a value ("True", "None", hero.png without
// quotes), which starts at or before `stopped`, and what to write instead.
JsonLimit unknownWord(const std::vector<uint8_t>& text, size_t stopped) {
    // The reader stops at the first letter that fits no literal. That is the T of "True", but the
    // comma after "tru", so the word is sought backward first and then forward from its start.
    size_t start = std::min(stopped, text.size());
    while (start > 0 && isWordCharacter(text[start - 1])) {
        --start;
    }
    size_t end = start;
    while (end < text.size() && isWordCharacter(text[end])) {
        ++end;
    }
    // Takes the whole letter with its continuation bytes, so that the message does not show half
    // of one.
    if (end == start && start < text.size()) {  // one letter that is no word character
        ++end;
        while (end < text.size() && isContinuationByte(text[end])) {
            ++end;
        }
    }
    const std::string word = textBetween(text, start, end);
    std::string lowered = word;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), loweredLetter);
    size_t distance = 0;
    // Finds misspellings such as "ture". The words tested below have the same meaning but may be
    // spelled nothing alike, so they are compared by themselves and overrule this result.
    const char* meant = closestName(word, {"true", "false"}, distance);
    const std::string opening = word + " is not a value JSON knows: ";
    if (lowered == "yes" || lowered == "on") {
        meant = "true";
    } else if (lowered == "no" || lowered == "off") {
        // A plain null is valid JSON and does not get this far; spellings such as "Null" and
        // "None" do.
        meant = "false";
    } else if (lowered == "null" || lowered == "none" || lowered == "nil") {
        return JsonLimit{start, opening + "leave the field out to take its default"};
    }
    if (meant != nullptr) {
        return JsonLimit{start,
                         opening + "write " + meant + ", in small letters and without quotes"};
    }
    return JsonLimit{start, opening + "put text, such as a file name, in double quotes (\"" + word +
                                "\"); numbers are written in digits, and true and false in "
                                "small letters"};
}

// What JSON's own reader stopped at (`reason`, at byte `stopped`), in a
// maker's words, at the place to change: a missing comma or colon, a
// misspelt true or false, text not closed on its line, a file that ends
// too soon. None when the reason is none of these.
std::optional<JsonLimit> jsonMistake(const std::vector<uint8_t>& text, size_t stopped,
                                     const std::string& reason) {
    // The tests in this function match the wording of the JSON library's messages. If that wording
    // changes, the test fails quietly and the maker sees the library's own reason instead. The end
    // of the input is left out here because its message can name an expected bracket too, and
    // there is no token to point at.
    const bool missingSeparator = reason.rfind("unexpected ", 0) == 0 &&
                                  reason.find("end of input") == std::string::npos &&
                                  stopped < text.size();
    // After a complete value the library takes a comma or the closing bracket, but its message
    // names the bracket alone. Another token in that place therefore means a missing comma.
    if (missingSeparator && (reason.find("expected '}'") != std::string::npos ||
                             reason.find("expected ']'") != std::string::npos)) {
        const size_t start = tokenStart(text, stopped);
        size_t before = start;
        // Moves back over the blanks, so that `before` ends just past the previous value.
        while (before > 0 && isBlank(text[before - 1])) {
            --before;
        }
        const bool inObject = reason.find("expected '}'") != std::string::npos;
        const size_t previousLine = placeAt(text, before == 0 ? 0 : before - 1).line;
        return JsonLimit{start, std::string("a comma is missing here, between two ") +
                                    (inObject ? "fields" : "values") + "; put a comma " +
                                    (previousLine < placeAt(text, start).line
                                         ? "at the end of line " + std::to_string(previousLine)
                                         : std::string("before this one"))};
    }
    if (missingSeparator && reason.find("expected ':'") != std::string::npos) {
        return JsonLimit{tokenStart(text, stopped),
                         "a colon is missing here: a field's name and its value are written "
                         "\"name\": value"};
    }
    if (reason.rfind("invalid literal", 0) == 0) {
        return unknownWord(text, stopped);
    }
    // A line break inside a string means that its closing quote is missing. Both bytes are tested
    // because a file with Windows line ends stops the reader at the CR, before the LF.
    if (reason.find("control character U+000A") != std::string::npos ||
        reason.find("control character U+000D") != std::string::npos) {
        const size_t start = stringStartBefore(text, stopped);
        // A text that opens with a plain quote and closes with a typographic one looks closed to
        // its maker, so the typographic quote is named as the place to change, in preference to
        // the end of the line.
        for (size_t at = start + 1; at < stopped; ++at) {
            const std::string typographic = typographicQuoteAt(text, at);
            if (!typographic.empty()) {
                return JsonLimit{at,
                                 typographicQuoteAdvice(typographic, ", and does not end a text")};
            }
        }
        // Quotes what stands after the opening quote up to the line break, so that the maker
        // recognises the text.
        return JsonLimit{stopped, "the text \"" + textBetween(text, start + 1, stopped) +
                                      " is not closed before the end of its line: end it with a "
                                      "double quote (\") on that line"};
    }
    // checkIsText lets tabs through because they may stand between tokens; inside a string JSON
    // refuses them.
    if (reason.find("control character U+0009") != std::string::npos) {
        return JsonLimit{stopped,
                         "a tab inside a text; JSON text holds no tabs: write \\t or a "
                         "space instead"};
    }
    // A line break would have stopped the reader earlier, so this is a text still open at the very
    // end of the file. The place given is its opening quote, since the end says little.
    if (reason.find("missing closing quote") != std::string::npos) {
        const size_t start = stringStartBefore(text, stopped);
        return JsonLimit{start, "this text is never closed: end it with a double quote (\")"};
    }
    if (reason.find("unexpected end of input") != std::string::npos) {
        return JsonLimit{stopped,
                         "the file ends before the scene does: a closing } or ] is "
                         "missing (each { and [ needs its own)"};
    }
    // parse then shows the library's own reason.
    return std::nullopt;
}

// The key that repeats a key of its own object first, by the index of its
// opening quote, and where that object's key of the same name stands. The
// text is read only up to the repeated key, which JSON's reader has already
// found well-formed.
struct RepeatedKey {
    // The quote that opens the second of the two keys.
    size_t index;
    size_t firstIndex;
};
// The library's callback gives a key's name but not its place, so this walks the raw text once
// more. In {"X":1,"X":2} the keys open at 1 and 7, and the result is index 7 with firstIndex 1.
std::optional<RepeatedKey> firstRepeatedKey(const std::vector<uint8_t>& text) {
    // One entry for each bracket still open, the innermost last. An object's entry maps its keys
    // to their places; an array's is empty, so that strings in it are not taken for keys.
    std::vector<std::optional<std::map<std::string, size_t>>> open;  // none for an array
    for (size_t index = 0; index < text.size(); ++index) {
        const uint8_t byte = text[index];
        if (byte == '{') {
            open.emplace_back(std::map<std::string, size_t>());
        } else if (byte == '[') {
            open.emplace_back(std::nullopt);
        } else if ((byte == '}' || byte == ']') && !open.empty()) {
            open.pop_back();
        } else if (byte == '"') {
            size_t end = index + 1;
            while (end < text.size() && !isPlainQuote(text, end)) {
                ++end;
            }
            if (end >= text.size()) {
                return std::nullopt;
            }
            // A string is a key when a colon follows it, with or without blanks between; a string
            // that is a value is followed by a comma or a bracket.
            size_t after = end + 1;
            while (after < text.size() && isBlank(text[after])) {
                ++after;
            }
            if (after < text.size() && text[after] == ':' && !open.empty() && open.back()) {
                const Json name = Json::parse(text.begin() + static_cast<std::ptrdiff_t>(index),
                                              text.begin() + static_cast<std::ptrdiff_t>(end) + 1,
                                              nullptr, false);
                if (name.is_string()) {
                    // emplace leaves an existing entry as it is, so on a repeat it hands back the
                    // place of the first key.
                    const auto known = open.back()->emplace(name.get<std::string>(), index);
                    if (!known.second) {
                        return RepeatedKey{index, known.first->second};
                    }
                }
            }
            // Goes on from the closing quote, so that brackets and quotes inside the string do not
            // disturb the stack.
            index = end;
        }
    }
    return std::nullopt;
}

// What follows the last `separator` in `text`, or all of it.
std::string afterLast(const std::string& text, const char* separator) {
    const size_t at = text.rfind(separator);
    return at == std::string::npos ? text : text.substr(at + std::strlen(separator));
}

// Builds the path shown in messages. An empty `field` stands for the top level, which gives
// "room"; with "objects[2]" and "X" it gives "objects[2].X".
std::string member(const std::string& field, const char* key) {
    return field.empty() ? key : field + "." + key;
}

std::string element(const std::string& field, size_t index) {
    return field + "[" + std::to_string(index) + "]";
}

std::string range(int64_t lowest, int64_t highest) {
    return std::to_string(lowest) + " to " + std::to_string(highest);
}

// Reads one scene file; every message it raises starts with the file's name.
class SceneReader {
public:
    explicit SceneReader(const TypedPath& scenePath)
        : path(scenePath), folder(folderOf(scenePath)), file(scenePath.text) {}

    Scene read();

private:
    // Reading stops at the first fault, because this throws. The noreturn mark lets the callers
    // use a value after their check without a further return.
    [[noreturn]] void fail(const std::string& field, const std::string& problem) const {
        throw PreviewError(exitBadInput, file + ": " + field + ": " + problem);
    }
    // For faults in the text itself, which have a line and column but no field yet.
    [[noreturn]] void failAt(const std::vector<uint8_t>& text, size_t index,
                             const std::string& problem) const {
        throw PreviewError(exitBadInput, file + ": " + placeOf(text, index) + ": " + problem);
    }

    Json parse(const std::vector<uint8_t>& bytes) const;
    void checkIsText(const std::vector<uint8_t>& bytes) const;
    // The `field` of this and the methods below is the path of the object that is read, empty for
    // the scene itself, and goes into messages alone.
    void onlyFields(const Json& object, const std::string& field, const FieldSet& fields) const;
    const Json& objectAt(const Json& parent, const char* key, const std::string& field) const;
    int32_t integer(const Json& value, const std::string& field, int64_t lowest,
                    int64_t highest) const;
    int32_t integerField(const Json& object, const char* key, const std::string& field,
                         int64_t lowest, int64_t highest) const;
    int32_t integerField(const Json& object, const char* key, const std::string& field,
                         int64_t lowest, int64_t highest, int32_t otherwise) const;
    bool booleanField(const Json& object, const char* key, const std::string& field,
                      bool otherwise) const;
    TypedPath pictureField(const Json& object, const char* key, const std::string& field) const;
    const Json& arrayField(const Json& object, const char* key, const std::string& field) const;

    void readSprites(const Json& scene, Scene& result) const;
    void readMask(const Json& scene, Scene& result) const;
    void readBaselines(const Json& scene, Scene& result) const;
    void readObjects(const Json& scene, Room& room) const;
    void readCharacters(const Json& scene, Room& room, int32_t roomNumber) const;
    void checkListedCount(const Room& room) const;
    void readWalk(const Json& scene, Scene& result) const;
    void readBlurs(const Json& scene, Scene& result) const;
    int32_t imageField(const Json& object, const char* key, const std::string& field,
                       const Room& room) const;

    TypedPath path;
    TypedPath folder;  // where the pictures' names start from
    // The scene's path as text, put at the head of messages and warnings.
    std::string file;
};

void SceneReader::onlyFields(const Json& object, const std::string& field,
                             const FieldSet& fields) const {
    // The library keeps the fields of an object sorted by name, so of several unknown fields the
    // first in that order is reported, which need not be the first in the file.
    for (const auto& item : object.items()) {
        const bool known = std::any_of(fields.names.begin(), fields.names.end(),
                                       [&item](const char* name) { return item.key() == name; });
        if (!known) {
            fail(member(field, item.key().c_str()), unknownFieldMessage(item.key(), fields));
        }
    }
}

const Json& SceneReader::objectAt(const Json& parent, const char* key,
                                  const std::string& field) const {
    // The caller must have checked that the key is there: at() throws the library's own exception
    // for a missing one, without the file or the field. The result refers into `parent` and is
    // valid as long as that is.
    const Json& value = parent.at(key);
    if (!value.is_object()) {
        fail(member(field, key), std::string("must be an object, not ") + value.type_name());
    }
    return value;
}

int32_t SceneReader::integer(const Json& value, const std::string& field, int64_t lowest,
                             int64_t highest) const {
    // A number with a decimal point or an exponent is refused even when it is whole, such as 5.0.
    // So is one with too many digits for 64 bits, which the library reads as a floating-point
    // number.
    if (!value.is_number_integer()) {
        fail(field, "must be an integer in " + range(lowest, highest) + ", not " + value.dump());
    }
    // The library stores a number without a minus sign as unsigned, and read as int64_t one above
    // the signed range would turn negative. This branch compares with the upper limit alone, so
    // `lowest` must be 0 or less and `highest` 0 or more, as in the calls here.
    if (value.is_number_unsigned()) {
        const auto number = value.get<uint64_t>();
        if (number > static_cast<uint64_t>(highest)) {
            fail(field, std::to_string(number) + " is out of range " + range(lowest, highest));
        }
        return static_cast<int32_t>(number);
    }
    const auto number = value.get<int64_t>();
    if (number < lowest || number > highest) {
        fail(field, std::to_string(number) + " is out of range " + range(lowest, highest));
    }
    return static_cast<int32_t>(number);
}

int32_t SceneReader::integerField(const Json& object, const char* key, const std::string& field,
                                  int64_t lowest, int64_t highest) const {
    // This overload is for required fields; the one with `otherwise` gives a default instead.
    if (!object.contains(key)) {
        fail(member(field, key), "missing");
    }
    return integer(object.at(key), member(field, key), lowest, highest);
}

int32_t SceneReader::integerField(const Json& object, const char* key, const std::string& field,
                                  int64_t lowest, int64_t highest, int32_t otherwise) const {
    // A field that is present must be right: null is not taken as left out but fails the type
    // check in integer.
    if (!object.contains(key)) {
        return otherwise;
    }
    return integer(object.at(key), member(field, key), lowest, highest);
}

bool SceneReader::booleanField(const Json& object, const char* key, const std::string& field,
                               bool otherwise) const {
    if (!object.contains(key)) {
        return otherwise;
    }
    const Json& value = object.at(key);
    // Numbers are refused too, so the 0 or 1 of the older format gets a message instead of a
    // silent conversion.
    if (!value.is_boolean()) {
        fail(member(field, key), "must be true or false, not " + value.dump());
    }
    return value.get<bool>();
}

TypedPath SceneReader::pictureField(const Json& object, const char* key,
                                    const std::string& field) const {
    if (!object.contains(key)) {
        fail(member(field, key), "missing");
    }
    const Json& value = object.at(key);
    // The type is tested first, because get<std::string>() throws the library's own exception for
    // another type. An empty name would stand for the folder itself.
    if (!value.is_string() || value.get<std::string>().empty()) {
        fail(member(field, key), "must be the name of a PNG file, not " + value.dump());
    }
    if (value.get<std::string>().find('\0') != std::string::npos) {
        fail(member(field, key), "a file name cannot hold the character U+0000");
    }
    // Picture names start from the scene's folder and not the working folder, so a scene works
    // wherever the program is started.
    return inFolder(folder, value.get<std::string>());
}

const Json& SceneReader::arrayField(const Json& object, const char* key,
                                    const std::string& field) const {
    const Json& value = object.at(key);
    if (!value.is_array()) {
        fail(member(field, key), std::string("must be an array, not ") + value.type_name());
    }
    return value;
}

void SceneReader::readSprites(const Json& scene, Scene& result) const {
    Room& room = result.room;
    // A scene without sprites passes here; an object or character in it then fails in imageField,
    // since its Image names no sprite.
    if (!scene.contains("sprites")) {
        return;
    }
    const Json& sprites = objectAt(scene, "sprites", "");
    // JSON sees "7" and "007" as two keys, so the check for repeated keys lets them through
    // although both mean sprite 7. This map finds the second and names the first spelling.
    std::map<int32_t, std::string> spellings;  // each sprite number's key
    for (const auto& item : sprites.items()) {
        const std::string field = member("sprites", item.key().c_str());
        const std::string& key = item.key();
        // At most five digits and no sign or blank, so std::stol cannot throw or overflow: the
        // largest value it sees is 99999, which the next test then refuses.
        const bool digits = !key.empty() && key.size() <= 5 &&
                            key.find_first_not_of("0123456789") == std::string::npos;
        if (!digits || std::stol(key) > highestSceneSprite) {
            fail(field, "a sprite number must be a whole number from 0 to " +
                            std::to_string(highestSceneSprite));
        }
        const auto number = static_cast<int32_t>(std::stol(key));
        const auto spelled = spellings.emplace(number, key);
        if (!spelled.second) {
            fail(field, "sprite " + std::to_string(number) + " is also given as \"" +
                            spelled.first->second + "\"");
        }
        const TypedPath picture = pictureField(sprites, key.c_str(), "sprites");
        // Noted for each picture so that the run can refuse to write over it.
        result.inputFiles.push_back({picture, field});
        room.sprites[number] = readSpritePng(picture, field, "sprite " + key);
    }
}

void SceneReader::readMask(const Json& scene, Scene& result) const {
    Room& room = result.room;
    // at() needs the background to be stored already, so read loads it before the mask.
    const AGSBitmap& background = *room.sprites.at(backgroundSprite);
    if (!scene.contains("walkBehindMask")) {
        return;
    }
    const TypedPath picture = pictureField(scene, "walkBehindMask", "");
    result.inputFiles.push_back({picture, "walkBehindMask"});
    room.walkBehindMask = readMaskPng(picture, "walkBehindMask");
    const AGSBitmap& mask = *room.walkBehindMask;
    // The mask says for each pixel of the background which area it belongs to, so the two must be
    // equal in size.
    if (mask.width != background.width || mask.height != background.height) {
        fail("walkBehindMask", std::to_string(mask.width) + " x " + std::to_string(mask.height) +
                                   " pixels, but the background is " +
                                   std::to_string(background.width) + " x " +
                                   std::to_string(background.height));
    }
    for (int32_t y = 0; y < mask.height; ++y) {
        for (int32_t x = 0; x < mask.width; ++x) {
            // A guard for later code as well: readBaselines uses the byte as an index into an
            // array of 16 entries without a check of its own.
            if (mask.byte(x, y) > walkBehindAreas) {
                fail("walkBehindMask", "pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                           ") holds " + std::to_string(mask.byte(x, y)) +
                                           "; walk-behind areas are 0 to 15");
            }
        }
    }
}

// The baselines, and a warning for what they leave out: an area drawn in
// the mask but left at baseline 0 is drawn first and hides nothing, and
// baselines without a mask have no area to act on.
void SceneReader::readBaselines(const Json& scene, Scene& result) const {
    Room& room = result.room;
    if (scene.contains("walkBehindBaselines")) {
        const Json& baselines = arrayField(scene, "walkBehindBaselines", "");
        if (baselines.size() > static_cast<size_t>(walkBehindAreas)) {
            fail("walkBehindBaselines",
                 std::to_string(baselines.size()) +
                     " values; there are 15 areas (areas not given have baseline 0)");
        }
        for (size_t index = 0; index < baselines.size(); ++index) {
            // Area 0 is no area, so the list starts at area 1: [120, 80] gives area 1 the baseline
            // 120 and area 2 the baseline 80. The size test above keeps the index at 15 or below.
            room.walkBehindBaselines[index + 1] = integer(
                baselines[index], "walkBehindBaselines (area " + std::to_string(index + 1) + ")",
                int32Lowest, int32Highest);
        }
        // An empty list draws no warning, since it sets nothing that could be lost.
        if (!room.walkBehindMask && !baselines.empty()) {
            result.warnings.push_back(
                file +
                ": walkBehindBaselines: given without a walkBehindMask, so no area is drawn and "
                "the baselines hide nothing; name the mask picture in walkBehindMask");
        }
    }
    if (!room.walkBehindMask) {
        return;
    }
    const AGSBitmap& mask = *room.walkBehindMask;
    int64_t pixels[walkBehindAreas + 1] = {};
    for (int32_t y = 0; y < mask.height; ++y) {
        for (int32_t x = 0; x < mask.width; ++x) {
            ++pixels[mask.byte(x, y)];  // readMask has checked every byte is 0 to 15
        }
    }
    // A baseline below 0 lies above the top of the room: every thing
    // standing in the room is drawn in front of it, as at 0.
    for (int32_t area = 1; area <= walkBehindAreas; ++area) {
        const int32_t baseline = room.walkBehindBaselines[area];
        // An area without a pixel in the mask has nothing to hide with, so its missing baseline is
        // not worth a warning.
        if (pixels[area] == 0 || baseline > 0) {
            continue;
        }
        const std::string drawn = file + ": walkBehindBaselines (area " + std::to_string(area) +
                                  "): area " + std::to_string(area) +
                                  " is drawn in the walk-behind mask (" +
                                  std::to_string(pixels[area]) +
                                  (pixels[area] == 1 ? " pixel" : " pixels") + ") but its baseline";
        result.warnings.push_back(
            baseline == 0 ? drawn + " is 0, so it hides nothing; give it a baseline"
                          : drawn + " is " + std::to_string(baseline) +
                                ", above the top of the room, so it hides nothing; give it a "
                                "baseline from 1 to the room's height, " +
                                std::to_string(mask.height));
    }
}

int32_t SceneReader::imageField(const Json& object, const char* key, const std::string& field,
                                const Room& room) const {
    // The limit keeps a scene from naming the numbers above it, which the preview uses for its own
    // pictures. The background, for one, is in room.sprites already and would otherwise be found
    // below.
    const int32_t sprite = integerField(object, key, field, 0, highestSceneSprite);
    // readSprites must have run before this, or each sprite would be reported as absent.
    if (room.sprites.count(sprite) == 0) {
        fail(member(field, key), "no sprite " + std::to_string(sprite) + " in sprites");
    }
    return sprite;
}

void SceneReader::readObjects(const Json& scene, Room& room) const {
    if (!scene.contains("objects")) {
        return;
    }
    const Json& objects = arrayField(scene, "objects", "");
    for (size_t index = 0; index < objects.size(); ++index) {
        const std::string field = element("objects", index);
        const Json& value = objects[index];
        if (!value.is_object()) {
            fail(field, std::string("must be an object, not ") + value.type_name());
        }
        onlyFields(value, field, objectFields);
        RoomObject object;
        object.x = integerField(value, "X", field, int32Lowest, int32Highest);
        object.record.y = integerField(value, "Y", field, int32Lowest, int32Highest);
        object.sprite = imageField(value, "Image", field, room);
        object.record.on = booleanField(value, "Visible", field, true) ? 1 : 0;
        // A record holds Transparency in the engine's own form and not as 0 to 100, so the value
        // is converted here. checkListedCount converts it back with readTransparency.
        object.record.transparent =
            storedTransparency(integerField(value, "Transparency", field, 0, mostTransparent, 0));
        // The range was checked as 16 bits wide before the cast, so narrowing cannot change the
        // value.
        object.record.baseline = static_cast<int16_t>(
            integerField(value, "Baseline", field, int16Lowest, int16Highest, 0));
        object.record.flags =
            booleanField(value, "IgnoreWalkbehinds", field, false) ? objectIgnoresWalkbehinds : 0;
        room.objects.push_back(object);
    }
}

void SceneReader::readCharacters(const Json& scene, Room& room, int32_t roomNumber) const {
    if (!scene.contains("characters")) {
        fail("characters", "missing (the player is one of them)");
    }
    const Json& characters = arrayField(scene, "characters", "");
    for (size_t index = 0; index < characters.size(); ++index) {
        const std::string field = element("characters", index);
        const Json& value = characters[index];
        if (!value.is_object()) {
            fail(field, std::string("must be an object, not ") + value.type_name());
        }
        onlyFields(value, field, characterFields);
        RoomCharacter character;
        character.x = integerField(value, "X", field, int32Lowest, int32Highest);
        character.record.y = integerField(value, "Y", field, int32Lowest, int32Highest);
        character.sprite = imageField(value, "Image", field, room);
        // Left out, Room is the room shown. Another number is allowed for characters other than
        // the player; such a character is not counted in checkListedCount.
        character.record.room =
            integerField(value, "Room", field, int32Lowest, int32Highest, roomNumber);
        character.record.transparency = static_cast<int16_t>(
            storedTransparency(integerField(value, "Transparency", field, 0, mostTransparent, 0)));
        // Set for each character; the player's is decided again after the loop, from
        // ShowPlayerCharacter.
        character.record.on = 1;
        character.record.baseline = static_cast<int16_t>(
            integerField(value, "Baseline", field, int16Lowest, int16Highest, 0));
        character.record.flags = booleanField(value, "IgnoreWalkbehinds", field, false)
                                     ? characterIgnoresWalkbehinds
                                     : 0;
        room.characters.push_back(character);
    }
    // Also keeps the next range valid: with no characters, the highest player index would be -1.
    if (room.characters.empty()) {
        fail("characters", "empty; the player is one of them");
    }
    // An index into the characters, counted from 0: with three of them, 0 to 2 are taken. Left
    // out, the first one is the player.
    room.player =
        integerField(scene, "player", "", 0, static_cast<int64_t>(room.characters.size()) - 1, 0);
    // The room's "show player character" setting: when it is off, the
    // engine hides the player there (`on` 0).
    AGSCharacter& player = room.characters[static_cast<size_t>(room.player)].record;
    player.on = booleanField(scene, "ShowPlayerCharacter", "", true) ? 1 : 0;
    const int32_t playerRoom = player.room;
    // Checked after the loop because which character is the player is not known before. A player
    // without a Room field passes by its default.
    if (playerRoom != roomNumber) {
        fail(element("characters", static_cast<size_t>(room.player)) + ".Room",
             "the player must be in the room shown, " + std::to_string(roomNumber) + ", not " +
                 std::to_string(playerRoom));
    }
}

// Counts the things the plugin lists: every object whose `on` is not 0 and
// every character in the player's room, each while its Transparency, as a
// script reads it back from the record, is below 100 (so not at 99, which
// the engine stores as 2 and reads back as 100).
void SceneReader::checkListedCount(const Room& room) const {
    // Needs the characters and the player index, so it runs after readCharacters has made sure
    // that both are valid.
    const int32_t playerRoom = room.characters[static_cast<size_t>(room.player)].record.room;
    const auto shownObjects =
        std::count_if(room.objects.begin(), room.objects.end(), [](const RoomObject& object) {
            return object.record.on != 0 &&
                   readTransparency(object.record.transparent) < mostTransparent;
        });
    // The `on` of a character is not asked, so a player hidden by ShowPlayerCharacter still takes
    // a place in the count.
    const auto shownCharacters =
        std::count_if(room.characters.begin(), room.characters.end(),
                      [playerRoom](const RoomCharacter& character) {
                          return character.record.room == playerRoom &&
                                 readTransparency(character.record.transparency) < mostTransparent;
                      });
    const int64_t listed = shownObjects + shownCharacters;
    // A list that is exactly full passes.
    if (listed > listedThingCapacity) {
        fail("objects, characters",
             std::to_string(listed) + " shown objects and characters; the draw-order list holds " +
                 std::to_string(listedThingCapacity));
    }
}

void SceneReader::readWalk(const Json& scene, Scene& result) const {
    if (!scene.contains("walk")) {
        return;
    }
    const Json& walk = arrayField(scene, "walk", "");
    // A walk left out plays one frame, but an empty array is refused. The upper limit also bounds
    // the product computed below.
    if (walk.empty() || walk.size() > static_cast<size_t>(longestWalk)) {
        fail("walk", std::to_string(walk.size()) + " steps; a walk has 1 to " +
                         std::to_string(longestWalk));
    }
    for (size_t index = 0; index < walk.size(); ++index) {
        const std::string field = element("walk", index);
        const Json& value = walk[index];
        if (!value.is_object()) {
            fail(field, std::string("must be an object, not ") + value.type_name());
        }
        onlyFields(value, field, walkStepFields);
        result.walk.push_back({integerField(value, "X", field, int32Lowest, int32Highest),
                               integerField(value, "Y", field, int32Lowest, int32Highest)});
    }
    const AGSBitmap& background = *result.room.sprites.at(backgroundSprite);
    // The cast comes first so that the whole product is computed in 64 bits. 64 steps at 320 x 200
    // make 4096000 pixels and pass; 64 at 1024 x 768 make 50331648, above the limit of 33554432,
    // and are refused.
    const int64_t pixels = static_cast<int64_t>(walk.size()) * background.width * background.height;
    if (pixels > largestFramePixels) {
        fail("walk", std::to_string(walk.size()) + " frames of " +
                         std::to_string(background.width) + " x " +
                         std::to_string(background.height) + " pixels exceed the " +
                         std::to_string(largestFramePixels) + " pixels a run may hold");
    }
}

// Radii are taken as DrawBoxBlur takes them: any 32-bit radius of 0 or more.
void SceneReader::readBlurs(const Json& scene, Scene& result) const {
    if (scene.contains("blurSprite")) {
        const Json& blur = objectAt(scene, "blurSprite", "");
        onlyFields(blur, "blurSprite", blurSpriteFields);
        // imageField admits the scene's own sprites and not the background, which lies above its
        // range.
        result.spriteBlur = SpriteBlur{imageField(blur, "sprite", "blurSprite", result.room),
                                       integerField(blur, "radius", "blurSprite", 0, int32Highest)};
    }
    if (scene.contains("blurFrame")) {
        const Json& blur = objectAt(scene, "blurFrame", "");
        onlyFields(blur, "blurFrame", blurFrameFields);
        // Frames count from 0: five steps allow 0 to 4, and no walk allows 0 alone. It reads
        // result.walk, so readWalk has to come first.
        const int64_t lastFrame =
            result.walk.empty() ? 0 : static_cast<int64_t>(result.walk.size()) - 1;
        result.frameBlur = FrameBlur{integerField(blur, "frame", "blurFrame", 0, lastFrame),
                                     integerField(blur, "radius", "blurFrame", 0, int32Highest)};
    }
}

// A scene file is JSON text; a picture, a program or a text saved as
// UTF-16 given in its place is named as such instead of being read as JSON.
void SceneReader::checkIsText(const std::vector<uint8_t>& bytes) const {
    static const uint8_t pngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const std::string where = file + " (scene): ";
    // The length is tested before the comparison, which reads eight bytes. This test and the next
    // come before the search for control characters, because a PNG holds 0x1A and UTF-16 text
    // usually holds zero bytes; both would otherwise get the vaguer message.
    if (bytes.size() >= sizeof pngSignature &&
        std::equal(std::begin(pngSignature), std::end(pngSignature), bytes.begin())) {
        throw PreviewError(exitBadInput,
                           where +
                               "a PNG picture, not a scene file; give the scene's .json file, "
                               "which names the pictures");
    }
    // The two bytes are the byte order mark, in either order. UTF-16 without one is caught below
    // at its first zero byte.
    if (bytes.size() >= 2 &&
        ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
        throw PreviewError(exitBadInput,
                           where +
                               "saved as UTF-16 text; save it as UTF-8 (in Notepad: Save as, "
                               "Encoding UTF-8)");
    }
    for (size_t index = 0; index < bytes.size(); ++index) {
        const uint8_t byte = bytes[index];
        // Bytes of 0x80 and above pass, since they are part of UTF-8 letters. An empty file passes
        // as well; the parser then reports that it ends too soon.
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') {
            throw PreviewError(exitBadInput,
                               where + "not a text file (byte " + std::to_string(index) + ", at " +
                                   placeOf(bytes, index) +
                                   ", is a control character); a scene file is JSON text");
        }
    }
}

Json SceneReader::parse(const std::vector<uint8_t>& bytes) const {
    // JSON lets a key appear twice in one object and keeps the last; in a
    // scene that is always a mistake, so it is refused where it stands.
    struct KeyGivenTwice {
        // A type of its own, unrelated to the library's exceptions, so that the throw passes
        // through Json::parse and reaches its own handler.
        std::string name;
    };
    try {
        // The keys seen so far in each object still open, the innermost last. Two objects may use
        // the same names, so each has its own set; arrays need none, because a key belongs to the
        // innermost open object.
        std::vector<std::set<std::string>> openObjects;
        const Json::parser_callback_t eachKeyOnce = [&](int, Json::parse_event_t event,
                                                        Json& parsed) {
            if (event == Json::parse_event_t::object_start) {
                openObjects.emplace_back();
            } else if (event == Json::parse_event_t::object_end) {
                openObjects.pop_back();
            } else if (event == Json::parse_event_t::key &&
                       !openObjects.back().insert(parsed.get<std::string>()).second) {
                throw KeyGivenTwice{parsed.get<std::string>()};
            }
            // True tells the parser to keep the value; false would drop it from the result.
            return true;
        };
        return Json::parse(bytes.begin(), bytes.end(), eachKeyOnce);
    } catch (const KeyGivenTwice& repeated) {
        const std::optional<RepeatedKey> place = firstRepeatedKey(bytes);
        const std::string problem = "\"" + repeated.name + "\" is given twice in one object";
        // Without a place the message still names the key.
        if (!place) {
            throw PreviewError(exitBadInput, file + ": " + problem + "; keep one of them");
        }
        failAt(bytes, place->index,
               problem + " (first at " + placeOf(bytes, place->firstIndex) + "); keep one of them");
    } catch (const Json::parse_error& error) {
        // error.byte counts from 1 and names the byte where reading stopped.
        const size_t stopped = std::min(error.byte == 0 ? 0 : error.byte - 1, bytes.size());
        const std::optional<JsonLimit> limit = firstJsonLimit(bytes);
        // A rule broken after the stop cannot be what stopped the reader. In [1 2] followed by a
        // // comment, reading stops at the 2, index 3, and the comment starts at index 6, so the
        // missing comma is reported and not the comment.
        if (limit && limit->index <= stopped) {
            failAt(bytes, limit->index, limit->message);
        }
        // The library's message starts with a code, a position and what it was parsing; the part
        // after " - " is the reason that jsonMistake matches.
        const std::string reason = afterLast(error.what(), " - ");
        const std::optional<JsonLimit> mistake = jsonMistake(bytes, stopped, reason);
        if (mistake) {
            failAt(bytes, mistake->index, mistake->message);
        }
        // The reason may quote bytes of the file that are half a letter or not printable, so it
        // goes through printable.
        failAt(bytes, stopped, "not valid JSON: " + printable(reason));
    } catch (const Json::out_of_range& error) {
        // Thrown for a number beyond the range of a double, such as 1e999. The library's message
        // ends with the number, so the text after the last space is the number itself.
        throw PreviewError(exitBadInput, file + ": the number " + afterLast(error.what(), " ") +
                                             " is too large to be read");
    }
}

Scene SceneReader::read() {
    const std::vector<uint8_t> bytes = readWholeFile(path, "scene", largestSceneFile, {}, "");
    // Comes before parse, so that a picture given by mistake is named as one instead of being
    // reported as bad JSON.
    checkIsText(bytes);
    const Json scene = parse(bytes);
    if (!scene.is_object()) {
        fail("(top level)", std::string("must be an object, not ") + scene.type_name());
    }
    // Done before the fields are read, so that a misspelt "backgroud" is reported as an unknown
    // field with a suggestion and not as a missing "background".
    onlyFields(scene, "", sceneFields);

    Scene result;
    result.inputFiles.push_back({path, "scene"});
    Room& room = result.room;
    const int32_t roomNumber = integerField(scene, "room", "", int32Lowest, int32Highest);
    const TypedPath background = pictureField(scene, "background", "");
    result.inputFiles.push_back({background, "background"});
    // Stored under a number above the scene's own sprites, so readSprites cannot replace it.
    room.sprites[backgroundSprite] = readSpritePng(background, "background", "background");
    readMask(scene, result);
    readBaselines(scene, result);
    readSprites(scene, result);
    readObjects(scene, room);
    readCharacters(scene, room, roomNumber);
    checkListedCount(room);
    readWalk(scene, result);
    readBlurs(scene, result);
    return result;
}
}  // namespace

Scene readSceneFile(const TypedPath& scene) {
    // The reader lives for this one call; the Scene is returned by value and holds nothing of the
    // reader or of the JSON.
    return SceneReader(scene).read();
}

std::vector<SceneFields> sceneFieldNames() {
    std::vector<SceneFields> fields;
    // Taken from the tables that onlyFields checks against, so a name added there shows up here
    // too. A new table has to be added to this list by hand.
    for (const FieldSet* set : {&sceneFields, &objectFields, &characterFields, &walkStepFields,
                                &blurSpriteFields, &blurFrameFields}) {
        fields.push_back({set->where, set->names});
    }
    return fields;
}
