// The player run as a program: command line, start-up, input, end of the game, exit codes.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/FileText.h"
#include "support/GameFixture.h"
#include "support/RunPlayer.h"

namespace fs = std::filesystem;

namespace {

// One action record: kind, applies to self, relative flag, two argument lines, object 1.
std::string Action(int kind, const std::string& arg1, int relative = 0) {
    // The second argument line is always empty. Action(501, "1", 1) gives "501 -1 1", "1", an
    // empty line and "1", each ended by a newline.
    return std::to_string(kind) + " -1 " + std::to_string(relative) + "\n" + arg1 + "\n\n1\n";
}

// Puts exactly one action in the slot. The action must end with its own newline, because callers
// append the next slot directly behind it.
std::string Slot(int slot, const std::string& action) {
    return std::to_string(slot) + "\n1\n" + action;
}

// A single statement without a separator at its end, so a script that goes on after it adds the #
// itself. In the first room it shows "room 1 64x48".
const std::string ShowRoom =
    "show_message(\"room \" + string(room) + \" \" + string(roomwidth) + \"x\" + "
    "string(roomheight))";

// Room 1 (64 x 48, red) holds a mover whose alarm leads to room 2 (100 x 40, green), where
// an ender's alarm ends the game. The mover reports the mouse, the A key held and pressed.
void WriteWalkGame(const TempGameFolder& game) {
    std::string objects = "version 1.4\n2\nmover\n0 1\n";
    // The alarm set to 2 fires in the second step, so a play of one step never leaves room 1. The
    // write gives the game a stored value to save.
    objects += Slot(0, Action(811, "{" + ShowRoom + "#write(7, room)#alarm := 2}"));
    objects +=
        Slot(3, Action(811,
                       "{if mousebutton = 1 then show_message(\"click \" + string(mousex) + "
                       "\",\" + string(mousey))#if check_key(65) then show_message(\"held\")}"));
    // The slot of a key is 10 plus its code, so A, code 65, has slot 75.
    objects += Slot(10 + 65, Action(411, "key A"));
    // The relative flag makes the argument an offset: one room further, from room 1 to room 2.
    objects += Slot(2, Action(501, "1", 1));
    objects += "-1\n\nender\n0 1\n";
    objects += Slot(0, Action(811, "{" + ShowRoom + "#alarm := 2}"));
    objects += Slot(2, Action(511, ""));
    objects += "-1\n\n";
    game.Write("objects", objects);
    // Sizes are cells times cell size: 4 x 3 of 16 make 64 x 48, and 5 x 2 of 20 make 100 x 40.
    // Colours keep red in the lowest byte, so 255 is red and 65280, 0xFF00, is green. The last
    // line of each room places its object: 1 is the mover, 2 the ender.
    game.Write("rooms",
               "2\n"
               "First\n255\n\n0\n0\n1000\n\n4 3\n16\n1\n0 0 1\n\n"
               "Second\n65280\n\n0\n0\n1000\n\n5 2\n20\n1\n1 1 2\n\n");
    game.Write("sounds", "0\n");
}

// A test must write its game into the folder before it calls Play, which only starts the player.
// Log then reads what that run left behind.
class ShellE2E : public ::testing::Test {
protected:
    std::string File(const std::string& name) const { return Game.Games() + name; }
    // Runs the player on the game headless and fast, with the dialog log and a screenshot.
    PlayerRun Play(std::vector<std::string> args) {
        args.insert(args.begin(), {"--headless", "--fast", "--dialog-log", File("log"),
                                   "--screenshot", File("shot.png")});
        // The folder goes last, behind the options of the caller, so a test passes options only.
        args.push_back(Game.Folder());
        return RunPlayer(args);
    }
    std::vector<std::string> Log() const { return Lines(ReadFile(File("log"))); }

