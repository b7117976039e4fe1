// Saves: the user's save folder, the write test, the choice of folder and keeping damaged
// files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>

#include "platform/SaveFolder.h"
#include "platform/TextFile.h"
#include "support/EnvOverride.h"
#include "support/FileText.h"
#include "support/GameFixture.h"
#include "support/Permissions.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// Checks where saves go and what happens to files around them, on real temporary folders with real
// permissions, links and pipes. The fixture tests point XDG_DATA_HOME at a folder of their own, so
// that UserSaveFolder and ChooseSavePlace never touch the real user's saves. The later tests need
// no such setting and work in a game folder alone: they cover the copies KeepDamaged makes, the
// temporaries RemoveLeftovers deletes and the device comparison. Tests that rely on a folder being
// read-only run their checks inside WithoutPermissionOverrides.
void WriteFile(const std::string& path, const std::string& bytes) {
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // when the function returns. Binary mode keeps line ends as given.
    std::ofstream(path, std::ios::binary) << bytes;
}

void WriteText(const std::string& path, const std::string& text) {
    TextWriter writer(path);
    writer.Write(text);
    writer.Commit();
}

// A game folder and a data home of the test's own, XDG_DATA_HOME pointing at the latter.
class SaveFolderTest : public ::testing::Test {
protected:
    std::string DataHome() const { return Home.Folder() + "/data"; }
    std::string UserFolder() const { return UserSaveFolder(Game.Folder()); }
    // 0555 lets everyone list and enter the folder but nobody create files in it, so files a test
    // needs there must be written first.
    void MakeGameReadOnly() const { fs::permissions(Game.Folder(), fs::perms(0555)); }

    TempGameFolder Game;
    TempGameFolder Home;
    // Declared after Home because its initialiser calls DataHome(), which reads Home; members are
    // built in the order of declaration.
    EnvOverride Xdg{"XDG_DATA_HOME", DataHome()};
};

TEST_F(SaveFolderTest, UserFolderFollowsTheDataHomeRules) {
    const std::string home = Home.Folder();
    struct Case {
        const char* name;
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        std::string base;  // "" when there is no folder
    };
    // An absolute XDG_DATA_HOME wins. A relative, empty or unset one gives way to .local/share
    // under HOME, and without HOME the answer is an empty string.
    const Case cases[] = {
        {"data home", home + "/xdg", home, home + "/xdg/kessary/"},
        {"relative data home is ignored", "rel/xdg", home, home + "/.local/share/kessary/"},
        {"no data home", std::nullopt, home, home + "/.local/share/kessary/"},
        {"empty data home", "", home, home + "/.local/share/kessary/"},
        {"no home at all", std::nullopt, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes the place of the fixture's own setting for this turn of the loop.
        EnvOverride xdg("XDG_DATA_HOME", c.xdg);
        EnvOverride homeEnv("HOME", c.home);
        const std::string folder = UserSaveFolder(Game.Folder());
        if (c.base.empty()) {
            EXPECT_EQ(folder, "");
            continue;
        }
        // An ASSERT, because the substr below starts at base.size() and would throw if the folder
        // were shorter than that.
        ASSERT_EQ(folder.substr(0, c.base.size()), c.base);
        // What follows the base has to be the game folder's name, a dash and eight lower-case hex
        // digits, for example Game-0123abcd.
        EXPECT_TRUE(std::regex_match(folder.substr(c.base.size()), std::regex("Game-[0-9a-f]{8}")))
            << folder;
    }
}

TEST_F(SaveFolderTest, UserFolderHashIsOfThePlaceNotTheSpelling) {
    const std::string folder = UserFolder();
    fs::create_directory_symlink(Game.Folder(), Home.Folder() + "/link");
    // A trailing slash, a detour through ".." and a symbolic link all lead to the same directory,
    // so the hash must not change.
    for (const std::string& spelling :
         {Game.Folder() + "/", Game.Folder() + "/../Game", Home.Folder() + "/link"}) {
        SCOPED_TRACE(spelling);
        EXPECT_EQ(UserSaveFolder(spelling), folder);
    }
    // A game of the same name elsewhere keeps its own saves.
    TempGameFolder other;
    // Both folders are called Game, so the hash is the part that tells them apart, as the next
    // check on the prefix confirms.
    EXPECT_NE(UserSaveFolder(other.Folder()), folder);
    EXPECT_EQ(fs::path(UserSaveFolder(other.Folder())).filename().string().substr(0, 5), "Game-");
    // A folder with no name of its own still gets one.
    EXPECT_NE(UserSaveFolder("/").find("/kessary/game-"), std::string::npos);
}

// The name is the folder's as shown, valid UTF-8 however the disk names the folder; the hash
// is of the real path, so the two spellings of a name stay apart.
TEST_F(SaveFolderTest, UserFolderNameIsValidUtf8) {
    // The two bytes of ä are numbers 200 and 201, and the expected name stops after 199: the
    // character is dropped whole, not halved.
    const std::string longUtf8 = std::string(199, 'a') + "\xc3\xa4";  // "ä" across the cut
    const struct {
        const char* name;
        std::string folder;
        std::string shown;
    } cases[] = {
        {"Windows-1252 bytes", "Spiel f\xfcr Kinder", "Spiel f\xc3\xbcr Kinder"},
        {"UTF-8", "Spiel f\xc3\xbcr Kinder", "Spiel f\xc3\xbcr Kinder"},
        {"cut at a whole character", longUtf8, std::string(199, 'a')},
    };
    std::vector<std::string> made;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // These folders are never created, so the name has to be worked out from the path alone.
        const std::string name =
            fs::path(UserSaveFolder(Home.Folder() + "/" + c.folder)).filename().string();
        // Once the shown part is skipped, exactly the dash and hash may remain, which also proves
        // that nothing longer than c.shown was kept.
        EXPECT_TRUE(std::regex_match(name.substr(c.shown.size()), std::regex("-[0-9a-f]{8}")))
            << name;
        EXPECT_EQ(name.substr(0, c.shown.size()), c.shown);
        made.push_back(name);
    }
    // The first two cases show the same name, so only their hashes can differ.
    EXPECT_NE(made[0], made[1]);
}

