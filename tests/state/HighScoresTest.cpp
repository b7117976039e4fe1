// Tests of the high-score table: ranking, the scores file and its faults.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/TextFile.h"
#include "state/GameState.h"
#include "state/HighScores.h"
#include "support/GameFixture.h"

namespace {

// Scripted dialogs that also keep the table the high-score dialog was given.
class RecordingDialogs : public ScriptedDialogs {
public:
    using ScriptedDialogs::ScriptedDialogs;
    // The table is copied before the scripted answer is given, so Shown has the new rank with its
    // name still empty.
    void HighScores(HighScoreTable& table, int32_t offered, std::string& name) override {
        Shown = table;
        ScriptedDialogs::HighScores(table, offered, name);
    }
    HighScoreTable Shown;
};

class ScoreUnitTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        UseFolder();
        // Errors are reported only while a game runs, so the tests that expect a report in the log
        // need this.
        State.Play.Running = true;
    }
    // Recording owns the dialogs and Services.Dialogs only points at them, so the two must change
    // together. A test calls this before it shows the table, or its log would stay empty.
    void Answer(std::vector<std::string> answers) {
        Recording = std::make_unique<RecordingDialogs>(std::move(answers));
        Services.Dialogs = Recording.get();
    }
    std::unique_ptr<RecordingDialogs> Recording = std::make_unique<RecordingDialogs>();
};

// Each line is a score, one blank and a name, with the best score first.
const char* const kFive = "50 Ann\n40 Bob\n30 Cy\n20 Di\n10 Ed\n";

struct RankCase {
    const char* Name;
    const char* File;  // "" for no scores file
    int32_t Offered;
    int32_t Rank;
    const char* Saved;
};

// GoogleTest finds this function by the type of its argument and prints the case's name with it
// instead of the raw bytes of the struct.
void PrintTo(const RankCase& c, std::ostream* out) {
    *out << c.Name;
}

class Ranking : public ScoreUnitTest, public ::testing::WithParamInterface<RankCase> {};

TEST_P(Ranking, PlacesTheOfferedScore) {
    const RankCase& c = GetParam();
    // A case with an empty text writes no file at all, which is not the same as a short file:
    // missing rows of a short file become 0 with an empty name, not <nobody>.
    if (*c.File) Game.Write("scores", c.File);
    Answer({"text:New One"});
    ShowHighScores(c.Offered);
    EXPECT_EQ(Recording->Shown.NewRank, c.Rank);
    // Ranks count from 1 and the arrays from 0. A rank of -1 means no place and must not be used
    // as an index.
    if (c.Rank > 0) {
        EXPECT_EQ(Recording->Shown.Names[c.Rank - 1], "");
    }
    EXPECT_EQ(Game.Read("scores"), c.Saved);
    EXPECT_EQ(Recording->Log, std::vector<std::string>{"highscore\t" + std::to_string(c.Offered)});
}

