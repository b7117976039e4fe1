// Drawing the room: background tiles and colour, sprites or draw events, the caption, and
// drawing in bands of rows against the plain order.
#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "game/GameObject.h"
#include "platform/Numbers.h"
#include "runtime/DrawCommands.h"
#include "runtime/GameLifecycle.h"
#include "runtime/RoomDrawing.h"
#include "support/GameFixture.h"
#include "support/QtApp.h"
#include "support/RunFixture.h"
#include "support/WorldBuilder.h"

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

// Draw code is its definition's, the sprite its number's: an instance whose definition is
// not its number's object runs its definition's draw code, though others of its number have
// none.
TEST_F(RoomDrawingTest, DrawCodeIsOfTheInstancesOwnDefinition) {
    StartEmptyRoom();
    const int32_t sprite = AddBoxObject(4);
    const int32_t coded = AddBoxObject();
    SetActions(Object(coded).DrawEvent(), {{811, -1, 0, Append("tag")}});
    Put(sprite, 0, 0, "plain");
    Put(sprite, 8, 0, "other").ObjectDef = &Object(coded);
    DrawRoom();
    EXPECT_EQ(Log(), "other");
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

// The room as painting it afresh on new pixels gives it. It leaves the room's drawing
// knowing other pixels: the next frame is painted again.
QImage FreshlyPainted() {
    std::unique_ptr<Bitmap> kept = std::move(State.Room.RoomBitmap);
    State.Room.RoomBitmap = std::make_unique<Bitmap>(kept->Width(), kept->Height());
    DrawRoom();
    QImage fresh = State.Room.RoomBitmap->Image().copy();
    State.Room.RoomBitmap = std::move(kept);
    return fresh;
}

double Global(const std::string& name) {
    RValue v;
    State.Play.TheGlobals->GetValue(name, v);
    return v.Number;
}

// A frame that would leave the room's pixels as they are is not painted, though its draw
// events run; any change to what it draws, or to the pixels since, has it painted whole.
TEST_F(RoomDrawingTest, FramesArePaintedOnlyWhenTheyWouldChangeThePixels) {
    EnsureQtApplication();  // the code writes a text
    StartEmptyRoom();
    const int32_t sprite = AddBoxObject(4);
    Bitmap red(4, 4);
    red.BrushColor = 0x0000FF;
    red.FillRect(0, 0, 4, 4);
    Object(sprite).Image->SetSize(4, 4);
    Object(sprite).Image->Add(red, 0xFFFFFF);
    const int32_t coded = AddBoxObject();
    Code(Object(coded).DrawEvent(),
         "{global.draws := global.draws + 1 set_brush_color(global.colour)"
         " draw_rectangle(20, 0, 40, 10) draw_text(0, 30, string(global.n))}");
    State.Play.TheGlobals->SetValue("draws", RValue{kindNumber, 0, ""});
    State.Play.TheGlobals->SetValue("colour", RValue{kindNumber, 0x00FF00, ""});
    State.Play.TheGlobals->SetValue("n", RValue{kindNumber, 7, ""});
    CInstance& mover = Put(sprite, 10, 20);
    CInstance& writer = Put(coded, 0, 0);
    const size_t bytes =
        static_cast<size_t>(State.Room.RoomBitmap->Width()) * State.Room.RoomBitmap->Height() * 4;
    struct Case {
        const char* Name;
        std::function<void()> Change;
        bool Paints;
    };
    const Case cases[] = {
        {"nothing changed", [] {}, false},
        {"what the code writes",
         [] {
             State.Play.TheGlobals->SetValue("n", RValue{kindNumber, 8, ""});
         },
         true},
        {"the brush the code sets",
         [] {
             State.Play.TheGlobals->SetValue("colour", RValue{kindNumber, 0xFF, ""});
         },
         true},
        {"nothing again", [] {}, false},
        {"a sprite moved", [&] { mover.X = 11; }, true},
        {"the background's colour", [] { State.Room.BackColor = 0x808080; }, true},
        {"a drawing command between frames", [] { DrawRectangle(0, 0, 50, 50); }, true},
        {"the pixels restored from a state",
         [&] { State.Room.RoomBitmap->SetRawPixels(std::string(bytes, '\x40')); }, true},
        {"only sprites left: drawn in bands", [&] { writer.Visible = false; }, true},
        {"bands, nothing changed", [] {}, false},
        {"the writer back: as two frames ago", [&] { writer.Visible = true; }, true},
        {"bands as two frames ago", [&] { writer.Visible = false; }, true},
    };
    DrawRoom();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Change();
        const int64_t before = State.Room.RoomBitmap->PixelsKey();
        const double draws = Global("draws");
        DrawRoom();
        EXPECT_EQ(State.Room.RoomBitmap->PixelsKey() != before, c.Paints);
        EXPECT_EQ(Global("draws"), draws + (writer.Visible ? 1 : 0)) << "the draw event ran";
        EXPECT_EQ(State.Room.RoomBitmap->Image(), FreshlyPainted());
        // Painted again, so that the next case starts from a frame the drawing knows.
        DrawRoom();
    }
}

