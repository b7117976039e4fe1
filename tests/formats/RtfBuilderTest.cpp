// Tests of how read rich text is laid out: tab stops, backgrounds and tables, measured in
// the drawn pixels against what a half-inch indent draws.
#include <gtest/gtest.h>

#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <string>
#include <vector>

#include "formats/RtfBuilder.h"
#include "formats/RtfReader.h"
#include "support/QtApp.h"
#include "support/TextInk.h"

namespace {

// Reads short rich texts into a QTextDocument, lays them out 1000 pixels wide, draws them and
// measures where the ink falls. Each document carries its own yardstick, two lines whose distance
// gives a half inch in pixels, and the tab and table cases state their positions in that unit.
// Backgrounds and borders are judged by counting coloured pixels or by the length of unbroken ink.
// The last test looks at the document's structure instead, to check the limits on nesting and
// columns.
constexpr double kPixelsPerInch = 96;
constexpr double kSlack = 3;  // pixels

// A document that starts with "X" at the margin and "XX" a half inch (\li720) in, so
// positions are measured in half inches from the margin whatever the fonts and resolution.
struct Laid {
    QTextDocument Document;
    QImage Image;
    int Margin = 0;
    // Pixels between the left ink edges of "X" and "XX". Both lines start with the same letter, so
    // the blank before its ink cancels out.
    double HalfInch = 0;