// The new score takes the first row, from the top, whose score is lower, and the last row drops
// out. An equal score is not lower, so 30 goes below Cy's 30 to rank 4. The file's rows are not
// sorted: -5 takes the row of -7, although the zeros further down are higher. The table is saved
// even when no place is earned, and a file with plain line ends comes back with a carriage return
// in each.
const RankCase kRankCases[] = {
    {"EmptyTableZeroEarnsNothing", "", 0, -1,
     "0 <nobody>\r\n0 <nobody>\r\n0 <nobody>\r\n0 <nobody>\r\n0 <nobody>\r\n"},
    {"EmptyTableNegativeEarnsNothing", "", -5, -1,
     "0 <nobody>\r\n0 <nobody>\r\n0 <nobody>\r\n0 <nobody>\r\n0 <nobody>\r\n"},
    {"EmptyTableOneTakesTheTop", "", 1, 1,
     "1 New One\r\n0 <nobody>\r\n0 <nobody>\r\n0 <nobody>\r\n0 <nobody>\r\n"},
    {"BestScoreTakesTheTop", kFive, 99, 1, "99 New One\r\n50 Ann\r\n40 Bob\r\n30 Cy\r\n20 Di\r\n"},
    {"BetweenThirdAndFourth", kFive, 25, 4, "50 Ann\r\n40 Bob\r\n30 Cy\r\n25 New One\r\n20 Di\r\n"},
    {"EqualScoreGoesBelow", kFive, 30, 4, "50 Ann\r\n40 Bob\r\n30 Cy\r\n30 New One\r\n20 Di\r\n"},
    {"LastPlace", kFive, 11, 5, "50 Ann\r\n40 Bob\r\n30 Cy\r\n20 Di\r\n11 New One\r\n"},
    {"NoPlace", kFive, 10, -1, "50 Ann\r\n40 Bob\r\n30 Cy\r\n20 Di\r\n10 Ed\r\n"},
    {"NegativeScoresInTheFile", "-3 Neg\n-7 Worse\n", -5, 2,
     "-3 Neg\r\n-5 New One\r\n-7 Worse\r\n0 \r\n0 \r\n"},
    {"FewerLinesReadAsZeroAndEmpty", "7 Solo\n", 3, 2, "7 Solo\r\n3 New One\r\n0 \r\n0 \r\n0 \r\n"},
    {"NamesKeepTheirBlanks", "9 Mary Jo  Smith \n", 1, 2,
     "9 Mary Jo  Smith \r\n1 New One\r\n0 \r\n0 \r\n0 \r\n"},
};

// The case's name becomes part of the test's name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(ScoreUnit, Ranking, ::testing::ValuesIn(kRankCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ScoreUnitTest, LoadReadsScoresAndNamesWithTheirBlanks) {
    // Only the first blank after the number is a separator; in the second row the other blank
    // belongs to the name.
    Game.Write("scores", "120 Anna Maria\n-4  two blanks\n");
    LoadHighScores();
    EXPECT_EQ(State.HighScores.Scores[0], 120);
    EXPECT_EQ(State.HighScores.Names[0], "Anna Maria");
    EXPECT_EQ(State.HighScores.Scores[1], -4);
    EXPECT_EQ(State.HighScores.Names[1], " two blanks");
    EXPECT_EQ(State.HighScores.Scores[2], 0);
    EXPECT_EQ(State.HighScores.Names[2], "");
}

TEST_F(ScoreUnitTest, LoadWithoutFileGivesTheDefaults) {
    // An old score is put in first, so that the test shows a missing file resets the table and
    // does not leave it as it was.
    State.HighScores.Scores[0] = 77;
    LoadHighScores();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(State.HighScores.Scores[i], 0);
        EXPECT_EQ(State.HighScores.Names[i], "<nobody>");
    }
}

TEST_F(ScoreUnitTest, MalformedScoreIsALoadError) {
    // LoadHighScores lets the error out to its caller; ShowHighScores, tested next, turns it into
    // a report.
    Game.Write("scores", "5 A\nlots B\n");
    try {
        LoadHighScores();
        FAIL() << "no error";
    } catch (const IOError& e) {
        EXPECT_EQ(e.Code, 106);
    }
}

// Showing the table must not end the game from inside a step: one report, then the rows
// read before the fault are shown, ranked and saved back sound.
TEST_F(ScoreUnitTest, MalformedScoreIsReportedOnceAndTheGameGoesOn) {
    // Reading ends at "4x0", so Cy's good row after it is not read either and the rows from there
    // on keep their defaults. With only Ann's 50 left, a score of 20 takes rank 2.
    Game.Write("scores", "50 Ann\n4x0 Bob\n30 Cy\n");
    // The answers are used in order: the first closes the error report, the second gives the name
    // for the table.
    Answer({"ignore", "text:Zed"});
    ShowHighScores(20);
    // This must stop the test on failure, since the lines below index the log.
    ASSERT_EQ(Recording->Log.size(), 2u);
    EXPECT_EQ(Recording->Log[0].rfind("error\tERROR: ", 0), 0u) << Recording->Log[0];
    EXPECT_EQ(Recording->Log[1], "highscore\t20");
    EXPECT_EQ(Host.Stops, 0);
    EXPECT_TRUE(State.Play.Running);
    EXPECT_EQ(Game.Read("scores"),
              "50 Ann\r\n20 Zed\r\n0 <nobody>\r\n0 <nobody>\r\n0 <nobody>\r\n");
}

