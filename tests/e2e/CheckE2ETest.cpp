// --check and --info-text through the built player, and what a play finds broken in a game:
// pictures that cannot be decoded, rooms that cannot be shown.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <filesystem>
#include <string>

#include "support/FileText.h"
#include "support/GameFixture.h"
#include "support/ImageFiles.h"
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
    // Code that does not parse and a placement of object 5 of 1; no image1.gif for an object
    // that draws nothing, which is only a note.
    WriteGame(Game, "x := (1 +", "1\nOnly\n0\n\n0\n0\n1000\n\n2 2\n8\n2\n0 0 1\n1 1 5\n\n");
    PlayerRun run = RunPlayer({"--check", Game.Folder()});
    EXPECT_EQ(run.ExitCode, 3) << run.Out << run.Err;
    for (const char* problem :
         {"problem: object 1 \"walker\", create event, action 1: in code at line 1 pos ",
          "problem: room 1 \"Only\", placement 2 at cell (1, 1) names object 5, but the game "
          "has 1 objects\n",
          "note: object 1 \"walker\": placed in room 1 \"Only\" but has no sprite (image1.gif is "
          "missing) and no draw event, so it is never seen\n",
          "verdict: the game loads with 2 problems\n"})
        EXPECT_NE(run.Out.find(problem), std::string::npos) << problem << "\n" << run.Out;
}

TEST_F(CheckE2E, TheDemoPassesItsOwnCheck) {
    PlayerRun run = RunPlayer(
        {"--check", (std::filesystem::path(KESSARY_SOURCE_DIR) / "Games" / "LanternGarden").string()});
    EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
    EXPECT_EQ(run.Out.find("problem: "), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("verdict: the game loads with no problem\n"), std::string::npos);
}

// A rooms file that announces two rooms and holds one: room 2 reads as zeros. The game loads
// and plays; going to room 2 ends it with an error, and its end writes the stored values.
TEST_F(CheckE2E, ARoomsFileThatEndsEarlyPlaysUntilTheMissingRoom) {
    WriteGame(Game, "begin write(1, 5); goto_room(2) end",
              "2\nOnly\n0\n\n0\n0\n1000\n\n2 2\n8\n1\n0 0 1\n\n");
    const std::string log = Game.Games() + "log";
    PlayerRun play = RunPlayer({"--headless", "--fast", "--steps", "50", "--dialog-log", log,
                                Game.Folder()});
    const std::string problem =
        "room 2 \"\" is 0 x 0 pixels (0 x 0 cells of 0); each side must be 1 to 16384 pixels and "
        "the room at most 16777216 pixels";
    EXPECT_EQ(play.ExitCode, 0) << play.Err;
    EXPECT_NE(play.Err.find("kessary: " + problem + "\n"), std::string::npos) << play.Err;
    EXPECT_EQ(ReadFile(log), "fatal\tFATAL ERROR: " + problem + ". The game ends.\n");
    EXPECT_NE(Game.Read("iodata").find("1 0  5.0"), std::string::npos) << Game.Read("iodata");
    PlayerRun check = RunPlayer({"--check", Game.Folder()});
    EXPECT_EQ(check.ExitCode, 3) << check.Out << check.Err;
    EXPECT_NE(check.Out.find("problem: " + problem + "\n"), std::string::npos) << check.Out;
}

TEST_F(CheckE2E, AGameThatDoesNotLoadExitsOne) {
    Game.Write("objects", "version 1.4\nlots\n");
    Game.Write("rooms", kOneRoom);
    Game.Write("sounds", "0\n");
    PlayerRun run = RunPlayer({"--check", Game.Folder()});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err, "");
}

// A PNG file whose header claims width x height pixels, with no pixels after it.
std::string PngHeader(uint32_t width, uint32_t height) {
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (uint32_t side : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>(side >> shift & 0xFF);
    return png + std::string("\x08\x06\0\0\0\0\0\0\0", 9);
}

TEST_F(CheckE2E, AnUndecodableBackgroundIsNamedOnceWithItsReason) {
    QImage blue(32, 32, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(blue.save(&buffer, "PNG"));
    struct Case {
        const char* File;
        std::string Bytes;
        const char* Reason;
    };
    const Case cases[] = {
        {"sky.bmp", "BM not a bitmap", "the header is cut short"},
        {"sky.ico", IconFile({{0, 0, PngHeader(100000, 100000)}}),
         "100000 x 100000 pixels are more than a picture may have"},
        {"sky.ico", IconFile({}), "the icon holds no image"},
        {"sky.ico", IconFile({{32, 32, png.left(png.size() / 2).toStdString()}}),
         "its PNG image cannot be decoded"},
        {"sky.ico", "not an icon", "not an icon file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Reason);
        WriteGame(Game, "end_game()",
                  std::string("1\nOnly\n0\n") + c.File + "\n1\n0\n1000\n\n2 2\n8\n1\n0 0 1\n\n");
        Game.Write(c.File, c.Bytes, true);
        const std::string named = std::string("room 1 \"Only\": background ") + c.File +
                                  " cannot be shown: " + c.Reason + "\n";
        PlayerRun play = RunPlayer({"--headless", "--fast", Game.Folder()});
        EXPECT_EQ(play.ExitCode, 0) << play.Err;
        const size_t at = play.Err.find("kessary: " + named);
        EXPECT_NE(at, std::string::npos) << play.Err;
        EXPECT_EQ(play.Err.find(named, at + named.size()), std::string::npos) << "once: " << play.Err;
        PlayerRun check = RunPlayer({"--check", Game.Folder()});
        EXPECT_NE(check.Out.find("problem: " + named), std::string::npos) << check.Out;
    }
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
