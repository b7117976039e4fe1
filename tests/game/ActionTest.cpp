// Reading actions and action lists.
#include <gtest/gtest.h>

#include "game/Action.h"
#include "platform/TextFile.h"
#include "support/GameFixture.h"

namespace {

// Writes small texts to a temporary file, reads them back as action lists and compares the fields,
// the scanned argument tokens and the place where reading stops. A list starts with a count line.
// Each record then takes four lines: three numbers, two argument texts and an object argument.
// Over makes the reader, CActionList::Read takes the records from it, and Get counts from 1. Where
// the reader stands afterwards matters as much as the values, because other data follows a list in
// the same file.
class ActionTest : public ::testing::Test {
protected:
    // Each call rewrites the same file "f", so a test works with one reader at a time.
    TextReader Over(const std::string& content) {
        dir_.Write("f", content);
        return TextReader(dir_.Folder() + "/f");
    }
    TempGameFolder dir_;
};

TEST_F(ActionTest, ReadsTheRecordsAndScansTheArguments) {
    TextReader f = Over("2\n104 -1 1\n4\n0\n1\n411 -1 0\nWell done!#Next level\n\n1\nrest");
    CActionList list;
    list.Read(f);
    ASSERT_EQ(list.Count(), 2);
    const CAction& jump = list.Get(1);
    EXPECT_EQ(jump.Kind, 104);
    EXPECT_EQ(jump.AppliesTo, -1);
    EXPECT_EQ(jump.Relative, 1);
    EXPECT_EQ(jump.Arg1, "4");
    EXPECT_EQ(jump.Arg2, "0");
    EXPECT_EQ(jump.ObjectArg, 1);
    ASSERT_EQ(jump.Arg1Tokens.Count(), 2);
    EXPECT_EQ(jump.Arg1Tokens.Get(1).Kind, tkValue);
    EXPECT_EQ(jump.Arg1Tokens.Get(1).Value.Number, 4);
    EXPECT_EQ(jump.Arg1Tokens.Get(2).Kind, tkEndOfText);
    const CAction& message = list.Get(2);
    EXPECT_EQ(message.Kind, 411);
    EXPECT_EQ(message.Relative, 0);
    EXPECT_EQ(message.Arg1, "Well done!#Next level");
    EXPECT_EQ(message.Arg2, "");
    ASSERT_EQ(message.Arg2Tokens.Count(), 1);
    EXPECT_EQ(message.Arg2Tokens.Get(1).Kind, tkEndOfText);
    // The reader must stop straight after the last record, or whatever follows the list would be
    // read out of step.
    EXPECT_EQ(f.ReadText(), "rest");
}

TEST_F(ActionTest, LayoutVariants) {
    struct Case {
        const char* name;
        const char* content;
        int count;
        int kind, appliesTo, relative, objectArg;
        const char* after;  // the line the reader stands on afterwards
    };
    // The three kind fields are read as numbers across line breaks, while each argument takes one
    // whole line. Hexadecimal is accepted as $68 (6 * 16 + 8 = 104), x0 and 0x2. Past the end of
    // the file numbers read as 0 and texts as empty, without an error.
    const Case cases[] = {
        {"empty list takes one line", "0\nnext", 0, 0, 0, 0, 0, "next"},
        {"rest of the count line is skipped", "1 ignored\n701 3 0\nx\ny\n2\nnext", 1, 701, 3, 0, 2,
         "next"},
        {"kind fields on separate lines", "1\n104\n-2\n0\nx\ny\n3\nnext", 1, 104, -2, 0, 3, "next"},
        {"hexadecimal numbers", "1\n$68 -1 x0\na\nb\n0x2\nnext", 1, 104, -1, 0, 2, "next"},
        {"past the end gives zeros", "1\n201", 1, 201, 0, 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextReader f = Over(c.content);
        CActionList list;
        list.Read(f);
        ASSERT_EQ(list.Count(), c.count);
        if (c.count > 0) {
            const CAction& a = list.Get(1);
            EXPECT_EQ(a.Kind, c.kind);
            EXPECT_EQ(a.AppliesTo, c.appliesTo);
            EXPECT_EQ(a.Relative, c.relative);
            EXPECT_EQ(a.ObjectArg, c.objectArg);
        }
        EXPECT_EQ(f.ReadText(), c.after);
    }
}

TEST_F(ActionTest, ReadingAgainReplacesTheList) {
    TextReader f = Over("1\n101 -1 1\n010000000\n\n1\n0\n");
    CActionList list;
    list.Read(f);
    ASSERT_EQ(list.Count(), 1);
    // The same reader goes on to the second count, 0, so the record from the first read has to be
    // gone.
    list.Read(f);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(ActionTest, ResetRestoresTheDefaults) {
    TextReader f = Over("1\n811 2 0\ncode\nmore\n5\n");
    CActionList list;
    list.Read(f);
    CAction& a = list.Get(1);
    a.Reset();
    // The defaults are not all zero: the target is -1, and Relative and ObjectArg are 1. The token
    // lists end up with no tokens at all, whereas reading an empty argument leaves one end-of-text
    // token.
    EXPECT_EQ(a.Kind, 0);
    EXPECT_EQ(a.AppliesTo, -1);
    EXPECT_EQ(a.Relative, 1);
    EXPECT_EQ(a.Arg1, "");
    EXPECT_EQ(a.Arg2, "");
    EXPECT_EQ(a.Arg1Tokens.Count(), 0);
    EXPECT_EQ(a.Arg2Tokens.Count(), 0);
    EXPECT_EQ(a.ObjectArg, 1);
}

TEST_F(ActionTest, BadInput) {
    {
        // The word "self" stands where a number is due, which raises IOError with code 106.
        TextReader f = Over("1\n104 self 1\nx\ny\n1\n");
        CActionList list;
        try {
            list.Read(f);
            ADD_FAILURE();
        } catch (const IOError& e) {
            EXPECT_EQ(e.Code, 106);
        }
    }
    {
        // A count far beyond what the file can hold is refused before anything is made.
        TextReader f = Over("2000000000\n104 -1 1\n");
        CActionList list;
        EXPECT_THROW(list.Read(f), GameError);
        EXPECT_EQ(list.Count(), 0);
    }
}

}  // namespace

TEST(ActionTokenBudget, ArgumentTextsOfTooManyTokensAreRefused) {
    // Each "(" is a token: a small file must not scan into gigabytes of tokens.
    TempGameFolder game;
    // One argument alone stays within the limit and only the two together pass it: with 1000000
    // tokens allowed, 500001 + 500001 = 1000002. The count therefore has to run on from one record
    // to the next.
    const std::string arg(TextReader::MaxTokens / 2 + 1, '(');
    game.Write("list", "2\n811 -1 0\n" + arg + "\n\n1\n811 -1 0\n" + arg + "\n\n1\n");
    TextReader f(game.Folder() + "/list");
    CActionList list;
    try {
        list.Read(f);
        FAIL() << "no error";
    } catch (const GameError& e) {
        EXPECT_NE(std::string(e.what()).find("more than 1000000 tokens"), std::string::npos)
            << e.what();
    }
}
