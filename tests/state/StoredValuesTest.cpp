// Stored values: the table, the iodata file and the older values file.
#include <cmath>
#include <filesystem>
#include <limits>

#include "platform/TextFile.h"
#include "state/GameState.h"
#include "state/StoredValues.h"
#include "support/GameFixture.h"
#include "support/Values.h"

namespace {

// Checks the table of stored values and its two file forms, iodata and the older values file. Most
// tests fill the table or a file, pass it through WriteStoredValues or ReadStoredValues, and
// compare bytes, entries and dialogs. Round trips call ClearStoredValues between writing and
// reading, so that what is found afterwards came from the file. The tests share the format's
// limits: 15 significant digits for a number, and a file no larger than TextReader::MaxFileBytes.
class IOUnitTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        UseFolder();
    }
    // The third line of iodata after storing only value under key 1.
    std::string WrittenLine(double value) {
        ClearStoredValues();
        SetStoredValue(1, Num(value));
        WriteStoredValues();
        std::string file = Game.Read("iodata");
        // Skips the version and count lines. With a count of 1 the first CR LF is at 11, the
        // search goes on from 13 and finds the second at 14, so the entry starts at 16.
        size_t start = file.find("\r\n", file.find("\r\n") + 2) + 2;
        return file.substr(start, file.find("\r\n", start) - start);
    }
};

TEST_F(IOUnitTest, ValuesSurviveFromOnePlayToTheNext) {
    SetStoredValue(1, Num(1.5));
    SetStoredValue(7, Txt("  two blanks first"));
    SetStoredValue(0, Num(-0.001));
    SetStoredValue(-3, Txt(""));
    SetStoredValue(12, Txt("line\nfeed"));
    WriteStoredValues();
    // Entries stand in the order stored, not by key: key, kind (0 for a number, 1 for a text), one
    // blank, value. A number keeps a column for its sign, hence two blanks before 1.5; a text
    // keeps its own blanks, hence three before "two blanks first". A lone LF may stay inside a
    // text because entries end in CR LF.
    EXPECT_EQ(Game.Read("iodata"),
              "version 1.4\r\n5\r\n"
              "1 0  1.50000000000000E+0000\r\n"
              "7 1   two blanks first\r\n"
              "0 0 -1.00000000000000E-0003\r\n"
              "-3 1 \r\n"
              "12 1 line\nfeed\r\n");

    ClearStoredValues();
    ReadStoredValues();
    ASSERT_EQ(State.Stored.StoredCount, 5);
    EXPECT_EQ(GetStoredValue(1).Number, 1.5);
    EXPECT_EQ(GetStoredValue(7).Kind, kindText);
    EXPECT_EQ(GetStoredValue(7).Text, "  two blanks first");
    EXPECT_EQ(GetStoredValue(0).Number, -0.001);
    EXPECT_EQ(GetStoredValue(-3).Kind, kindText);
    EXPECT_EQ(GetStoredValue(-3).Text, "");
    EXPECT_EQ(GetStoredValue(12).Text, "line\nfeed");
    EXPECT_TRUE(Dialogs->Log.empty());
}

TEST_F(IOUnitTest, TextsThatWouldBreakTheLineFormatAreWrittenWithBlanks) {
    SetStoredValue(1, Txt("carriage\rreturn"));
    SetStoredValue(2, Txt("crlf\r\nend"));
    SetStoredValue(3, Txt("ctrl\x1Az"));
    // Comes last on purpose: if one of the texts above ended its line or the file early, this
    // entry would be lost or misread.
    SetStoredValue(4, Num(4));
    WriteStoredValues();
    ClearStoredValues();
    ReadStoredValues();
    ASSERT_EQ(State.Stored.StoredCount, 4);
    EXPECT_EQ(GetStoredValue(1).Text, "carriage return");
    // Only the CR becomes a blank; the LF after it stays, as a lone LF does no harm.
    EXPECT_EQ(GetStoredValue(2).Text, "crlf \nend");
    EXPECT_EQ(GetStoredValue(3).Text, "ctrl z");
    EXPECT_EQ(GetStoredValue(4).Number, 4);
}

