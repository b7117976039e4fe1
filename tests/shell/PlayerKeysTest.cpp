// The player's keys: one table, which the README, the manual page, --help and the chooser
// all list, and which tells the player's chords from the game's keys.
#include <gtest/gtest.h>

#include <QLabel>

#include "shell/Chooser.h"
#include "shell/CommandLine.h"
#include "shell/PlayerKeys.h"
#include "support/FileText.h"
#include "support/GameFixture.h"
#include "support/QtApp.h"

namespace {

// Checks the table behind PlayerKeys() from two sides. The key text of each row must stand in the
// README, the manual page, the help text and the chooser's label, and FindPlayerKey must turn a
// key press with its modifiers into the right row or into none. The two documents are read from
// the source tree, while the help and the label come from the running code.
std::string Source(const std::string& file) {
    return ReadFile(std::string(KESSARY_SOURCE_DIR) + "/" + file);
}

TEST(PlayerKeys, EveryKeyIsListedWhereThePlayerLooks) {
    EnsureQtApplication();
    const std::string readme = Source("README.md");
    const std::string manual = Source("packaging/kessary.6.in");
    const std::string help = HelpText();
    TempGameFolder games;
    TChooserForm chooser({{games.Games(), "here"}});
    auto* label = chooser.findChild<QLabel*>("keys");
    ASSERT_NE(label, nullptr);
    const std::string shown = label->text().toStdString();
    for (const PlayerKey& key : PlayerKeys()) {
        SCOPED_TRACE(key.Keys);
        // Each place is searched with its own marks around the key text, so that only a whole
        // entry counts: without the closing mark, "F1" would also be found in "F10".
        EXPECT_NE(readme.find(std::string("| ") + key.Keys + " | "), std::string::npos);
        EXPECT_NE(manual.find(std::string(".B ") + key.Keys + "\n"), std::string::npos);
        EXPECT_NE(help.find(std::string("  ") + key.Keys + " "), std::string::npos);
        EXPECT_NE(shown.find(std::string("  ") + key.Keys + " "), std::string::npos);
    }
}

TEST(PlayerKeys, OnlyTheTablesChordsAreThePlayers) {
    struct Case {
        int Key;
        Qt::KeyboardModifiers Modifiers;
        const char* Player;  // the row's keys, or nullptr for a key of the game
    };
    // The keypad modifier does not stop a match, nor does Shift with Alt+Backspace, but Ctrl added
    // to Alt+P does. Alt+0 lies outside the row for 1 to 9.
    const Case cases[] = {
        {Qt::Key_P, Qt::AltModifier, "Alt+P"},
        {Qt::Key_P, Qt::NoModifier, nullptr},
        {Qt::Key_P, Qt::AltModifier | Qt::ControlModifier, nullptr},
        {Qt::Key_5, Qt::AltModifier | Qt::KeypadModifier, "Alt+1 ... Alt+9"},
        {Qt::Key_0, Qt::AltModifier, nullptr},
        {Qt::Key_Enter, Qt::AltModifier | Qt::KeypadModifier, "Alt+Enter"},
        {Qt::Key_Backspace, Qt::AltModifier | Qt::ShiftModifier, "Alt+Backspace"},
        {Qt::Key_Alt, Qt::AltModifier, nullptr},
        {Qt::Key_F1, Qt::NoModifier, "F1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Key);
        const PlayerKey* key = FindPlayerKey(c.Key, c.Modifiers);
        // EXPECT_STREQ takes two null pointers as equal, so a key of the game passes when no row
        // is found.
        EXPECT_STREQ(key ? key->Keys : nullptr, c.Player);
    }
}

}  // namespace
