// The character, paragraph and table-row properties of rich text, and the control words
// that set them.
#include "formats/RtfProperties.h"

#include <algorithm>
#include <utility>

namespace {

// More tab stops than a line could ever reach only cost each group a longer copy.
constexpr size_t kMaxTabs = 64;

// A kind word such as \tqr only sets NextTabType; the \tx after it makes the stop and uses the
// kind up. False hands the word back through ParagraphWord, so that the reader can try it as a row
// word.
bool TabWord(RtfParaProps& para, std::string_view word, int param) {
    if (word == "tqr") {
        para.NextTabType = QTextOption::RightTab;
    } else if (word == "tqc") {
        para.NextTabType = QTextOption::CenterTab;
    } else if (word == "tqdec") {
        // Qt 6.4 draws delimiter stops away from where it lays them out; a number ending at
        // the stop lines its point up with those of as many decimals.
        para.NextTabType = QTextOption::RightTab;
    } else if (word == "tb") {
        // A bar tab draws a line, it is no stop.
        para.NextTabType = QTextOption::LeftTab;
    } else if (word == "tx") {
        // Finds the first stop not left of param, which keeps Tabs sorted: with stops at 720 and
        // 2160, \tx1440 goes in before 2160.
        auto at = std::lower_bound(para.Tabs.begin(), para.Tabs.end(), param,
                                   [](const RtfTab& tab, int twips) { return tab.Twips < twips; });
        // A second \tx at the same place changes the kind of the stop there, even when the list is
        // full; a new stop beyond kMaxTabs is dropped.
        if (at != para.Tabs.end() && at->Twips == param)
            at->Type = para.NextTabType;
        else if (para.Tabs.size() < kMaxTabs)
            para.Tabs.insert(at, RtfTab{param, para.NextTabType});
        // The kind holds for one stop: in \tqr\tx2880\tx4320 the second stop is a left one again.
        para.NextTabType = QTextOption::LeftTab;
    } else {
        return false;
    }
    return true;
}

// The side a cell border word describes, or -1.
int CellBorderSide(std::string_view word) {
    static const std::pair<std::string_view, int> kSidesByWord[] = {
        {"clbrdrt", kTop}, {"clbrdrl", kLeft}, {"clbrdrb", kBottom}, {"clbrdrr", kRight}};
    for (const auto& [name, side] : kSidesByWord)
        if (name == word) return side;
    return -1;
}

// Words that start a border of something else than a cell: what follows them is not the
// cell's.
bool OtherBorderWord(std::string_view word) {
    static const std::string_view kOthers[] = {
        "brdrt",   "brdrb",   "brdrl",   "brdrr",   "brdrbtw", "brdrbar", "box",
        "chbrdr",  "trbrdrt", "trbrdrl", "trbrdrb", "trbrdrr", "trbrdrh", "trbrdrv"};
    return std::find(std::begin(kOthers), std::end(kOthers), word) != std::end(kOthers);
}

// Leaves style as it is when the word names none.
bool BorderStyleWord(std::string_view word, QTextFrameFormat::BorderStyle& style) {
    using S = QTextFrameFormat;
    // Styles Qt has no match for take a near one: a triple line becomes double, a wavy one solid.
    static const std::pair<std::string_view, S::BorderStyle> kStyles[] = {
        {"brdrs", S::BorderStyle_Solid},        {"brdrth", S::BorderStyle_Solid},
        {"brdrsh", S::BorderStyle_Solid},       {"brdrhair", S::BorderStyle_Solid},
        {"brdrwavy", S::BorderStyle_Solid},     {"brdrdb", S::BorderStyle_Double},
        {"brdrtriple", S::BorderStyle_Double},  {"brdrdot", S::BorderStyle_Dotted},
        {"brdrdash", S::BorderStyle_Dashed},    {"brdrdashsm", S::BorderStyle_Dashed},
        {"brdrdashd", S::BorderStyle_DotDash},  {"brdrdashdd", S::BorderStyle_DotDotDash},
        {"brdrinset", S::BorderStyle_Inset},    {"brdroutset", S::BorderStyle_Outset},
        {"brdrengrave", S::BorderStyle_Groove}, {"brdremboss", S::BorderStyle_Ridge},
        {"brdrnone", S::BorderStyle_None},      {"brdrnil", S::BorderStyle_None}};
    for (const auto& [name, value] : kStyles) {
        if (name == word) {
            style = value;
            return true;
        }
    }
    return false;
}

// Works on the cell still being defined. A side word picks which border the width, colour and
// style words after it change, so \clbrdrt\brdrs\brdrw15 makes the top border solid and 15 twips
// wide.
bool BorderWord(RtfRowProps& row, std::string_view word, int param) {
    if (int side = CellBorderSide(word); side >= 0) {
        row.Border = side;
        row.Next.Borders[side] = RtfBorder{};
        return true;
    }
    // Without this, the width and style of a row or paragraph border would overwrite the cell side
    // named last.
    if (OtherBorderWord(word)) {
        row.Border = -1;
        return true;
    }
    // With no side picked, the words are still taken as border words, but what they set is thrown
    // away.
    RtfBorder ignored;
    RtfBorder& border = row.Border >= 0 ? row.Next.Borders[row.Border] : ignored;
    if (word == "brdrw")
        border.Twips = std::max(param, 0);
    else if (word == "brdrcf")
        border.Color = std::max(param, 0);
    else
        return BorderStyleWord(word, border.Style);
    return true;
}

}  // namespace

