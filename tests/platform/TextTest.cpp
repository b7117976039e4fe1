// Windows-1252 conversion of game texts.
#include <gtest/gtest.h>

#include "platform/Text.h"

TEST(TextTest, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    QString text = FromWin1252(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(ToWin1252(text), all);
}

TEST(TextTest, CodePageCharacters) {
    const struct {
        std::string Bytes;
        char16_t Unicode;
    } cases[] = {{"\x80", u'\u20ac'}, {"\xe9", u'\u00e9'}, {"\x9f", u'\u0178'},
                 {"\x93", u'\u201c'}, {"#", u'#'},         {"\x1a", u'\x1a'}};
    for (const auto& c : cases) {
        EXPECT_EQ(FromWin1252(c.Bytes), QString(QChar(c.Unicode))) << c.Bytes;
        EXPECT_EQ(ToWin1252(QString(QChar(c.Unicode))), c.Bytes) << c.Bytes;
    }
}

TEST(TextTest, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    // Never a Ctrl-Z: it would end the file the text is written to.
    EXPECT_EQ(ToWin1252(QString::fromUtf8("a\u4e2db\U0001F600c\u20ac")), "a?b?c\x80");
}