    // The head lands before the font table, where document-wide words such as \deftab belong. The
    // body follows a \pard, so the half-inch indent of the yardstick does not leak into it.
    explicit Laid(const std::string& body, const std::string& head = "") {
        EnsureQtApplication();
        const std::string rtf =
            "{\\rtf1\\ansi\\deff0" + head +
            "{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red255\\green0\\blue0;"
            "\\red0\\green0\\blue255;\\red255\\green255\\blue0;}"
            "\\pard X\\par\\pard\\li720 XX\\par\\pard " +
            body + "}";
        QTextCursor cursor(&Document);
        // An ASSERT cannot be used in a constructor, so a failed read is only recorded here. The
        // at(0) calls below then throw if the yardstick lines left no ink.
        EXPECT_TRUE(ReadRtf(rtf, cursor, kPixelsPerInch));
        // The width must be set before drawing, and the drawing must exist before Runs measures
        // it. HalfInch comes last because it subtracts Margin.
        Document.setTextWidth(1000);
        Image = DrawDocument(Document);
        Margin = Runs("X").at(0).Left;
        HalfInch = Runs("XX").at(0).Left - Margin;
    }
    std::vector<InkRun> Runs(const QString& text) const {
        const QTextBlock block = BlockWithText(Document, text);
        EXPECT_TRUE(block.isValid()) << text.toStdString();
        // A missing block has been reported already; the empty list avoids asking for the
        // rectangle of an invalid block.
        return block.isValid() ? InkRuns(Image, BlockRect(block)) : std::vector<InkRun>{};
    }
    // Where ink starts in the block of text, in half inches from the margin.
    double StartOf(const QString& text) const { return (Runs(text).at(0).Left - Margin) / HalfInch; }
};

// Checks the yardstick itself against the requested resolution: \li720 is 720 of 1440 twips to the
// inch, so 48 of 96 pixels. The other tests measure relative to it and would not notice a wrong
// scale.
TEST(RtfLayout, HalfInchIsWhatTheResolutionMakesIt) {
    Laid laid("");
    EXPECT_NEAR(laid.HalfInch, kPixelsPerInch / 2, kSlack);
}

// Which point of the drawn line is compared: the left edge of the second or third ink run, the end
// of the last run, or the middle of what follows the first run.
enum class Measure { Second, Third, End, Centre };

struct TabCase {
    const char* Name;
    std::string Head;
    std::string Paragraph;
    QString Text;
    Measure What;
    double HalfInches;
};

// GoogleTest finds this by argument type and prints the name in failures instead of the raw bytes
// of the struct.
void PrintTo(const TabCase& c, std::ostream* out) {
    *out << c.Name;
}

class TabStops : public ::testing::TestWithParam<TabCase> {};

TEST_P(TabStops, PutTheTextWhereTheStopIs) {
    const TabCase& c = GetParam();
    Laid laid(c.Paragraph + "\\par", c.Head);
    const std::vector<InkRun> runs = laid.Runs(c.Text);
    // Guards the indexing below. End and Centre need two runs as well, or back() would be the X
    // before the tab.
    ASSERT_GE(runs.size(), c.What == Measure::Third ? 3u : 2u);
    double at = 0;
    switch (c.What) {
        case Measure::Second:
            at = runs[1].Left;
            break;
        case Measure::Third:
            at = runs[2].Left;
            break;
        case Measure::End:
            // Right is the last inked pixel itself, so the edge lies one further.
            at = runs.back().Right + 1;
            break;
        case Measure::Centre:
            at = (runs[1].Left + runs.back().Right + 1) / 2.0;
            break;
    }
    EXPECT_NEAR(at - laid.Margin, c.HalfInches * laid.HalfInch, kSlack);
}

// Stops are in twips, 720 to the half inch, so \tx2880 is 4. After \tx1800, which is 2.5, the next
// default stop is the following multiple of 720, at 3. The indented cases tell the two origins
// apart: \li720 with \tx2880 must give 4, where counting from the indent would give 5.
const TabCase kTabCases[] = {
    {"DefaultStopsEveryHalfInch", "", "X\\tab X", "X\tX", Measure::Second, 1},
    {"StopAtAnInch", "", "\\tx1440 X\\tab X", "X\tX", Measure::Second, 2},
    {"StopAtTwoInches", "", "\\tx2880 X\\tab X", "X\tX", Measure::Second, 4},
    {"DocumentDefaultStop", "\\deftab1440", "X\\tab X\\tab X", "X\tX\tX", Measure::Third, 4},
    {"DefaultStopsPastTheLastOne", "", "\\tx1800 X\\tab X\\tab X", "X\tX\tX", Measure::Third, 3},
    {"StopsCountFromTheMarginNotTheIndent", "", "\\li720\\tx2880 X\\tab X", "X\tX",
     Measure::Second, 4},
    {"DefaultStopsCountFromTheMarginToo", "", "\\li360 X\\tab X", "X\tX", Measure::Second, 1},
    {"RightStop", "", "\\tqr\\tx2880 X\\tab XX", "X\tXX", Measure::End, 4},
    {"RightStopOfAnIndentedParagraph", "", "\\li720\\tqr\\tx2880 X\\tab XX", "X\tXX",
     Measure::End, 4},
    {"CentredStop", "", "\\tqc\\tx2880 X\\tab XX", "X\tXX", Measure::Centre, 4},
    {"DecimalStopEndsTheNumberThere", "", "\\tqdec\\tx2880 X\\tab 1.5", "X\t1.5", Measure::End, 4},
    {"StopsEndWithTheParagraph", "", "\\tx2880\\par\\pard X\\tab X", "X\tX", Measure::Second, 1},
};

// The case's name becomes part of the test's name, so it must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Paragraphs, TabStops, ::testing::ValuesIn(kTabCases),
                         [](const auto& info) { return std::string(info.param.Name); });

struct BackgroundCase {
    const char* Name;
    std::string Paragraph;
    bool Yellow;
    bool Blue;
};

