// Windows-1252 conversion of game texts.
#include <gtest/gtest.h>

#include <QStringDecoder>
#include <QStringEncoder>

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

// Qt's own converter for the code page decides every byte and every character, except that
// what it cannot hold is "?" rather than its Ctrl-Z.
TEST(TextTest, TheCodePageIsQtsConverterForIt) {
    QStringDecoder decoder("windows-1252", QStringConverter::Flag::Stateless);
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        EXPECT_EQ(FromWin1252(std::string(1, byte)), decoder(QByteArrayView(&byte, 1))) << b;
    }
    QStringEncoder encoder("windows-1252", QStringConverter::Flag::Stateless);
    int differ = 0;
    for (char32_t c = 0; c < 0x110000; ++c) {
        if (c >= 0xD800 && c < 0xE000) continue;
        const QString one = QString::fromUcs4(&c, 1);
        const QByteArray made = encoder(one);
        const std::string expected =
            made == "\x1a" && c != 0x1a ? "?" : std::string(made.constData(), made.size());
        if (ToWin1252(one) != expected && ++differ <= 10)
            ADD_FAILURE() << "U+" << std::hex << static_cast<uint32_t>(c);
    }
    EXPECT_EQ(differ, 0);
    // Half a character is none the code page holds.
    EXPECT_EQ(ToWin1252(QString(QChar(0xD800))), "?");
    EXPECT_EQ(ToWin1252(QString(QChar(0xD800)) + "a" + QChar(0xDC00) + "b"), "?a?b");
}
