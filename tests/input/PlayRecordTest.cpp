// The record of a play: its lines read back, and events written as --input reads them.
#include <gtest/gtest.h>

#include <filesystem>

#include "input/PlayRecord.h"
#include "support/FileText.h"
#include "support/GameFixture.h"

namespace {

// Feeds text to ParsePlayRecord and checks the record it fills, then has a PlayRecorder write a
// file in a temporary game folder and parses that file too. The parser answers in three ways: its
// return value, the filled record and, when it refuses a text, the number of the offending line.
// The second test reads the file only after the recorder's scope has ended.
TEST(PlayRecord, ReadsSeedEventsAnswersAndStepsAndSkipsComments) {
    PlayRecord record;
    int line = 0;
    ASSERT_TRUE(
        ParsePlayRecord("# made by hand\r\nseed 4294967295\n\n3 key-down 13\n"
                        "answer text:Ann Lee\nanswer yes\r\n4 mouse-up 1 -2 30\n"
                        "answer\nanswer text:\nsteps 40\n",
                        record, line));
    EXPECT_TRUE(record.HasSeed);
    // This is the largest 32-bit unsigned value; one more, 4294967296, is among the refused lines
    // below.
    EXPECT_EQ(record.Seed, 4294967295u);
    ASSERT_EQ(record.Events.size(), 2u);
    EXPECT_EQ(record.Events[0].Step, 3);
    EXPECT_EQ(record.Events[0].Code, 13);
    EXPECT_EQ(record.Events[1].What, InputEvent::Kind::MouseUp);
    EXPECT_EQ(record.Events[1].X, -2);
    // A blank inside an answer is kept, and a bare "answer" is an entry of its own, the empty
    // string.
    EXPECT_EQ(record.Answers, (std::vector<std::string>{"text:Ann Lee", "yes", "", "text:"}));
    EXPECT_EQ(record.Steps, 40);

    for (const char* bad : {"seed", "seed -1", "seed 4294967296", "seed 1 2", "steps 0", "steps x",
                            "1 jump", "answers yes"}) {
        PlayRecord some;
        line = 0;
        EXPECT_FALSE(ParsePlayRecord(std::string("seed 1\n") + bad + "\n", some, line)) << bad;
        EXPECT_EQ(line, 2) << bad;
    }
}

TEST(PlayRecord, RecorderWritesWhatParsePlayRecordReads) {
    TempGameFolder temp;
    const std::string path = temp.Games() + "record";
    {
        PlayRecorder recorder(path);
        ASSERT_TRUE(recorder.IsOpen());
        recorder.Seed(77);
        recorder.Event({.Step = 2, .What = InputEvent::Kind::MouseDown, .Code = 1, .X = 3, .Y = 4});
        recorder.Answer("text:two\nlines");
        recorder.Steps(9);
    }
    const std::string text = ReadFile(path);
    PlayRecord record;
    int line = 0;
    ASSERT_TRUE(ParsePlayRecord(text, record, line)) << text;
    EXPECT_EQ(record.Seed, 77u);
    ASSERT_EQ(record.Events.size(), 1u);
    EXPECT_EQ(FormatInputEvent(record.Events[0]), "2 mouse-down 1 3 4");
    EXPECT_EQ(record.Answers, std::vector<std::string>{"text:two"})
        << "an answer is one line: a line break ends it";
    EXPECT_EQ(record.Steps, 9);
    EXPECT_FALSE(PlayRecorder(temp.Games() + "no/such/folder/record").IsOpen());
}

}  // namespace
