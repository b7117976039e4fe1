// Choosing the game folder, loading a game and describing it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/Files.h"
#include "platform/TextFile.h"
#include "state/GameLoader.h"
#include "state/GameState.h"
#include "support/GameFixture.h"
#include "support/ImageFiles.h"

namespace fs = std::filesystem;

namespace {

// Runs the code that chooses a game folder, loads a game and describes its faults, on small
// folders made on disk. The three texts here are written as the objects, rooms and sounds files,
// the global State is pointed at their folder, and LoadGame then fills State.Loaded from them. The
// folder must be set before the load, since LoadGame takes no argument. The failure tests swap one
// text for a bad one and check the message and how much was loaded by then.
const char* const kObjects =
    "version 1.4\n2\nball\n1 1\n3 1\n102 -1 0\n\n\n1\n-1\n\nwall\n1 0\n-1\n\n";
// One room of 20 x 15 cells of 32 pixels, so 640 x 480, with two placements. "5 3 2" puts object 2
// at cell (5, 3); object numbers count from 1 and must not pass the two objects above.
const char* const kRooms = "1\nfirst\n12632256\n\n0\n0\n30\n\n20 15\n32\n2\n0 0 1\n5 3 2\n\n";
const char* const kSounds = "1\n\njump\njump.wav\n0\n";

class GameUnitTest : public GameFixture {
protected:
    // The names differ in letter case from the ones the loader's messages use, so loading this
    // game also needs the search that ignores case.
    void WriteGame() {
        Game.Write("Objects", kObjects);
        Game.Write("ROOMS", kRooms);
        Game.Write("sounds", kSounds);
    }
};

TEST_F(GameUnitTest, SetUpGameFolder) {
    // A room and a set flag are put in first, so that the checks below show them cleared and not
    // merely never filled.
    State.Loaded.TheRooms.Items.push_back(std::make_unique<CRoom>());
    State.Loaded.GameChanged = true;
    SetUpGameFolder();
    EXPECT_EQ(State.Loaded.GamesDir, ExecutableFolder() + "Games/");
    EXPECT_TRUE(DirectoryExists(State.Loaded.GamesDir));
    EXPECT_EQ(State.Loaded.GameName, "New Game");
    EXPECT_EQ(State.Loaded.TheRooms.Count(), 0);
    EXPECT_FALSE(State.Loaded.GameChanged);
}

TEST_F(GameUnitTest, SetGameFolderSplitsTheCommandLineFolder) {
    const std::string cwd = fs::current_path().string();
    // A closing slash and the steps . and .. are taken out, and a relative folder starts at the
    // working directory. GamesDir keeps its closing slash, so GamesDir + GameName is the whole
    // path again, even for a game right under the root.
    const std::pair<std::string, std::pair<std::string, std::string>> cases[] = {
        {"/srv/Games/mine", {"/srv/Games/", "mine"}},
        {"/srv/Games/mine/", {"/srv/Games/", "mine"}},
        {"/srv/Games/./x/../mine", {"/srv/Games/", "mine"}},
        {"/mine", {"/", "mine"}},
        {"rel/mine", {cwd + "/rel/", "mine"}},
    };
    for (const auto& [folder, expected] : cases) {
        SCOPED_TRACE(folder);
        SetGameFolder(folder);
        EXPECT_EQ(State.Loaded.GamesDir, expected.first);
        EXPECT_EQ(State.Loaded.GameName, expected.second);
    }
}

TEST_F(GameUnitTest, GameFolderProblemSaysWhatIsMissing) {
    struct Case {
        const char* name;
        std::function<std::string(const TempGameFolder&)> make;  // gives the folder to test
        const char* problem;
    };
    const Case cases[] = {
        {"a game",
         [](const TempGameFolder& g) {
             g.Write("objects", "0\n");
             return g.Folder();
         },
         ""},
        {"objects in other case",
         [](const TempGameFolder& g) {
             g.Write("Objects", "0\n");
             return g.Folder();
         },
         ""},
        {"no such folder", [](const TempGameFolder& g) { return g.Folder() + "/nothing"; },
         "there is no such folder"},
        {"a file",
         [](const TempGameFolder& g) {
             g.Write("rooms", "0\n");
             return g.Folder() + "/rooms";
         },
         "it is a file, not a game folder"},
        {"no objects file",
         [](const TempGameFolder& g) {
             g.Write("rooms", "0\n");
             return g.Folder();
         },
         "it is not a game (it has no objects file)"},
        {"objects is a folder",
         [](const TempGameFolder& g) {
             // Writing objects/x makes objects a folder, and a folder of that name does not count
             // as the objects file.
             g.Write("objects/x", "0\n");
             return g.Folder();
         },
         "it is not a game (it has no objects file)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new folder, so that a file written for one cannot change the answer for
        // the next.
        TempGameFolder game;
        EXPECT_EQ(GameFolderProblem(c.make(game)), c.problem);
    }
}

TEST_F(GameUnitTest, ChooseGameTakesPositionTwoOfTheBracketedList) {
    struct Case {
        std::vector<std::string> folders;
        std::string chosen;  // empty: no game
    };
    // Counting from 0, "[..]" and "[.]" normally take places 0 and 1, so place 2 is the first
    // game. Beta and alpha give alpha, as letter case does not count, and a hidden folder is left
    // out. With !a, #b, $c and d, three names come before the dots, so place 2 is $c.
    const Case cases[] = {
        {{}, ""},
        {{"Beta", "alpha"}, "alpha"},
        {{".hidden", "zeta"}, "zeta"},
        {{"a", "a b"}, "a b"},  // "[a b]" sorts before "[a]"
        {{"_x", "y"}, "_x"},
        // Punctuation sorts before "[..]" and "[.]" and shifts position 2; when that shift
        // puts the parent folder there, the first real game is played instead.
        {{"!a", "b"}, "!a"},
        {{"!a", "#b", "$c", "d"}, "$c"},
    };
    for (const auto& c : cases) {
        TempGameFolder games;
        // This puts a plain file beside the game folders, which must not be taken for a game. The
        // helper's own game folder is then removed, so that only the case's folders can be chosen.
        games.Write("../afile", "not a folder");
        fs::remove_all(games.Folder());
        for (const auto& name : c.folders) fs::create_directory(games.Games() + name);
        SCOPED_TRACE(testing::PrintToString(c.folders));
        State.Loaded.GamesDir = games.Games();
        State.Loaded.GameName = "New Game";
        EXPECT_EQ(ChooseGame(), !c.chosen.empty());
        // When there is no game to choose, the name must stay as it was set above.
        EXPECT_EQ(State.Loaded.GameName, c.chosen.empty() ? "New Game" : c.chosen);
    }
    // A games folder that does not exist gives the same answer as an empty one, not an exception.
    State.Loaded.GamesDir = "/nonexistent/Games/";
    EXPECT_FALSE(ChooseGame());
}

TEST_F(GameUnitTest, LoadGameReadsAllThreeFiles) {
    WriteGame();
    UseFolder();
    State.Loaded.GameChanged = true;
    LoadGame();
    EXPECT_EQ(State.Loaded.TheObjects.Count(), 2);
    EXPECT_EQ(State.Loaded.TheRooms.Count(), 1);
    EXPECT_EQ(State.Loaded.TheSounds.Count(), 1);
    EXPECT_FALSE(State.Loaded.GameChanged);
}

TEST_F(GameUnitTest, LoadGameFailures) {
    struct Case {
        const char* name;
        std::string objects, rooms, sounds;  // "-": no such file
        bool gameError;                      // else an I/O error
        const char* message;                 // part of what()
        int objectsLoaded, roomsLoaded;
    };
    // The files are read in the order objects, rooms, sounds, and what was read before a fault
    // stays: without a sounds file, 2 objects and 1 room are already there. The size limits are
    // 16384 pixels a side and 16777216 in all, so 6400 x 6400 = 40960000 is refused by its area
    // alone. 2000000000 cells of 4 make 8000000000, which a 32-bit product could not hold.
    const Case cases[] = {
        {"no objects", "-", kRooms, kSounds, false, "objects: I/O error 2 (File not found)", 0, 0},
        {"no sounds", kObjects, kRooms, "-", false, "sounds: I/O error 2", 2, 1},
        {"no room", kObjects, "0\n", kSounds, true, "rooms: the game has no room to play", 2, 0},
        {"placement of a missing object", kObjects,
         "1\nfirst\n0\n\n0\n0\n30\n\n20 15\n32\n2\n0 0 1\n5 3 3\n\n", kSounds, true,
         "room 1 \"first\", placement 2 at cell (5, 3) names object 3, but the game has 2 "
         "objects",
         2, 1},
        {"placement of object 0", kObjects, "1\nfirst\n0\n\n0\n0\n30\n\n20 15\n32\n1\n0 0 0\n\n",
         kSounds, true, "names object 0", 2, 1},
        // Room start makes a bitmap of the room's pixel size: a first room of none, or a
        // giant one, is refused.
        {"room of width 0", kObjects, "1\nflat\n0\n\n0\n0\n30\n\n0 15\n32\n0\n\n", kSounds, true,
         "room 1 \"flat\" is 0 x 480 pixels (0 x 15 cells of 32); each side must be 1 to 16384", 2,
         1},
        {"room of height 0", kObjects, "1\nflat\n0\n\n0\n0\n30\n\n20 0\n32\n0\n\n", kSounds, true,
         "room 1 \"flat\" is 640 x 0 pixels", 2, 1},
        {"cells of size 0", kObjects, "1\nr\n0\n\n0\n0\n30\n\n20 15\n0\n0\n\n", kSounds, true,
         "room 1 \"r\" is 0 x 0 pixels", 2, 1},
        {"negative cells", kObjects, "1\nr\n0\n\n0\n0\n30\n\n20 15\n-32\n0\n\n", kSounds, true,
         "room 1 \"r\" is -640 x -480 pixels", 2, 1},
        {"room of too many pixels", kObjects, "1\nhuge\n0\n\n0\n0\n30\n\n200 200\n32\n0\n\n",
         kSounds, true, "room 1 \"huge\" is 6400 x 6400 pixels", 2, 1},
        {"pixel size beyond 32 bits", kObjects, "1\nr\n0\n\n0\n0\n30\n\n2000000000 2\n4\n0\n\n",
         kSounds, true, "room 1 \"r\" is 8000000000 x 8 pixels", 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The counts checked at the end would otherwise include what an earlier case had loaded.
        FreshGameState();
        TempGameFolder game;
        for (const auto& [file, text] :
             {std::pair{"objects", c.objects}, {"rooms", c.rooms}, {"sounds", c.sounds}})
            if (text != "-") game.Write(file, text);
        State.Loaded.GamesDir = game.Games();
        State.Loaded.GameName = game.Name();
        // An IOError stands for a file that could not be read, a GameError for a game that was
        // read but cannot be played. Each handler checks that the case expected its kind.
        try {
            LoadGame();
            // Without this, a case that loads with the expected counts would pass although nothing
            // was thrown.
            ADD_FAILURE() << "loaded";
        } catch (const GameError& e) {
            EXPECT_TRUE(c.gameError);
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        } catch (const IOError& e) {
            EXPECT_FALSE(c.gameError);
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_EQ(State.Loaded.TheObjects.Count(), c.objectsLoaded);
        EXPECT_EQ(State.Loaded.TheRooms.Count(), c.roomsLoaded);
    }
}

// Every play starts in room 1, but a later room is the play's concern only if it gets there.
TEST_F(GameUnitTest, LaterRoomsThatCannotBeShownStillLoad) {
    struct Case {
        const char* name;
        std::string rooms;
        const char* problem;
    };
    // kRooms + 2 skips the count line, "1" and its line end, so that a count of 2 can stand before
    // the same room. In the first case the text ends there, and the second room is read as
    // nameless with all sizes 0.
    const Case cases[] = {
        {"a file that announces two rooms and holds one", std::string("2\n") + (kRooms + 2),
         "room 2 \"\" is 0 x 0 pixels (0 x 0 cells of 0); each side must be 1 to 16384 pixels "
         "and the room at most 16777216 pixels"},
        {"second room one pixel too wide",
         std::string("2\n") + (kRooms + 2) + "wide\n0\n\n0\n0\n30\n\n16385 1\n1\n0\n\n",
         "room 2 \"wide\" is 16385 x 1 pixels (16385 x 1 cells of 1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FreshGameState();
        WriteGame();
        Game.Write("ROOMS", c.rooms);
        UseFolder();
        LoadGame();
        ASSERT_EQ(State.Loaded.TheRooms.Count(), 2);
        // Rooms are numbered from 1, and an empty string means that the room can be shown.
        EXPECT_EQ(RoomSizeProblem(1), "");
        // rfind from position 0 can match only at the start, so this compares the beginning of the
        // message; the second case leaves out the part about the limits.
        EXPECT_EQ(RoomSizeProblem(2).rfind(c.problem, 0), 0u) << RoomSizeProblem(2);
    }
}

TEST_F(GameUnitTest, LargestRoomsLoad) {
    // The widest room, and the largest area: 4096 x 4096 pixels.
    for (const char* size : {"512 1", "128 128"}) {
        WriteGame();
        // Both sizes lie exactly on a limit: 512 * 32 = 16384 pixels for a side, and 4096 * 4096 =
        // 16777216 for the area. A limit one too low would make LoadGame throw and the test fail.
        Game.Write("ROOMS", std::string("1\nbig\n0\n\n0\n0\n30\n\n") + size + "\n32\n0\n\n");
        UseFolder();
        LoadGame();
    }
    // The last game of the loop is still loaded, so this is the square room: 128 * 32 = 4096.
    EXPECT_EQ(State.Loaded.TheRooms.Get(1).Width * State.Loaded.TheRooms.Get(1).CellSize, 4096);
}

TEST_F(GameUnitTest, NeededFilesMustLieInTheFolder) {
    WriteGame();
    Game.Write("../elsewhere", kObjects);
    // The real file must go first, or the search that ignores case could find it instead of the
    // link. The link leads to good objects text outside the game's folder, so the load fails for
    // where the file lies and not for what it holds.
    fs::remove(Game.Folder() + "/Objects");
    fs::create_symlink(Game.Games() + "elsewhere", Game.Folder() + "/objects");
    UseFolder();
    EXPECT_THROW(LoadGame(), IOError);
}

}  // namespace
