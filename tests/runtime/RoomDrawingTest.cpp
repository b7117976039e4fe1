// Drawing the room: background tiles and colour, sprites or draw events, the caption.
#include "support/RunFixture.h"

namespace {

class RoomDrawingTest : public RunFixture {};

TEST_F(RoomDrawingTest, BackgroundTilesStartAtTheRoundedOffset) {
    std::vector<std::vector<TestColor>> rows(48, std::vector<TestColor>(64, 0xFF0000));
    rows[0][0] = 0x0000FF;
    Game.Write("back.bmp", Bmp24(rows), true);
    CRoom& room = AddRoom("Room", 7, 5);  // 224 x 160
    room.BackKind = 1;
    room.BackFile = State.Loaded.Path("back.bmp");
    RoomStart(1);
    struct Case {
        double BackX, BackY;
        int X0, Y0;  // where the first tile is drawn
    } cases[] = {
        {10, 0, -54, 0},   {-10, 0, -10, 0}, {64, 0, 0, 0},     {2.5, 0, -62, 0}, {3.5, 0, -60, 0},
        {-70, 5, -6, -43}, {0, -48, 0, 0},   {1e300, 0, -1, 0},  // saturated, then its low 32 bits:
                                                                 // no hang, no overflow
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.BackX) + "," + std::to_string(c.BackY));
        State.Room.BackX = c.BackX;
        State.Room.BackY = c.BackY;
        DrawRoom();
        std::set<std::pair<int, int>> expected, found;
        for (int x = c.X0; x < 224; x += 64)
            for (int y = c.Y0; y < 160; y += 48)
                if (x >= 0 && y >= 0) expected.insert({x, y});
        for (int x = 0; x < 224; ++x)
            for (int y = 0; y < 160; ++y)
                if (State.Room.RoomBitmap->Pixel(x, y) == 0x0000FF) found.insert({x, y});
        EXPECT_EQ(found, expected);
    }
}

TEST_F(RoomDrawingTest, PlainBackgroundKeepsTheBrushColour) {
    CRoom& room = AddRoom("Room");
    room.BackColor = 0x00FF00;
    RoomStart(1);
    State.Room.RoomBitmap->BrushColor = 0x123456;
    DrawRoom();
    EXPECT_EQ(State.Room.RoomBitmap->Pixel(0, 0), 0x00FF00u);
    EXPECT_EQ(State.Room.RoomBitmap->Pixel(127, 95), 0x00FF00u);
    EXPECT_EQ(State.Room.RoomBitmap->BrushColor, 0x123456u);
}

TEST_F(RoomDrawingTest, InstancesDrawTheirSpriteOrOnlyTheFirstDrawActionAsCode) {
    StartEmptyRoom();
    int32_t sprite = AddBoxObject(4);
    Bitmap red(4, 4);
    red.BrushColor = 0x0000FF;
    red.FillRect(0, 0, 4, 4);
    Object(sprite).Image->SetSize(4, 4);
    Object(sprite).Image->Add(red, 0xFFFFFF);
    int32_t coded = AddBoxObject();
    // The first action's kind does not matter: its first argument is run as code.
    SetActions(Object(coded).DrawEvent(),
               {{421, -1, 0, Append("tag"), "99"}, {811, -1, 0, Append("'X'")}});
    Put(sprite, 10, 20);
    Put(sprite, 50, 20).Visible = false;
    Put(coded, 0, 0, "a");
    Put(coded, 0, 0, "off").Active = false;
    Put(coded, 0, 0, "hidden").Visible = false;
    Put(coded, 0, 0, "gone").Destroyed = true;
    DrawRoom();
    EXPECT_EQ(Log(), "aoff");
    EXPECT_EQ(State.Play.Score, 0);
    EXPECT_EQ(State.Room.RoomBitmap->Pixel(10, 20), 0x0000FFu);
    EXPECT_EQ(State.Room.RoomBitmap->Pixel(13, 23), 0x0000FFu);
    EXPECT_NE(State.Room.RoomBitmap->Pixel(50, 20), 0x0000FFu);
}

TEST_F(RoomDrawingTest, CaptionShowsTheScoreOnceItDiffersFromTheLastShown) {
    int32_t thing = AddBoxObject();
    SetActions(Object(thing).CreateEvent(), {{421, -1, 0, "150"}});
    CRoom& one = AddRoom("One");
    Place(one, thing, 0, 0);
    AddRoom("Two");
    AddRoom("Three");
    RoomStart(1);
    EXPECT_EQ(Host.Captions, (std::vector<std::string>{"One", "One   score: 150"}));
    DrawRoom();
    EXPECT_EQ(Host.Captions.size(), 2u);
    State.Room.NextRoom = 2;
    RoomChange();
    EXPECT_EQ(Host.Captions.back(), "Two   score: 150");
    State.Play.Score = 0;
    DrawRoom();
    EXPECT_EQ(Host.Captions.back(), "Two   score: 0");
    State.Room.NextRoom = 3;
    RoomChange();
    EXPECT_EQ(Host.Captions.back(), "Three");
}

}  // namespace
