// The world's built-ins: each reaches the operation it names.
#include <clocale>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/Instance.h"
#include "runtime/RoomDrawing.h"
#include "script/Builtins.h"
#include "state/GameState.h"
#include "state/StoredValues.h"
#include "support/GameFixture.h"
#include "support/QtApp.h"
#include "support/Values.h"
#include "support/WorldBuilder.h"

namespace {

// A small world in which every command has something to act on.
class BuiltinWiringTest : public GameFixture {
protected:
    // The base fixture's SetUp is overridden here, so it has to be called explicitly, and it runs
    // before anything is put into State.
    void SetUp() override {
        EnsureQtApplication();  // text drawing measures fonts
        GameFixture::SetUp();
        // Constructing a Qt application on Unix can adopt the user's locale, so the numeric locale
        // is set back after it. Under a locale with a decimal comma, C library number parsing and
        // formatting would not treat "2.5" as expected.
        std::setlocale(LC_NUMERIC, "C");
        UseFolder();
        // The order gives the objects their roles: the first pass makes object 1, not solid, and
        // the second makes object 2, solid. Numbers start at 1. With BoxRight and BoxBottom at 15,
        // the block placed at 100,100 reaches to 115,115, which the position cases below rely on.
        for (bool solid : {false, true}) {
            auto object = std::make_unique<CObject>();
            object->Active = true;
            object->Solid = solid;
            object->Image = std::make_unique<CImage>();
            object->BoxRight = 15;
            object->BoxBottom = 15;
            State.Loaded.TheObjects.Items.push_back(std::move(object));
        }
        State.Loaded.TheRooms.Items.push_back(std::make_unique<CRoom>());
        State.Room.CurrentRoom = 1;
        State.Play.Running = true;
        me = &AddInstance(1, 0, 0);
        block = &AddInstance(2, 100, 100);
        State.Room.RoomBitmap = std::make_unique<Bitmap>(64, 64);
    }
    // Calls one built-in by name, with me passed as both instances, and hands back its result. The
    // arguments are copied into a fixed array, so args may hold at most 20 values.
    RValue Run(const std::string& name, const std::vector<RValue>& args) {
        RValue slots[20];
        for (size_t i = 0; i < args.size(); ++i) slots[i] = args[i];
        RValue result;
        // This has to be EXPECT, since gtest's ASSERT macros only work in functions returning
        // void. For draw_image and draw_subimage, whose checks are empty, it is the only
        // expectation made.
        EXPECT_TRUE(CallFunction(*me, *me, name, static_cast<int32_t>(args.size()), slots, result))
            << name;
        return result;
    }
    CInstance* me = nullptr;
    CInstance* block = nullptr;
};

TEST_F(BuiltinWiringTest, EachCommandReachesItsOperation) {
    struct Case {
        const char* name;
        std::vector<RValue> args;
        std::function<void(const RValue&)> check;
        // Scripted dialog replies for the case. The default lets cases that need no reply leave
        // the field out.
        std::vector<std::string> answers = {};
    };
    // Several arguments end in .5 to pin down rounding, where a half goes to the even neighbour:
    // 7.5 gives score 8, 12.5 gives font size 12, and writing at 2.5 lands in slot 2. An object
    // argument of -1 stands for the caller's own object, so changing 2 to -1 turns the block into
    // object 1.
    const std::vector<Case> cases = {
        {"set_score", {Num(7.5)}, [](const RValue&) { EXPECT_EQ(State.Play.Score, 8); }},
        {"set_gamespeed", {Num(30)}, [](const RValue&) { EXPECT_EQ(State.Room.GameSpeed, 30); }},
        {"goto_room", {Num(1)}, [](const RValue&) { EXPECT_EQ(State.Room.NextRoom, 1); }},
        {"end_game", {}, [](const RValue&) { EXPECT_EQ(State.Room.NextRoom, -1); }},
        {"show_info", {}, [this](const RValue&) { EXPECT_EQ(Host.InfoShown, 1); }},
        {"redraw", {}, [this](const RValue&) { EXPECT_EQ(Host.Presented, 1); }},
        {"sleep",
         {Num(5)},
         [this](const RValue&) { EXPECT_EQ(Clock.Sleeps, std::vector<int32_t>{5}); }},
        {"show_cursor", {Num(0)}, [this](const RValue&) { EXPECT_FALSE(Host.CursorVisible); }},
        {"check_key", {Num(37)}, [](const RValue& r) { EXPECT_EQ(r.Number, 1); }},
        {"check_key", {Num(38)}, [](const RValue& r) { EXPECT_EQ(r.Number, 0); }},
        {"sound", {Num(0)}, [this](const RValue&) { EXPECT_TRUE(Dialogs->Log.empty()); }},
        {"show_message",
         {Txt("hello")},
         [this](const RValue&) {
             // The whole log is compared, so a second dialog or a leftover entry would fail this
             // case too.
             EXPECT_EQ(Dialogs->Log, std::vector<std::string>{"message\thello"});
         }},
        {"show_question", {Txt("sure?")}, [](const RValue& r) { EXPECT_EQ(r.Number, 1); }, {"yes"}},
        {"get_integer",
         {Txt("how many?"), Num(5.5)},
         [](const RValue& r) {
             // Cancelling returns the default, still converted to a whole number: 5.5 becomes 6.
             EXPECT_EQ(r.Kind, kindNumber);
             EXPECT_EQ(r.Number, 6);
         },
         {"cancel"}},
        {"get_string",
         {Txt("name?"), Txt("me")},
         [](const RValue& r) {
             EXPECT_EQ(r.Kind, kindText);
             EXPECT_EQ(r.Text, "me");
         },
         {"cancel"}},
        {"show_highscore",
         {Num(5)},
         [this](const RValue&) {
             ASSERT_FALSE(Dialogs->Log.empty());
             // Only the newest entry counts here; the assertion before it is needed because back()
             // on an empty vector is undefined.
             EXPECT_EQ(Dialogs->Log.back(), "highscore\t5");
         }},
        {"write",
         {Num(2.5), Txt("two")},
         [](const RValue&) { EXPECT_EQ(GetStoredValue(2).Text, "two"); }},
        {"read",
         {Num(3.5)},
         [](const RValue& r) {
             // Index 3.5 rounds to 4, the slot the loop fills with "four" before each case.
             EXPECT_EQ(r.Kind, kindText);
             EXPECT_EQ(r.Text, "four");
         }},
        {"number", {Num(-1)}, [](const RValue& r) { EXPECT_EQ(r.Number, 1); }},
        {"number", {Num(2)}, [](const RValue& r) { EXPECT_EQ(r.Number, 1); }},
        {"nothing_at", {Num(15), Num(15)}, [](const RValue& r) { EXPECT_EQ(r.Number, 0); }},
        {"nothing_at", {Num(50), Num(50)}, [](const RValue& r) { EXPECT_EQ(r.Number, 1); }},
        {"object_at",
         {Num(100), Num(110), Num(2)},
         [](const RValue& r) { EXPECT_EQ(r.Number, 1); }},
        {"object_at",
         {Num(100), Num(110), Num(1)},
         [](const RValue& r) { EXPECT_EQ(r.Number, 0); }},
        {"is_free",
         {Num(95), Num(95)},
         [this](const RValue& r) {
             // At 95,95 the caller's box would reach 110 and overlap the solid block, which starts
             // at 100. X must still be 0 afterwards: asking about a position must not leave the
             // caller there.
             EXPECT_EQ(r.Number, 0);
             EXPECT_EQ(me->X, 0);
         }},
        {"is_free", {Num(200), Num(95)}, [](const RValue& r) { EXPECT_EQ(r.Number, 1); }},
        {"is_empty", {Num(95), Num(95)}, [](const RValue& r) { EXPECT_EQ(r.Number, 0); }},
        {"is_meeting",
         {Num(95), Num(95), Num(2)},
         [this](const RValue& r) {
             EXPECT_EQ(r.Number, 1);
             EXPECT_EQ(me->Y, 0);
         }},
        {"change", {Num(2), Num(-1)}, [this](const RValue&) { EXPECT_EQ(block->ObjectNumber, 1); }},
        {"change_at",
         {Num(100), Num(100), Num(-1)},
         [this](const RValue&) { EXPECT_EQ(block->ObjectNumber, 1); }},
        {"move_random",
         {Num(-1)},
         [this](const RValue&) {
             // The destination is random, so only its rules are checked: it lies on the cell grid
             // and clear of the block. CellSize must not be 0, or fmod gives NaN and the
             // comparison fails.
             EXPECT_EQ(std::fmod(me->X, State.Room.CellSize), 0);
             EXPECT_EQ(std::fmod(me->Y, State.Room.CellSize), 0);
             EXPECT_FALSE(me->Overlaps(*block));
         }},
        {"destroy", {Num(2)}, [this](const RValue&) { EXPECT_TRUE(block->Destroyed); }},
        {"destroy_at",
         {Num(100), Num(115)},
         [this](const RValue&) {
             // The point's y of 115 is the block's last row, 100 + 15, so this also shows that the
             // box edge is inclusive.
             EXPECT_TRUE(block->Destroyed);
             EXPECT_FALSE(me->Destroyed);
         }},
        {"set_brush_color",
         {Num(255)},
         [](const RValue&) { EXPECT_EQ(State.Draw.DrawBrushColor, 255); }},
        {"set_pen_color",
         {Num(65280)},
         [](const RValue&) { EXPECT_EQ(State.Draw.DrawPenColor, 65280); }},
        {"set_font_color", {Num(3)}, [](const RValue&) { EXPECT_EQ(State.Draw.DrawFontColor, 3); }},
        {"set_font_size",
         {Num(12.5)},
         [](const RValue&) { EXPECT_EQ(State.Draw.DrawFontSize, 12); }},
        {"set_font_align", {Num(2)}, [](const RValue&) { EXPECT_EQ(State.Draw.DrawFontAlign, 2); }},
        {"set_font_style",
         {Num(1)},
         [](const RValue&) { EXPECT_EQ(State.Draw.DrawFontStyle, fsBold); }},
        {"set_font_name",
         {Txt("Arial")},
         [](const RValue&) { EXPECT_EQ(State.Draw.DrawFontName, "Arial"); }},
        {"draw_rectangle",
         {Num(0), Num(0), Num(10), Num(10)},
         [](const RValue&) { EXPECT_EQ(State.Room.RoomBitmap->Pixel(5, 5), 0xFFu); }},
        {"draw_ellipse",
         {Num(0), Num(0), Num(20), Num(20)},
         [](const RValue&) {
             EXPECT_EQ(State.Room.RoomBitmap->Pixel(10, 10), 0xFFu);
             // This pixel is inside the bounding square but outside the circle of radius 10 around
             // 10,10, since 9² + 9² = 162 exceeds 100. It must keep the background colour.
             EXPECT_EQ(State.Room.RoomBitmap->Pixel(1, 1), 0xFFFFFFu);
         }},
        {"draw_roundrect",
         {Num(0), Num(0), Num(20), Num(20)},
         [](const RValue&) {
             EXPECT_EQ(State.Room.RoomBitmap->Pixel(10, 10), 0xFFu);
             EXPECT_EQ(State.Room.RoomBitmap->Pixel(0, 0), 0xFFFFFFu);
             EXPECT_EQ(State.Room.RoomBitmap->Pixel(2, 10), 0xFFu);
         }},
        {"draw_triangle",
         {Num(0), Num(0), Num(30), Num(0), Num(0), Num(30)},
         [](const RValue&) { EXPECT_EQ(State.Room.RoomBitmap->Pixel(5, 5), 0xFFu); }},
        {"draw_line",
         {Num(0), Num(40), Num(20), Num(40)},
         [](const RValue&) { EXPECT_EQ(State.Room.RoomBitmap->Pixel(10, 40), 0xFF00u); }},
        {"draw_text",
         {Num(2), Num(2), Txt("WWW")},
         [](const RValue&) {
             // Glyph shapes depend on the installed fonts, so one pixel of exactly the font
             // colour, 0, anywhere in the area is enough.
             bool inked = false;
             for (int y = 0; y < 20; ++y)
                 for (int x = 0; x < 40; ++x) inked |= State.Room.RoomBitmap->Pixel(x, y) == 0;
             EXPECT_TRUE(inked);
         }},
        {"draw_image", {Num(0), Num(0), Num(-1)}, [](const RValue&) {}},
        {"draw_subimage", {Num(0), Num(0), Num(2), Num(3)}, [](const RValue&) {}},
        // Last: the new instance stays in the world.
        {"create",
         {Num(10.5), Num(20), Num(2)},
         [](const RValue&) {
             // Asserted first because the lines below fetch instance 3. The fractional X of 10.5
             // must survive unrounded.
             ASSERT_EQ(State.Room.TheInstances.Count, 3);
             EXPECT_EQ(State.Room.TheInstances.Get(3).X, 10.5);
             EXPECT_EQ(State.Room.TheInstances.Get(3).Y, 20);
             EXPECT_EQ(State.Room.TheInstances.Get(3).ObjectNumber, 2);
         }},
    };
    // The cases share one world, so what they alter and later checks depend on is put back first.
    // Font size, alignment and name are not reset in this loop, so the setter cases carry over
    // into draw_text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        State.Play.Score = 0;
        // Zero differs from both expected results, 1 for goto_room and -1 for end_game, so a
        // command that does nothing is caught.
        State.Room.NextRoom = 0;
        Host.InfoShown = Host.Presented = 0;
        Host.CursorVisible = true;
        Host.HeldKeys = {37};
        Clock.Sleeps.clear();
        Answers(c.answers);
        me->X = me->Y = 0;
        block->Destroyed = false;
        // Undoes the change cases, after which the block would still be object 1 and no longer
        // solid.
        block->SetObject(State.Loaded.TheObjects.Get(2), 2);
        ClearStoredValues();
        SetStoredValue(4, Txt("four"));
        State.Draw.DrawBrushColor = 0xFF;
        State.Draw.DrawPenColor = 0xFF00;
        State.Draw.DrawFontColor = 0;
        State.Draw.DrawFontStyle = 0;
        State.Room.RoomBitmap = std::make_unique<Bitmap>(64, 64);
        c.check(Run(c.name, c.args));
    }
}

TEST_F(BuiltinWiringTest, RedrawInADrawEventDrawsTheRoomOnceMore) {
    // Without a guard every nested drawing would call redraw again for each instance.
    State.Play.TheGlobals = std::make_unique<CVariableList>();
    // The action belongs to object 1, so me and the instance added below both run it, while the
    // block, being object 2, does not.
    SetActions(State.Loaded.TheObjects.Get(1).DrawEvent(),
               {{811, -1, 0, "{global.n := global.n + 1 redraw()}"}});
    State.Play.TheGlobals->SetValue("n", Num(0));
    me->Visible = true;
    AddInstance(1, 40, 40).Visible = true;
    DrawRoom();
    RValue n;
    ASSERT_TRUE(State.Play.TheGlobals->GetValue("n", n));
    // Each of the two draw events redraws once; inside that redraw both draw again.
    EXPECT_EQ(n.Number, 6);
    EXPECT_TRUE(Dialogs->Log.empty());
    // One presentation comes from DrawRoom and one from each of the two outer redraws. The redraw
    // calls made inside those add none.
    EXPECT_EQ(Host.Presented, 3);
}

}  // namespace