// In the colour table of Laid, index 1 is red, 2 blue and 3 yellow; 0 is the empty entry, meaning
// no colour. Index 9 lies past the end and must paint nothing either.
TEST(RtfLayout, HighlightAndShadingDrawBehindTheWords) {
    const BackgroundCase cases[] = {
        {"highlight", "{\\highlight3 marked words}", true, false},
        {"shading", "{\\cb2 marked words}", false, true},
        {"highlight over shading", "{\\cb2\\highlight3 marked words}", true, false},
        {"no highlight", "{\\highlight0\\cb0 marked words}", false, false},
        {"an index past the table", "{\\highlight9 marked words}", false, false},
    };
    // Ranges instead of exact colours, since smoothed glyph edges blend with what is behind them.
    auto yellow = [](QRgb p) { return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) < 80; };
    auto blue = [](QRgb p) { return qRed(p) < 80 && qGreen(p) < 80 && qBlue(p) > 200; };
    for (const BackgroundCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Laid laid(c.Paragraph + "\\par");
        const QRect band = BlockRect(BlockWithText(laid.Document, "marked words"));
        // The words' box is some 100 by 18 pixels: most of it is background.
        EXPECT_EQ(CountPixels(laid.Image, band, yellow) > 500, c.Yellow);
        EXPECT_EQ(CountPixels(laid.Image, band, blue) > 500, c.Blue);
    }
}

struct TableCase {
    const char* Name;
    std::string Table;
    std::vector<std::pair<QString, double>> Starts;  // a cell's text, half inches in
};

void PrintTo(const TableCase& c, std::ostream* out) {
    *out << c.Name;
}

class TableCells : public ::testing::TestWithParam<TableCase> {};

// The closing paragraph must start at the margin again, which shows that \pard left the table and
// that a shifted row does not move the text after it.
TEST_P(TableCells, StartAtTheirLeftEdgePlusTheGap) {
    const TableCase& c = GetParam();
    Laid laid(c.Table + "\\pard after\\par");
    for (const auto& [text, halfInches] : c.Starts)
        EXPECT_NEAR(laid.StartOf(text), halfInches, kSlack / laid.HalfInch) << text.toStdString();
    EXPECT_NEAR(laid.StartOf("after"), 0, kSlack / laid.HalfInch);
}

// Gaps of 108 twips are 0.15 half inches.
const std::string kTwoColumns = "\\trowd\\trgaph108\\cellx2880\\cellx5760";

// Repeats the row definition before each row, as the format expects. It runs while kTableCases is
// being initialised, so kTwoColumns has to stay defined above that table.
std::string ManyRows() {
    std::string rtf;
    for (int row = 0; row < 40; ++row)
        rtf += kTwoColumns + "\\pard\\intbl a" + std::to_string(row) + "\\cell b" +
               std::to_string(row) + "\\cell\\row";
    return rtf;
}

// \cellx gives a cell's right edge from the margin, so B starts at 2880 / 720 = 4 plus the gap of
// 0.15. Pulling the row left by 108 moves A to 0 but leaves B, whose edge is absolute. The nested
// case sets no gap: n2 starts at 1440 / 720 = 2 and B at 5760 / 720 = 8.
const TableCase kTableCases[] = {
    {"TwoColumns", kTwoColumns + "\\pard\\intbl A\\cell B\\cell\\row", {{"A", 0.15}, {"B", 4.15}}},
    {"RowPulledLeftByItsGap",
     "\\trowd\\trgaph108\\trleft-108\\cellx2880\\cellx5760\\pard\\intbl A\\cell B\\cell\\row",
     {{"A", 0}, {"B", 4.15}}},
    {"RowIndented",
     "\\trowd\\trgaph108\\trleft720\\cellx2880\\cellx5760\\pard\\intbl A\\cell B\\cell\\row",
     {{"A", 1.15}, {"B", 4.15}}},
    {"RowsWithOtherEdges",
     kTwoColumns + "\\pard\\intbl A\\cell B\\cell\\row\\trowd\\trgaph108\\cellx1440\\cellx5760"
                   "\\pard\\intbl C\\cell D\\cell\\row",
     {{"B", 4.15}, {"C", 0.15}, {"D", 2.15}}},
    {"WriterWithoutIntbl", kTwoColumns + " A\\cell B\\cell\\row", {{"A", 0.15}, {"B", 4.15}}},
    {"NestedTable",
     "\\trowd\\cellx5760\\cellx8640\\pard\\intbl\\itap2 n1\\nestcell n2\\nestcell"
     "{\\*\\nesttableprops\\trowd\\cellx1440\\cellx2880\\nestrow}{\\nonesttables\\par}"
     "\\pard\\intbl\\itap1\\cell B\\cell\\row",
     {{"n1", 0}, {"n2", 2}, {"B", 8}}},
    {"ManyRows", ManyRows(), {{"b0", 4.15}, {"b39", 4.15}, {"a39", 0.15}}},
};

