// How game texts and file names are shown: UTF-8 out of Windows-1252 and any bytes a disk has.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/ShownText.h"

namespace {

// ShownName judges the text as a whole: one invalid sequence, and each byte is read as
// Windows-1252. ShownText decides piece by piece, so in the mixed line it keeps the valid \xc3\xbc
// as one letter where ShownName makes two characters of it.
TEST(ShownTextTest, NamesAndLinesInUtf8) {
    const struct {
        const char* what;
        // Some literals are split after an escape because a hex escape takes in all hex digits
        // that follow: \xbc directly before "ck" would swallow the c.
        std::string bytes;
        bool utf8;
        std::string name;  // ShownName
        std::string line;  // ShownText
    } cases[] = {
        {"ASCII", "Spiel", true, "Spiel", "Spiel"},
        {"Windows-1252", "Spiel f\xfcr Kinder", false, "Spiel f\xc3\xbcr Kinder",
         "Spiel f\xc3\xbcr Kinder"},
        {"UTF-8",
         "Gl\xc3\xbc"
         "ck.wav",
         true,
         "Gl\xc3\xbc"
         "ck.wav",
         "Gl\xc3\xbc"
         "ck.wav"},
        {"both in one line",
         "R\xe4tsel in Gl\xc3\xbc"
         "ck",
         false,
         "R\xc3\xa4tsel in Gl\xc3\x83\xc2\xbc"
         "ck",
         "R\xc3\xa4tsel in Gl\xc3\xbc"
         "ck"},
        {"the euro and quotes of the code page", "\x80 \x93x\x94", false,
         "\xe2\x82\xac \xe2\x80\x9cx\xe2\x80\x9d", "\xe2\x82\xac \xe2\x80\x9cx\xe2\x80\x9d"},
        {"a sequence cut short", "a\xc3", false, "a\xc3\x83", "a\xc3\x83"},
        {"an overlong form", "\xc0\xaf", false, "\xc3\x80\xc2\xaf", "\xc3\x80\xc2\xaf"},
        {"a surrogate", "\xed\xa0\x80", false, "\xc3\xad\xc2\xa0\xe2\x82\xac",
         "\xc3\xad\xc2\xa0\xe2\x82\xac"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", false, "\xc3\xb4\xc2\x90\xe2\x82\xac\xe2\x82\xac",
         "\xc3\xb4\xc2\x90\xe2\x82\xac\xe2\x82\xac"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(IsUtf8(c.bytes), c.utf8);
        EXPECT_EQ(ShownName(c.bytes), c.name);
        EXPECT_EQ(ShownText(c.bytes), c.line);
        EXPECT_TRUE(IsUtf8(ShownText(c.bytes))) << "never anything but UTF-8";
    }
    // Every byte becomes a character, none a replacement character.
    std::string all;
    // The string runs through the bytes 1 to 255, including those Windows-1252 leaves unassigned.
    // Such a byte becomes the control character of the same number, as \x90 becomes \xc2\x90 in
    // the table above.
    for (int i = 1; i < 256; ++i) all.push_back(static_cast<char>(i));
    EXPECT_EQ(ShownText(all).find("\xef\xbf\xbd"), std::string::npos);
}

TEST(ShownTextTest, DialogsGetTheLineInTheGamesCodePage) {
    // This goes the other way: the valid pair \xc3\xbc shrinks to the single byte \xfc, while the
    // lone \xe4 is already in the code page and stays.
    EXPECT_EQ(ShownInDialog("R\xe4tsel in Gl\xc3\xbc"
                            "ck"),
              "R\xe4tsel in Gl\xfc"
              "ck");
    EXPECT_EQ(ShownInDialog("\xe4\xb8\xad"), "?") << "a character the code page lacks";
}

TEST(ShownTextTest, ShowableLengthHoldsBackOnlyABegunSequence) {
    // The number is how many leading bytes can be shown now. \xe2\x82 may still become a euro
    // sign, so it is held back and 2 remain, but \xfc can never begin a sequence and counts at
    // once. In a\xc3\xc3 only the last byte is still open.
    const std::pair<std::string, size_t> cases[] = {
        {"abc", 3},    {"ab\xc3", 2},       {"ab\xe2\x82", 2}, {"ab\xe2\x82\xac", 5},
        {"ab\xfc", 3}, {"\xf0\x9f\x98", 0}, {"a\xc3\xc3", 2},  {"", 0},
    };
    for (const auto& [bytes, length] : cases) EXPECT_EQ(ShowableLength(bytes), length) << bytes;
}

TEST(ShownTextTest, AStreamShowsWhatIsWrittenToIt) {
    std::ostringstream target;
    {
        // While this object lives, what is written to target passes through it.
        ShownOutput shown(target);
        target << "Cannot play Spiel f\xfcr Kinder\n";
        // A UTF-8 character written in two pieces stays whole.
        target << "Gl\xc3" << std::flush << "\xbc"
               << "ck" << std::flush;
        // This piece has neither a newline nor a flush, so the end of the block must push it
        // through. That is why target is read after the block.
        target << " R\xe4tsel";
    }
    EXPECT_EQ(target.str(),
              "Cannot play Spiel f\xc3\xbcr Kinder\nGl\xc3\xbc"
              "ck R\xc3\xa4tsel");
}

}  // namespace
