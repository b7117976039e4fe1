// Objects: the three layouts of the objects file, sprites and event slots.
#include <gtest/gtest.h>

#include "game/GameObject.h"
#include "platform/TextFile.h"
#include "state/GameState.h"
#include "support/GameFixture.h"
#include "support/ImageFiles.h"

namespace {

// One action record (four lines) of kind k.
std::string Action(int kind) {
    // Target -1, not relative, two empty arguments and object argument 1 are the same for each
    // record, so a test can tell records apart by Kind alone.
    return std::to_string(kind) + " -1 0\n\n\n1\n";
}

class ObjectTest : public GameFixture {
protected:
    void SetUp() override {
        // This override replaces the base version, so the base setup has to be called by hand, and
        // it comes before UseFolder.
        GameFixture::SetUp();
        UseFolder();
    }
    // Errors from the loader pass straight through, so tests can expect them from Load itself. The
    // second argument is the folder in which the sprite files are found.
    void Load(const std::string& objects) {
        Game.Write("objects", objects);
        State.Loaded.TheObjects.LoadFromFile(Game.Folder() + "/objects", Game.Folder());
    }
    void WriteGif(const std::string& name, int width, int height) {
        GifFrame frame;
        frame.Width = width;
        frame.Height = height;
        // Each pixel gets palette index 1, the white entry, so the frame is one even area.
        frame.Indices.assign(width * height, 1);
        // The leading :: reaches the global function, which this method's own name would hide. A
        // failed ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(
            ::WriteGif(Game.Folder() + "/" + name, width, height, {0x000000, 0xFFFFFF}, {frame}));
    }
};

TEST_F(ObjectTest, VersionOneFourExample) {
    // After the version line come the object count, then the name, the solid and active flags, and
    // pairs of slot and action list until -1. Slot and count stand on separate lines here and
    // share one line in other tests; both forms load.
    Load("version 1.4\n1\nball\n1 1\n0\n1\n104 -1 1\n4\n0\n1\n-1\n\n");
    ASSERT_EQ(State.Loaded.TheObjects.Count(), 1);
    CObject& ball = State.Loaded.TheObjects.Get(1);
    EXPECT_EQ(ball.Name, "ball");
    EXPECT_TRUE(ball.Solid);
    EXPECT_TRUE(ball.Active);
    EXPECT_EQ(ball.Events.size(), 1u);
    ASSERT_EQ(ball.CreateEvent().Count(), 1);
    EXPECT_EQ(ball.CreateEvent().Get(1).Kind, 104);
    EXPECT_EQ(ball.CreateEvent().Get(1).Arg1, "4");
    // -1 means that nobody has yet worked out whether the object has collision actions;
    // HasObjectCollisionEvents replaces it with 0 or 1.
    EXPECT_EQ(ball.CollisionFlag, -1);
    EXPECT_EQ(ball.Image->Count(), 0);
}

TEST_F(ObjectTest, OldLayoutExample) {
    // The old layout has no slot numbers for its first six lists: they fill slots 0 to 5 in order,
    // each followed by a blank line. The two -1 lines close the key section and the object
    // collision section.
    Load("1\n\nwall\n1 1\n\n0\n\n0\n\n0\n\n0\n\n0\n\n0\n\n-1\n\n-1\n\n");
    ASSERT_EQ(State.Loaded.TheObjects.Count(), 1);
    CObject& wall = State.Loaded.TheObjects.Get(1);
    EXPECT_EQ(wall.Name, "wall");
    EXPECT_TRUE(wall.Solid);
    EXPECT_TRUE(wall.Active);
    for (int32_t slot : {0, 1, 2, 3, 4, 5}) EXPECT_EQ(wall.GetEvent(slot).Count(), 0);
    // An old-layout object without collision entries has the answer 0 after loading, where the
    // versioned example above still has -1.
    EXPECT_EQ(wall.CollisionFlag, 0);
}

