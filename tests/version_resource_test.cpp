// VARNATHE.dll's version as Windows reports it: the built file read through
// the version API (GetFileVersionInfoA, VerQueryValueA), the way Explorer's
// Details tab and installers read it, not by reading our resource script.
// The fixed numbers must be the project version, the file must say it is a
// 32-bit Windows DLL of a release build, and each text must be found, under
// the language and code page that the file's own Translation names, with
// exactly the expected value.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr DWORD versionMajor = VARNATHE_VERSION_MAJOR;
constexpr DWORD versionMinor = VARNATHE_VERSION_MINOR;
constexpr DWORD versionPatch = VARNATHE_VERSION_PATCH;

const std::string projectVersion = std::to_string(versionMajor) + "." +
                                   std::to_string(versionMinor) + "." +
                                   std::to_string(versionPatch);

// The file's whole version block, or nothing if it has none.
std::vector<char> readVersionBlock() {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(VARNATHE_PLUGIN_PATH, &ignored);
    if (size == 0) {
        return {};
    }
    std::vector<char> block(size);
    if (!GetFileVersionInfoA(VARNATHE_PLUGIN_PATH, 0, size, block.data())) {
        return {};
    }
    return block;
}

class VersionResource : public ::testing::Test {
protected:
    void SetUp() override {
        block = readVersionBlock();
        ASSERT_FALSE(block.empty())
            << VARNATHE_PLUGIN_PATH << " has no version resource (error " << GetLastError() << ")";
    }

    // The value at `path` in the block, and its length as VerQueryValueA
    // reports it; null where there is none.
    const void* query(const std::string& path, UINT* length) {
        void* value = nullptr;
        *length = 0;
        if (!VerQueryValueA(block.data(), path.c_str(), &value, length)) {
            return nullptr;
        }
        return value;
    }

    std::vector<char> block;
};

TEST_F(VersionResource, FixedInfoHoldsTheProjectVersionOfAReleaseDll) {
    UINT length = 0;
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(query("\\", &length));
    ASSERT_NE(fixed, nullptr);
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);

    // major.minor in the high word, patch.0 in the low one.
    const DWORD mostSignificant = (versionMajor << 16) | versionMinor;
    const DWORD leastSignificant = versionPatch << 16;
    EXPECT_EQ(fixed->dwFileVersionMS, mostSignificant);
    EXPECT_EQ(fixed->dwFileVersionLS, leastSignificant);
    EXPECT_EQ(fixed->dwProductVersionMS, mostSignificant);
    EXPECT_EQ(fixed->dwProductVersionLS, leastSignificant);

    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
    EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u)
        << "debug, pre-release or other flags set";
}

TEST_F(VersionResource, TranslationIsUsEnglishInUnicode) {
    UINT length = 0;
    const auto* translation =
        static_cast<const WORD*>(query("\\VarFileInfo\\Translation", &length));
    ASSERT_NE(translation, nullptr);
    ASSERT_EQ(length, 2 * sizeof(WORD)) << "one language and code page pair";
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 0x04B0);
}

struct ExpectedText {
    const char* name;
    std::string value;
};

TEST_F(VersionResource, EveryTextIsThereUnderTheNamedTranslation) {
    UINT length = 0;
    const auto* translation =
        static_cast<const WORD*>(query("\\VarFileInfo\\Translation", &length));
    ASSERT_NE(translation, nullptr);
    ASSERT_GE(length, 2 * sizeof(WORD));
    char table[9];
    std::snprintf(table, sizeof table, "%04X%04X", translation[0], translation[1]);

    const ExpectedText texts[] = {
        {"ProductName", "Varnathe"},
        {"FileDescription", "Varnathe plugin for the AGS engine and editor"},
        {"FileVersion", projectVersion},
        {"ProductVersion", projectVersion},
        {"LegalCopyright", "Copyright (c) 2026 The Varnathe developers"},
        {"OriginalFilename", "agsvarnathe.dll"},
        {"InternalName", "agsvarnathe"},
        {"CompanyName", "The Varnathe developers"},
    };
    for (const ExpectedText& text : texts) {
        const std::string path = std::string("\\StringFileInfo\\") + table + "\\" + text.name;
        const auto* value = static_cast<const char*>(query(path, &length));
        ASSERT_NE(value, nullptr) << path << " is missing";
        // The length counts the characters and the terminating zero.
        EXPECT_EQ(std::string(value), text.value) << path;
        EXPECT_EQ(length, text.value.size() + 1) << path;
    }
}

}  // namespace
