// --check and --info-text through the built player, and pictures that cannot be decoded in a
// play.
#include <gtest/gtest.h>

#include <string>

#include "support/GameFixture.h"
#include "support/RunPlayer.h"

namespace {

// One object "walker" with a code action in its create event, placed in one room.
void WriteGame(const TempGameFolder& game, const std::string& code, const std::string& rooms) {
    game.Write("objects", "version 1.4\n1\nwalker\n0 1\n0 1\n811 -1 0\n" + code + "\n\n1\n-1\n\n");
    game.Write("rooms", rooms);
    game.Write("sounds", "0\n");
}

const char* const kOneRoom = "1\nOnly\n0\n\n0\n0\n1000\n\n2 2\n8\n1\n0 0 1\n\n";

class CheckE2E : public ::testing::Test {
protected:
    TempGameFolder Game;
};

TEST_F(CheckE2E, ALintNamesEveryProblemAndExitsThree) {
    // No image1.gif, code that does not parse, and a placement of object 5 of 1.
    WriteGame(Game, "x := (1 +", "1\nOnly\n0\n\n0\n0\n1000\n\n2 2\n8\n2\n0 0 1\n1 1 5\n\n");
    PlayerRun run = RunPlayer({"--check", Game.Folder()});
    EXPECT_EQ(run.ExitCode, 3) << run.Out << run.Err;
    for (const char* problem :
         {"problem: object 1 \"walker\": sprite image1.gif is missing\n",
          "problem: object 1 \"walker\", create event, action 1: in code at line 1 pos ",
          "problem: room 1 \"Only\", placement 2 at cell (1, 1) names object 5, but the game "
          "has 1 objects\n",
          "verdict: the game loads with 3 problems\n"})
        EXPECT_NE(run.Out.find(problem), std::string::npos) << problem << "\n" << run.Out;
}

TEST_F(CheckE2E, AGameThatDoesNotLoadExitsOne) {
    Game.Write("objects", "version 1.4\nlots\n");
    Game.Write("rooms", kOneRoom);
    Game.Write("sounds", "0\n");
    PlayerRun run = RunPlayer({"--check", Game.Folder()});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err, "");
}

TEST_F(CheckE2E, AnUndecodableBackgroundIsNamedOnceWithItsReason) {
    WriteGame(Game, "end_game()", "1\nOnly\n0\nsky.bmp\n1\n0\n1000\n\n2 2\n8\n1\n0 0 1\n\n");
    Game.Write("sky.bmp", "BM not a bitmap", true);
    const std::string named = "room 1 \"Only\": background sky.bmp cannot be shown: ";
    PlayerRun play = RunPlayer({"--headless", "--fast", Game.Folder()});
    EXPECT_EQ(play.ExitCode, 0) << play.Err;
    const size_t at = play.Err.find(named);
    EXPECT_NE(at, std::string::npos) << play.Err;
    EXPECT_EQ(play.Err.find(named, at + 1), std::string::npos) << "once: " << play.Err;
    PlayerRun check = RunPlayer({"--check", Game.Folder()});
    EXPECT_NE(check.Out.find("problem: " + named), std::string::npos) << check.Out;
}

TEST_F(CheckE2E, InfoTextPrintsTheHelpTextInUtf8) {
    WriteGame(Game, "end_game()", kOneRoom);
    Game.Write("help.rtf",
               "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 Arial;}}\\f0 "
               "\\'d3\\'d5\\'c2\\'c0\\'cb\\'c0\\par}",
               true);
    PlayerRun run = RunPlayer({"--info-text", Game.Folder()});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_NE(run.Out.find("УХВАЛА"), std::string::npos) << run.Out;
}

}  // namespace