// \itap wins over \intbl when both are given: \itap0 is outside tables even with \intbl, and
// \itap9 gives 6.
int RtfParaProps::Level() const {
    const int level = Nesting >= 0 ? Nesting : InTable ? 1 : 0;
    return std::min(level, kRtfMaxNesting);
}

// Only the left edge and the cells' right edges count, and rows with different numbers of cells
// differ. Borders and gap may change from row to row.
bool RtfRowProps::SameColumns(const RtfRowProps& other) const {
    return LeftTwips == other.LeftTwips &&
           std::equal(Cells.begin(), Cells.end(), other.Cells.begin(), other.Cells.end(),
                      [](const RtfCell& a, const RtfCell& b) { return a.RightTwips == b.RightTwips; });
}

// An entry without red, green or blue is stored as an invalid colour, so callers test isValid
// before they use the result.
QColor ColorAt(const std::vector<QColor>& colors, int index) {
    return index >= 0 && static_cast<size_t>(index) < colors.size() ? colors[index] : QColor();
}

// Colour and font numbers are stored unchecked, as they are looked up only when a format is built.
// \fs without a positive number gives 24 half-points, which is 12 points.
bool CharacterWord(RtfCharProps& chars, std::string_view word, bool hasParam, int param) {
    // A missing number arrives as param 0, so hasParam is needed to tell \b, which turns bold on,
    // from \b0, which turns it off.
    bool on = !hasParam || param != 0;
    if (word == "plain")
        chars = RtfCharProps{};
    else if (word == "b")
        chars.Bold = on;
    else if (word == "i")
        chars.Italic = on;
    else if (word == "ul")
        chars.Underline = on;
    else if (word == "ulnone")
        chars.Underline = false;
    else if (word == "strike")
        chars.Strike = on;
    else if (word == "fs")
        chars.HalfPoints = param > 0 ? std::min(param, 3276) : 24;
    else if (word == "f")
        chars.Font = param;
    else if (word == "cf")
        chars.Color = param;
    else if (word == "highlight")
        chars.Highlight = param;
    else if (word == "cb")
        chars.Shading = param;
    else if (word == "v")
        chars.Hidden = on;
    else if (word == "super")
        chars.Vertical = QTextCharFormat::AlignSuperScript;
    else if (word == "sub")
        chars.Vertical = QTextCharFormat::AlignSubScript;
    else if (word == "nosupersub")
        chars.Vertical = QTextCharFormat::AlignNormal;
    else
        return false;
    return true;
}

bool ParagraphWord(RtfParaProps& para, std::string_view word, int param) {
    // This also drops tab stops, list style and table nesting, so \intbl has to follow \pard again
    // to count.
    if (word == "pard")
        para = RtfParaProps{};
    else if (word == "ql")
        para.Align = Qt::AlignLeft;
    else if (word == "qc")
        para.Align = Qt::AlignHCenter;
    else if (word == "qr")
        para.Align = Qt::AlignRight;
    else if (word == "qj")
        para.Align = Qt::AlignJustify;
    else if (word == "li")
        para.LeftTwips = param;
    else if (word == "ri")
        para.RightTwips = param;
    else if (word == "fi")
        para.FirstTwips = param;
    else if (word == "sb")
        para.BeforeTwips = param;
    else if (word == "sa")
        para.AfterTwips = param;
    else if (word == "intbl")
        para.InTable = true;
    else if (word == "itap")
        para.Nesting = std::max(param, 0);
    else
        return TabWord(para, word, param);
    return true;
}

// Cell words come before the \cellx that ends their cell, so they gather in Next until it arrives.
bool RowWord(RtfRowProps& row, std::string_view word, int param) {
    if (word == "trowd") {
        // Cells are only ever appended, so without this reset a new definition would add its cells
        // to those of the row before.
        row = RtfRowProps{};
    } else if (word == "trgaph") {
        row.GapTwips = std::max(param, 0);
    } else if (word == "trleft") {
        row.LeftTwips = param;
    } else if (word == "cellx") {
        row.Next.RightTwips = param;
        // Cells past the limit are dropped, but Next is still cleared below.
        if (row.Cells.size() < static_cast<size_t>(kRtfMaxColumns)) row.Cells.push_back(row.Next);
        // Each cell starts without borders, and a border word needs a new side word first, so
        // nothing carries over from the cell just ended.
        row.Next = RtfCell{};
        row.Border = -1;
    } else {
        return BorderWord(row, word, param);
    }
    return true;
}
