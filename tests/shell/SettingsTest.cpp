// The settings file: its keys, a game's own section, what the player chose, a damaged file and
// the command line over it all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "shell/CommandLine.h"
#include "shell/Settings.h"
#include "support/EnvOverride.h"
#include "support/FileText.h"
#include "support/GameFixture.h"
#include "support/QtApp.h"

namespace fs = std::filesystem;

namespace {

// Drives SettingsFile through a real kessary.conf in a temporary folder. A test writes the text,
// makes a SettingsFile on the path and asks For() for one game's settings or, with an empty name,
// for the file's general keys. Remember and AddFolder change it, and a second SettingsFile on the
// same path shows what reached the disk. The tests at the end cover the command line laid over the
// file, the documents that name the keys and the path taken from the environment.
class Settings : public ::testing::Test {
protected:
    void SetUp() override { EnsureQtApplication(); }
    std::string Path() const { return Temp.Games() + "kessary.conf"; }
    // Binary mode keeps the line ends as the test gives them. The unnamed stream is closed at the
    // end of the statement, so the text is on disk before a SettingsFile reads it.
    void Write(const std::string& text) const { std::ofstream(Path(), std::ios::binary) << text; }
    TempGameFolder Temp;
};

TEST_F(Settings, EveryKeyIsReadAndAGamesSectionOverridesThem) {
    // The switches are spelled true, yes and on, and all three must count as set.
    Write("scale=3\nfullscreen=true\nscaling=fit\nvolume=40\nmute=false\n"
          "pause-when-unfocused=yes\n\n[Lantern-01234567]\nscale=1\nmute=on\n"
          "window-x=100\nwindow-y=-20\n");
    const SettingsFile file(Path());
    EXPECT_EQ(file.Problem(), "");
    const PlayerSettings all = file.For("");
    EXPECT_EQ(all.Scale, 3);
    EXPECT_TRUE(all.FullScreen);
    EXPECT_EQ(all.Mode, Scaling::Fit);
    EXPECT_EQ(all.Volume, 40);
    EXPECT_FALSE(all.Mute);
    EXPECT_TRUE(all.PauseWhenUnfocused);
    // window-x and window-y stand only in the Lantern section, so the general settings hold no
    // position.
    EXPECT_FALSE(all.Position.has_value());
    const PlayerSettings game = file.For("Lantern-01234567");
    EXPECT_EQ(game.Scale, 1);
    EXPECT_TRUE(game.Mute);
    EXPECT_EQ(game.Volume, 40) << "what the section leaves out comes from the file's keys";
    EXPECT_EQ(game.Position, QPoint(100, -20));
    // A game without a section of its own gets the general keys: 3 here, not Lantern's 1.
    EXPECT_EQ(file.For("Other-89abcdef").Scale, 3);
}

TEST_F(Settings, NoFileGivesTheDefaults) {
    const SettingsFile file(Path());
    EXPECT_EQ(file.Problem(), "");
    const PlayerSettings s = file.For("Game-01234567");
    // A file may give 1 to 8 only, so 0 cannot be mistaken for a factor the player chose.
    EXPECT_EQ(s.Scale, 0);
    EXPECT_FALSE(s.FullScreen);
    EXPECT_EQ(s.Mode, Scaling::Whole);
    EXPECT_EQ(s.Volume, 100);
    EXPECT_FALSE(s.Mute);
    EXPECT_FALSE(s.PauseWhenUnfocused);
}

TEST_F(Settings, AValueAKeyDoesNotTakeGivesItsDefaultAndOneLineNamingThemAll) {
    Write("scale=12\nvolume=loud\nscaling=fit\n[Game-01234567]\nfullscreen=maybe\n");
    const SettingsFile file(Path());
    // All faults share one line, joined by semicolons: a general key stands alone, a game's key
    // follows its section in brackets, and the consequence is told once at the end. The line is
    // complete before For() is asked for the game.
    EXPECT_EQ(file.Problem(),
              Path() + ": scale = \"12\" is not a whole number from 1 to 8; volume = \"loud\" is "
                       "not a whole number from 0 to 100; [Game-01234567] fullscreen = \"maybe\" "
                       "is not true or false; the default is used instead");
    const PlayerSettings s = file.For("Game-01234567");
    EXPECT_EQ(s.Scale, 0);
    EXPECT_EQ(s.Volume, 100);
    EXPECT_FALSE(s.FullScreen);
    EXPECT_EQ(s.Mode, Scaling::Fit) << "the good keys still count";
}

TEST_F(Settings, AFileThatCannotBeReadGivesTheDefaultsOneLineAndIsNeverWritten) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    // The second file has a good scale=2 before the unclosed "[Game", yet the whole file counts as
    // unreadable, so the scale below is still 0.
    const Case cases[] = {
        {"a folder", [](const std::string& path) { fs::create_directories(path); }},
        {"an unclosed section",
         [](const std::string& path) { std::ofstream(path) << "scale=2\n[Game\nvolume=3\n"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases use the same path, so the folder left by the first must go before the second
        // can write a file there.
        fs::remove_all(Path());
        c.make(Path());
        const std::string before = fs::is_regular_file(Path()) ? ReadFile(Path()) : "";
        SettingsFile file(Path());
        EXPECT_EQ(file.Problem(),
                  "the settings file " + Path() + " cannot be read; the default settings are used");
        EXPECT_EQ(file.For("").Scale, 0);
        // Changes made after a failed read stay in memory: the added folder is given back below,
        // but the file's text must not change, since writing it anew would lose what could not be
        // read.
        file.Remember("Game-01234567", {.Scale = 4});
        file.AddFolder("/somewhere/");
        EXPECT_EQ(file.AddedFolders(), std::vector<std::string>{"/somewhere/"});
        if (fs::is_regular_file(Path())) {
            EXPECT_EQ(ReadFile(Path()), before);
        }
    }
}

TEST_F(Settings, WhatThePlayerChoseIsKeptForThatGameAndTheAddedFolders) {
    Write("scale=3\nvolume=40\n");
    {
        // The block ends this object's life before the next one is made, so the second can learn
        // of the choices only from the file.
        SettingsFile file(Path());
        file.Remember("Game-01234567",
                      {.Scale = 2, .FullScreen = true, .Position = QPoint(5, 6), .Volume = 70});
        // The comma and the blank check that the stored list is not split inside a path. The
        // folder added twice must come back once.
        file.AddFolder("/games/a, b/");
        file.AddFolder("/games/c/");
        file.AddFolder("/games/c/");
    }
    const SettingsFile file(Path());
    EXPECT_EQ(file.Problem(), "");
    const PlayerSettings game = file.For("Game-01234567");
    EXPECT_EQ(game.Scale, 2);
    EXPECT_TRUE(game.FullScreen);
    EXPECT_EQ(game.Position, QPoint(5, 6));
    EXPECT_EQ(game.Volume, 70);
    EXPECT_FALSE(game.Mute) << "what was not chosen is not written";
    EXPECT_EQ(file.For("").Scale, 3) << "the keys for every game stay";
    EXPECT_EQ(file.AddedFolders(), (std::vector<std::string>{"/games/a, b/", "/games/c/"}));
}

TEST_F(Settings, TheCommandLineOverridesTheFile) {
    PlayerSettings file;
    file.Scale = 1;
    file.Volume = 40;
    file.Mute = false;
    file.FullScreen = false;
    // Fresh Options stand for a command line without arguments, so the file's values must pass
    // through.
    Options o;
    EXPECT_EQ(WithCommandLine(file, o).Scale, 1) << "nothing given, the file's";
    EXPECT_EQ(WithCommandLine(file, o).Volume, 40);
    o.Scale = 2;
    o.Volume = 90;
    // A volume needs this flag to tell a number that was given from the field's starting value;
    // the scale, mute and full screen options are set without one.
    o.HasVolume = true;
    o.Mute = true;
    o.FullScreen = true;
    const PlayerSettings s = WithCommandLine(file, o);
    EXPECT_EQ(s.Scale, 2);
    EXPECT_EQ(s.Volume, 90);
    EXPECT_TRUE(s.Mute);
    EXPECT_TRUE(s.FullScreen);
}

TEST(SettingsDocumentation, TheReadmeAndTheManualPageNameEveryKey) {
    const std::string readme = ReadFile(std::string(KESSARY_SOURCE_DIR) + "/README.md");
    const std::string page = ReadFile(std::string(KESSARY_SOURCE_DIR) + "/packaging/kessary.6.in");
    const size_t settings = page.find(".SH SETTINGS");
    ASSERT_NE(settings, std::string::npos);
    // Cuts out the part from the SETTINGS heading to the next one. The search starts one character
    // on, or it would find the same heading again. If no heading followed, the length would still
    // reach the end of the page, as substr stops there.
    const std::string manual = page.substr(settings, page.find(".SH", settings + 1) - settings);
    for (const std::string& key : SettingsKeyNames()) {
        // The backquotes make the README name the key as a whole word of its own, not as part of
        // other text.
        EXPECT_NE(readme.find("`" + key + "`"), std::string::npos) << key;
        std::string escaped;
        // The manual page writes a hyphen with a backslash before it, so window-x is searched as
        // window\-x.
        for (char c : key) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(manual.find(escaped), std::string::npos) << escaped;
    }
}

TEST(SettingsPath, TheConfigFolderOfTheBaseDirectoryRules) {
    struct Case {
        std::optional<std::string> config;
        std::optional<std::string> home;
        std::string path;
    };
    // An absolute XDG_CONFIG_HOME wins. An unset or relative one gives way to .config in the home
    // folder, and with neither variable there is no path, which is told by an empty string.
    const Case cases[] = {
        {"/cfg", "/home/ann", "/cfg/kessary/kessary.conf"},
        {std::nullopt, "/home/ann", "/home/ann/.config/kessary/kessary.conf"},
        {"relative", "/home/ann", "/home/ann/.config/kessary/kessary.conf"},
        {std::nullopt, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        // Both objects live to the end of the loop's body, so the variables still hold the case's
        // values when SettingsPath() reads them.
        EnvOverride config("XDG_CONFIG_HOME", c.config);
        EnvOverride home("HOME", c.home);
        EXPECT_EQ(SettingsPath(), c.path);
    }
}

}  // namespace
