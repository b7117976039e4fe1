// Tests of name resolution: owners, game variables, instance fields and own variables.
#include <cmath>
#include <limits>

#include "script/Variables.h"
#include "state/GameState.h"
#include "support/ScriptRunner.h"
#include "support/Values.h"

namespace {

// Checks how a name, with or without an owner, leads to an object number, sound, game variable,
// instance field or own variable, and what each gives when read or written. Read and Write pass
// the fixture's current Self and Other to GetVariable and SetVariable, so a test that swaps or
// edits those instances changes what later calls see. Most values are planted in State or an
// instance and read by name, or written by name and inspected. Objects and sounds are numbered
// from one in the order they are added, so the order of the Add calls decides the expected
// numbers.
class VariablesTest : public ScriptRunner {
protected:
    bool Read(int32_t owner, const std::string& name, RValue& v) {
        return GetVariable(*Self, *Other, owner, name, v);
    }
    // Both checks are EXPECT, so a failed read still returns v.Number and the caller's own
    // comparison runs too. A text fails on its kind even when its Number happens to match.
    double ReadNumber(int32_t owner, const std::string& name) {
        RValue v;
        EXPECT_TRUE(Read(owner, name, v)) << name;
        EXPECT_EQ(v.Kind, kindNumber) << name;
        return v.Number;
    }
    bool Write(int32_t owner, const std::string& name, const RValue& v) {
        return SetVariable(*Self, *Other, owner, name, v);
    }
};

// Inside a step the names are compared once; a rename before or after one is still seen.
TEST_F(VariablesTest, ObjectListGenerationSeesRenamesAroundSteadySpans) {
    AddObject("ball");
    const uint64_t first = ObjectListGeneration();
    // The name is assigned straight through the reference from Get, so the new generation has to
    // come from comparing names, not from adding or removing an object.
    State.Loaded.TheObjects.Get(1).Name = "wall";
    uint64_t renamed = 0;
    {
        const SteadyObjects step;
        // This is the first call since the rename, so the span may not simply answer with the
        // number known before it began.
        renamed = ObjectListGeneration();
        EXPECT_NE(renamed, first) << "renamed just before the span";
        {
            // Spans nest: the end of this inner one must leave the outer one in force, which the
            // call after its block checks.
            const SteadyObjects nested;
            EXPECT_EQ(ObjectListGeneration(), renamed);
        }
        EXPECT_EQ(ObjectListGeneration(), renamed);
    }
    State.Loaded.TheObjects.Get(1).Name = "ball";
    EXPECT_NE(ObjectListGeneration(), renamed) << "renamed after the span";
}

TEST_F(VariablesTest, FindOwnerTriesPrefixWordsBeforeObjects) {
    AddObject("ball");
    AddObject("self");  // can never be named
    AddObject("ball");
    AddObject("Wall");
    // Of two objects with one name the first wins, so ball is 1 and not 3. The object called self
    // still takes number 2, which makes Wall number 4.
    const std::vector<std::pair<std::string, int32_t>> found = {
        {"self", ownerSelf},   {"other", ownerOther}, {"global", ownerGlobal},
        {"sound", ownerSound}, {"ball", 1},           {"Wall", 4}};
    for (const auto& [prefix, code] : found) {
        // 99 is none of the expected codes, so a match shows that FindOwner wrote the result
        // itself.
        int32_t got = 99;
        EXPECT_TRUE(FindOwner(prefix, got)) << prefix;
        EXPECT_EQ(got, code) << prefix;
    }
    // Names match whole and by case. A failure overwrites the 99 with -1, which is also what a
    // plain self reads as, so callers must test the returned bool and not the number.
    for (const std::string prefix : {"wall", "Ball", "", "balls"}) {
        int32_t got = 99;
        EXPECT_FALSE(FindOwner(prefix, got)) << prefix;
        EXPECT_EQ(got, -1);
    }
}

TEST_F(VariablesTest, SplitNameAtTheLastPoint) {
    AddObject("ball");
    int32_t owner = 99;
    std::string name;
    // Without a point the whole text is the name and the owner is ownerNone.
    EXPECT_TRUE(SplitName("score", owner, name));
    EXPECT_EQ(owner, ownerNone);
    EXPECT_EQ(name, "score");
    EXPECT_TRUE(SplitName("ball.speed", owner, name));
    EXPECT_EQ(owner, 1);
    EXPECT_EQ(name, "speed");
    // A point at the end still splits, with an empty name, so success does not promise that there
    // is a name to look up.
    EXPECT_TRUE(SplitName("global.", owner, name));
    EXPECT_EQ(owner, ownerGlobal);
    EXPECT_EQ(name, "");
    // An unknown prefix fails the split instead of falling back to a name without owner.
    EXPECT_FALSE(SplitName("nosuch.x", owner, name));
}

TEST_F(VariablesTest, PlainPrefixWordsAndObjectsReadAsCodes) {
    AddObject("a");
    AddObject("b");
    AddObject("wall");
    // Read without a prefix, self and other give fixed negative numbers, while an object gives its
    // positive place in the list, here 3 for the third one added.
    EXPECT_EQ(ReadNumber(ownerNone, "self"), -1);
    EXPECT_EQ(ReadNumber(ownerNone, "other"), -2);
    EXPECT_EQ(ReadNumber(ownerNone, "wall"), 3);
    RValue v;
    // These two words mean something only before a point; alone they name no value.
    EXPECT_FALSE(Read(ownerNone, "global", v));
    EXPECT_FALSE(Read(ownerNone, "sound", v));
    // Writing is refused for all five words, whether or not they can be read, so none of them
    // turns into an own variable of the instance.
    for (const std::string name : {"self", "other", "global", "sound", "wall"})
        EXPECT_FALSE(Write(ownerNone, name, Num(1))) << name;
}

TEST_F(VariablesTest, Sounds) {
    AddSound("boom");
    AddSound("bang");
    AddSound("bang");
    // The first of two equal names wins here as well: boom is 1 and the sounds called bang are 2
    // and 3.
    EXPECT_EQ(ReadNumber(ownerSound, "bang"), 2);
    RValue v;
    // The 7 is planted to show that a failed read clears the result instead of leaving the old
    // value in it.
    v.Number = 7;
    EXPECT_FALSE(Read(ownerSound, "crash", v));
    EXPECT_EQ(v.Number, 0);
    EXPECT_FALSE(Write(ownerSound, "boom", Num(1)));
    // Without the prefix a sound's name is an ordinary name.
    EXPECT_FALSE(Read(ownerNone, "boom", v));
}

TEST_F(VariablesTest, GameVariablesRead) {
    State.Room.CellSize = 32;
    State.Room.RoomWidth = 20;
    State.Room.RoomHeight = 15;
    State.Room.CurrentRoom = 2;
    // lastroom is the number of loaded rooms, so three blank entries make it read 3.
    State.Loaded.TheRooms.Items.resize(3);
    State.Play.Score = 120;
    State.Input.MouseX = 5;
    State.Input.MouseY = 6;
    State.Input.MouseButton = 1;
    State.Input.LastKeyPressed = 37;
    State.Input.KeyPressed = 38;
    State.Room.GameSpeed = 30;
    State.Room.BackColor = 255;
    State.Room.BackX = 1.5;
    State.Room.BackY = -2.5;
    State.Room.BackHSpeed = 0.25;
    State.Room.BackVSpeed = 4;
    // Room sizes are kept in cells and read in pixels: 20 cells of 32 give 640, and 15 give 480.
    const std::vector<std::pair<std::string, double>> reads = {
        {"room", 2},         {"lastroom", 3},        {"roomwidth", 640}, {"roomheight", 480},
        {"cellsize", 32},    {"score", 120},         {"mousex", 5},      {"mousey", 6},
        {"mousebutton", 1},  {"lastkeypressed", 37}, {"keypressed", 38}, {"gamespeed", 30},
        {"back_color", 255}, {"back_x", 1.5},        {"back_y", -2.5},   {"back_hspeed", 0.25},
        {"back_vspeed", 4}};
    for (const auto& [name, number] : reads) EXPECT_EQ(ReadNumber(ownerNone, name), number) << name;
    State.Loaded.TheRooms.Items.clear();
}

TEST_F(VariablesTest, GameVariablesWrite) {
    struct Case {
        std::string Name;
        double Written;
        double Stored;
    };
    // Whole-number variables round halves to the even neighbour, so 2.5 becomes 2 but 3.5 becomes
    // 4, and 59.5 becomes 60. The background's position and speed keep their fractions. The last
    // row is 2^32 + 2, of which 2 remains.
    const std::vector<Case> writes = {{"score", 2.5, 2},
                                      {"score", 3.5, 4},
                                      {"score", -0.5, 0},
                                      {"score", -2.5, -2},
                                      {"mousex", 7.6, 8},
                                      {"mousey", 1, 1},
                                      {"mousebutton", 2, 2},
                                      {"lastkeypressed", 40, 40},
                                      {"keypressed", 13, 13},
                                      {"gamespeed", 59.5, 60},
                                      {"back_color", 65280, 65280},
                                      {"back_x", 1.25, 1.25},
                                      {"back_y", 2.75, 2.75},
                                      {"back_hspeed", -0.5, -0.5},
                                      {"back_vspeed", 0.125, 0.125},
                                      // Low 32 bits of the 64-bit rounding.
                                      {"score", 4294967298.0, 2}};
    for (const auto& c : writes) {
        EXPECT_TRUE(Write(ownerNone, c.Name, Num(c.Written))) << c.Name;
        EXPECT_EQ(ReadNumber(ownerNone, c.Name), c.Stored) << c.Name << " " << c.Written;
    }
    State.Room.CellSize = 32;
    // These five can be read but not written. The cell size is checked afterwards, because a
    // refusal must also leave the stored value alone.
    for (const std::string name : {"room", "lastroom", "roomwidth", "roomheight", "cellsize"})
        EXPECT_FALSE(Write(ownerNone, name, Num(1))) << name;
    EXPECT_EQ(State.Room.CellSize, 32);
    // A text written to a game variable stores its Number.
    EXPECT_TRUE(Write(ownerNone, "score", Txt("12")));
    // The last row of the table left the score at 2, so 0 shows both that the write took place and
    // that the text "12" was not parsed as a number.
    EXPECT_EQ(State.Play.Score, 0);
}

TEST_F(VariablesTest, InstanceFieldsReadAndWrite) {
    struct Case {
        std::string Name;
        double Written;
        double ReadBack;
    };
    // A flag becomes true only above one half: 0.5 gives false, 0.51 true and -3 false, and it
    // reads back as 0 or 1 whatever was written. The alarm rounds halves to even, while positions
    // and speeds stay as they are.
    const std::vector<Case> fields = {
        {"x", 1.5, 1.5},     {"y", -3.25, -3.25},  {"hdir", -1, -1},    {"vdir", 0.5, 0.5},
        {"hspeed", 4, 4},    {"vspeed", 2.5, 2.5}, {"alarm", 2.5, 2},   {"alarm", 3.5, 4},
        {"bb_l", 1, 1},      {"bb_r", 30, 30},     {"bb_t", 2, 2},      {"bb_b", 31, 31},
        {"visible", 0.5, 0}, {"visible", 0.51, 1}, {"visible", 1.5, 1}, {"visible", -3, 0},
        {"active", 0.2, 0},  {"active", 1, 1},     {"solid", 2, 1},     {"solid", 0, 0}};
    for (const auto& c : fields) {
        EXPECT_TRUE(Write(ownerSelf, c.Name, Num(c.Written))) << c.Name;
        EXPECT_EQ(ReadNumber(ownerSelf, c.Name), c.ReadBack) << c.Name << " " << c.Written;
    }
    // The members hold what the last row for each name wrote, which shows that the names reach the
    // instance itself and not a variable beside it.
    EXPECT_EQ(Self->Alarm, 4);
    EXPECT_TRUE(Self->Active);
    EXPECT_FALSE(Self->Solid);
    // Size and object number are set through the members because writing them by name is refused.
    Self->W = 32;
    Self->H = 16;
    Self->ObjectNumber = 3;
    for (const std::string name : {"w", "h", "object"})
        EXPECT_FALSE(Write(ownerSelf, name, Num(1))) << name;
    EXPECT_EQ(ReadNumber(ownerSelf, "w"), 32);
    // Without an owner the name still reaches the fields of Self when no object or game variable
    // claims it.
    EXPECT_EQ(ReadNumber(ownerNone, "h"), 16);
    EXPECT_EQ(ReadNumber(ownerNone, "object"), 3);
    // NaN and infinities get defined integers instead of undefined conversions.
    EXPECT_TRUE(Write(ownerSelf, "alarm", Num(std::numeric_limits<double>::quiet_NaN())));
    // The alarm was 4 before, so 0 is the result of the write.
    EXPECT_EQ(Self->Alarm, 0);
    EXPECT_TRUE(Write(ownerSelf, "visible", Num(std::numeric_limits<double>::infinity())));
    EXPECT_TRUE(Self->Visible);
}

TEST_F(VariablesTest, OwnVariablesKeepTheirKind) {
    RValue v;
    // A variable that was never written has no default value; reading it fails.
    EXPECT_FALSE(Read(ownerNone, "foo", v));
    // A write without owner creates the variable on Self, so the next read finds it through
    // ownerSelf.
    EXPECT_TRUE(Write(ownerNone, "foo", Txt("abc")));
    EXPECT_TRUE(Read(ownerSelf, "foo", v));
    EXPECT_EQ(v.Kind, kindText);
    EXPECT_EQ(v.Text, "abc");
    EXPECT_FALSE(Read(ownerSelf, "Foo", v));
    // A text written to a field stores its Number.
    Self->X = 5;
    EXPECT_TRUE(Write(ownerSelf, "x", Txt("abc")));
    EXPECT_EQ(Self->X, 0);
    // Game variables have no prefix: self.room is an own variable.
    State.Room.CurrentRoom = 4;
    EXPECT_FALSE(Read(ownerSelf, "room", v));
    EXPECT_TRUE(Write(ownerSelf, "room", Num(9)));
    EXPECT_EQ(ReadNumber(ownerSelf, "room"), 9);
    // Both values now live side by side. The plain name reaches the game variable before the
    // instance's own variables, so the 9 is found only through self.
    EXPECT_EQ(ReadNumber(ownerNone, "room"), 4);
}

TEST_F(VariablesTest, OtherAndGlobal) {
    EXPECT_TRUE(Write(ownerOther, "hp", Num(3)));
    EXPECT_TRUE(Write(ownerOther, "x", Num(7)));
    EXPECT_EQ(Other->X, 7);
    EXPECT_EQ(ReadNumber(ownerOther, "hp"), 3);
    RValue v;
    EXPECT_FALSE(Read(ownerSelf, "hp", v));
    EXPECT_FALSE(Read(ownerGlobal, "lives", v));
    EXPECT_TRUE(Write(ownerGlobal, "lives", Num(3)));
    // Exchanging the two instances shows that a global belongs to neither of them. They stay
    // exchanged for the rest of the test.
    std::swap(Self, Other);
    EXPECT_EQ(ReadNumber(ownerGlobal, "lives"), 3);
    // Globals keep the kind too; the name x is not a field there.
    EXPECT_TRUE(Write(ownerGlobal, "x", Txt("t")));
    EXPECT_TRUE(Read(ownerGlobal, "x", v));
    EXPECT_EQ(v.Kind, kindText);
}

TEST_F(VariablesTest, ObjectPrefixReadsFirstLiveWritesAll) {
    const int32_t ball = AddObject("ball");
    AddObject("wall");
    Self->X = -1;
    EXPECT_EQ(ReadNumber(ball, "x"), -1);    // no ball: self
    EXPECT_TRUE(Write(ball, "x", Num(10)));  // no ball: nothing, but success
    EXPECT_EQ(Self->X, -1);

    // The destroyed ball is added before the live ones, so a read that did not skip it would give
    // 100 instead of 1.
    CInstance& dead = AddInstance(ball, 100);
    dead.Destroyed = true;
    CInstance& wall = AddInstance(2, 50);
    // These references are used after further instances are added, which relies on instances
    // keeping their address while the list grows.
    CInstance& b1 = AddInstance(ball, 1);
    CInstance& b2 = AddInstance(ball, 2);
    CInstance& b3 = AddInstance(ball, 3);
    EXPECT_EQ(ReadNumber(ball, "x"), 1);
    EXPECT_TRUE(Write(ball, "x", Num(10)));
    EXPECT_EQ(b1.X, 10);
    EXPECT_EQ(b2.X, 10);
    EXPECT_EQ(b3.X, 10);
    EXPECT_EQ(dead.X, 100);
    EXPECT_EQ(wall.X, 50);
    // A field that cannot be written is refused through an object prefix too, in contrast to the
    // write above that found no ball and still succeeded.
    EXPECT_FALSE(Write(ball, "w", Num(3)));
    // speed is not a field, so each live ball gets an own variable of that name; the last one is
    // checked to show that the write did not stop at the first.
    EXPECT_TRUE(Write(ball, "speed", Num(2)));
    RValue v;
    EXPECT_TRUE(b3.Variables.GetValue("speed", v));
    EXPECT_FALSE(dead.Variables.GetValue("speed", v));
}

// An object's name hides a game or instance variable of the same name without prefix.
TEST_F(VariablesTest, ObjectNamesComeFirst) {
    AddObject("score");
    AddObject("x");
    State.Play.Score = 50;
    EXPECT_EQ(ReadNumber(ownerNone, "score"), 1);
    EXPECT_EQ(ReadNumber(ownerNone, "x"), 2);
    // The write is refused because the name now means the object's number; it does not fall
    // through to the game variable, which keeps its 50.
    EXPECT_FALSE(Write(ownerNone, "score", Num(3)));
    EXPECT_EQ(State.Play.Score, 50);
}

TEST_F(VariablesTest, ClassifiedAndPlainFormsAgree) {
    // The class depends on the name alone, by case, and holds the field and the game variable
    // separately. Which of them applies is settled later, by the owner.
    const NameClass x = ClassifyName("x");
    EXPECT_EQ(x.Field, InstanceField::X);
    EXPECT_EQ(x.Game, GameVariable::None);
    const NameClass s = ClassifyName("score");
    EXPECT_EQ(s.Game, GameVariable::Score);
    EXPECT_EQ(ClassifyName("X").Field, InstanceField::None);
    Self->Y = 3;
    RValue v;
    // This form takes a class worked out beforehand, so it must belong to the very name passed
    // with it.
    EXPECT_TRUE(GetVariable(*Self, *Other, ownerNone, "y", ClassifyName("y"), v));
    EXPECT_EQ(v.Number, 3);
}

}  // namespace
