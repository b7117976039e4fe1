// --check: the summary of a game and each kind of problem it names.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "runtime/GameCheck.h"
#include "state/GameLoader.h"
#include "state/GameState.h"
#include "support/GameFixture.h"
#include "support/ImageFiles.h"

namespace {

// One action as the objects file holds it; an argument left empty still takes up its line.
struct ActionLine {
    int Kind;
    std::string Arg1, Arg2;
};

// An objects file of one active object "ball" whose step event holds actions.
std::string Objects(const std::vector<ActionLine>& step, const std::string& drawCode = "") {
    // The pair "1 1" after the name marks ball as solid and active; wall, with "1 0", is solid but
    // inactive.
    std::string file = "version 1.4\n2\nball\n1 1\n";
    // Writes an event's slot number and action count, then four lines for each action: the kind
    // line, both arguments and a closing 1. The count has to match the actions that follow, since
    // the loader reads by position.
    auto list = [&](int slot, const std::vector<ActionLine>& actions) {
        file += std::to_string(slot) + " " + std::to_string(actions.size()) + "\n";
        for (const ActionLine& a : actions)
            file += std::to_string(a.Kind) + " -1 0\n" + a.Arg1 + "\n" + a.Arg2 + "\n1\n";
    };
    // Slot 3 is the step event and slot 9 the draw event. An empty event is left out altogether,
    // so Objects({}) gives a ball with no actions.
    if (!step.empty()) list(3, step);
    if (!drawCode.empty()) list(9, {{811, drawCode, ""}});
    // The first -1 ends ball's list of slots, and wall follows with an empty list of its own.
    return file + "-1\n\nwall\n1 0\n-1\n\n";
}

// One room of 20 x 15 cells of 32 pixels at speed 30, with ball in cell (0, 0) and wall in cell
// (5, 3). The leading "1\n" is the room count; tests write kRooms + 2 to skip it and put the room
// under another count.
const char* const kRooms = "1\nfirst\n12632256\n\n0\n0\n30\n\n20 15\n32\n2\n0 0 1\n5 3 2\n\n";
const char* const kSounds = "1\n\njump\njump.wav\n0\n";

class GameCheckTest : public GameFixture {
protected:
    // The table tests call this again for each case, so a sprite or sound that an earlier case
    // removed or spoiled is written anew.
    void SetUp() override {
        GameFixture::SetUp();
        UseFolder();
        EnsureSprite("image1.gif");
        EnsureSprite("image2.gif");
        Game.Write("jump.wav", "x");
    }
    void EnsureSprite(const std::string& name) {
        GifFrame frame;
        frame.Width = 3;
        frame.Height = 2;
        // Six palette indices, row by row, for 3 x 2 pixels: the top row is 0 1 0 and the bottom
        // row 1 1 1.
        frame.Indices = {0, 1, 0, 1, 1, 1};
        ASSERT_TRUE(WriteGif(Game.Folder() + "/" + name, 3, 2, {0x000000, 0x0000FF}, {frame}));
    }
    // Writes the three files, loads them into a fresh state and returns the check. The order
    // matters: the folder is set again after the state is replaced, and CheckLoadedGame takes no
    // argument because it reports on what LoadGame has just loaded.
    GameCheck Check(const std::string& objects, const std::string& rooms = kRooms,
                    const std::string& sounds = kSounds) {
        Game.Write("objects", objects);
        Game.Write("rooms", rooms);
        Game.Write("sounds", sounds);
        FreshGameState();
        UseFolder();
        LoadGame(LoadMode::Check);
        return CheckLoadedGame();
    }
};

TEST_F(GameCheckTest, SummaryGivesALineAPieceAndAVerdict) {
    const GameCheck check = Check(Objects({{102, "", ""}}));
    const CObject& ball = State.Loaded.TheObjects.Get(1);
    // The box is taken from the loaded ball rather than written out, so this test does not fix how
    // it is worked out. The same text serves for wall, whose sprite has the same pixels.
    const std::string box = std::to_string(ball.BoxLeft) + ".." + std::to_string(ball.BoxRight) +
                            " x " + std::to_string(ball.BoxTop) + ".." +
                            std::to_string(ball.BoxBottom);
    // The whole report is compared, which also fixes its order: objects, rooms, sounds, verdict.
    // The room's colour 12632256 appears in hexadecimal as 0xC0C0C0.
    EXPECT_EQ(check.Report,
              "object 1 \"ball\": sprite 3x2, 1 subimages, box " + box +
                  ", solid, active, actions in slots 3\n"
                  "object 2 \"wall\": sprite 3x2, 1 subimages, box " +
                  box +
                  ", solid, inactive, no actions\n"
                  "room 1 \"first\": 20x15 cells of 32 pixels, speed 30, colour 0xC0C0C0, 2 "
                  "placements\n"
                  "sound 1 \"jump\": jump.wav, exists\n"
                  "verdict: the game loads with no problem\n");
    EXPECT_EQ(check.Problems, 0);
}

TEST_F(GameCheckTest, EachProblemIsNamed) {
    // The only placement names object 7 in a game that has two objects.
    const std::string badRoom = "1\nfirst\n12632256\n\n0\n0\n30\n\n20 15\n32\n1\n0 0 7\n\n";
    const std::string backRoom = "1\nfirst\n0\nsky.bmp\n1\n0\n30\n\n20 15\n32\n0\n\n";
    struct Case {
        const char* Name;
        std::string Objects, Rooms, Sounds;
        std::function<void(TempGameFolder&)> Prepare;
        std::string Problem;
    };
    const std::string none;
    // Each case breaks one thing and leaves the rest valid, so exactly one problem is expected.
    // The room that cannot be shown comes from a count of 2 with data for one room: the second is
    // read with no name and zero sizes.
    const Case cases[] = {
        {"undecodable sprite", Objects({}), kRooms, kSounds,
         [](TempGameFolder& g) { g.Write("image1.gif", "GIF89a", true); },
         "problem: object 1 \"ball\": sprite image1.gif cannot be shown: "},
        {"missing background", Objects({}), backRoom, kSounds, nullptr,
         "problem: room 1 \"first\": background sky.bmp is missing"},
        {"undecodable background", Objects({}), backRoom, kSounds,
         [](TempGameFolder& g) { g.Write("sky.bmp", "BM", true); },
         "problem: room 1 \"first\": background sky.bmp cannot be shown: "},
        {"room that cannot be shown", Objects({}), std::string("2\n") + (kRooms + 2), kSounds,
         nullptr,
         "problem: room 2 \"\" is 0 x 0 pixels (0 x 0 cells of 0); each side must be 1 to 16384 "
         "pixels and the room at most 16777216 pixels\n"},
        {"missing sound", Objects({}), kRooms, kSounds,
         [](TempGameFolder& g) { std::filesystem::remove(g.Folder() + "/jump.wav"); },
         "problem: sound 1 \"jump\": jump.wav is missing"},
        {"unknown object placed", Objects({}), badRoom, kSounds, nullptr,
         "problem: room 1 \"first\", placement 1 at cell (0, 0) names object 7, but the game "
         "has 2 objects"},
        {"code that does not parse", Objects({{811, "x := (1 +", ""}}), kRooms, kSounds, nullptr,
         "problem: object 1 \"ball\", step event, action 1: in code at line 1 pos "},
        {"draw code that does not parse", Objects({}, "if then"), kRooms, kSounds, nullptr,
         "problem: object 1 \"ball\", draw event, action 1: in code at line 1 pos "},
        {"expression that does not parse", Objects({{111, "3 *", ""}}), kRooms, kSounds, nullptr,
         "problem: object 1 \"ball\", step event, action 1: in expression at pos "},
        {"second coordinate that does not parse", Objects({{104, "1", "2 +"}}), kRooms, kSounds,
         nullptr, "problem: object 1 \"ball\", step event, action 1: in expression at pos "},
        {"unknown action kind", Objects({{999, "", ""}}), kRooms, kSounds, nullptr,
         "problem: object 1 \"ball\", step event, action 1: there is no action of kind 999"},
        {"sound that is not there", Objects({{401, "7", ""}}), kRooms, kSounds, nullptr,
         "problem: object 1 \"ball\", step event, action 1: there is no sound 7 (the game has "
         "1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        // Prepare runs after SetUp has written the good files and before Check loads them; it is
        // null where the text files alone cause the problem.
        if (c.Prepare) c.Prepare(Game);
        const GameCheck check = Check(c.Objects, c.Rooms, c.Sounds);
        // Only part of the line is looked for, since some problems go on with a decoder's or
        // parser's own message.
        EXPECT_NE(check.Report.find(c.Problem), std::string::npos) << check.Report;
        EXPECT_EQ(check.Problems, 1) << check.Report;
        EXPECT_NE(check.Report.find("verdict: the game loads with 1 problem\n"), std::string::npos);
    }
}

// A game may well have objects without a sprite: only one placed in a room that draws
// nothing there is worth a note, and no note counts in the verdict.
TEST_F(GameCheckTest, AMissingSpriteIsANoteWhereItMayBeAMistake) {
    const std::string note =
        "note: object 1 \"ball\": placed in room 1 \"first\" but has no sprite (image1.gif is "
        "missing) and no draw event, so it is never seen\n";
    const std::string ballNotPlaced = "1\nfirst\n12632256\n\n0\n0\n30\n\n20 15\n32\n1\n0 0 2\n\n";
    // A room without placements is put in front of the usual one, so ball is first met in room 2
    // and the note must give that number.
    const std::string ballInRoomTwo = "2\nhall\n12632256\n\n0\n0\n30\n\n20 15\n32\n0\n\n" +
                                      std::string(kRooms + 2);
    struct Case {
        const char* Name;
        std::string Objects, Rooms, Note;
    };
    const Case cases[] = {
        {"placed, drawing nothing", Objects({}), kRooms, note},
        {"placed in a later room", Objects({}), ballInRoomTwo,
         "note: object 1 \"ball\": placed in room 2 \"first\" but"},
        {"placed, with a draw event", Objects({}, "draw_rectangle(0, 0, 4, 4)"), kRooms, ""},
        {"never placed", Objects({}), ballNotPlaced, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        // SetUp has just written this sprite, so it has to be removed after that call and before
        // Check loads the game.
        std::filesystem::remove(Game.Folder() + "/image1.gif");
        const GameCheck check = Check(c.Objects, c.Rooms);
        EXPECT_EQ(check.Problems, 0) << check.Report;
        EXPECT_NE(check.Report.find("verdict: the game loads with no problem\n"), std::string::npos);
        // An empty Note means that the report may hold no note at all, which is stricter than the
        // absence of one particular text.
        if (c.Note.empty())
            EXPECT_EQ(check.Report.find("note: "), std::string::npos) << check.Report;
        else
            EXPECT_NE(check.Report.find(c.Note), std::string::npos) << check.Report;
    }
}

// The check names the sprite file the loader looked for: the GIF, and only in the old layout
// a BMP that is there in its place. A missing one is never a problem.
TEST_F(GameCheckTest, SpritesAreLookedForAsTheLoaderDoes) {
    // The old layout has no version line and no -1 to end the slots; the version line is what sets
    // the new one apart.
    const std::string oldLayout = "1\n\nwall\n1 0\n\n";
    const std::string newLayout = "version 1.4\n1\nwall\n1 0\n-1\n\n";
    const std::string emptyRoom = "1\nfirst\n12632256\n\n0\n0\n30\n\n20 15\n32\n0\n\n";
    struct Case {
        const char* Name;
        std::string Objects;
        bool Bitmap;
        std::string Line;
    };
    const Case cases[] = {
        {"old layout, bitmap", oldLayout, true, "sprite 2x1, 1 subimages"},
        {"old layout, neither", oldLayout, false, "sprite image1.gif missing"},
        {"new layout, bitmap", newLayout, true, "sprite image1.gif missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        std::filesystem::remove(Game.Folder() + "/image1.gif");
        // An earlier case may have left its bitmap behind. Removing both files lets the case alone
        // decide what the loader finds; remove does not fail when there is nothing to delete.
        std::filesystem::remove(Game.Folder() + "/image1.bmp");
        // One row of two pixels gives a 2x1 sprite, which cannot be mistaken for the 3x2 GIF that
        // SetUp writes.
        if (c.Bitmap) Game.Write("image1.bmp", Bmp24({{0x0000FF, 0x00FF00}}), true);
        const GameCheck check = Check(c.Objects, emptyRoom);
        // The comma ends the sprite part of the line, so extra words after the expected text would
        // not match.
        EXPECT_NE(check.Report.find("object 1 \"wall\": " + c.Line + ","), std::string::npos)
            << check.Report;
        EXPECT_EQ(check.Problems, 0) << check.Report;
    }
}

TEST_F(GameCheckTest, ValidScriptsAndStopAllSoundsAreNoProblems) {
    // Kind 401 with 0 stops all sounds, so 0 must not be looked up as a sound number the way 7 is
    // in the table of problems.
    const GameCheck check = Check(
        Objects({{811, "x := 1; if x > 0 then y := 2", ""}, {401, "0", ""}, {111, "2 * 3", ""}}));
    EXPECT_EQ(check.Problems, 0) << check.Report;
}

}  // namespace
