// The player as a person meets it: help, version, no display, folders that are no game,
// quick clicks, recorded plays replayed, and a folder of games played one after another.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/FileText.h"
#include "support/GameFixture.h"
#include "support/RunPlayer.h"
#include "support/TinyGames.h"

namespace fs = std::filesystem;

namespace {

// GoogleTest builds a new fixture for each test, so a test starts with its own Temp. File joins by
// plain concatenation and relies on Games() ending in a separator.
class SessionE2E : public ::testing::Test {
protected:
    std::string File(const std::string& name) const { return Temp.Games() + name; }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // player is started on it.
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(File(name), std::ios::binary) << text;
    }
    // Reads the file anew on each call, so it belongs after the player has ended.
    std::vector<std::string> Log() const { return Lines(ReadFile(File("log"))); }

    TempGameFolder Temp;
};

TEST_F(SessionE2E, HelpAndVersionAnswerOnStandardOutput) {
    for (const char* option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        PlayerRun run = RunPlayer({option});
        EXPECT_EQ(run.ExitCode, 0);
        EXPECT_EQ(run.Err, "");
        // rfind with position 0 can only match at the very start, so this tests a prefix without
        // scanning the whole help text.
        EXPECT_EQ(run.Out.rfind("Usage: kessary [options] [GAME_FOLDER]\n", 0), 0u) << run.Out;
        // Two spaces before and one after pin the whole option as the help prints it; a longer
        // option that merely begins the same does not count.
        for (const char* listed :
             {"--headless", "--steps <N>", "--fast", "--seed <N>", "--input <FILE>",
              "--answers <FILE>", "--dialog-log <FILE>", "--screenshot <FILE>", "--check",
              "--scale <N>", "--fullscreen", "--choose", "--record <FILE>", "--replay <FILE>",
              "-h, --help", "--version"})
            EXPECT_NE(run.Out.find(std::string("  ") + listed + " "), std::string::npos) << listed;
    }
    PlayerRun run = RunPlayer({"--version"});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out, "kessary 0.9.0\n");
}

// Naming xcb pins Qt to its X11 plugin, so the run cannot succeed by picking a platform that needs
// no display.
TEST_F(SessionE2E, WithoutADisplayOneLineSaysSo) {
    WriteTinyGame(Temp.Folder(), {});
    PlayerRun run = RunPlayer({Temp.Folder()}, kPlayerTimeout_ms, "",
                              {"QT_QPA_PLATFORM=xcb", "DISPLAY", "WAYLAND_DISPLAY"});
    EXPECT_EQ(run.ExitCode, 1);
    // The whole error output is compared, so one extra line, such as a warning from Qt, fails the
    // test too.
    EXPECT_EQ(run.Err, "cannot open a display; run with --headless to play without a window\n");
}

TEST_F(SessionE2E, AFolderThatIsNoGameIsNamedWithWhatIsMissing) {
    // This one file serves two cases: it is the path that is a file, and it leaves the folder
    // existing but without an objects file.
    Temp.Write("rooms", "0\n");
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    };
    const std::string folder = Temp.Folder();
    const Case cases[] = {
        {{folder + "/none"}, "Cannot play " + folder + "/none: there is no such folder.\n"},
        {{folder + "/rooms"},
         "Cannot play " + folder + "/rooms: it is a file, not a game folder.\n"},
        {{folder}, "Cannot play " + folder + ": it is not a game (it has no objects file).\n"},
        {{"--choose", folder + "/none"},
         "Cannot choose a game of " + folder + "/none: there is no such folder.\n"},
    };
    // The message repeats the path as it was given, so the expected texts are built from the same
    // folder string.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        PlayerRun run = RunPlayer(c.args);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Err, c.expected);
    }
}

// Exit code 2 means a command line that cannot be used; a folder that cannot be played gives 1.
// The wording is left open, and only some error text is required.
TEST_F(SessionE2E, BadUsesOfTheNewOptionsExitWithTwo) {
    Write("record", "seed 1\n");
    const std::vector<std::vector<std::string>> cases = {
        {"--scale", "0"},
        {"--scale", "9"},
        {"--scale", "two"},
        {"--replay", File("record"), "--seed", "3"},
        {"--replay", File("record"), "--input", File("record")},
        {"--replay", File("no-such-record")},
        {"--replay", File("log")},
        {"--choose", "--record", File("out")},
        {"--choose", "--check"},
        {"--record", File("no/such/folder/record"), "--headless", Temp.Folder()},
    };
    // The list above holds only the path of this file; it has to exist before the loop runs, or
    // the case would repeat the one of the missing record.
    Write("log", "seed one\n");
    // Gives the last case a playable game, so that its failure comes from the record path and not
    // from the folder.
    WriteTinyGame(Temp.Folder(), {});
    for (const auto& args : cases) {
        // Reads two arguments, so each case needs at least two.
        SCOPED_TRACE(args[0] + " " + args[1]);
        PlayerRun run = RunPlayer(args);
        EXPECT_EQ(run.ExitCode, 2);
        EXPECT_NE(run.Err, "");
    }
}