TEST_F(IOUnitTest, NumbersAreWrittenIn23Characters) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        std::string text;
    };
    // The largest double is 1.7976931348623157E+308. Rounded to 15 digits it would end in 232,
    // which is beyond the range of a double, so the text ends in 231 instead. Infinity gets the
    // same text, and a NaN becomes 0.
    const Case cases[] = {
        {1.5, " 1.50000000000000E+0000"},
        {-0.001, "-1.00000000000000E-0003"},
        {0.1 + 0.2, " 3.00000000000000E-0001"},
        {0, " 0.00000000000000E+0000"},
        {-123456789012345678.0, "-1.23456789012346E+0017"},
        {1e300, " 1.00000000000000E+0300"},
        {5e-324, " 4.94065645841247E-0324"},
        // Not numbers the next play could read: the nearest it can.
        {inf, " 1.79769313486231E+0308"},
        {-inf, "-1.79769313486231E+0308"},
        {std::numeric_limits<double>::max(), " 1.79769313486231E+0308"},
        {std::nan(""), " 0.00000000000000E+0000"},
    };
    for (const Case& c : cases) {
        std::string line = WrittenLine(c.value);
        EXPECT_EQ(line, "1 0 " + c.text) << c.value;
        // 4 is the length of "1 0 ". The 23 are a sign column, one digit, the point, 14 decimals,
        // E, the exponent's sign and its four digits.
        EXPECT_EQ(line.size(), 4 + 23u);
    }
}

TEST_F(IOUnitTest, FifteenDigitsComeBack) {
    SetStoredValue(1, Num(0.1 + 0.2));
    SetStoredValue(2, Num(-std::numeric_limits<double>::infinity()));
    WriteStoredValues();
    ClearStoredValues();
    ReadStoredValues();
    // 0.1 + 0.2 is 0.30000000000000004, but the file holds 3.00000000000000E-0001, so the double
    // nearest to 0.3 comes back. Digits past the fifteenth don't survive a save.
    EXPECT_EQ(GetStoredValue(1).Number, 0.3);
    EXPECT_NE(GetStoredValue(1).Number, 0.1 + 0.2);
    EXPECT_EQ(GetStoredValue(2).Number, -1.79769313486231e308);
}

TEST_F(IOUnitTest, TableKeepsOneEntryPerKeyInFirstStoredOrder) {
    // A key that was never stored reads as the number 0 with an empty text, so a caller can't tell
    // it from a stored 0.
    EXPECT_EQ(GetStoredValue(5).Kind, kindNumber);
    EXPECT_EQ(GetStoredValue(5).Number, 0);
    EXPECT_EQ(GetStoredValue(5).Text, "");

    SetStoredValue(5, Txt("abc"));
    SetStoredValue(-1, Num(9));
    // Replaces the entry of key 5 in place, kind included: the count stays 2 and the key keeps its
    // first position.
    SetStoredValue(5, Num(2));
    ASSERT_EQ(State.Stored.StoredCount, 2);
    EXPECT_EQ(State.Stored.StoredKeys[0], 5);
    EXPECT_EQ(State.Stored.StoredValues[0].Kind, kindNumber);
    EXPECT_EQ(GetStoredValue(5).Number, 2);
    EXPECT_EQ(GetStoredValue(-1).Number, 9);
    EXPECT_EQ(State.Stored.StoredKeys.size(), State.Stored.StoredValues.size());
    // The vectors may be longer than StoredCount, so the count, not their size, says how many
    // entries are valid.
    EXPECT_GE(static_cast<int32_t>(State.Stored.StoredKeys.size()), State.Stored.StoredCount);
}

