// The editor's side of the library: accepting and refusing an interface,
// the script header's exact bytes, withdrawing it, the About box and the
// project data the plugin does not store.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "standin/editor.h"
#include "tests/loaded_plugin.h"
#if !defined(_WIN32)
#include "standin/user32/message_box.h"
#endif

namespace {

// Compared as a whole, so spacing counts too: DrawBoxBlur has a blank after its comma,
// ReadWalkBehindIntoSprite has none.
const char expectedHeader[] =
    "import void DrawBoxBlur(int spriteD, int radius);\r\n"
    "import void ReadWalkBehindIntoSprite(int sprite,int bgsprite,int walkbehindBaseline);\r\n"
    "import int CalculateThings();\r\n"
    "import int Objindex(int i);\r\n"
    "import int Chrindex(int i);\r\n"
    "import int Walkindex(int i);\r\n"
    "import int Baseindex(int i);\r\n";

TEST(EditorStartup, AcceptsVersionOneAndRegistersTheHeader) {
    LoadedPlugin plugin;
    StandinEditor editor(1);
    EXPECT_EQ(plugin.exports.AGS_EditorStartup(&editor), 0);
    ASSERT_EQ(editor.registered.size(), 1u);
    EXPECT_EQ(editor.registered[0].text, expectedHeader);
    // With CR LF the seven lines take 51, 87, 31, 29, 29, 30 and 30 bytes, 287 together. strlen
    // reads through the very pointer the plugin passed, so the header must end in a null there. A
    // changed declaration needs both this number and expectedHeader changed.
    EXPECT_EQ(std::strlen(editor.registered[0].address), 287u);
    EXPECT_TRUE(editor.violations.empty());
    EXPECT_TRUE(editor.unregistered.empty());
}

// A refused interface is not kept: a later shutdown has nothing to withdraw
// from, and an interface accepted afterwards is the one that is used.
TEST(EditorStartup, RefusesOlderVersionsAndKeepsNothing) {
    // The negative values require a signed comparison: read as unsigned, -1 would be the highest
    // version and pass.
    for (int32_t version : {0, -1, INT32_MIN}) {
        SCOPED_TRACE(version);
        LoadedPlugin plugin;
        StandinEditor refused(version);
        EXPECT_EQ(plugin.exports.AGS_EditorStartup(&refused), -1);
        EXPECT_TRUE(refused.registered.empty());
        plugin.exports.AGS_EditorShutdown();
        EXPECT_TRUE(refused.unregistered.empty());

        // Version 2 must pass as well, so 1 is a minimum and not the one accepted value.
        StandinEditor accepted(2);
        EXPECT_EQ(plugin.exports.AGS_EditorStartup(&accepted), 0);
        // This refusal comes while an editor is already held. The shutdown below must still reach
        // the accepted one, so a refusal may neither overwrite nor clear the stored pointer.
        StandinEditor refusedAgain(0);
        EXPECT_EQ(plugin.exports.AGS_EditorStartup(&refusedAgain), -1);
        plugin.exports.AGS_EditorShutdown();
        EXPECT_EQ(accepted.unregistered.size(), 1u) << "a refusal leaves the accepted editor";
        EXPECT_TRUE(refusedAgain.unregistered.empty());
    }
}

TEST(EditorShutdown, WithdrawsTheSameAddressAndKeepsTheEditor) {
    LoadedPlugin plugin;
    StandinEditor editor(1);
    ASSERT_EQ(plugin.exports.AGS_EditorStartup(&editor), 0);
    plugin.exports.AGS_EditorShutdown();
    ASSERT_EQ(editor.unregistered.size(), 1u);
    // Equal text in another buffer would not do: the pointers themselves must match.
    EXPECT_EQ(editor.unregistered[0].address, editor.registered[0].address);
    EXPECT_EQ(editor.unregistered[0].text, expectedHeader);
    // The plugin calls the editor again here, so an editor object has to outlive every shutdown
    // call made after its startup.
    plugin.exports.AGS_EditorShutdown();
    EXPECT_EQ(editor.unregistered.size(), 2u) << "editor stays set after shutdown";
    EXPECT_TRUE(editor.violations.empty());
}

// There is nothing to compare; the test passes if the call returns, which it can only do if the
// missing editor is not called.
TEST(EditorShutdown, DoesNothingBeforeAnyStartup) {
    LoadedPlugin plugin;
    plugin.exports.AGS_EditorShutdown();
}

// Every line ends with CR LF and only there; every declared name is one
// that the engine gets registered, with the registered order.
TEST(ScriptHeader, LinesMatchTheRegisteredFunctions) {
    LoadedPlugin plugin;
    StandinEditor editor(1);
    StandinEngine engine;
    ASSERT_EQ(plugin.exports.AGS_EditorStartup(&editor), 0);
    plugin.exports.AGS_EngineStartup(&engine);
    const std::string header = editor.registered.at(0).text;
    // Keeps size() - 2 below from wrapping round on a shorter header.
    ASSERT_GE(header.size(), 2u);
    EXPECT_EQ(header.substr(header.size() - 2), "\r\n");
    std::vector<std::string> declaredNames;
    size_t lineStart = 0;
    for (size_t i = 0; i < header.size(); ++i) {
        if (header[i] == '\r') {
            ASSERT_LT(i + 1, header.size());
            ASSERT_EQ(header[i + 1], '\n') << "CR without LF at " << i;
        }
        if (header[i] == '\n') {
            ASSERT_GT(i, 0u);
            ASSERT_EQ(header[i - 1], '\r') << "LF without CR at " << i;
            // The LF is at i and the CR at i - 1, so the length leaves both out. For the first
            // line the LF is at 50, which gives 49 characters from 0.
            const std::string line = header.substr(lineStart, i - 1 - lineStart);
            const size_t open = line.find('(');
            // Searching backwards from the bracket finds the blank before the name and not one
            // between parameters. In the first line the bracket is at 23 and the blank at 11, so
            // the name is the 11 characters from 12, DrawBoxBlur.
            const size_t nameStart = line.rfind(' ', open) + 1;
            declaredNames.push_back(line.substr(nameStart, open - nameStart));
            lineStart = i + 1;
        }
    }
    std::vector<std::string> registeredNames;
    for (const auto& registration : engine.registrations) {
        registeredNames.push_back(registration.first);
    }
    EXPECT_EQ(declaredNames, registeredNames);
}

TEST(EditorProjectData, SaveWritesNothingAndLoadReadsNothing) {
    LoadedPlugin plugin;
    std::vector<char> buffer(64);
    for (size_t i = 0; i < buffer.size(); ++i) {
        // Gives 64 different bytes from 0x80 to 0xBF, none of them zero, so clearing or shifting
        // any part of the buffer would show.
        buffer[i] = static_cast<char>(0xA5 ^ i);
    }
    const std::vector<char> before = buffer;
    EXPECT_EQ(plugin.exports.AGS_EditorSaveGame(buffer.data(), static_cast<int32_t>(buffer.size())),
              0);
    EXPECT_EQ(plugin.exports.AGS_EditorSaveGame(buffer.data(), 0), 0);
    EXPECT_EQ(plugin.exports.AGS_EditorSaveGame(nullptr, 0), 0);
    // A large size with no buffer: the size alone must not lead to a write.
    EXPECT_EQ(plugin.exports.AGS_EditorSaveGame(nullptr, 1 << 20), 0);
    EXPECT_EQ(buffer, before);
    plugin.exports.AGS_EditorLoadGame(buffer.data(), static_cast<int32_t>(buffer.size()));
    plugin.exports.AGS_EditorLoadGame(nullptr, 0);
    plugin.exports.AGS_EditorLoadGame(nullptr, -1);
    EXPECT_EQ(buffer, before);
}

#if defined(_WIN32)
// Under wine with no display the box returns at once; the arguments it got
// are checked on the other systems, where the stand-in records them.
TEST(AboutBox, ReturnsOnceShown) {
    LoadedPlugin plugin;
    plugin.exports.AGS_EditorProperties(nullptr);
}
#else
TEST(AboutBox, ShowsNameCaptionAndInformationIconForTheGivenOwner) {
    LoadedPlugin plugin;
    // Only the address of this variable matters, as a window handle that is passed on and
    // compared.
    int ownerWindow = 0;
    void* const owners[] = {&ownerWindow, nullptr};
    for (void* owner : owners) {
        // The count runs on across calls, so each round checks the increase and not a total.
        const int before = standinMessageBoxCount();
        plugin.exports.AGS_EditorProperties(owner);
        ASSERT_EQ(standinMessageBoxCount(), before + 1);
        const MessageBoxCall call = standinLastMessageBox();
        EXPECT_EQ(call.owner, owner);
        EXPECT_STREQ(call.text, "Varnathe");
        EXPECT_STREQ(call.caption, "About");
        // MB_ICONINFORMATION alone; the OK button is style 0 and adds no bit.
        EXPECT_EQ(call.style, 0x40u);
    }
}
#endif

}  // namespace