// The background is painted as it was when the frame began: a draw event that changes it
// changes the next frame.
TEST_F(RoomDrawingTest, ADrawEventChangesTheBackgroundOfTheNextFrame) {
    StartEmptyRoom();
    State.Room.BackColor = 0x0000FF;
    Code(Object(AddBoxObject()).DrawEvent(), "{back_color := back_color + 256}");
    Put(1, 0, 0);
    for (const WinColor shown : {0x0000FFu, 0x0001FFu}) {
        DrawRoom();
        EXPECT_EQ(State.Room.RoomBitmap->Pixel(0, 0), shown);
    }
}

// A draw event that redraws the room has the room painted over what it drew before, and
// its drawing afterwards on top, as painting each command at once leaves it. The redraw
// finds the same drawing event, or (hidden first) only sprites.
TEST_F(RoomDrawingTest, RedrawInsideADrawEventPaintsOverWhatWasDrawnBefore) {
    for (const bool hides : {false, true}) {
        SCOPED_TRACE(hides ? "hidden before the redraw" : "still shown");
        FreshGameState();
        UseFolder();
        State.Play.TheGlobals->SetValue("k", RValue{kindNumber, 0, ""});
        StartEmptyRoom();
        Put(AddBoxObject(4), 100, 50);
        const int32_t coded = AddBoxObject();
        Code(Object(coded).DrawEvent(),
             std::string("{global.k := global.k + 1 set_brush_color(255) if global.k = 1 {") +
                 (hides ? "visible := 0 " : "") +
                 "draw_rectangle(0, 0, 10, 10) redraw() draw_rectangle(60, 0, 70, 10)}"
                 " else draw_rectangle(30, 0, 40, 10)}");
        Put(coded, 0, 0);
        State.Room.BackColor = 0xFFFFFF;
        const int presented = Host.Presented;
        DrawRoom();
        EXPECT_EQ(Host.Presented, presented + 2);
        const Bitmap& room = *State.Room.RoomBitmap;
        EXPECT_EQ(room.Pixel(5, 5), 0xFFFFFFu) << "drawn before the redraw";
        EXPECT_EQ(room.Pixel(35, 5), hides ? 0xFFFFFFu : 0x0000FFu) << "drawn inside it";
        EXPECT_EQ(room.Pixel(65, 5), 0x0000FFu) << "drawn after it";
    }
}

class RoomBandsTest : public GameFixture {
protected:
    // A sprite object of width x height pixels with subimages of their own colours, each with
    // a hole of its transparent colour.
    static int32_t AddSpriteObject(int width, int height, int subimages, WinColor colour) {
        const int32_t n = AddBoxObject(width);
        CImage& image = *State.Loaded.TheObjects.Get(n).Image;
        image.SetSize(width, height);
        for (int k = 0; k < subimages; ++k) {
            Bitmap picture(width, height);
            picture.BrushColor = colour + static_cast<WinColor>(k * 0x20);
            picture.FillRect(0, 0, width, height);
            picture.BrushColor = 0xFFFFFF;
            picture.FillRect(width / 3, height / 3, width / 3 + 2, height / 2 + 2);
            image.Add(picture, 0xFFFFFF);
        }
        return n;
    }

    // The room as drawing it all at once leaves it.
    static Bitmap Reference() {
        const Bitmap& room = *State.Room.RoomBitmap;
        Bitmap expected(room.Width(), room.Height());
        if (State.Room.BackKind == 1) {
            const TImageList& tiles = *State.Room.BackTiles;
            const auto start = [](double offset, int size) {
                const int s = RoundToInt32(offset) % size;
                return s > 0 ? s - size : s;
            };
            expected.Tile(start(State.Room.BackX, tiles.Width), start(State.Room.BackY, tiles.Height),
                          tiles.Get(0));
        } else {
            expected.BrushColor = static_cast<WinColor>(State.Room.BackColor);
            expected.FillRect(0, 0, expected.Width(), expected.Height());
        }
        for (int32_t i = 1; i <= State.Room.TheInstances.Count; ++i) {
            const CInstance& inst = State.Room.TheInstances.Get(i);
            if (!inst.Visible || inst.Destroyed) continue;
            const CImage& image = *inst.ObjectDef->Image;
            if (image.Count() == 0) continue;
            image.Draw(expected, RoundToInt32(inst.X), RoundToInt32(inst.Y),
                       inst.StepCount % image.Count());
        }
        return expected;
    }
};

struct BackgroundCase {
    const char* Name;
    int TileWidth, TileHeight;  // 0: plain colour
    double BackX, BackY;
};