TEST_F(IOUnitTest, ReadingAFile) {
    struct Case {
        const char* what;
        std::string iodata;
        std::vector<std::pair<int32_t, RValue>> entries;
        bool broken = false;
    };
    // Reading appends entries as they come, so a key can appear twice, which SetStoredValue would
    // not allow. In "4 2 5 0 1.5" kind 2 takes no value, so the next entry starts at the 5: key 5,
    // kind 0, value 1.5. A count is only an upper bound: the end of the file stops the loop
    // sooner.
    const Case cases[] = {
        {"a key twice loads both", "version 1.4\n2\n3 0 1\n3 0 2\n", {{3, Num(1)}, {3, Num(2)}}},
        {"an unknown kind reads nothing more, the next entry goes on on its line",
         "version 1.4\n2\n4 2 5 0 1.5\n",
         {{4, RValue{2, 0, ""}}, {5, Num(1.5)}}},
        {"a broken number keeps the entries before it",
         "version 1.4\n3\n1 0 2.5\n2 0 abc\n3 0 1\n",
         {{1, Num(2.5)}},
         true},
        {"a count beyond the file stops where the file ends",
         "version 1.4\n2000000000\n1 1 x\n",
         {{1, Txt("x")}}},
        {"a negative count reads nothing", "version 1.4\n-4\n1 0 1\n", {}},
    };
    for (const Case& c : cases) {
        Game.Write("iodata", c.iodata);
        if (c.broken) {
            EXPECT_THROW(ReadStoredValues(), IOError) << c.what;
        } else {
            ReadStoredValues();
        }
        // Each read replaces the table, so entries of earlier cases must not add up here. The
        // assert also keeps the loop below from indexing past entries that were not loaded.
        ASSERT_EQ(State.Stored.StoredCount, static_cast<int32_t>(c.entries.size())) << c.what;
        for (size_t i = 0; i < c.entries.size(); ++i) {
            EXPECT_EQ(State.Stored.StoredKeys[i], c.entries[i].first) << c.what;
            EXPECT_EQ(State.Stored.StoredValues[i].Kind, c.entries[i].second.Kind) << c.what;
            EXPECT_EQ(State.Stored.StoredValues[i].Number, c.entries[i].second.Number) << c.what;
            EXPECT_EQ(State.Stored.StoredValues[i].Text, c.entries[i].second.Text) << c.what;
        }
    }
    EXPECT_TRUE(Dialogs->Log.empty());
}

TEST_F(IOUnitTest, WrongVersionLeavesTheTableEmptyAndIgnoresTheValuesFile) {
    // Only the blank after 1.4 is wrong: the version line has to match exactly. The values file is
    // good, so an empty table shows that it was not tried instead, and the value stored under key
    // 9 shows that the read drops what was there.
    Game.Write("iodata", "version 1.4 \n1\n1 0 1\n");
    Game.Write("values", "1\n2 3.5\n");
    SetStoredValue(9, Num(9));
    ReadStoredValues();
    EXPECT_EQ(State.Stored.StoredCount, 0);
    // The file is kept before the values written at the end replace it.
    EXPECT_EQ(Dialogs->Log, std::vector<std::string>{"message\tUnexpected version vor IOdata\\nThe "
                                                     "damaged file was kept as " +
                                                     Game.Folder() + "/iodata.damaged."});
}

TEST_F(IOUnitTest, ValuesFileIsReadOnlyWithoutIodata) {
    // This older form has no version line and no kinds: after the count, each line is a key and a
    // number, with one or more blanks between.
    Game.Write("values", "2\n3 1.25\n-4   7\n");
    ReadStoredValues();
    ASSERT_EQ(State.Stored.StoredCount, 2);
    EXPECT_EQ(State.Stored.StoredKeys[1], -4);
    EXPECT_EQ(State.Stored.StoredValues[0].Kind, kindNumber);
    EXPECT_EQ(GetStoredValue(3).Number, 1.25);
    EXPECT_EQ(GetStoredValue(-4).Number, 7);

    // The next game end writes iodata, which wins from then on.
    SetStoredValue(3, Num(2));
    WriteStoredValues();
    ReadStoredValues();
    EXPECT_EQ(GetStoredValue(3).Number, 2);
    EXPECT_EQ(Game.Read("values"), "2\r\n3 1.25\r\n-4   7\r\n");
}

TEST_F(IOUnitTest, NoFileGivesAnEmptyTableSilently) {
    // Gives the read something to drop: the table is emptied even when there is no file to load.
    SetStoredValue(1, Num(1));
    ReadStoredValues();
    EXPECT_EQ(State.Stored.StoredCount, 0);
    EXPECT_TRUE(Dialogs->Log.empty());
}

TEST_F(IOUnitTest, NothingStoredLeavesTheFileUntouched) {
    // Written raw, so the lone LF would show if the file were rewritten. With an empty table
    // WriteStoredValues leaves even an unreadable file alone.
    Game.Write("iodata", "not even a version\n", true);
    WriteStoredValues();
    EXPECT_EQ(Game.Read("iodata"), "not even a version\n");
    EXPECT_TRUE(Dialogs->Log.empty());
}

TEST_F(IOUnitTest, MissingGameFolderIsReportedAndNothingWritten) {
    // No folder of this name exists. The write reports that in a dialog instead of throwing, and
    // doesn't create the folder.
    State.Loaded.GameName = "Gone";
    SetStoredValue(1, Num(1));
    WriteStoredValues();
    EXPECT_EQ(Dialogs->Log,
              std::vector<std::string>{"message\tCannot save values for unsaved game."});
    EXPECT_FALSE(std::filesystem::exists(Game.Games() + "Gone"));
}

