// Text-file reading primitives and safe writing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <optional>

#include "platform/TextFile.h"
#include "support/GameFixture.h"

namespace {

// Checks how TextReader turns raw bytes into integers, reals, characters and lines, and how
// TextWriter puts a finished file in place. Reader tests send their bytes through Over, which
// writes them to the single file f in a temporary folder and opens it, so a later call replaces
// the bytes of an earlier one. Failures have to arrive as exceptions, and several tests inspect
// the code, path or message they carry. Writer tests write text, call Commit and look at the
// folder or the exception afterwards.
class TextFileTest : public ::testing::Test {
protected:
    // A reader over raw bytes (no line-end translation).
    TextReader Over(const std::string& bytes) {
        dir_.Write("f", bytes, true);
        return TextReader(Path());
    }
    std::string Path() const { return dir_.Folder() + "/f"; }
    TempGameFolder dir_;
};

struct IntegerCase {
    const char* input;
    std::optional<int32_t> value;  // nullopt: I/O error 106
};

// Blanks and line ends before a number are skipped, and input with nothing else reads as 0 rather
// than failing. Once a token starts, all of it must be numeric: "12a" is an error, not 12. A
// leading zero does not mean octal, so "007" is 7, and "x1f" is 1 * 16 + 15 = 31.
TEST_F(TextFileTest, ReadIntegerForms) {
    const IntegerCase cases[] = {
        {"42", 42},
        {" \t\r\n\r\n-17", -17},
        {"+5", 5},
        {"007", 7},
        {"$1F", 31},
        {"x1f", 31},
        {"X10", 16},
        {"0x10", 16},
        {"0X10", 16},
        {"-$10", -16},
        // Hexadecimal may use all 32 bits; decimal must fit a signed 32-bit number.
        {"$FFFFFFFF", -1},
        {"$80000000", INT32_MIN},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"$100000000", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"12a", std::nullopt},
        {"abc", std::nullopt},
        {"1.5", std::nullopt},
        {"$", std::nullopt},
        {"-", std::nullopt},
        {"0x", std::nullopt},
        {"--1", std::nullopt},
        {"", 0},
        {"  \r\n ", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        TextReader r = Over(c.input);
        if (c.value) {
            EXPECT_EQ(r.ReadInteger(), *c.value);
        } else {
            // EXPECT_THROW would check only the type; catching the exception here lets the code be
            // compared too.
            try {
                r.ReadInteger();
                ADD_FAILURE() << "no error";
            } catch (const IOError& e) {
                EXPECT_EQ(e.Code, 106);
            }
        }
    }
}

TEST_F(TextFileTest, IntegerTokenStopsAtBlanksAndAt32Characters) {
    // The literal is split after \x01 because a hex escape would swallow the following 5 as
    // another digit. The control character then separates 4 from 5 just as a blank does.
    TextReader r = Over(
        "1 2\t3\r\n4\x01"
        "5 " +
        std::string(32, '0') + "7");
    // The 32 zeros fill one token, worth 0, and the 7 directly behind them is read as a number of
    // its own.
    for (int expected : {1, 2, 3, 4, 5, 0, 7}) EXPECT_EQ(r.ReadInteger(), expected);
    EXPECT_EQ(r.ReadInteger(), 0);
    EXPECT_TRUE(r.AtEnd());
}

struct RealCase {
    const char* input;
    std::optional<double> value;
};

// Too small and too large differ: 1e-400 becomes 0, while 1e400 is an error. The $ prefix that
// ReadInteger accepts is refused here, as are nan, inf and a decimal comma.
TEST_F(TextFileTest, ReadRealForms) {
    const RealCase cases[] = {
        {"1.5", 1.5},  {"-2e3", -2000}, {"+1E-2", 0.01}, {".5", 0.5}, {"5.", 5},     {"17", 17},
        {"1e-400", 0}, {"", 0},         {"1e", {}},      {"e5", {}},  {"1e400", {}}, {"$10", {}},
        {"nan", {}},   {"inf", {}},     {"1,5", {}},     {".", {}},   {"1.5.2", {}}, {"-", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        TextReader r = Over(c.input);
        if (c.value) {
            EXPECT_DOUBLE_EQ(r.ReadReal(), *c.value);
        } else {
            EXPECT_THROW(r.ReadReal(), IOError);
        }
    }
}

TEST_F(TextFileTest, LineEnds) {
    struct Case {
        const char* input;
        std::vector<std::string> lines;  // ReadText then NextLine, until the end
    };
    const Case cases[] = {
        {"ab\r\ncd", {"ab", "cd"}},
        {"ab\rcd", {"ab", "cd"}},
        {"ab\ncd\r\nef", {"ab\ncd", "ef"}},  // a lone LF ends no line
        {"ab\r\n\r\ncd", {"ab", "", "cd"}},
        {"ab\r\ncd\x1a\r\nef", {"ab", "cd"}},  // Ctrl-Z ends the file
        {"\x1a"
         "ab",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        TextReader r = Over(c.input);
        std::vector<std::string> lines;
        // ReadText stops in front of the line end and NextLine steps over it. Without NextLine the
        // loop would stay at the end of the first line and never finish.
        while (!r.AtEnd()) {
            lines.push_back(r.ReadText());
            r.NextLine();
        }
        EXPECT_EQ(lines, c.lines);
        // Reading on past the end is allowed and gives empty values: no text, no movement, and 0
        // for a number.
        EXPECT_EQ(r.ReadText(), "");
        r.NextLine();
        EXPECT_EQ(r.ReadInteger(), 0);
    }
}

TEST_F(TextFileTest, ReadsMixOnOneLine) {
    TextReader r = Over("5 rest of it\r\nab");
    // ReadInteger leaves the blank after the 5 unread, so the text that follows starts with it.
    // ReadText likewise leaves the CR, which ReadChar then returns separately from the LF.
    EXPECT_EQ(r.ReadInteger(), 5);
    EXPECT_EQ(r.ReadText(), " rest of it");
    EXPECT_EQ(r.ReadChar(), '\r');
    EXPECT_EQ(r.ReadChar(), '\n');
    EXPECT_EQ(r.ReadChar(), 'a');
    EXPECT_EQ(r.ReadChar(), 'b');
    EXPECT_EQ(r.ReadChar(), 0);
}

TEST_F(TextFileTest, LinesLeftIsAnUpperBound) {
    // The counts follow the CRs, plus one for an unfinished last line: "a\r\nb" gives 1 + 1 = 2,
    // and "a\nb" gives 1. Nothing behind a Ctrl-Z is counted.
    const std::pair<const char*, int64_t> cases[] = {
        {"", 0},       {"a", 1},        {"a\r\n", 1}, {"a\r\nb", 2},
        {"a\rb\r", 2}, {"\r\n\r\n", 2}, {"a\nb", 1},  {"a\r\nb\r\n\x1a\r\n\r\n", 2},
    };
    for (const auto& [input, lines] : cases) {
        SCOPED_TRACE(input);
        EXPECT_EQ(Over(input).LinesLeft(), lines);
    }
    TextReader r = Over("1\r\n2\r\n3");
    r.NextLine();
    EXPECT_EQ(r.LinesLeft(), 2);
    r.NextLine();
    r.NextLine();
    EXPECT_EQ(r.LinesLeft(), 0);
}

TEST_F(TextFileTest, OpenFailures) {
    try {
        TextReader r(dir_.Folder() + "/missing");
        ADD_FAILURE();
    } catch (const IOError& e) {
        EXPECT_EQ(e.Code, 2);
        EXPECT_EQ(e.Path, dir_.Folder() + "/missing");
        EXPECT_STREQ(e.what(), (dir_.Folder() + "/missing: I/O error 2 (File not found)").c_str());
    }
    try {
        // The temporary reader is gone by the time the handler runs, so the exception must carry
        // the path and message itself.
        Over("x").ReadInteger();
        ADD_FAILURE();
    } catch (const IOError& e) {
        EXPECT_STREQ(e.what(), (Path() + ": I/O error 106 (Invalid numeric format)").c_str());
    }
    std::filesystem::create_directory(dir_.Folder() + "/sub");
    EXPECT_THROW(TextReader(dir_.Folder() + "/sub"), IOError);
    // A named pipe must not block the loader.
    ASSERT_EQ(::mkfifo((dir_.Folder() + "/pipe").c_str(), 0600), 0);
    // Opening a pipe for reading normally waits for a writer, and none exists here; a blocking
    // open would hang the test instead of failing it.
    EXPECT_THROW(TextReader(dir_.Folder() + "/pipe"), IOError);
    // A huge (sparse) file is refused before it is read.
    dir_.Write("huge", "");
    // 1 << 26 is 67108864 bytes.
    std::filesystem::resize_file(dir_.Folder() + "/huge", 1ull << 26);
    EXPECT_THROW(TextReader(dir_.Folder() + "/huge"), GameError);
}

TEST_F(TextFileTest, BytesInMemoryReadAsTheFileDoes) {
    const std::string inputs[] = {
        "12 ab\r\ncd\rx\ny\x1a"
        "after the end\r\n",
        "",
        "\r\n\r\n7 8",
        std::string("a\0b\r\n", 5),
    };
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input);
        TextReader fromFile = Over(input);
        TextReader fromBytes = TextReader::FromBytes(input, "objects");
        // Compared before any reading, while both readers still stand at the start.
        EXPECT_EQ(fromBytes.LinesLeft(), fromFile.LinesLeft());
        // Only the file reader controls the loop, so the check after it is what shows that the
        // memory reader has nothing left over.
        while (!fromFile.AtEnd()) {
            EXPECT_EQ(fromBytes.ReadText(), fromFile.ReadText());
            fromFile.NextLine();
            fromBytes.NextLine();
        }
        EXPECT_TRUE(fromBytes.AtEnd());
    }
    try {
        // The second argument takes the place of the path in errors.
        TextReader::FromBytes("x", "objects").ReadInteger();
        ADD_FAILURE();
    } catch (const IOError& e) {
        EXPECT_EQ(e.Code, 106);
        EXPECT_EQ(e.Path, "objects");
    }
}

TEST_F(TextFileTest, WriterReplacesTheFileOnlyOnCommit) {
    dir_.Write("out", "old");
    TextWriter w(dir_.Folder() + "/out");
    w.Write("12 ");
    w.WriteLine("x");
    w.WriteLine("");
    EXPECT_EQ(dir_.Read("out"), "old");
    w.Commit();
    // Write adds nothing to its text and WriteLine adds CR LF, so the empty WriteLine leaves a
    // bare line end.
    EXPECT_EQ(dir_.Read("out"), "12 x\r\n\r\n");
}

TEST_F(TextFileTest, WriterFailureIsAnIOError) {
    // Construction and WriteLine stand outside the try block: a missing folder may be reported
    // only by Commit.
    TextWriter w(dir_.Folder() + "/no/such/folder/out");
    w.WriteLine("1");
    try {
        w.Commit();
        ADD_FAILURE();
    } catch (const IOError& e) {
        EXPECT_EQ(e.Code, 3);
    }
}

TEST_F(TextFileTest, AFailedWriteNamesTheFileAndTheReasonAndKeepsTheOldOne) {
    dir_.Write("out", "old");
    TextWriter w(dir_.Folder() + "/out");
    w.WriteLine("new");
    // Set after the text is written, so that the failure falls within Commit.
    InjectWriteFault(WriteStep::Write, 1, ENOSPC);
    try {
        w.Commit();
        ADD_FAILURE();
    } catch (const WriteError& e) {
        EXPECT_EQ(e.Code, 101);
        EXPECT_EQ(e.Result, FileReplaced::Outcome::Failed);
        EXPECT_EQ(std::string(e.what()), dir_.Folder() +
                                             "/out cannot be written: no space left on the "
                                             "device; the file there is unchanged");
    }
    // Removes the injected fault so that it cannot reach later writes.
    ClearWriteFaults();
    EXPECT_EQ(dir_.Read("out"), "old");
}

}  // namespace
