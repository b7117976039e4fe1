// Game start and end, room start and its background.
#include "support/RunFixture.h"

namespace {

// All helpers come from RunFixture; the empty class gives these tests their own suite name.
class GameLifecycleTest : public RunFixture {};

TEST_F(GameLifecycleTest, GameStartResetsScoreAndGlobalsAndStartsRoomOne) {
    AddRoom("First");
    AddRoom("Second");
    State.Play.Score = 40;
    // Put in beforehand so that the failed lookup after the start proves that the globals were
    // emptied.
    State.Play.TheGlobals->SetValue("old", RValue{});
    // A copy of the whole generator state. Finding it equal afterwards shows that starting neither
    // reseeded it nor drew a number from it.
    std::mt19937 expected = State.Play.Random;
    GameStart();
    EXPECT_EQ(State.Play.Score, 0);
    RValue v;
    EXPECT_FALSE(State.Play.TheGlobals->GetValue("old", v));
    EXPECT_EQ(State.Room.CurrentRoom, 1);
    EXPECT_EQ(Host.Captions, std::vector<std::string>{"First"});
    // The shell's own seed is kept when it asks for that.
    EXPECT_EQ(State.Play.Random, expected);
}

// Both files lead to one plain error, not a fatal one, and room one starts all the same. The
// second holds 33 * 1048576 characters.
TEST_F(GameLifecycleTest, GameStartReportsAnUnreadableStoredValuesFileAndGoesOn) {
    // A bad number, and a file larger than any game's text file may be.
    for (const std::string& iodata :
         {std::string("version 1.4\n1\n5 0 oops\n"), std::string(33 << 20, 'x')}) {
        Game.Write("iodata", iodata);
        AddRoom("First");
        // Empties the dialog log, so that each file has to cause exactly one message of its own.
        Answers({});
        GameStart();
        ASSERT_EQ(Dialogs->Log.size(), 1u);
        EXPECT_EQ(Dialogs->Log[0].rfind("error\t", 0), 0u) << Dialogs->Log[0];
        EXPECT_EQ(State.Room.CurrentRoom, 1);
        // The room is closed before its definition is cleared. With the list empty, the next
        // AddRoom is room 1 again, which GameStart opens.
        RoomEnd();
        State.Loaded.TheRooms.Clear();
    }
}

// The first maker already counts the placed third instance and logs A1; its create adds c at once.
// The second counts 2, logs A2 and adds c, and the placed one adds the last c. Running over the
// growing list would repeat the events of the two made instances and give A1cA2cccc.
TEST_F(GameLifecycleTest, RoomStartRunsCreateEventsInPlacementOrderAfterAllArePlaced) {
    int32_t maker = AddBoxObject();
    int32_t made = AddBoxObject();
    Code(Object(maker).CreateEvent(),
         "begin " + Append("'A' + string(number(2))") + "; create(0, 0, 2) end");
    Code(Object(made).CreateEvent(), Append("'c'"));
    CRoom& room = AddRoom("Start", 6, 5);
    Place(room, maker, 1, 2);
    Place(room, maker, 3, 0);
    Place(room, made, 5, 4);
    // Input left over from the previous room must not act in the new one, so RoomStart clears
    // these, while the last key pressed is kept.
    State.Input.KeyPressed = State.Input.MouseButton = 1;
    State.Input.LastKeyPressed = 7;
    State.Room.NextRoom = 3;
    RoomStart(1);
    // Placed instances see each other; made ones get exactly one create event.
    EXPECT_EQ(Log(), "A1cA2cc");
    ASSERT_EQ(State.Room.TheInstances.Count, 5);
    // Placements are in cells of 32 pixels: cell (1, 2) becomes (32, 64), and a room of 6 x 5
    // cells gets a client area of 192 x 160.
    EXPECT_EQ(State.Room.TheInstances.Get(1).X, 32);
    EXPECT_EQ(State.Room.TheInstances.Get(1).Y, 64);
    EXPECT_EQ(State.Room.TheInstances.Get(3).X, 160);
    EXPECT_EQ(State.Room.TheInstances.Get(3).Y, 128);
    EXPECT_EQ(Host.Captions, std::vector<std::string>{"Start"});
    EXPECT_EQ(Host.ClientWidth, 192);
    EXPECT_EQ(Host.ClientHeight, 160);
    ASSERT_NE(State.Room.RoomBitmap, nullptr);
    EXPECT_EQ(State.Room.RoomBitmap->Width(), 192);
    EXPECT_EQ(Host.Presented, 1);
    EXPECT_EQ(State.Input.KeyPressed, 0);
    EXPECT_EQ(State.Input.MouseButton, 0);
    EXPECT_EQ(State.Room.NextRoom, 0);
    EXPECT_EQ(State.Input.LastKeyPressed, 7);
}

TEST_F(GameLifecycleTest, RoomStartCopiesTheRoomAndScrollsOnlyInModeTwo) {
    CRoom& still = AddRoom("Still");
    still.Speed = 30;
    still.BackColor = 0xFF;
    still.BackMode = 0;
    // A speed set on a room that does not scroll: it must arrive as 0, or the background would
    // drift in every step.
    still.BackHSpeed = 3;
    CRoom& scrolling = AddRoom("Scrolling");
    scrolling.BackMode = 2;
    scrolling.BackHSpeed = 3;
    scrolling.BackVSpeed = -2;
    // Stale offsets, as a scrolled earlier room would leave them.
    State.Room.BackX = State.Room.BackY = 9;
    RoomStart(1);
    EXPECT_EQ(State.Room.GameSpeed, 30);
    EXPECT_EQ(State.Room.BackColor, 0xFF);
    EXPECT_EQ(State.Room.BackHSpeed, 0);
    EXPECT_EQ(State.Room.BackX, 0);
    EXPECT_EQ(State.Room.BackY, 0);
    State.Room.NextRoom = 2;
    RoomChange();
    EXPECT_EQ(State.Room.CurrentRoom, 2);
    EXPECT_EQ(State.Room.BackHSpeed, 3);
    EXPECT_EQ(State.Room.BackVSpeed, -2);
    DoStep();
    DoStep();
    // Two steps from 0 at speeds 3 and -2 give 6 and -4, so changing the room itself does not move
    // the background.
    EXPECT_EQ(State.Room.BackX, 6);
    EXPECT_EQ(State.Room.BackY, -4);
}

TEST_F(GameLifecycleTest, RoomStartSkipsPlacementsOfMissingObjectsAndMissingRooms) {
    int32_t ball = AddBoxObject();
    CRoom& room = AddRoom("Room");
    // Object numbers 9 and 0 do not exist. Their placements are dropped without ending the start,
    // and the ball becomes instance 1.
    Place(room, 9, 0, 0);
    Place(room, ball, 1, 0);
    Place(room, 0, 2, 0);
    RoomStart(1);
    ASSERT_EQ(State.Room.TheInstances.Count, 1);
    EXPECT_EQ(State.Room.TheInstances.Get(1).X, 32);
    RoomEnd();
    // A missing room ends the game through -1 and gets no bitmap, so the step that follows has to
    // cope with a null one.
    RoomStart(2);
    EXPECT_EQ(State.Room.NextRoom, -1);
    EXPECT_EQ(State.Room.RoomBitmap, nullptr);
    DoStep();  // nothing to draw, no crash
}

// Modes 0 and 2 keep the tile's own size, mode 1 stretches it to the room's 128 x 96. Unknown
// modes and an unreadable picture fall back to kind 0, the plain colour.
TEST_F(GameLifecycleTest, BackgroundTileIsPreparedPerMode) {
    // A 64 x 48 picture, red at its top-left pixel, blue elsewhere.
    std::vector<std::vector<TestColor>> rows(48, std::vector<TestColor>(64, 0xFF0000));
    rows[0][0] = 0x0000FF;
    Game.Write("back.bmp", Bmp24(rows), true);
    Game.Write("broken.bmp", "not a picture", true);
    struct Case {
        const char* File;
        int32_t Mode;
        int32_t Kind, Width, Height;
    } cases[] = {
        {"back.bmp", 0, 1, 64, 48},  {"back.bmp", 2, 1, 64, 48},
        {"back.bmp", 1, 1, 128, 96},  // stretched: as large as the room
        {"back.bmp", 3, 0, 0, 0},    {"back.bmp", -1, 0, 0, 0},
        {"broken.bmp", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.File) + " mode " + std::to_string(c.Mode));
        State.Loaded.TheRooms.Clear();
        CRoom& room = AddRoom("Room");
        room.BackKind = 1;
        room.BackMode = c.Mode;
        room.BackFile = State.Loaded.Path(c.File);
        // Cleared so that sizes from the case before cannot pass for this one's.
        State.Room.BackTileWidth = State.Room.BackTileHeight = 0;
        RoomStart(1);
        EXPECT_EQ(State.Room.BackKind, c.Kind);
        EXPECT_EQ(State.Room.BackTiles != nullptr, c.Kind == 1);
        EXPECT_EQ(State.Room.BackTileWidth, c.Width);
        EXPECT_EQ(State.Room.BackTileHeight, c.Height);
        if (c.Kind == 1) {
            EXPECT_EQ(State.Room.RoomBitmap->Pixel(0, 0), 0x0000FFu);
            // The last pixel of the room. With 64 x 48 tiles it is the last pixel of the fourth
            // tile, blue just as in the stretched picture.
            EXPECT_EQ(State.Room.RoomBitmap->Pixel(127, 95), 0xFF0000u);
        } else {
            EXPECT_EQ(State.Room.RoomBitmap->Pixel(0, 0), static_cast<WinColor>(room.BackColor));
        }
        RoomEnd();
        EXPECT_EQ(State.Room.BackTiles, nullptr);
        EXPECT_EQ(State.Room.RoomBitmap, nullptr);
    }
}

TEST_F(GameLifecycleTest, GameEndWritesValuesFreesGlobalsAndStopsSounds) {
    AddRoom("Room");
    GameStart();
    SetStoredValue(4, RValue{kindNumber, 2, ""});
    GameEnd();
    // The 14 characters are the 11 of the version line, its two line end characters and the first
    // digit of the next line.
    EXPECT_EQ(Game.Read("iodata").substr(0, 14), "version 1.4\r\n1");
    // The globals are freed, not just emptied, so the pointer must not be followed after the end.
    EXPECT_EQ(State.Play.TheGlobals, nullptr);
    EXPECT_EQ(State.Room.RoomBitmap, nullptr);
    EXPECT_FALSE(Wave.Calls.empty());
    EXPECT_EQ(Wave.Calls.back(), "purge");
}

}  // namespace
