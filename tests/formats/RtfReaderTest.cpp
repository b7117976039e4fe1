// Tests of the rich-text reader.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <chrono>
#include <functional>
#include <string>

#include "formats/RtfBuilder.h"
#include "formats/RtfReader.h"
#include "support/QtApp.h"

namespace {

// Reads a rich text into a fresh document and compares its flattened text and chosen formats with
// what is expected. Read runs the reader once in its constructor and keeps the result flag, so a
// test checks Ok first and then queries the document. Most behaviour is held in a table of cases
// that one parameterised test walks through, each with an optional check of formats, lists or
// tables. Separate tests cover input that must be refused and the time a long paragraph takes.
struct Read {
    QTextDocument Document;
    bool Ok = false;
    explicit Read(const std::string& rtf) {
        EnsureQtApplication();
        QTextCursor cursor(&Document);
        Ok = ReadRtf(rtf, cursor);
    }
    // The characters as read (blocks joined by "\n", cells ended by tabs), without the
    // plain-text clean-up.
    QString Text() const { return TextWithTabbedCells(Document); }
    // The character format of the first occurrence of needle.
    QTextCharFormat FormatOf(const QString& needle) const {
        // The search starts at the top and ignores case, so a needle has to be chosen so that its
        // first match is the intended one.
        QTextCursor found = Document.find(needle);
        EXPECT_FALSE(found.isNull()) << needle.toStdString();
        QTextCursor at(found);
        // charFormat describes the character before the cursor, so the cursor goes one past the
        // start of the match to get its first character.
        at.setPosition(found.selectionStart() + 1);
        return at.charFormat();
    }
    // Counts from 0 and includes the empty block that a final \par opens: "x\\par" gives blocks 0
    // and 1.
    QTextBlock Block(int n) const { return Document.findBlockByNumber(n); }
};

// Fonts 0 to 2 and colours 1 and 2, with colour 0 left empty; the cases use \f9 and \cf7 as
// undefined numbers. The \panose group inside font 2 must not end up in its name. The document's
// outer group stays open here, so a case that appends to this closes it.
const char* const kTables =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman\\fcharset0 Times New "
    "Roman;}{\\f2\\fnil{\\*\\panose 0000}Courier New;}}"
    "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue128;}";

// Text is compared exactly, with tabs ending cells and a line break between blocks. Check may be
// null when the text says it all.
struct Case {
    const char* Name;
    std::string Rtf;
    QString Text;
    std::function<void(const Read&)> Check;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.Name;
}

class RtfDocuments : public ::testing::TestWithParam<Case> {};

TEST_P(RtfDocuments, ReadAsExpected) {
    const Case& c = GetParam();
    Read read(c.Rtf);
    ASSERT_TRUE(read.Ok);
    // Compared as UTF-8 strings, which GoogleTest prints readably when they differ.
    EXPECT_EQ(read.Text().toStdString(), c.Text.toStdString());
    if (c.Check) c.Check(read);
}

const Case kCases[] = {
    {"Styles",
     std::string(kTables) +
         "\\f0\\fs20 a\\b bold\\b0 n\\i it\\i0 n\\ul un\\ulnone n\\ul u2\\ul0 x}",
     "aboldnitnunnu2x",
     [](const Read& r) {
         EXPECT_FALSE(r.FormatOf("a").font().bold());
         EXPECT_TRUE(r.FormatOf("bold").font().bold());
         EXPECT_FALSE(r.FormatOf("nit").font().bold());
         EXPECT_TRUE(r.FormatOf("it").fontItalic());
         EXPECT_TRUE(r.FormatOf("un").fontUnderline());
         EXPECT_FALSE(r.FormatOf("nu2").fontUnderline());
         EXPECT_TRUE(r.FormatOf("u2").fontUnderline());
         EXPECT_FALSE(r.FormatOf("x").fontUnderline());
     }},
    {"GroupsRestoreStyles", "{\\rtf1 a{\\b b{\\i c}d}e}", "abcde",
     [](const Read& r) {
         // A closing brace brings back the styles from before its group: d loses the italics of
         // the inner group but keeps the bold of its own, and e has neither.
         EXPECT_FALSE(r.FormatOf("a").font().bold());
         EXPECT_TRUE(r.FormatOf("c").font().bold());
         EXPECT_TRUE(r.FormatOf("c").fontItalic());
         EXPECT_TRUE(r.FormatOf("d").font().bold());
         EXPECT_FALSE(r.FormatOf("d").fontItalic());
         EXPECT_FALSE(r.FormatOf("e").font().bold());
     }},
    {"PlainResets", "{\\rtf1\\b\\i\\fs40 a\\plain b}", "ab",
     [](const Read& r) {
         // \fs counts half points, so 40 is 20 points. \plain returns to the default of 24 half
         // points, which is 12.
         EXPECT_DOUBLE_EQ(r.FormatOf("a").fontPointSize(), 20);
         EXPECT_FALSE(r.FormatOf("b").font().bold());
         EXPECT_FALSE(r.FormatOf("b").fontItalic());
         EXPECT_DOUBLE_EQ(r.FormatOf("b").fontPointSize(), 12);
     }},
    {"FontsAndSizes", std::string(kTables) + "a\\f1\\fs36 b\\f2\\fs17 c\\f9 d}", "abcd",
     [](const Read& r) {
         // Text before any \f takes the font that \deff0 names. An undefined number such as \f9
         // leaves the family unset instead of keeping the previous font.
         EXPECT_EQ(r.FormatOf("a").fontFamilies().toStringList(), QStringList{"Arial"});
         EXPECT_DOUBLE_EQ(r.FormatOf("a").fontPointSize(), 12);
         EXPECT_EQ(r.FormatOf("b").fontFamilies().toStringList(), QStringList{"Times New Roman"});
         EXPECT_DOUBLE_EQ(r.FormatOf("b").fontPointSize(), 18);
         EXPECT_EQ(r.FormatOf("c").fontFamilies().toStringList(), QStringList{"Courier New"});
         EXPECT_DOUBLE_EQ(r.FormatOf("c").fontPointSize(), 8.5);
         EXPECT_FALSE(r.FormatOf("d").hasProperty(QTextFormat::FontFamilies));
     }},
    {"Colours", std::string(kTables) + "a\\cf1 b\\cf2 c\\cf0 d\\cf7 e}", "abcde",
     [](const Read& r) {
         // Colour 0 and a number past the table leave the foreground unset, which differs from
         // setting black: the text then takes whatever colour it is drawn with by default.
         EXPECT_FALSE(r.FormatOf("a").hasProperty(QTextFormat::ForegroundBrush));
         EXPECT_EQ(r.FormatOf("b").foreground().color(), QColor(255, 0, 0));
         EXPECT_EQ(r.FormatOf("c").foreground().color(), QColor(0, 0, 128));
         EXPECT_FALSE(r.FormatOf("d").hasProperty(QTextFormat::ForegroundBrush));
         EXPECT_FALSE(r.FormatOf("e").hasProperty(QTextFormat::ForegroundBrush));
     }},
    {"Alignment", "{\\rtf1\\pard\\qc c\\par\\qr r\\par\\pard l\\par\\qj j}", "c\nr\nl\nj",
     [](const Read& r) {
         // Alignment carries over to the next paragraph until another word changes it; \pard puts
         // it back to left.
         EXPECT_EQ(r.Block(0).blockFormat().alignment(), Qt::AlignHCenter);
         EXPECT_EQ(r.Block(1).blockFormat().alignment(), Qt::AlignRight);
         EXPECT_EQ(r.Block(2).blockFormat().alignment(), Qt::AlignLeft);
         EXPECT_EQ(r.Block(3).blockFormat().alignment(), Qt::AlignJustify);
     }},
    {"Indents", "{\\rtf1\\li300\\fi-150\\sa150 a\\par}", "a\n",
     [](const Read& r) {
         // Without a resolution given, 1440 twips become 96 pixels: 300 * 96 / 1440 = 20. The
         // first-line indent may be negative, and -150 gives -10.
         EXPECT_DOUBLE_EQ(r.Block(0).blockFormat().leftMargin(), 20);
         EXPECT_DOUBLE_EQ(r.Block(0).blockFormat().textIndent(), -10);
         EXPECT_DOUBLE_EQ(r.Block(0).blockFormat().bottomMargin(), 10);
     }},
    {"Bullets",
     "{\\rtf1 intro\\par"
     "{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}\\fi-200\\li200 "
     "one\\par{\\pntext\\f1\\'B7\\tab}two\\par\\pard after\\par}",
     "intro\none\ntwo\nafter\n",
     [](const Read& r) {
         // The bullet characters in \pntext are left out of the text, as the list draws its own.
         // Both items must share one list object, although only the first carries the \pn
         // description, and \pard ends the list.
         EXPECT_EQ(r.Block(0).textList(), nullptr);
         ASSERT_NE(r.Block(1).textList(), nullptr);
         EXPECT_EQ(r.Block(1).textList()->format().style(), QTextListFormat::ListDisc);
         EXPECT_EQ(r.Block(2).textList(), r.Block(1).textList());
         EXPECT_EQ(r.Block(3).textList(), nullptr);
         EXPECT_EQ(r.Block(4).textList(), nullptr);
     }},
    {"BulletAtTheEnd", "{\\rtf1{\\*\\pn\\pnlvlblt}x\\par}", "x\n",
     [](const Read& r) {
         // The last \par opens an empty block with no \pard before it; that block must not show a
         // bullet of its own.
         EXPECT_NE(r.Block(0).textList(), nullptr);
         EXPECT_EQ(r.Block(1).textList(), nullptr);
     }},
    {"EscapedCharacters",
     "{\\rtf1 \\{a\\}\\\\b\\~c\\-d\\_e\\tab f\\line g\\bullet\\'e9\\'80\\emdash}",
     QString("{a}\\b") + QChar(0xA0) + "c" + QChar(0xAD) + "d" + QChar(0x2011) + "e\tf" +
         QChar(0x2028) + "g" + QChar(0x2022) + QChar(0xE9) + QChar(0x20AC) + QChar(0x2014),
     nullptr},
    {"RawEightBitText", "{\\rtf1 caf\xe9\r\n s}", QString("caf") + QChar(0xE9) + " s", nullptr},
    {"Unicode", "{\\rtf1 a\\u8364?b\\uc2\\u-3913\\'3f\\'3fc\\uc0\\u233 d{\\uc1\\u252 x}\\u246?}",
     QString("a") + QChar(0x20AC) + "b" + QChar(0xF0B7) + "c" + QChar(0xE9) + "d" + QChar(0xFC) +
         QChar(0xF6) + "?",
     nullptr},
    {"SkippedDestinations",
     "{\\rtf1{\\stylesheet{\\s0 Normal;}}{\\info{\\author me}}{\\*\\generator Pad;}"
     "{\\*\\unknownthing hidden}{\\pict\\wmetafile8 0123ab}{\\*\\bkmkstart m}a"
     "{\\pict\\bin3 {}}}b{\\header head}c}",
     "abc", nullptr},
    {"FieldShowsItsResult",
     "{\\rtf1 see {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt here}} now}", "see here now",
     nullptr},
    {"UnclosedGroups", "{\\rtf1 a{\\b b{\\i c", "abc",
     [](const Read& r) { EXPECT_TRUE(r.FormatOf("c").fontItalic()); }},
    {"TextAfterTheDocumentIsIgnored", "{\\rtf1 a}} b}", "a", nullptr},
    {"DeepNesting", "{\\rtf1 " + std::string(5000, '{') + "x" + std::string(5000, '}') + "y}", "xy",
     nullptr},
    {"TruncatedEscape", "{\\rtf1 a\\'4", "a4", nullptr},
    {"HugeParameters", "{\\rtf1\\fs99999999999999 a\\uc99999999999\\u99999999999 b\\bin-5 c}", "a",
     nullptr},
    {"BackslashNewlineIsParagraph", "{\\rtf1 a\\\r\nb}", "a\nb", nullptr},
    // Help texts from Central European, Cyrillic, Greek and Japanese systems: the document's
    // code page, a font's character set or its own code page decide what 8-bit text means.
    {"DocumentCodePage",
     "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}Prosz\\'ea}",
     QString("Prosz") + QChar(0x0119), nullptr},
    {"FontCharsetOverRawBytes",
     "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset238 Arial CE;}{\\f1\\fcharset0 Arial;}}"
     "\\f0 Prosz\xea {\\f1 caf\xe9}}",
     QString("Prosz") + QChar(0x0119) + " caf" + QChar(0xE9), nullptr},
    {"CyrillicFont",
     "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 Arial Cyr;}}"
     "\\'e9 \\f1\\'d3\\'d5\\'c2\\'c0\\'cb\\'c0}",
     QString(QChar(0xE9)) + " " + QString::fromUtf8("УХВАЛА"), nullptr},
    {"CyrillicDocument",
     "{\\rtf1\\ansi\\ansicpg1251 \\'d3\\'d5\\'c2\\'c0\\'cb\\'c0\\uc1\\u1040\\'c0}",
     QString::fromUtf8("УХВАЛАА"), nullptr},
    {"FontCodePage", "{\\rtf1{\\fonttbl{\\f0\\fcharset0\\cpg1253 Greek;}}\\f0\\'e1}",
     QString(QChar(0x03B1)), nullptr},
    {"UnknownCodePageReadsAsWestern",
     "{\\rtf1\\ansicpg99999{\\fonttbl{\\f0\\cpg7 X;}}caf\\'e9\\f0\\'e9}",
     QString("caf") + QChar(0xE9) + QChar(0xE9), nullptr},
    {"DoubleByteCodePage", "{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0\\'93\\'fa}",
     QString::fromUtf8("あ日"), nullptr},
    {"FontNameInItsCodePage", "{\\rtf1{\\fonttbl{\\f0\\fcharset204 \\'c0rial;}}\\f0 x}", "x",
     [](const Read& r) {
         // The font's name is itself 8-bit text in the font's character set: under 204, byte C0 is
         // the Cyrillic capital A, U+0410, not the Latin letter it resembles. A font's set also
         // wins over the document's code page for the text written in it, and an unknown code page
         // falls back to Western.
         EXPECT_EQ(r.FormatOf("x").fontFamilies().toStringList(),
                   QStringList{QString::fromUtf8("Аrial")});
     }},
    {"HiddenText", "{\\rtf1 a\\v hidden\\v0 b{\\v gone\\par}c\\v\\plain d}", "ab\ncd", nullptr},
    // A table inside a table cell, with the fallback for readers that know no nesting.
    {"NestedTable",
     "{\\rtf1\\trowd\\cellx4000\\cellx8000\r\n"
     "\\pard\\intbl\\itap2 n1\\nestcell n2\\nestcell{\\*\\nesttableprops\\trowd\\cellx1000"
     "\\cellx2000\\nestrow}{\\nonesttables\\par}\r\n"
     "\\pard\\intbl\\itap1\\cell B\\cell\\row}",
     "n1\tn2\t\n\tB\t\n", nullptr},
    // Rows are lines of tab-ended cells in plain text, as they read before tables were laid
    // out; the text around a table stays outside it.
    {"TableRows",
     "{\\rtf1 a\\par\\trowd\\cellx1000\\cellx2000\\pard\\intbl A\\cell B\\par b\\cell\\row"
     "\\trowd\\cellx1000\\cellx2000\\pard\\intbl C\\cell\\cell\\row\\pard after\\par}",
     "a\nA\tB\nb\t\nC\t\t\nafter\n",
     [](const Read& r) {
         // The two rows have their own \trowd but the same edges, so they form one table. The \par
         // inside B adds a paragraph to the cell, not a row.
         QTextCursor cell(r.Document.find("B"));
         ASSERT_NE(cell.currentTable(), nullptr);
         EXPECT_EQ(cell.currentTable()->rows(), 2);
         EXPECT_EQ(cell.currentTable()->columns(), 2);
         // \pard drops \intbl, so the next paragraph lies outside the table.
         EXPECT_EQ(QTextCursor(r.Document.find("after")).currentTable(), nullptr);
     }},
    {"TextAfterARowIsNotInTheTable", "{\\rtf1\\intbl A\\cell\\row See\\par}", "A\t\nSee\n",
     [](const Read& r) { EXPECT_EQ(QTextCursor(r.Document.find("See")).currentTable(), nullptr); }},
    {"RowWithoutCellsIsAParagraph", "{\\rtf1 a\\row b}", "a\nb", nullptr},
    {"CellsOfAnUnendedRow", "{\\rtf1\\intbl A\\cell B", "A\tB\t\n", nullptr},
    // Qt overruns a table whose columns outnumber their widths when it adds one more.
    {"CellsPastTheDefinedOnes",
     "{\\rtf1\\trowd\\cellx1000\\intbl a\\cell b\\cell\\row\\intbl c\\cell d\\cell e\\cell\\row}",
     "a\tb\t\t\nc\td\te\t\n",
     [](const Read& r) {
         // The first row defines one edge but has two cells, and the next row has three. The table
         // grows to three columns and the shorter row is filled up with an empty cell, hence the
         // extra tab after b.
         const QTextTable* table = QTextCursor(r.Document.find("e")).currentTable();
         ASSERT_NE(table, nullptr);
         // The list of widths has to grow with the columns. A column that no \cellx defined gets a
         // variable width.
         EXPECT_EQ(table->format().columnWidthConstraints().size(), table->columns());
         EXPECT_EQ(table->format().columnWidthConstraints().at(2).type(),
                   QTextLength::VariableLength);
     }},
    {"FootnotesAtTheEnd",
     "{\\rtf1{\\ftnsep\\pard\\plain\\chftnsep\\par}See{\\super\\chftn}{\\footnote\\pard\\plain{"
     "\\super\\chftn} First note.} and"
     "{\\super *}{\\footnote {\\super *} Second.} end.\\par}",
     "See1 and* end.\n1 First note.\n2 * Second.",
     [](const Read& r) {
         // \chftn becomes the note's number, here in superscript as its group asks. The closing
         // brace must end the superscript before " end".
         EXPECT_EQ(r.FormatOf("1").verticalAlignment(), QTextCharFormat::AlignSuperScript);
         EXPECT_EQ(r.FormatOf(" end").verticalAlignment(), QTextCharFormat::AlignNormal);
         // Notes are gathered and put after the body, each in a paragraph that starts with its
         // number. The second note brings its own star and is still counted as 2.
         EXPECT_EQ(r.Block(1).text(), "1 First note.");
     }},
    {"FootnoteAfterTheLastParagraph", "{\\rtf1 a{\\footnote b{\\footnote c}}}", "a\n1 b", nullptr},
    {"UnclosedFootnote", "{\\rtf1 a{\\footnote b", "a\n1 b", nullptr},
    // Qt deletes a list when its last block leaves it, which a footnote's paragraph can make
    // happen to the list the reader is adding to.
    {"ListParagraphsInFootnotes", "{\\rtf{\\footnote\\par\\pn\\pnlvlblt}\\footnote\\pn\\pnlvlblt",
     "1 \n2 ", nullptr},
};

// The names become test names, so they have to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Documents, RtfDocuments, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The text must begin with "{\\rtf" at its very first byte: a leading word, a leading space or a
// signature cut short is refused. The version digit is not required, as one of the footnote cases
// above shows. A refusal must leave the document empty, so that no half-read text is shown.
TEST(RtfReader, RefusesTextThatIsNotRichText) {
    for (const std::string& text : {std::string(""), std::string("plain {\\rtf1 x}"),
                                    std::string(" {\\rtf1 x}"), std::string("{\\rt")}) {
        Read read(text);
        EXPECT_FALSE(read.Ok) << text;
        EXPECT_TRUE(read.Document.isEmpty()) << text;
    }
}

// Help texts are untrusted: one long paragraph of many styled pieces must not stall the
// game load (it once took minutes for a few megabytes).
TEST(RtfReader, LongStyledParagraphReadsInLinearTime) {
    std::string rtf = "{\\rtf1 ";
    // Bold flips at each letter, so neighbouring characters never share a format and cannot be
    // merged into longer pieces. No \par occurs, which keeps the 20000 characters in one block.
    for (int i = 0; i < 10000; ++i) rtf += "\\b x\\b0 y";
    rtf += "}";
    // The steady clock is not moved by changes to the system time. Only the reading is timed;
    // flattening the text for the size check comes after the second reading of the clock.
    const auto start = std::chrono::steady_clock::now();
    Read read(rtf);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(read.Ok);
    // Two letters in each of 10000 rounds, so nothing was dropped to save time.
    EXPECT_EQ(read.Text().size(), 20000);
    EXPECT_LT(took, std::chrono::seconds(3));
}

}  // namespace