// The button is already up again when step 2 runs, yet the script must see it once. The press is
// at x 10 and the release at 11; the expected "click 11" shows that the position is the latest
// one.
TEST_F(SessionE2E, APressAndReleaseBeforeOneStepReachTheGameOnce) {
    WriteTinyGame(Temp.Folder(),
                  {.Step = "if mousebutton = 1 then show_message(\"click \" + string(mousex))"});
    Write("input", "2 mouse-down 1 10 12\n2 mouse-up 1 11 12\n");
    PlayerRun run = RunPlayer({"--headless", "--fast", "--steps", "5", "--input", File("input"),
                               "--dialog-log", File("log"), Temp.Folder()});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(Log(), std::vector<std::string>{"message\tclick 11"});
}

// Counts its steps into the stored values, scores clicks with the random generator and the
// A key, asks a question, a name and shows the high scores, then ends at step 12. Its room
// shows the score as a bar.
TinyGame RecordedGame() {
    // The # signs separate the statements of a script. Each step stores its number in value 3,
    // which tells the test how far a play came. The bar is 1 to 31 wide for scores from 0 to 30
    // and stays at 31 above that, so the screenshot depends on the score too.
    return {.Create = "global.n := 0",
            .Step =
                "{global.n := global.n + 1#write(3, global.n)"
                "#if mousebutton = 1 then score := score + random(100)"
                "#if check_key(65) then score := score + 1"
                "#if global.n = 6 then if show_question(\"Double?\") then score := score * 2"
                "#if global.n = 8 then write(2, get_string(\"Name?\", \"x\"))"
                "#if global.n = 10 then show_highscore(score)"
                "#write(1, score)#if global.n = 12 then end_game()}",
            .Draw = "draw_rectangle(0, 0, min(score, 30) + 1, 10)"};
}