TEST_F(SaveFolderTest, WriteTestReallyWrites) {
    Game.Write("file", "x");
    fs::create_directory(Game.Folder() + "/locked");
    fs::permissions(Game.Folder() + "/locked", fs::perms(0555));
    struct Case {
        const char* name;
        std::string folder;
        bool writable;
    };
    const Case cases[] = {
        {"plain folder", Game.Folder(), true},
        {"missing folder", Game.Folder() + "/none", false},
        {"a file", Game.Folder() + "/file", false},
        {"no write permission", Game.Folder() + "/locked", false},
    };
    // A process with root's rights may write into a 0555 folder regardless of its mode, which
    // would make the last case fail; hence the helper.
    WithoutPermissionOverrides([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(CanWriteFolder(c.folder), c.writable);
        }
    });
    // The two entries are "file" and "locked" from the start of the test; a test file left behind
    // would make three.
    EXPECT_EQ(std::distance(fs::directory_iterator(Game.Folder()), {}), 2)
        << "the test file is gone again";
}

TEST_F(SaveFolderTest, WritableGameFolderKeepsItsSaves) {
    Game.Write("iodata", "game's");
    SavePlace place = ChooseSavePlace(Game.Folder());
    EXPECT_FALSE(place.InUserFolder);
    EXPECT_FALSE(place.FirstUse);
    EXPECT_EQ(place.Folder(), Game.Folder());
    EXPECT_EQ(place.ReadPath("iodata"), Game.Folder() + "/iodata");
    // UserFolder() only works out the path, so asking for it here does not create the folder.
    EXPECT_FALSE(fs::exists(UserFolder())) << "nothing is made in the user's folder";
}

TEST_F(SaveFolderTest, ReadOnlyGameFolderSendsSavesToTheUserFolderOnce) {
    Game.Write("iodata", "shipped");
    Game.Write("scores", "shipped");
    // Comes after the two writes, which would no longer be possible.
    MakeGameReadOnly();
    WithoutPermissionOverrides([&] {
        SavePlace first = ChooseSavePlace(Game.Folder());
        EXPECT_TRUE(first.InUserFolder);
        EXPECT_TRUE(first.FirstUse);
        EXPECT_EQ(first.Folder(), UserFolder());
        // ChooseSavePlace itself has to create the folder, as nothing in the test does.
        EXPECT_TRUE(fs::is_directory(UserFolder()));
        EXPECT_NE(first.Notice().find(UserFolder()), std::string::npos);
        // Until the user's folder holds a save, the shipped one is read.
        EXPECT_EQ(first.ReadPath("iodata"), Game.Folder() + "/iodata");
        // From here on the user's folder holds iodata but no scores. ReadPath decides for each
        // file: the next choice reads "mine" for iodata and still the shipped scores.
        WriteText(first.Folder() + "/iodata", "mine");

        SavePlace next = ChooseSavePlace(Game.Folder());
        EXPECT_TRUE(next.InUserFolder);
        EXPECT_FALSE(next.FirstUse) << "the player says it only once";
        EXPECT_EQ(ReadFile(next.ReadPath("iodata")), "mine");
        EXPECT_EQ(next.ReadPath("scores"), Game.Folder() + "/scores");
    });
    // The game folder is writable again, so a choice made on the write test alone would go back to
    // it. The user's folder with its save has to win.
    fs::permissions(Game.Folder(), fs::perms(0755));
    EXPECT_TRUE(ChooseSavePlace(Game.Folder()).InUserFolder)
        << "once used, the user's folder stays first even when the game folder can be written";
}