TEST_F(ObjectTest, OldLayoutSections) {
    // Key 65, the draw code 128, a collision with object 3; then an inactive object.
    Load("2\n\nhero\n0 1\n\n1\n" + Action(311) + "\n0\n\n0\n\n1\n" + Action(102) +
         "\n0\n\n0\n\n65 1\n" + Action(103) + "128 1\n" + Action(411) + "-1\n\n3 1\n" +
         Action(312) + "-1\n\n\nwall\n1 0\n\n");
    ASSERT_EQ(State.Loaded.TheObjects.Count(), 2);
    CObject& hero = State.Loaded.TheObjects.Get(1);
    EXPECT_FALSE(hero.Solid);
    EXPECT_EQ(hero.CreateEvent().Get(1).Kind, 311);
    // The step event is slot 3, so it comes from the fourth of the six unnumbered lists.
    EXPECT_EQ(hero.StepEvent().Get(1).Kind, 102);
    // Key codes are shifted by 10, so key 65 lands in slot 75. Code 128 is the exception and goes
    // to the draw event instead of slot 138.
    EXPECT_EQ(hero.GetEvent(75).Get(1).Kind, 103);
    EXPECT_EQ(hero.DrawEvent().Get(1).Kind, 411);
    // Collisions are stored from slot 140 on, by object number: object 3 gives 140 + 3 = 143. As
    // that is the highest slot used, Events holds 144 lists.
    EXPECT_EQ(hero.GetEvent(143).Get(1).Kind, 312);
    EXPECT_EQ(hero.Events.size(), 144u);
    EXPECT_EQ(hero.CollisionFlag, -1);
    EXPECT_TRUE(hero.HasObjectCollisionEvents());
    EXPECT_EQ(hero.CollisionFlag, 1);
    CObject& wall = State.Loaded.TheObjects.Get(2);
    EXPECT_EQ(wall.Name, "wall");
    EXPECT_FALSE(wall.Active);
    // An inactive object has no event sections in the old layout, so the loader must not look for
    // any after its flags.
    EXPECT_TRUE(wall.Events.empty());
}

TEST_F(ObjectTest, VersionLines) {
    struct Case {
        const char* name;
        std::string file;
        bool readable;
        int secondSteps;  // actions in the step event of object 2
    };
    // In both bodies object a is inactive. Version 1.3 gives it one line to skip and no events,
    // while version 1.4 gives it an event section that is closed at once by -1. Mixing up the two
    // rules would put the reader out of step before object b.
    const std::string body13 = "2\na\n1 0\nskipped\nb\n0 1\n3 1\n" + Action(312) + "-1\n\n";
    const std::string body14 = "2\na\n1 0\n-1\n\nb\n0 1\n3 1\n" + Action(312) + "-1\n\n";
    const Case cases[] = {
        {"1.3: only active objects have events", "version 1.3\n" + body13, true, 1},
        {"1.4: every object has events", "version 1.4\n" + body14, true, 1},
        {"capital V is no version line", "Version 1.4\n" + body14, false, 0},
        {"trailing blank is no version line", "version 1.4 \n" + body14, false, 0},
        {"version 1.5 is no version line", "version 1.5\n" + body14, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.readable) {
            // When the first line matches no known version, it has to be the object count of the
            // old layout, and a word there raises IOError.
            EXPECT_THROW(Load(c.file), IOError);
            continue;
        }
        Load(c.file);
        ASSERT_EQ(State.Loaded.TheObjects.Count(), 2);
        EXPECT_EQ(State.Loaded.TheObjects.Get(1).Name, "a");
        EXPECT_TRUE(State.Loaded.TheObjects.Get(1).Events.empty());
        EXPECT_EQ(State.Loaded.TheObjects.Get(2).Name, "b");
        EXPECT_EQ(State.Loaded.TheObjects.Get(2).StepEvent().Count(), c.secondSteps);
    }
}