// Whatever is wrong with the file, the step that shows the table must go on.
TEST_F(ScoreUnitTest, UnreadableScoresFileIsReportedAndTheGameGoesOn) {
    Game.Write("scores", "");
    // The empty file is stretched to 40 MB of zero bytes, without the test having to build such a
    // text.
    std::filesystem::resize_file(Game.Folder() + "/scores", 40 * 1024 * 1024);
    Answer({"ignore", "text:Zed"});
    EXPECT_NO_THROW(ShowHighScores(20));
    ASSERT_EQ(Recording->Log.size(), 2u);
    EXPECT_EQ(Recording->Log[0].rfind("error\tERROR: ", 0), 0u) << Recording->Log[0];
    EXPECT_EQ(Recording->Log[1], "highscore\t20");
}

TEST_F(ScoreUnitTest, EmptyNameIsKept) {
    // This answer carries no text, so the name stays empty. The row is saved as the score and its
    // blank, not as <nobody>.
    Answer({"ok"});
    ShowHighScores(5);
    EXPECT_EQ(Game.Read("scores"),
              "5 \r\n0 <nobody>\r\n0 <nobody>\r\n0 <nobody>\r\n0 <nobody>\r\n");
}

// The dialog's Clear resets the table it was given; the cleared table is what gets saved.
TEST_F(ScoreUnitTest, TableClearedInTheDialogIsSaved) {
    class ClearingDialogs : public ScriptedDialogs {
    public:
        void HighScores(HighScoreTable& table, int32_t, std::string& name) override {
            table.SetDefaults();
            // The offered 45 had earned rank 2, below Ann's 50. Without this reset the typed name
            // would still have a row to go to after the table was cleared.
            table.NewRank = -1;
            name = "typed before Clear";
        }
    } clearing;
    Services.Dialogs = &clearing;
    Game.Write("scores", kFive);
    ShowHighScores(45);
    EXPECT_EQ(Game.Read("scores"),
              "0 <nobody>\r\n0 <nobody>\r\n0 <nobody>\r\n0 <nobody>\r\n0 <nobody>\r\n");
}

TEST_F(ScoreUnitTest, SaveReplacesTheFileWholeThroughATemporaryFile) {
    // The old file is far longer than the new text, so any part of it left behind would show in
    // the comparison.
    Game.Write("scores", std::string(5000, 'x'));
    State.HighScores.SetDefaults();
    State.HighScores.Scores[0] = 3;
    State.HighScores.Names[0] = "Al";
    SaveHighScores();
    EXPECT_EQ(Game.Read("scores"),
              "3 Al\r\n0 <nobody>\r\n0 <nobody>\r\n0 <nobody>\r\n0 <nobody>\r\n");
    // The folder may hold nothing but the scores file afterwards; a temporary file left behind
    // would be found here.
    for (const auto& entry : std::filesystem::directory_iterator(Game.Folder()))
        EXPECT_EQ(entry.path().filename(), "scores");
}

TEST_F(ScoreUnitTest, UnsavedGameGetsAMessageAndNoFile) {
    // No folder of this name exists, which is what makes the game unsaved. The table is still
    // shown first, and the message comes only when it is to be saved.
    State.Loaded.GameName = "Missing";
    Answer({});
    ShowHighScores(10);
    EXPECT_EQ(Recording->Log,
              (std::vector<std::string>{"highscore\t10",
                                        "message\tCannot save scores for unsaved game."}));
    // Saving must not make the missing game's folder on its way.
    EXPECT_FALSE(std::filesystem::exists(Game.Games() + "Missing"));
}

}  // namespace