// Wide rooms have short bands: sprites cross band edges, overlap, hang off every side.
TEST_F(RoomBandsTest, BandsLeaveEveryPixelAsDrawingItAllAtOnce) {
    const BackgroundCase cases[] = {
        {"plain colour", 0, 0, 0, 0},
        {"tiles at an offset", 24, 20, 7.5, -13},
        {"a tile as wide as the room", 2048, 12, 0, 5},
        {"a tile as wide as the room, shifted", 2048, 12, 9, 0},
    };
    for (const BackgroundCase& c : cases) {
        SCOPED_TRACE(c.Name);
        FreshGameState();
        const int32_t small = AddSpriteObject(16, 16, 3, 0x2040C0);
        const int32_t tall = AddSpriteObject(10, 45, 1, 0x30A050);
        auto room = std::make_unique<CRoom>();
        room->Width = 64;  // 2048 x 160 pixels
        room->Height = 5;
        room->BackColor = 0x405060;
        State.Loaded.TheRooms.Items.push_back(std::move(room));
        RoomStart(1);
        if (c.TileWidth > 0) {
            Bitmap tile(c.TileWidth, c.TileHeight);
            for (int y = 0; y < c.TileHeight; ++y)
                for (int x = 0; x < c.TileWidth; ++x)
                    tile.SetPixel(x, y, static_cast<WinColor>(0x010203 * ((x * 7 + y * 3) % 80)));
            auto tiles = std::make_unique<TImageList>();
            tiles->Masked = false;
            tiles->SetSize(c.TileWidth, c.TileHeight);
            tiles->Add(tile, 0);
            State.Room.BackTiles = std::move(tiles);
            State.Room.BackKind = 1;
            State.Room.BackX = c.BackX;
            State.Room.BackY = c.BackY;
        }
        std::mt19937 random(5);
        std::uniform_real_distribution<double> x(-20, 2050), y(-50, 170);
        for (int i = 0; i < 400; ++i) {
            CInstance& inst = AddInstance(i % 5 ? small : tall, x(random), y(random));
            inst.StepCount = i;
            inst.Visible = i % 11 != 0;
            if (i % 13 == 0) inst.MarkDestroyed();
        }
        for (int frame = 0; frame < 2; ++frame) {
            DrawRoom();
            ASSERT_EQ(State.Room.RoomBitmap->Image(), Reference().Image()) << "frame " << frame;
        }
    }
}

// What each instance shows is found once for each object in a frame: instances ask it by
// their object's number and their step count, and the next frame asks again.
TEST_F(RoomBandsTest, SpritesAreFoundAsEachInstanceWouldFindThem) {
    const int32_t three = AddSpriteObject(16, 16, 3, 0x2040C0);
    const int32_t one = AddSpriteObject(12, 20, 1, 0x30A050);
    const int32_t none = AddBoxObject(8);
    State.Loaded.TheObjects.Get(none).Image->Clear();
    auto room = std::make_unique<CRoom>();
    room->Width = 8;  // 256 x 192 pixels
    room->Height = 6;
    State.Loaded.TheRooms.Items.push_back(std::move(room));
    RoomStart(1);
    struct Case {
        int32_t Object, StepCount;
        bool OtherDefinition;  // its object is not the one its number names
    } cases[] = {
        {three, 0, false}, {three, 4, false},  {three, -1, false},    {three, -3, false},
        {one, 7, false},   {one, -5, false},   {none, 2, false},      {three, 2, true},
        {one, 1, true},    {none, 0, true},    {three, 5, false},     {one, 0, false},
    };
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(-10, 250), y(-15, 190);
    for (const Case& c : cases)
        for (int k = 0; k < 6; ++k) {
            CInstance& inst = AddInstance(c.Object, x(random), y(random));
            inst.StepCount = c.StepCount + k;
            if (c.OtherDefinition) inst.ObjectDef = &State.Loaded.TheObjects.Get(none);
        }
    // As the plain drawing does: each instance by the sprite its number and step count name.
    const auto plain = [] {
        Bitmap expected(State.Room.RoomBitmap->Width(), State.Room.RoomBitmap->Height());
        expected.BrushColor = static_cast<WinColor>(State.Room.BackColor);
        expected.FillRect(0, 0, expected.Width(), expected.Height());
        for (int32_t i = 1; i <= State.Room.TheInstances.Count; ++i) {
            CInstance& inst = State.Room.TheInstances.Get(i);
            const CImage& image = *State.Loaded.TheObjects.Get(inst.ObjectNumber).Image;
            if (image.Count() == 0 || inst.StepCount % image.Count() < 0) continue;
            image.Draw(expected, RoundToInt32(inst.X), RoundToInt32(inst.Y),
                       inst.StepCount % image.Count());
        }
        return expected;
    };
    for (int frame = 0; frame < 3; ++frame) {
        DrawRoom();
        ASSERT_EQ(State.Room.RoomBitmap->Image(), plain().Image()) << "frame " << frame;
        // The next frame: other subimages, and objects that show each other's sprites.
        for (int32_t i = 1; i <= State.Room.TheInstances.Count; ++i)
            ++State.Room.TheInstances.Get(i).StepCount;
        std::swap(State.Loaded.TheObjects.Get(three).Image, State.Loaded.TheObjects.Get(one).Image);
        if (frame == 1)
            std::swap(State.Loaded.TheObjects.Get(one).Image,
                      State.Loaded.TheObjects.Get(none).Image);
    }
}

}  // namespace