TEST_F(ObjectTest, VersionedSlotsInAnyOrderTheLaterWins) {
    // Slot 9 comes twice with slot 5 between, so slots need not rise. The second list replaces the
    // first, which is why one action is left and not two. Slot 141 is the collision with object 1
    // (140 + 1).
    Load("version 1.4\n1\nx\n1 0\n9 1\n" + Action(801) + "5 0\n9 1\n" + Action(811) + "141 1\n" +
         Action(601) + "-1\n\n");
    CObject& x = State.Loaded.TheObjects.Get(1);
    EXPECT_EQ(x.DrawEvent().Get(1).Kind, 811);
    EXPECT_EQ(x.DrawEvent().Count(), 1);
    EXPECT_TRUE(x.HasObjectCollisionEvents());
}

TEST_F(ObjectTest, SpriteFiles) {
    // Object 1 has both kinds of sprite, told apart by width: 4 for the GIF and 2 for the bitmap.
    // The GIF wins. Object 2 falls back to its bitmap, and object 3 is found although its file
    // name is in capitals.
    WriteGif("image1.gif", 4, 3);
    Game.Write("image1.bmp", Bmp24({{0, 0}, {0, 0}}), true);
    Game.Write("image2.bmp", Bmp24({{0, 0}, {0, 0}}), true);
    WriteGif("IMAGE3.GIF", 5, 6);
    const std::string objects = "3\n\na\n1 0\n\n\nb\n1 0\n\n\nc\n1 0\n\n";
    Load(objects);
    EXPECT_EQ(State.Loaded.TheObjects.Get(1).Image->Width, 4);
    EXPECT_EQ(State.Loaded.TheObjects.Get(2).Image->Width, 2);
    EXPECT_EQ(State.Loaded.TheObjects.Get(3).Image->Width, 5);
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const CObject& o = State.Loaded.TheObjects.Get(n);
        EXPECT_EQ(o.Image->Count(), 1);
        int32_t l, r, b, t;
        o.Image->GetBoundingBox(l, r, b, t);
        // The object keeps its own copy of the sprite's box. GetBoundingBox hands out bottom
        // before top, which is easy to swap.
        EXPECT_EQ(o.BoxLeft, l);
        EXPECT_EQ(o.BoxRight, r);
        EXPECT_EQ(o.BoxBottom, b);
        EXPECT_EQ(o.BoxTop, t);
    }
    // The newer layouts know no bitmap sprites.
    Load("version 1.3\n2\na\n1 0\n\nb\n1 0\n\n");
    EXPECT_EQ(State.Loaded.TheObjects.Get(1).Image->Width, 4);
    EXPECT_EQ(State.Loaded.TheObjects.Get(2).Image->Count(), 0);
    EXPECT_EQ(State.Loaded.TheObjects.Get(2).BoxRight, 0);
}

TEST_F(ObjectTest, EventSlotsGrowOnDemand) {
    CObject o;
    o.GetEvent(9);
    // Asking for slot 9 makes slots 0 to 9, hence ten lists. The slots in between get real empty
    // lists, so code that walks Events meets no null pointer.
    ASSERT_EQ(o.Events.size(), 10u);
    o.GetEvent(20);
    ASSERT_EQ(o.Events.size(), 21u);
    for (const auto& list : o.Events) {
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->Count(), 0);
    }
    EXPECT_EQ(&o.KeyEvent(10), o.Events[20].get());
    // Empty object collision lists are no object collision events.
    o.ObjectCollisionEvent(5);
    EXPECT_EQ(o.CollisionFlag, -1);
    EXPECT_FALSE(o.HasObjectCollisionEvents());
    EXPECT_EQ(o.CollisionFlag, 0);
    // Asking for a slot's actions makes no list and keeps the cached answer.
    CActionList& meeting = o.ObjectCollisionEvent(2);
    meeting.Items.push_back(std::make_unique<CAction>());
    EXPECT_TRUE(o.HasObjectCollisionEvents());
    EXPECT_EQ(o.ActionsOf(evObjectCollisionBase + 2), &meeting);
    EXPECT_EQ(o.CollisionFlag, 1);
    // Null comes back for a slot below 0, for one whose list exists but is empty (object 5), and
    // for one beyond the end.
    for (int64_t slot : {int64_t{-1}, int64_t{evObjectCollisionBase + 5}, int64_t{100000}})
        EXPECT_EQ(o.ActionsOf(slot), nullptr) << slot;
    const size_t lists = o.Events.size();
    EXPECT_EQ(o.ActionsOf(evObjectCollisionBase + 40), nullptr);
    EXPECT_EQ(o.Events.size(), lists);
    EXPECT_EQ(o.CollisionFlag, 1);
}