// The s suffix keeps the NUL inside the literal, where a plain C string would end. Doubling then
// repeats the pattern until it is at least 200000 bytes long.
TEST(KeepDamagedTest, CopiesExactBytesToTheFirstFreeName) {
    // Line ends of every kind, a NUL, a Ctrl-Z and 8-bit bytes, longer than one buffer.
    std::string bytes = "version 1.4\r\n2\r\n1 0 \x1a\0\xff\r\r\n"s;
    while (bytes.size() < 200000) bytes += bytes;
    struct Case {
        std::vector<std::string> existing;
        std::string want;
    };
    // The last case leaves a gap: with .damaged and .damaged.2 taken, the copy goes to .damaged.1
    // and not to a number after the highest.
    const Case cases[] = {
        {{}, ".damaged"},
        {{".damaged"}, ".damaged.1"},
        {{".damaged", ".damaged.1"}, ".damaged.2"},
        {{".damaged", ".damaged.2"}, ".damaged.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        TempGameFolder game;
        const std::string path = game.Folder() + "/iodata";
        WriteFile(path, bytes);
        // Each older copy has its own content, different from bytes, so none passes for the same
        // damage and an overwritten one would show in the last check.
        for (const std::string& e : c.existing) WriteFile(path + e, "older " + e);
        KeptFile kept = KeepDamaged(path);
        ASSERT_EQ(kept.Error, "");
        EXPECT_EQ(kept.Path, path + c.want);
        EXPECT_EQ(ReadFile(kept.Path), bytes);
        EXPECT_EQ(ReadFile(path), bytes) << "the original stays until it is replaced";
        for (const std::string& e : c.existing) EXPECT_EQ(ReadFile(path + e), "older " + e);
    }
}

TEST(KeepDamagedTest, NeverFollowsLinksOrWaitsOnPipes) {
    TempGameFolder game;
    const std::string outside = game.Games() + "outside";
    const std::string path = game.Folder() + "/iodata";
    struct Case {
        const char* name;
        void (*make)(const std::string& path, const std::string& outside);
        std::string wantSuffix;  // "" when nothing is kept
    };
    // A pipe without a writer blocks a plain open for reading, so a KeepDamaged that waited would
    // hang this test instead of failing it.
    const Case cases[] = {
        {"missing", [](const std::string&, const std::string&) {}, ""},
        {"link to a file outside",
         [](const std::string& p, const std::string& o) {
             WriteFile(o, "secret");
             fs::create_symlink(o, p);
         },
         ""},
        {"pipe", [](const std::string& p, const std::string&) { mkfifo(p.c_str(), 0644); }, ""},
        {"link where the copy goes",
         [](const std::string& p, const std::string& o) {
             WriteFile(p, "damaged");
             // The target does not exist at this point, because the loop removed it. Opening the
             // link to create a file would make it appear outside the game folder. Instead the
             // name counts as taken and the copy goes to .damaged.1.
             fs::create_symlink(o, p + ".damaged");
         },
         ".damaged.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, so it is emptied first; removing a link leaves its target,
        // which is why outside is removed separately.
        for (const auto& entry : fs::directory_iterator(game.Folder())) fs::remove(entry.path());
        fs::remove(outside);
        c.make(path, outside);
        KeptFile kept = KeepDamaged(path);
        if (c.wantSuffix.empty()) {
            EXPECT_EQ(kept.Path, "");
            EXPECT_NE(kept.Error.find(path), std::string::npos) << kept.Error;
            EXPECT_FALSE(fs::exists(path + ".damaged"));
        } else {
            EXPECT_EQ(kept.Path, path + c.wantSuffix) << kept.Error;
            EXPECT_EQ(ReadFile(kept.Path), "damaged");
            EXPECT_FALSE(fs::exists(outside)) << "nothing is written through a link";
        }
    }
}

TEST(KeepDamagedTest, IdenticalDamageIsNotCopiedAgainAndOnlyTheLastFewCopiesStay) {
    TempGameFolder game;
    const std::string path = game.Folder() + "/iodata";
    // Stands for one round of damage: the save is overwritten with bytes and then kept.
    auto keep = [&](const std::string& bytes) {
        WriteFile(path, bytes);
        return KeepDamaged(path);
    };
    ASSERT_EQ(keep("first").Path, path + ".damaged");
    EXPECT_EQ(keep("first").Path, path + ".damaged") << "the same damage names its copy";
    // "first" already fills .damaged, so KeptCopies - 1 further damages reach the limit exactly; i
    // = 1 puts "damage 1" into .damaged.1.
    for (int i = 1; i < KeptCopies; ++i)
        EXPECT_EQ(keep("damage " + std::to_string(i)).Path, path + ".damaged." + std::to_string(i));
    EXPECT_EQ(keep("damage 2").Path, path + ".damaged.2") << "an older copy is found too";
    // One more distinct damage: the oldest copy goes, and its name is the first free one.
    EXPECT_EQ(keep("newest").Path, path + ".damaged");
    // "first" was the oldest, so its copy made room; "damage 1", the next oldest, must still be
    // there at the end.
    EXPECT_EQ(ReadFile(path + ".damaged"), "newest");
    size_t copies = 0;
    // Adds one for each name with the prefix; iodata itself is too short to match.
    for (const auto& entry : fs::directory_iterator(game.Folder()))
        copies += entry.path().filename().string().starts_with("iodata.damaged");
    EXPECT_EQ(copies, static_cast<size_t>(KeptCopies));
    EXPECT_EQ(ReadFile(path + ".damaged.1"), "damage 1");
}

TEST(RemoveLeftoversTest, TakesOnlyThePlayersOwnTemporaries) {
    TempGameFolder game;
    // The names that count end in exactly six letters or digits, after .kessary-write- or after
    // .kessary-save- with a save's name and a dash.
    const std::vector<std::string> leftovers = {".kessary-write-a1B2c3",
                                                ".kessary-save-iodata-Zz9yX8",
                                                ".kessary-save-scores-000000"};
    // Near misses, each breaking the pattern in one way, to show that the whole name is matched
    // and not just its start.
    const std::vector<std::string> kept = {
        ".kessary-write-a1B2c",       // one letter short
        ".kessary-save-iodata-Zz9y?8",  // not a letter or digit
        ".kessary-save-Zz9yX8",       // no save's name
        ".kessary-lock",
        "iodata.Zz9yX8",
        "scores",
        "my.kessary-write-a1B2c3",
    };
    for (const std::string& name : leftovers) WriteFile(game.Folder() + "/" + name, "x");
    for (const std::string& name : kept) WriteFile(game.Folder() + "/" + name, "x");
    const std::string outside = game.Games() + "outside";
    WriteFile(outside, "x");
    // The name fits the pattern, "abcdef" being six letters, so being a link is what has to spare
    // it.
    fs::create_symlink(outside, game.Folder() + "/.kessary-save-link-abcdef");
    fs::create_directory(game.Folder() + "/.kessary-write-folder");
    RemoveLeftovers(game.Folder());
    for (const std::string& name : leftovers)
        EXPECT_FALSE(fs::exists(game.Folder() + "/" + name)) << name;
    for (const std::string& name : kept) EXPECT_TRUE(fs::exists(game.Folder() + "/" + name)) << name;
    // is_symlink looks at the link itself, while exists follows it; the next line checks that the
    // file it points to is untouched too.
    EXPECT_TRUE(fs::is_symlink(game.Folder() + "/.kessary-save-link-abcdef"));
    EXPECT_TRUE(fs::exists(outside));
}

TEST(OnSameDeviceTest, ComparesTheNearestExistingFolders) {
    TempGameFolder game;
    // The second path does not exist yet, so the comparison has to climb to the game folder, its
    // nearest existing parent.
    EXPECT_TRUE(OnSameDevice(game.Folder(), game.Folder() + "/not/yet/made"));
    // On Linux /proc is a file system of its own, so it never shares a device with the temporary
    // folder.
    EXPECT_FALSE(OnSameDevice(game.Folder(), "/proc/self"));
}

}  // namespace