INSTANTIATE_TEST_SUITE_P(Tables, TableCells, ::testing::ValuesIn(kTableCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The longest stretch of ink on one pixel row of band.
int LongestLine(const QImage& image, const QRect& band) {
    int longest = 0;
    // In a band one pixel high, a run is unbroken ink on that row: a border gives one long run,
    // letters give short ones.
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (const InkRun& run : InkRuns(image, QRect(band.left(), y, band.width(), 1)))
            longest = std::max(longest, run.Right - run.Left + 1);
    return longest;
}

// Border words apply to the cell that the next \cellx closes, so the text is repeated before both.
// A width without a style, or the style none, must draw no line.
TEST(RtfLayout, CellBordersOnlyWhereTheTextAsksForThem) {
    struct {
        const char* Name;
        std::string Cell;  // what comes before each \cellx
        bool Line;
        bool Red;
    } cases[] = {
        {"none", "", false, false},
        {"bottom", "\\clbrdrb\\brdrs\\brdrw15 ", true, false},
        {"red top", "\\clbrdrt\\brdrs\\brdrcf1 ", true, true},
        {"no style", "\\clbrdrb\\brdrw15 ", false, false},
        {"none style", "\\clbrdrb\\brdrnone ", false, false},
    };
    auto red = [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Laid laid("\\trowd\\trgaph108" + c.Cell + "\\cellx2880" + c.Cell +
                  "\\cellx5760\\pard\\intbl A\\cell B\\cell\\row\\pard after\\par");
        const QRect a = BlockRect(BlockWithText(laid.Document, "A"));
        // Three pixels more above and below take in borders that lie outside the text's own block,
        // and the full width covers both cells.
        const QRect band(0, a.top() - 3, laid.Image.width(), a.height() + 6);
        // The table is 8 half inches wide, so more than 4 means a line running on past the first
        // cell.
        EXPECT_EQ(LongestLine(laid.Image, band) > 4 * laid.HalfInch, c.Line);
        EXPECT_EQ(CountPixels(laid.Image, band, red) > 100, c.Red);
    }
}

// Tables deeper than a document could sensibly hold, or wider than Word makes them, end in
// the deepest and the last cell instead of growing without end.
TEST(RtfLayout, NestingAndColumnsAreBounded) {
    std::string wide = "\\intbl";
    for (int i = 0; i < 80; ++i) wide += " c\\cell";
    Laid laid("\\intbl\\itap40 deep\\nestcell\\nestrow\\pard" + wide + "\\row");
    int depth = 0;
    QTextCursor deep(BlockWithText(laid.Document, "deep"));
    // Walks outwards from the innermost frame and stops at the root, which has no parent. Frames
    // that are not tables do not count.
    for (QTextFrame* frame = deep.currentFrame(); frame && frame->parentFrame();
         frame = frame->parentFrame())
        if (qobject_cast<QTextTable*>(frame)) ++depth;
    EXPECT_EQ(depth, kRtfMaxNesting);
    QTextCursor wideCell(BlockWithText(laid.Document, "c"));
    ASSERT_NE(wideCell.currentTable(), nullptr);
    EXPECT_EQ(wideCell.currentTable()->columns(), kRtfMaxColumns);
    // The columns are capped, but the text is not: what stands in surplus cells must still be
    // there.
    EXPECT_EQ(TextWithTabbedCells(laid.Document).count(u'c'), 80);
}

}  // namespace