TEST_F(ObjectTest, LoadFailures) {
    // Nothing has written the file yet, so opening it fails and the list stays empty.
    EXPECT_THROW(State.Loaded.TheObjects.LoadFromFile(Game.Folder() + "/objects", Game.Folder()),
                 IOError);
    EXPECT_EQ(State.Loaded.TheObjects.Count(), 0);
    try {
        Load("version 1.4\n3\na\n1 1\n-1\n\nb\nx y\n");
        ADD_FAILURE();
    } catch (const IOError& e) {
        EXPECT_EQ(e.Code, 106);
    }
    // What was read stays; the rest keep their reset values.
    ASSERT_EQ(State.Loaded.TheObjects.Count(), 3);
    EXPECT_EQ(State.Loaded.TheObjects.Get(1).Name, "a");
    EXPECT_TRUE(State.Loaded.TheObjects.Get(1).Active);
    EXPECT_EQ(State.Loaded.TheObjects.Get(3).Name, "<new>");
}

TEST_F(ObjectTest, HostileFiles) {
    struct Case {
        const char* name;
        std::string file;
    };
    std::string manySlots = "version 1.4\n21\n";
    // Slot 99999 makes an object hold 100000 slots, and 21 such objects come to 2100000. The limit
    // under test is the sum over the file, not the size of one object.
    for (int i = 0; i < 21; ++i) manySlots += "o\n1 1\n99999 0\n-1\n\n";
    // The two old-layout numbers are chosen so that adding the slot base would leave the 32-bit
    // range: 2147483647 + 10 for the key and 2147483600 + 140 for the collision. The check has to
    // hold before such a sum is used as a slot.
    const Case refused[] = {
        {"huge object count", "version 1.4\n2000000000\n"},
        {"huge versioned slot", "version 1.4\n1\na\n1 1\n100001 0\n-1\n\n"},
        {"huge old key code", "1\n\na\n1 1\n\n0\n\n0\n\n0\n\n0\n\n0\n\n0\n\n2147483647 0\n"},
        {"huge old collision object",
         "1\n\na\n1 1\n\n0\n\n0\n\n0\n\n0\n\n0\n\n0\n\n-1\n\n2147483600 0\n-1\n\n"},
        {"too many slots in all", manySlots},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(Load(c.file), GameError);
    }
    // Files that end inside an event section load (the original would loop forever).
    const Case truncated[] = {
        {"versioned", "version 1.4\n1\nx\n1 1\n"},
        {"versioned after a list", "version 1.4\n1\nx\n1 1\n3 0"},
        {"old keys", "1\n\nx\n1 1\n\n0\n\n0\n\n0\n\n0\n\n0\n\n0\n\n"},
        {"old collisions", "1\n\nx\n1 1\n\n0\n\n0\n\n0\n\n0\n\n0\n\n0\n\n-1\n\n"},
    };
    for (const auto& c : truncated) {
        SCOPED_TRACE(c.name);
        // Numbers past the end read as 0 and never as the closing -1, so an event section must
        // also stop at the end of the file. Any exception here fails the test.
        Load(c.file);
        EXPECT_EQ(State.Loaded.TheObjects.Get(1).Name, "x");
    }
}

}  // namespace
