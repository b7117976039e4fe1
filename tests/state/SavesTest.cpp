// Saves of a game: the game folder, the user's folder when the game folder is read-only, and
// damaged files kept before they are replaced.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/AtomicFile.h"
#include "platform/Notices.h"
#include "platform/SaveFolder.h"
#include "platform/TextFile.h"
#include "state/GameState.h"
#include "state/StoredValues.h"
#include "state/Saves.h"
#include "state/HighScores.h"
#include "support/EnvOverride.h"
#include "support/FileText.h"
#include "support/GameFixture.h"
#include "support/Permissions.h"
#include "support/Values.h"

namespace fs = std::filesystem;

namespace {

// Checks where a game's saves land and what happens to files that can't be read or replaced. Each
// test prepares the temporary game folder, stores values through the state and writes them, then
// reads the files, notices and dialogs back. XDG_DATA_HOME points into a second temporary folder,
// so saves that leave the game folder stay within the test. Tests that rely on the choice between
// the two folders call ChooseSaves after UseFolder, and again after each FreshGameState.
class SavesTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        UseFolder();
    }
    std::string UserFolder() const { return UserSaveFolder(Game.Folder()); }
    // Takes write permission from the folder itself, which stops files being created, renamed or
    // deleted in it. Tests that call this put 0755 back before they end, because ~TempGameFolder
    // could not empty the folder otherwise and ignores the error.
    void MakeGameReadOnly() const { fs::permissions(Game.Folder(), fs::perms(0555)); }
    static std::string Stored(int32_t key) { return GetStoredValue(key).Text; }

    TempGameFolder Home;
    // Has to stay below Home: members are built in order, and this one reads Home.Folder(). On the
    // way out the variable is restored before the folder is removed.
    EnvOverride Xdg{"XDG_DATA_HOME", Home.Folder() + "/data"};
};

TEST_F(SavesTest, AWritableGameFolderKeepsItsSaves) {
    ChooseSaves();
    SetStoredValue(1, Txt("here"));
    WriteStoredValues();
    // Read gives "" for a missing file, so this also proves that iodata exists.
    EXPECT_NE(Game.Read("iodata"), "");
    EXPECT_FALSE(fs::exists(UserFolder()));
    EXPECT_TRUE(Dialogs->Log.empty());
}

TEST_F(SavesTest, AReadOnlyGameSavesInTheUserFolderAndSaysSoOnce) {
    Game.Write("iodata", "version 1.4\n1\n1 1 shipped\n");
    MakeGameReadOnly();
    std::vector<std::string> notices;
    SetNoticeSink([&notices](const std::string& text) { notices.push_back(text); });
    WithoutPermissionOverrides([&] {
        ChooseSaves();
        ReadStoredValues();
        EXPECT_EQ(Stored(1), "shipped") << "the game's own values are read until there are ours";
        SetStoredValue(1, Txt("first evening"));
        WriteStoredValues();
        State.HighScores.SetDefaults();
        SaveHighScores();

        // Stands for a second play. The whole State is replaced, folder names included, so
        // UseFolder has to run again, and "first evening" can only come from disk. The game folder
        // still offers "shipped", so this read also shows that the user's copy wins.
        FreshGameState();
        UseFolder();
        ChooseSaves();
        ReadStoredValues();
        EXPECT_EQ(Stored(1), "first evening");
    });
    EXPECT_TRUE(fs::exists(UserFolder() + "/iodata"));
    EXPECT_TRUE(fs::exists(UserFolder() + "/scores"));
    // The shipped file is unchanged; the CR LF pairs come from Game.Write, which turns each LF
    // into them.
    EXPECT_EQ(Game.Read("iodata"), "version 1.4\r\n1\r\n1 1 shipped\r\n");
    // The sink holds a reference to the local notices, so it is removed before that vector goes
    // out of scope.
    SetNoticeSink(nullptr);
    EXPECT_TRUE(Dialogs->Log.empty()) << "no box stops the player";
    // One notice covers two plays and two kinds of save. The assert stops the test before
    // notices[0] is read from an empty vector.
    ASSERT_EQ(notices.size(), 1u) << "said once";
    EXPECT_NE(notices[0].find(UserFolder()), std::string::npos);
    fs::permissions(Game.Folder(), fs::perms(0755));
}

TEST_F(SavesTest, ASaveThatCannotBeWrittenAnywhereThrows) {
    // With both variables unset there is no user folder to fall back on. These locals are
    // destroyed before the fixture's Xdg, so the old values come back in the right order.
    EnvOverride xdg("XDG_DATA_HOME", std::nullopt);
    EnvOverride home("HOME", std::nullopt);
    MakeGameReadOnly();
    WithoutPermissionOverrides([&] {
        ChooseSaves();
        SetStoredValue(1, Num(1));
        EXPECT_THROW(WriteStoredValues(), IOError);
    });
    fs::permissions(Game.Folder(), fs::perms(0755));
}

// What a read tells the player: what it throws and the dialogs it shows.
std::string MessageOf(const std::function<void()>& read, const ScriptedDialogs& dialogs) {
    std::string told;
    try {
        read();
    } catch (const std::runtime_error& e) {
        told = e.what();
    }
    // A read may throw, show a dialog or do both. Joining the two lets one search find the text
    // whichever way it came.
    for (const std::string& line : dialogs.Log) told += "\n" + line;
    return told;
}