TEST_F(IOUnitTest, AnIodataLinkLeavingTheFolderIsNeitherReadNorWritten) {
    const std::string outside = Game.Games() + "outside";
    // The target is a valid file: following the link would load one entry on reading, and replace
    // the 5 with 6 on writing.
    Game.Write("../outside", "version 1.4\n1\n1 0 5\n");
    std::filesystem::create_symlink(outside, Game.Folder() + "/iodata");
    ReadStoredValues();
    EXPECT_EQ(State.Stored.StoredCount, 0);
    SetStoredValue(1, Num(6));
    // With no user's folder to take them, the values are lost, and the message says why.
    try {
        WriteStoredValues();
        ADD_FAILURE() << "the values were written";
    } catch (const IOError& e) {
        EXPECT_EQ(std::string(e.what()),
                  Game.Folder() +
                      "/iodata cannot be written: it is a link leading out of the game folder");
    }
    EXPECT_EQ(Game.Read("../outside"), "version 1.4\r\n1\r\n1 0 5\r\n");
}

TEST_F(IOUnitTest, AWritePastTheSizeTheNextPlayReadsIsRefusedOnceAndTheFileStaysReadable) {
    State.Play.Running = true;
    // Two halves make exactly MaxFileBytes, so the version line, the count and the entries' own
    // keys, kinds and line ends push the file over it.
    const std::string half(TextReader::MaxFileBytes / 2, 'v');
    SetStoredValue(1, Txt(half));
    SetStoredValue(2, Txt(half));
    EXPECT_EQ(State.Stored.StoredCount, 1) << "two halves and their lines pass the size";
    SetStoredValue(1, Txt(half + half));
    EXPECT_EQ(GetStoredValue(1).Text, half) << "a longer value for a key is refused too";
    SetStoredValue(3, Num(1));
    EXPECT_EQ(State.Stored.StoredCount, 2) << "what still fits is kept";
    // Two values were refused, key 2 and the longer one for key 1, but only the first refusal is
    // reported.
    EXPECT_EQ(Dialogs->Log, std::vector<std::string>{
                                "error\tERROR: The stored values would take more than 33554432 "
                                "bytes: the value for key 2 and any later one past that size are "
                                "not kept."});
    WriteStoredValues();
    EXPECT_LE(std::filesystem::file_size(Game.Folder() + "/iodata"), TextReader::MaxFileBytes);
    ClearStoredValues();
    ReadStoredValues();
    EXPECT_EQ(State.Stored.StoredCount, 2);
    EXPECT_EQ(GetStoredValue(1).Text, half);
}

TEST_F(IOUnitTest, AFileWhoseNumbersWouldGrowPastTheSizeIsReadUpToIt) {
    // Written back in the real format, each short number takes 27 bytes more.
    const int32_t count = TextReader::MaxFileBytes / 28;
    // A line such as "100000 0 5" takes 12 bytes with its CR LF, but 34 when written back with a
    // 23-character number. So the file is small enough to read, while its 1198372 entries would
    // not fit when saved.
    std::string file = "version 1.4\r\n" + std::to_string(count) + "\r\n";
    for (int32_t key = 0; key < count; ++key) file += std::to_string(key) + " 0 5\r\n";
    // Raw, because the text already has CR LF; otherwise each pair would become CR CR LF.
    Game.Write("iodata", file, true);
    try {
        ReadStoredValues();
        ADD_FAILURE() << "the file was read whole";
    } catch (const GameError& e) {
        EXPECT_NE(std::string(e.what()).find("the rest are left out"), std::string::npos)
            << e.what();
    }
    const int32_t kept = State.Stored.StoredCount;
    // The error doesn't discard what was read: the entries that fit stay in the table.
    EXPECT_GT(kept, count / 2);
    EXPECT_LT(kept, count);
    // The file's keys end at count - 1, so this is a new entry, and the full table has no room for
    // it.
    SetStoredValue(count, Num(1));
    EXPECT_EQ(State.Stored.StoredCount, kept);
    WriteStoredValues();
    ClearStoredValues();
    // What was kept must survive a save and a read without a second cut, so both sides have to
    // measure the size alike.
    EXPECT_NO_THROW(ReadStoredValues());
    EXPECT_EQ(State.Stored.StoredCount, kept);
    // Keys run from 0 in file order, so kept - 1 is the last entry that fitted, and it came back
    // whole.
    EXPECT_EQ(GetStoredValue(kept - 1).Number, 5);
}

}  // namespace