    TempGameFolder Game;
};

TEST_F(ShellE2E, PlaysRoomsInOrderAndEndsWithTheLastRoomOnScreen) {
    WriteWalkGame(Game);
    PlayerRun run = Play({});
    ASSERT_FALSE(run.TimedOut);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(Log(), (std::vector<std::string>{"message\troom 1 64x48", "message\troom 2 100x40"}));
    QImage shot(QString::fromStdString(File("shot.png")));
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), QSize(100, 40));
    // The mask drops the alpha channel; the green is that of the second room.
    EXPECT_EQ(shot.pixel(0, 0) & 0xFFFFFF, 0x00FF00u);
    EXPECT_NE(Game.Read("iodata"), "") << "the game-end clean-up wrote the stored values";
}

// Both ways of stopping must give the same result: the play ends in room 1 with exit code 0, and
// the stored values are still written.
TEST_F(ShellE2E, StepLimitAndCloseStopLikeTheWindowsCloseButton) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string input;
    };
    const Case cases[] = {
        {"steps", {"--steps", "1"}, ""},
        {"close", {}, "1 close\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteWalkGame(Game);
        // A file left by the first case would satisfy the last check of the second even if its
        // play wrote nothing.
        fs::remove(Game.Folder() + "/iodata");
        std::vector<std::string> args = c.args;
        if (!c.input.empty()) {
            std::ofstream(File("input")) << c.input;
            args.insert(args.end(), {"--input", File("input")});
        }
        PlayerRun run = Play(args);
        ASSERT_FALSE(run.TimedOut);
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        EXPECT_EQ(Log(), std::vector<std::string>{"message\troom 1 64x48"});
        EXPECT_EQ(QImage(QString::fromStdString(File("shot.png"))).size(), QSize(64, 48));
        EXPECT_NE(Game.Read("iodata"), "");
    }
}

TEST_F(ShellE2E, InputReachesTheGameThroughTheWindowsHandlers) {
    WriteWalkGame(Game);
    // The first number is the step before which the event arrives. The move to 5,6 comes before
    // the press at 10,20, and the logged click must have the position of the press.
    std::ofstream(File("input")) << "1 key-down 65\n"
                                    "1 mouse-move 5 6\n"
                                    "2 key-up 65\n"
                                    "2 mouse-down 1 10 20\n"
                                    "3 mouse-up 1 11 21\n"
                                    "3 key-down 112\n";
    PlayerRun run = Play({"--steps", "3", "--input", File("input")});
    ASSERT_FALSE(run.TimedOut);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    // Step 1: the key event and the held key; step 2: the click (the key is up), then the
    // alarm's room change; step 3 in room 2: F1 shows the information window, and records
    // no key.
    EXPECT_EQ(Log(), (std::vector<std::string>{"message\troom 1 64x48", "message\tkey A",
                                               "message\theld", "message\tclick 10,20",
                                               "message\troom 2 100x40", "info\tHelp for Game"}));
}

TEST_F(ShellE2E, AbortOfARunTimeErrorEndsTheGame) {
    struct Case {
        const char* answer;
        // The number of error dialogs expected in three steps.
        size_t errors;
    };
    for (const Case& c : {Case{"abort", 1}, Case{"ignore", 3}}) {
        SCOPED_TRACE(c.answer);
        // The unknown name is in the step slot, so the error returns in each step: abort ends the
        // game after the first, ignore lets all three happen.
        Game.Write("objects", "version 1.4\n1\nbroken\n0 1\n" +
                                  Slot(3, Action(811, "x := nosuch")) + "-1\n\n");
        Game.Write("rooms", "1\nOnly\n0\n\n0\n0\n1000\n\n2 2\n8\n1\n0 0 1\n\n");
        Game.Write("sounds", "0\n");
        // One answer for each step, so that the ignored errors do not run out of answers.
        std::ofstream(File("answers")) << c.answer << "\n" << c.answer << "\n" << c.answer << "\n";
        PlayerRun run = Play({"--steps", "3", "--answers", File("answers")});
        ASSERT_FALSE(run.TimedOut);
        // Even an aborted game is an ordinary end for the program; the error shows only in the
        // dialog log.
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        std::vector<std::string> log = Log();
        EXPECT_EQ(log.size(), c.errors);
        for (const std::string& line : log) EXPECT_EQ(line.rfind("error\tERROR: ", 0), 0u) << line;
    }
}