TEST_F(SavesTest, DamagedSavesAreKeptBeforeTheyAreReplaced) {
    struct Case {
        const char* name;
        const char* file;
        std::string bytes;
        std::function<void()> read;
    };
    const Case cases[] = {
        {"iodata with a bad number", "iodata", "version 1.4\n2\n1 0 5\n2 0 x\n",
         [] { ReadStoredValues(); }},
        {"iodata of another version", "iodata", "version 9\n1\n1 0 5\n",
         [] { ReadStoredValues(); }},
        {"values with a bad number", "values", "1\n1 x\n", [] { ReadStoredValues(); }},
        {"scores with a bad score", "scores", "10 ann\nlots bob\n", [] { ShowHighScores(5); }},
    };
    std::vector<std::string> notices;
    SetNoticeSink([&notices](const std::string& text) { notices.push_back(text); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notices.clear();
        FreshGameState();
        UseFolder();
        // Brings a new dialog object with an empty log, so the message below holds only what this
        // case says.
        Answers({});
        State.Play.Running = true;
        // An iodata left by an earlier case would keep the values file from being read, and an old
        // .damaged copy would push the new one to a numbered name. Game.Write makes the folder
        // again.
        fs::remove_all(Game.Folder());
        Game.Write(c.file, c.bytes);
        const std::string written = Game.Read(c.file);
        const std::string message = MessageOf(c.read, *Dialogs);
        EXPECT_EQ(Game.Read(std::string(c.file) + ".damaged"), written);
        EXPECT_NE(message.find("kept as " + Game.Folder() + "/" + c.file + ".damaged"),
                  std::string::npos)
            << message;
    }
}

TEST_F(SavesTest, ASecondDamagedCopyIsNumbered) {
    Game.Write("iodata", "version 1.4\n1\n1 0 x\n");
    Game.Write("iodata.damaged", "older", true);
    EXPECT_ANY_THROW(ReadStoredValues());
    EXPECT_EQ(Game.Read("iodata.damaged"), "older");
    EXPECT_EQ(Game.Read("iodata.damaged.1"), "version 1.4\r\n1\r\n1 0 x\r\n");
}

TEST_F(SavesTest, ASaveTheGameFolderRefusesGoesToTheUserFolderWithItsReason) {
    struct Case {
        const char* name;
        std::function<void(const TempGameFolder& game)> make;
        std::string why;
    };
    const Case cases[] = {
        {"a link leading out",
         [](const TempGameFolder& game) {
             // Lands beside the game folder, not in it. The link's target exists, so a write that
             // followed the link would replace "theirs", which the last check would notice.
             game.Write("../outside", "theirs");
             fs::create_symlink(game.Games() + "outside", game.Folder() + "/iodata");
         },
         "it is a link leading out of the game folder"},
        {"a folder in the way",
         [](const TempGameFolder& game) { fs::create_directory(game.Folder() + "/iodata"); },
         "a folder of that name is in the way"},
    };
    std::vector<std::string> notices;
    SetNoticeSink([&notices](const std::string& text) { notices.push_back(text); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notices.clear();
        FreshGameState();
        UseFolder();
        Answers({});
        fs::remove_all(Game.Folder());
        // Otherwise the iodata saved by the previous case, which has the same content, could pass
        // for this one's.
        fs::remove_all(Home.Folder() + "/data");
        // Neither create_symlink nor create_directory makes missing parents, so the folder must
        // exist before make runs.
        fs::create_directories(Game.Folder());
        c.make(Game);
        ChooseSaves();
        State.Play.Running = true;
        SetStoredValue(1, Txt("kept"));
        WriteStoredValues();
        EXPECT_EQ(ReadFile(UserFolder() + "/iodata"), "version 1.4\r\n1\r\n1 1 kept\r\n");
        const std::string notice = Game.Folder() + "/iodata cannot be written: " + c.why +
                                   "; the game's saves go to " + UserFolder() + ".";
        EXPECT_EQ(notices, std::vector<std::string>{notice});
        EXPECT_TRUE(Dialogs->Log.empty()) << "no box stops the player";
    }
    SetNoticeSink(nullptr);
    EXPECT_EQ(ReadFile(Game.Games() + "outside"), "theirs");
}

// Both temporary folders lie under the system's temporary directory, so moving to the user folder
// would gain no space. The error therefore reaches the caller, the old value stays on disk and no
// user folder is made.
TEST_F(SavesTest, AFullDeviceKeepsTheOldSaveWhenTheUserFolderIsOnTheSameOne) {
    Game.Write("iodata", "version 1.4\n1\n1 1 old\n");
    ChooseSaves();
    SetStoredValue(1, Txt("new"));
    InjectWriteFault(WriteStep::Write, 1, ENOSPC);
    try {
        WriteStoredValues();
        ADD_FAILURE() << "the save did not fail";
    } catch (const WriteError& e) {
        EXPECT_EQ(std::string(e.what()), Game.Folder() +
                                             "/iodata cannot be written: no space left on the "
                                             "device; the file there is unchanged");
    }
    ClearWriteFaults();
    EXPECT_EQ(Game.Read("iodata"), "version 1.4\r\n1\r\n1 1 old\r\n");
    EXPECT_FALSE(fs::exists(UserFolder()));
}

}  // namespace