TEST_F(SessionE2E, AReplayOfARecordedPlayEndsExactlyAsThePlayDid) {
    struct Case {
        const char* name;
        std::vector<std::string> extra;
        const char* steps;  // the step count the game stored
    };
    // The game ends itself at step 12, stored as 1.2E+0001. With --steps 7 it has passed the
    // question of step 6 but not reached the name of step 8.
    const Case cases[] = {{"ends by itself", {}, "3 0  1.20000000000000E+0001"},
                          {"stopped by --steps", {"--steps", "7"}, "3 0  7.00000000000000E+0000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the second case would start with the stored values and high scores of the
        // first.
        fs::remove_all(Temp.Folder());
        WriteTinyGame(Temp.Folder(), RecordedGame());
        Write("input",
              "2 mouse-down 1 10 12\n2 mouse-up 1 10 12\n3 key-down 65\n"
              "4 mouse-down 1 9 9\n5 key-up 65\n5 mouse-up 1 9 9\n");
        // Answers are used in order: yes at step 6, Zed for the name at step 8, Ann for the high
        // scores at step 10. The play of 7 steps uses only the first.
        Write("answers", "yes\ntext:Zed\ntext:Ann\n");
        // No --seed is given, so the replay can match only if the record carries the seed that the
        // player chose.
        std::vector<std::string> play = {"--headless",       "--fast",       "--input",
                                         File("input"),      "--answers",    File("answers"),
                                         "--record",         File("record"), "--screenshot",
                                         File("played.png"), Temp.Folder()};
        // The extra options go in front, which keeps the game folder the last argument.
        play.insert(play.begin(), c.extra.begin(), c.extra.end());
        PlayerRun run = RunPlayer(play);
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        // Both results are kept in memory here, because the files are deleted before the replay.
        const std::string iodata = Temp.Read("iodata");
        const std::string scores = Temp.Read("scores");
        ASSERT_NE(iodata.find(c.steps), std::string::npos) << iodata;
        // The replay must start from the same state as the play, and old files must not be able to
        // satisfy the comparisons below. Removing a file that does not exist is no error.
        fs::remove(Temp.Folder() + "/iodata");
        fs::remove(Temp.Folder() + "/scores");

        // Gets no steps, input or answers: all of them must come from the record, including the
        // stop after step 7.
        run = RunPlayer({"--headless", "--fast", "--replay", File("record"), "--record",
                         File("again"), "--screenshot", File("replayed.png"), Temp.Folder()});
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        EXPECT_EQ(Temp.Read("iodata"), iodata);
        EXPECT_EQ(Temp.Read("scores"), scores);
        EXPECT_EQ(ReadFile(File("replayed.png")), ReadFile(File("played.png")));
        EXPECT_EQ(ReadFile(File("again")), ReadFile(File("record")))
            << "a replay recorded again is the same record";
    }
    // The loop has left the record of its last case here, the one stopped by --steps, hence the
    // "steps 7" below. Reordering the cases would change that.
    const std::vector<std::string> record = Lines(ReadFile(File("record")));
    ASSERT_GE(record.size(), 2u);
    EXPECT_EQ(record[1].rfind("seed ", 0), 0u) << "a seed was chosen and written down";
    EXPECT_EQ(record.back(), "steps 7");
}

TEST_F(SessionE2E, ChooseListsAFolderOfGamesAndPlaysEachFromAFreshStart) {
    const std::string dir = Temp.Games() + "games/";
    // alpha leaves a trace in every part of the state that a later game could see: the
    // drawing colour, the stored values, the random generator, the high scores.
    WriteTinyGame(dir + "alpha", {.Create = "{show_message(\"alpha \" + string(random(1000)))"
                                            "#set_brush_color(255)#write(1, 42)"
                                            "#show_highscore(50)#end_game()}"});
    WriteTinyGame(dir + "Beta", {.Create = "{show_message(\"beta\")#end_game()}"});
    // Prints one random number and stored value 1, the two things alpha could have passed on;
    // alpha wrote 42 there.
    WriteTinyGame(dir + "gamma", {.Create = "{show_message(\"gamma \" + string(random(1000)) + "
                                            "\" stored \" + string(read(1)))"
                                            "#show_highscore(10)#end_game()}",
                                  .Draw = "draw_rectangle(0, 0, 8, 8)"});
    // In order: alpha, ok for its message, Al for its high score; Beta and ok; nosuch, which is
    // refused; gamma, ok and Gam. Nine answers meet ten dialogs, so the last question finds none
    // left.
    Write("answers",
          "text:alpha\nok\ntext:Al\ntext:Beta\nok\ntext:nosuch\ntext:gamma\nok\ntext:Gam\n");
    PlayerRun run =
        RunPlayer({"--headless", "--fast", "--seed", "3", "--choose", "--answers", File("answers"),
                   "--dialog-log", File("log"), "--screenshot", File("shot.png"), dir});
    ASSERT_FALSE(run.TimedOut);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    const std::vector<std::string> log = Log();
    // Must stop the test on a mismatch, since the lines up to log[9] are read below.
    ASSERT_EQ(log.size(), 10u) << ReadFile(File("log"));
    const std::string ask = "input\tGame to play:";
    EXPECT_EQ(log[0], ask);
    ASSERT_EQ(log[1].rfind("message\talpha ", 0), 0u);
    // "message", the tab, "alpha" and the space take 7 + 1 + 5 + 1 = 14 characters; the rest is
    // the number. The assertion above ensures that the line is long enough.
    const std::string alphaRandom = log[1].substr(14);
    EXPECT_EQ(log[2], "highscore\t50");
    EXPECT_EQ(log[3], ask);
    EXPECT_EQ(log[4], "message\tbeta");
    EXPECT_EQ(log[5], ask);
    EXPECT_EQ(log[6], ask) << "a name that is not listed is asked again";
    EXPECT_EQ(log[7], "message\tgamma " + alphaRandom + " stored 0")
        << "the generator starts from the seed again, the stored values are gamma's own";
    EXPECT_EQ(log[8], "highscore\t10");
    EXPECT_EQ(log[9], ask) << "no answer left: the chooser closes";
    EXPECT_EQ(ReadFile(dir + "gamma/scores").find("Al"), std::string::npos)
        << "alpha's high scores stay alpha's";
    EXPECT_NE(ReadFile(dir + "alpha/scores").find("50 Al"), std::string::npos);
    QImage shot(QString::fromStdString(File("shot.png")));
    // Also catches a screenshot that did not load, whose size would be 0 x 0.
    ASSERT_EQ(shot.size(), QSize(32, 24));
    // The mask drops the alpha channel. The point lies inside gamma's 8 x 8 rectangle; a brush
    // left over from alpha would give 0xFF0000.
    EXPECT_EQ(shot.pixel(4, 4) & 0xFFFFFF, 0xFFFFFFu)
        << "gamma draws with the default brush, not alpha's red";
}

TEST_F(SessionE2E, ChooseWithoutAnyGameSaysSo) {
    // The subfolder holds no game files, so the chooser has an entry to look at and must still
    // find nothing.
    fs::create_directories(Temp.Games() + "empty/notes");
    PlayerRun run =
        RunPlayer({"--headless", "--choose", "--dialog-log", File("log"), Temp.Games() + "empty"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, "ERROR: No game found to play.\n");
    EXPECT_EQ(Log(), std::vector<std::string>{"message\tERROR: No game found to play."});
}

}  // namespace