TEST_F(ShellE2E, CheckPrintsTheSummaryWithoutPlaying) {
    WriteWalkGame(Game);
    PlayerRun run = RunPlayer({"--check", Game.Folder()});
    EXPECT_EQ(run.ExitCode, 0) << "a game without sprites is only noted\n" << run.Err;
    // One object name and one room name, so the summary has to cover both files.
    EXPECT_NE(run.Out.find("mover"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("Second"), std::string::npos) << run.Out;
    // The game is written without this file, so its presence would mean that a play had run.
    EXPECT_FALSE(fs::exists(Game.Folder() + "/iodata")) << "nothing was played";
}

TEST_F(ShellE2E, LoadErrorsEndWithOneLineNamingTheFile) {
    struct Case {
        const char* name;
        const char* file;
        const char* content;  // nullptr: the file is removed
        const char* expected;
    };
    const Case cases[] = {
        {"missing rooms", "rooms", nullptr, "rooms: I/O error 2 (File not found)"},
        {"bad count", "objects", "version 1.4\nmany\n",
         "objects: I/O error 106 (Invalid numeric format)"},
    };
    for (const Case& c : cases) {
        for (bool check : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (check ? " --check" : ""));
            // Writes the whole game again each time, which brings back the file that the round
            // before removed or spoiled. The damage has to come after it.
            WriteWalkGame(Game);
            if (c.content)
                Game.Write(c.file, c.content);
            else
                fs::remove(Game.Folder() + "/" + c.file);
            // The same fault must be reported alike when the game is only checked and when it is
            // about to be played.
            PlayerRun run = check ? RunPlayer({"--check", Game.Folder()}) : Play({});
            ASSERT_FALSE(run.TimedOut);
            EXPECT_EQ(run.ExitCode, 1);
            std::vector<std::string> err = Lines(run.Err);
            // Requires a single line and guards the reads of err[0] below.
            ASSERT_EQ(err.size(), 1u) << run.Err;
            EXPECT_NE(err[0].find(c.expected), std::string::npos) << err[0];
            EXPECT_NE(err[0].find(Game.Folder()), std::string::npos) << err[0];
        }
    }
}

TEST_F(ShellE2E, BadCommandLinesExitWithTwo) {
    // A key event without its key code, so the file can be opened but not understood.
    std::ofstream(File("bad-input")) << "1 key-down\n";
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"--steps", "0"},
        {"--steps", "many"},
        {"--seed", "-1"},
        {"--input", File("no-such-file")},
        {"--input", File("bad-input")},
        {"--answers", File("no-such-file")},
        {"one", "two"},
        {"--volume", "101"},
        {"--volume", "-1"},
        {"--volume", "half"},
        {"--volume"},
    };
    for (const auto& args : cases) {
        // A case may have just one argument, as --bogus and the --volume without a value do, so
        // the second is added only if present.
        SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
        PlayerRun run = RunPlayer(args);
        EXPECT_EQ(run.ExitCode, 2);
        EXPECT_NE(run.Err, "");
    }
}

TEST_F(ShellE2E, NoGameBesideTheProgramCreatesGamesAndSaysSo) {
    // With no folder given, the player looks for games beside its own program. A copy in an empty
    // folder keeps this independent of what lies beside the built one, and the new Games folder
    // lands in the temporary one.
    const std::string exe = Game.Games() + "player/kessary";
    // Has to come first, since copy_file does not create missing folders.
    fs::create_directories(Game.Games() + "player");
    fs::copy_file(KESSARY_EXE, exe);
    PlayerRun run = RunPlayer({"--headless", "--dialog-log", File("log")}, kPlayerTimeout_ms, exe);
    ASSERT_FALSE(run.TimedOut);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(fs::is_directory(Game.Games() + "player/Games"));
    EXPECT_EQ(Log(), std::vector<std::string>{"message\tERROR: No game found to play."});
    // Searches instead of comparing, so other lines on the error output are allowed here.
    EXPECT_NE(run.Err.find("ERROR: No game found to play."), std::string::npos);
}

}  // namespace
