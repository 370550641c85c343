// docs/scene-format.txt, which ships beside the preview, against the
// reader: plain text a terminal shows whole (at most 80 columns, LF line
// ends, no tabs), every field the reader takes named in it, and its example
// the shipped example scene, byte for byte.
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>

#include "tools/preview/scene_file.h"
#include "tools/preview/tests/test_files.h"

namespace {
std::string documentText() {
    return contentsOf(pathFromText(std::string(VARNATHE_DOCS_DIR) + "/scene-format.txt"));
}

// The number of characters of a UTF-8 line: every byte but the
// continuation bytes of a letter.
size_t columns(const std::string& line) {
    size_t count = 0;
    for (const char character : line) {
        count += (static_cast<unsigned char>(character) & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}

bool isNameCharacter(char character) {
    return std::isalnum(static_cast<unsigned char>(character)) != 0 || character == '_';
}

TEST(SceneFormatDocument, IsPlainTextOfAtMostEightyColumns) {
    const std::string text = documentText();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.find('\t'), std::string::npos);
    std::istringstream lines(text);
    size_t number = 1;
    for (std::string line; std::getline(lines, line); ++number) {
        EXPECT_LE(columns(line), 80u) << "line " << number << ": " << line;
        EXPECT_TRUE(line.empty() || line.back() != ' ') << "line " << number << " ends in a space";
    }
}

TEST(SceneFormatDocument, NamesEveryFieldTheReaderTakes) {
    const std::string text = documentText();
    for (const SceneFields& fields : sceneFieldNames()) {
        for (const char* name : fields.names) {
            bool found = false;
            const std::string word = name;
            for (size_t at = text.find(word); at != std::string::npos && !found;
                 at = text.find(word, at + 1)) {
                const size_t end = at + word.size();
                found = (at == 0 || !isNameCharacter(text[at - 1])) &&
                        (end == text.size() || !isNameCharacter(text[end]));
            }
            EXPECT_TRUE(found) << fields.where << ": " << name;
        }
    }
}

TEST(SceneFormatDocument, ItsExampleIsTheShippedExampleScene) {
    std::istringstream lines(documentText());
    std::string example;
    bool inExample = false;
    for (std::string line; std::getline(lines, line);) {
        if (!inExample && line == "    {") {
            inExample = true;
        }
        if (inExample) {
            ASSERT_EQ(line.compare(0, 4, "    "), 0) << line;
            example += line.substr(4) + "\n";
            if (line == "    }") {
                break;
            }
        }
    }
    EXPECT_EQ(example,
              contentsOf(pathFromText(std::string(VARNATHE_EXAMPLES_DIR) + "/garden/scene.json")));
}
}  // namespace
