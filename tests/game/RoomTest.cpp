// Rooms and the rooms file.
#include <gtest/gtest.h>

#include "game/Room.h"
#include "platform/TextFile.h"
#include "state/GameState.h"
#include "support/GameFixture.h"

namespace {

// The documented example room: background scrolling, two placements.
const char* const kExample =
    "name of the room\n16777215\nback.bmp\n1\n2\n3\n0\n30\nskipped\n20 15\n32\n2\n0 0 4\n5 3 1\n"
    "skipped\n";

// A plain room: no background file, mode 0, one placement of object 1 at cell (1, 2).
std::string Plain(const std::string& name) {
    // With mode 0 no background speeds follow, so the 25 right after the mode is the room speed.
    // One line is skipped before the size and one after the placements.
    return name + "\n255\n\n0\n0\n25\nskipped\n10 8\n16\n1\n1 2 1\nskipped\n";
}

class RoomTest : public GameFixture {
protected:
    void SetUp() override {
        // The override hides the base setup, so it is called here, ahead of UseFolder.
        GameFixture::SetUp();
        UseFolder();
    }
    // Loader errors reach the caller, which lets tests expect them from Load. Background names are
    // looked up in the folder given as second argument.
    void Load(const std::string& rooms) {
        Game.Write("rooms", rooms);
        State.Loaded.TheRooms.LoadFromFile(Game.Folder() + "/rooms", Game.Folder());
    }
};

TEST_F(RoomTest, ReadsTheExampleAndTheNextRoom) {
    // The content is no picture, yet the background kind stays 1: loading rooms needs the file to
    // exist and does not decode it.
    Game.Write("back.bmp", "not read here");
    Load("2\n" + std::string(kExample) + Plain("second"));
    ASSERT_EQ(State.Loaded.TheRooms.Count(), 2);
    const CRoom& r = State.Loaded.TheRooms.Get(1);
    EXPECT_EQ(r.Name, "name of the room");
    EXPECT_EQ(r.BackColor, 16777215);
    EXPECT_EQ(r.BackFile, Game.Folder() + "/back.bmp");
    EXPECT_EQ(r.BackKind, 1);
    EXPECT_EQ(r.BackMode, 2);
    EXPECT_EQ(r.BackHSpeed, 3);
    EXPECT_EQ(r.BackVSpeed, 0);
    EXPECT_EQ(r.Speed, 30);
    EXPECT_EQ(r.Width, 20);
    EXPECT_EQ(r.Height, 15);
    EXPECT_EQ(r.CellSize, 32);
    EXPECT_EQ(r.InstanceCount, 2);
    // The three vectors run side by side, one entry per placement: "5 3 1" puts 5, 3 and 1 at
    // index 1 of CellX, CellY and ObjectNumber.
    EXPECT_EQ(r.CellX, (std::vector<int32_t>{0, 5}));
    EXPECT_EQ(r.CellY, (std::vector<int32_t>{0, 3}));
    EXPECT_EQ(r.ObjectNumber, (std::vector<int32_t>{4, 1}));
    const CRoom& s = State.Loaded.TheRooms.Get(2);
    // The second room comes out right only if the first took exactly its own lines, with the two
    // speeds of mode 2, both placements and both skipped lines.
    EXPECT_EQ(s.Name, "second");
    EXPECT_EQ(s.BackColor, 255);
    EXPECT_EQ(s.BackFile, "");
    EXPECT_EQ(s.Speed, 25);
    EXPECT_EQ(s.Width, 10);
    EXPECT_EQ(s.Height, 8);
    EXPECT_EQ(s.CellSize, 16);
    EXPECT_EQ(s.CellX, (std::vector<int32_t>{1}));
}

TEST_F(RoomTest, Backgrounds) {
    Game.Write("Back.BMP", "x");
    struct Case {
        const char* name;
        std::string lines;  // back file, kind, mode (and speeds)
        int kind, mode, hspeed, vspeed;
        std::string file;
    };
    const std::string f = Game.Folder() + "/";
    // The name is matched without regard to case, and the spelling on disk is kept. A missing file
    // turns the kind to 0 but keeps path, mode and speeds, whereas an empty name or a path that
    // leaves the folder also empties the file name.
    const Case cases[] = {
        {"tiled, no speeds read", "Back.BMP\n1\n0\n", 1, 0, 0, 0, f + "Back.BMP"},
        {"stretched", "Back.BMP\n1\n1\n", 1, 1, 0, 0, f + "Back.BMP"},
        {"scrolling reads two speeds", "Back.BMP\n1\n2\n-2\n4\n", 1, 2, -2, 4, f + "Back.BMP"},
        {"other case of the name", "back.bmp\n1\n0\n", 1, 0, 0, 0, f + "Back.BMP"},
        {"backslashes", ".\\BACK.bmp\n1\n0\n", 1, 0, 0, 0, f + "Back.BMP"},
        {"empty name", "\n1\n0\n", 0, 0, 0, 0, ""},
        {"missing file", "none.bmp\n1\n2\n1\n1\n", 0, 2, 1, 1, f + "none.bmp"},
        {"outside the folder", "..\\Game\\Back.BMP\n1\n0\n", 0, 0, 0, 0, ""},
        {"kind 0 keeps the file", "Back.BMP\n0\n0\n", 0, 0, 0, 0, f + "Back.BMP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The lines after the background are the same for each case. Speed 7, width 3 and cell
        // size 8 then prove that the speeds were read in mode 2 and only there.
        Load("1\nr\n0\n" + c.lines + "7\nskipped\n3 4\n8\n0\nskipped\n");
        const CRoom& r = State.Loaded.TheRooms.Get(1);
        EXPECT_EQ(r.BackKind, c.kind);
        EXPECT_EQ(r.BackMode, c.mode);
        EXPECT_EQ(r.BackHSpeed, c.hspeed);
        EXPECT_EQ(r.BackVSpeed, c.vspeed);
        EXPECT_EQ(r.BackFile, c.file);
        EXPECT_EQ(r.Speed, 7);
        EXPECT_EQ(r.Width, 3);
        EXPECT_EQ(r.CellSize, 8);
    }
}

TEST_F(RoomTest, SkippedLinesAndEmptyPlacements) {
    // Whatever the skipped lines hold is not read; no placements still skip a line.
    Load("2\na\n0\n\n0\n0\n9\n1 2 3 junk\n4 5\n6\n0\nnot a number\n" + Plain("b"));
    ASSERT_EQ(State.Loaded.TheRooms.Count(), 2);
    EXPECT_EQ(State.Loaded.TheRooms.Get(1).Speed, 9);
    EXPECT_EQ(State.Loaded.TheRooms.Get(1).Width, 4);
    EXPECT_EQ(State.Loaded.TheRooms.Get(1).InstanceCount, 0);
    EXPECT_TRUE(State.Loaded.TheRooms.Get(1).CellX.empty());
    // Room b is found only if exactly one line was skipped after the placement count of 0.
    EXPECT_EQ(State.Loaded.TheRooms.Get(2).Name, "b");
}

TEST_F(RoomTest, CountsAndTruncation) {
    Load("0\nanything at all");
    EXPECT_EQ(State.Loaded.TheRooms.Count(), 0);
    // The rooms the file no longer holds read as zeros and empty names.
    Load("3\n" + Plain("only"));
    ASSERT_EQ(State.Loaded.TheRooms.Count(), 3);
    EXPECT_EQ(State.Loaded.TheRooms.Get(1).Name, "only");
    for (int n : {2, 3}) {
        const CRoom& r = State.Loaded.TheRooms.Get(n);
        EXPECT_EQ(r.Name, "");
        // Running out of file is no error, and the zeros overwrite the reset values: the speed is
        // 0 here, not the 20 that an unread room keeps after a failed load.
        EXPECT_EQ(r.Speed, 0);
        EXPECT_EQ(r.CellSize, 0);
        EXPECT_EQ(r.InstanceCount, 0);
    }
    Load("1\nr\n0\n\n0\n0\n9\n\n4 5\n6\n-3\n\n");
    // A negative placement count is taken as none.
    EXPECT_EQ(State.Loaded.TheRooms.Get(1).InstanceCount, 0);
}

TEST_F(RoomTest, LoadFailures) {
    EXPECT_THROW(State.Loaded.TheRooms.LoadFromFile(Game.Folder() + "/rooms", Game.Folder()),
                 IOError);
    EXPECT_EQ(State.Loaded.TheRooms.Count(), 0);
    try {
        // The word "red" stands where the second room's colour number belongs. Reading stops
        // there, so room 3 keeps its reset name and its speed of 20.
        Load("3\n" + Plain("first") + "second\nred\n");
        ADD_FAILURE();
    } catch (const IOError& e) {
        EXPECT_EQ(e.Code, 106);
    }
    ASSERT_EQ(State.Loaded.TheRooms.Count(), 3);
    EXPECT_EQ(State.Loaded.TheRooms.Get(1).Name, "first");
    EXPECT_EQ(State.Loaded.TheRooms.Get(3).Name, "<new>");
    EXPECT_EQ(State.Loaded.TheRooms.Get(3).Speed, 20);
    // Counts far beyond what the file holds are refused with GameError, both for rooms and for the
    // placements of one room.
    EXPECT_THROW(Load("1000000000\n" + Plain("a")), GameError);
    EXPECT_THROW(Load("1\nr\n0\n\n0\n0\n9\n\n4 5\n6\n2000000000\n0 0 1\n"), GameError);
}

}  // namespace
