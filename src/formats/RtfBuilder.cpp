// Lays what the rich-text reader reads out in a Qt text document: paragraphs, lists, tab
// stops and tables.
#include "formats/RtfBuilder.h"

#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextDocument>
#include <QTextFrame>
#include <algorithm>
#include <cmath>

namespace {

// Lengths past a wide page's are no layout, and would only make Qt's numbers huge.
constexpr int kMaxTwips = 31680;
constexpr double kTwipsPerInch = 1440;
constexpr qsizetype kMaxTabStops = 64;
// Qt finds a cell by rebuilding its table's grid, so each row added costs the whole table:
// rows go into tables of this many, laid out one under the other as one.
constexpr int kMaxRows = 32;

void AppendTable(QString& text, const QTextTable& table);

// The blocks and tables from it to its frame's end, blocks joined by line breaks.
void AppendParts(QString& text, QTextFrame::iterator it) {
    bool block = false;
    bool emptyBlock = false;  // just written: the block a table stands at, if one follows
    for (; !it.atEnd(); ++it) {
        if (const QTextFrame* frame = it.currentFrame()) {
            if (emptyBlock) text.chop(1);
            if (const auto* table = qobject_cast<const QTextTable*>(frame))
                AppendTable(text, *table);
            else
                AppendParts(text, frame->begin());
            block = emptyBlock = false;
            continue;
        }
        const QString line = it.currentBlock().text();
        text += line;
        text += u'\n';
        block = true;
        emptyBlock = line.isEmpty();
    }
    if (block) text.chop(1);
}

void AppendTable(QString& text, const QTextTable& table) {
    for (int row = 0; row < table.rows(); ++row) {
        for (int column = 0; column < table.columns(); ++column) {
            AppendParts(text, table.cellAt(row, column).begin());
            text += u'\t';
        }
        text += u'\n';
    }
}

// Qt 6.4 writes past the column widths when it adds columns to a table that has fewer
// widths than columns, so every table keeps one for each column; added ones take their
// text's.
void AddColumns(QTextTable& table, int count) {
    QTextTableFormat format = table.format();
    QList<QTextLength> widths = format.columnWidthConstraints();
    widths.resize(table.columns() + count);
    format.clearProperty(QTextFormat::TableColumnWidthConstraints);
    table.setFormat(format);
    table.appendColumns(count);
    format.setColumnWidthConstraints(widths);
    table.setFormat(format);
}

}  // namespace

QString TextWithTabbedCells(const QTextDocument& document) {
    // Walking the blocks costs ten times what copying the text does.
    if (document.rootFrame()->childFrames().isEmpty())
        return document.toRawText().replace(QChar::ParagraphSeparator, u'\n');
    QString text;
    AppendParts(text, document.rootFrame()->begin());
    return text;
}

RtfBuilder::RtfBuilder(QTextCursor& cursor, double pixelsPerInch,
                       const std::vector<QColor>& colors)
    : cursor_(cursor), pixelsPerInch_(pixelsPerInch), colors_(colors) {
    SetDefaultTab(defaultTabTwips_);
}

double RtfBuilder::Pixels(int twips) const {
    return std::clamp(twips, -kMaxTwips, kMaxTwips) * pixelsPerInch_ / kTwipsPerInch;
}

void RtfBuilder::Insert(const QString& text, const QTextCharFormat& format, int level) {
    Enter(level);
    cursor_.insertText(text, format);
    blockHasText_ = true;
}

void RtfBuilder::EndParagraph(int level, const RtfParaProps& para,
                              const QTextCharFormat& marks) {
    Enter(level);
    ApplyParagraph(para);
    cursor_.setBlockCharFormat(marks);
    cursor_.insertBlock();
    blockHasText_ = false;
}

void RtfBuilder::EndCell(int level, const RtfParaProps& para) {
    // An empty cell is a cell too.
    Enter(std::clamp(level, 1, kRtfMaxNesting));
    ApplyParagraph(para);
    OpenTable& open = tables_.back();
    if (open.Column + 1 < kRtfMaxColumns)
        ++open.Column;
    else
        cursor_.insertText(QStringLiteral("\t"));
    blockHasText_ = false;
}

bool RtfBuilder::EndRow(int level) {
    level = std::clamp(level, 1, kRtfMaxNesting);
    if (static_cast<int>(tables_.size()) < level || !tables_[level - 1].RowOpen) return false;
    while (static_cast<int>(tables_.size()) > level) CloseTable();
    OpenTable& open = tables_.back();
    // A nested row's definition comes at its end.
    const RtfRowProps& row = rows_[level - 1];
    if (open.Table->rows() == 1) LayOutColumns(open, row);
    FormatCells(open, row);
    open.RowOpen = false;
    return true;
}

RtfRowProps& RtfBuilder::Row(int level) {
    return rows_[std::clamp(level, 1, kRtfMaxNesting) - 1];
}

void RtfBuilder::SetDefaultTab(int twips) {
    if (twips <= 0) return;
    defaultTabTwips_ = twips;
    QTextDocument* document = cursor_.document();
    QTextOption option = document->defaultTextOption();
    option.setTabStopDistance(std::max(1.0, Pixels(twips)));
    document->setDefaultTextOption(option);
}

void RtfBuilder::Finish(const RtfParaProps& para) {
    if (!tables_.empty()) {
        if (blockHasText_) ApplyParagraph(para);
        while (!tables_.empty()) CloseTable();
    }
    if (blockHasText_) {
        ApplyParagraph(para);
    } else {
        RtfParaProps plain;
        plain.Align = para.Align;
        ApplyParagraph(plain);
    }
}

void RtfBuilder::StartNote() {
    if (!blockHasText_) return;
    cursor_.insertBlock();
    blockHasText_ = false;
}

void RtfBuilder::EndNote(const RtfParaProps& para) {
    ApplyParagraph(para);
    while (!tables_.empty()) CloseTable();
}

// Puts the cursor where text at level goes, opening and closing tables and rows on the way.
void RtfBuilder::Enter(int level) {
    level = std::clamp(level, 0, kRtfMaxNesting);
    while (static_cast<int>(tables_.size()) > level) CloseTable();
    for (int at = 1; at <= level; ++at) {
        if (static_cast<int>(tables_.size()) < at)
            OpenTableAt(at);
        else if (!tables_[at - 1].RowOpen)
            StartRow(at);
        if (static_cast<int>(tables_.size()) == at) PlaceInCell(tables_.back());
    }
}

void RtfBuilder::OpenTableAt(int level) {
    const RtfRowProps& row = rows_[level - 1];
    const int columns = std::max<int>(1, static_cast<int>(row.Cells.size()));
    OpenTable open;
    open.Table = cursor_.insertTable(1, columns);
    tables_.push_back(open);
    LayOutColumns(tables_.back(), row);
    list_ = nullptr;
    blockHasText_ = false;
}

void RtfBuilder::CloseTable() {
    const QTextTable* table = tables_.back().Table;
    tables_.pop_back();
    // Qt keeps a block after every table.
    cursor_.setPosition(table->lastPosition() + 1);
    list_ = nullptr;
    blockHasText_ = false;
}

// A row whose cells end elsewhere starts a table of its own.
void RtfBuilder::StartRow(int level) {
    OpenTable& open = tables_[level - 1];
    if (open.Table->rows() >= kMaxRows || !rows_[level - 1].SameColumns(open.Columns)) {
        CloseTable();
        OpenTableAt(level);
        return;
    }
    open.Table->appendRows(1);
    open.Row = open.Table->rows() - 1;
    open.Column = 0;
    open.CursorColumn = -1;
    open.RowOpen = true;
}

void RtfBuilder::PlaceInCell(OpenTable& open) {
    if (open.CursorColumn == open.Column) return;
    if (open.Column >= open.Table->columns())
        AddColumns(*open.Table, open.Column + 1 - open.Table->columns());
    cursor_ = open.Table->cellAt(open.Row, open.Column).lastCursorPosition();
    open.CursorColumn = open.Column;
    list_ = nullptr;
    blockHasText_ = false;
}

// Each column ends at its cell's right edge; cells past the definition take what they need.
void RtfBuilder::LayOutColumns(OpenTable& open, const RtfRowProps& row) {
    open.Columns = row;
    QTextTable& table = *open.Table;
    const int defined = static_cast<int>(row.Cells.size());
    if (defined > table.columns()) AddColumns(table, defined - table.columns());
    QTextTableFormat format;
    format.setBorder(0);
    // Cells draw their own borders, and only when they have them.
    format.setBorderCollapse(true);
    format.setCellSpacing(0);
    format.setCellPadding(0);
    format.setMargin(0);
    format.setLeftMargin(Pixels(row.LeftTwips));
    format.setAlignment(Qt::AlignLeft);
    QList<QTextLength> widths;
    int left = row.LeftTwips;
    for (const RtfCell& cell : row.Cells) {
        const double width = Pixels(cell.RightTwips) - Pixels(left);
        widths.append(QTextLength(QTextLength::FixedLength, std::max(1.0, width)));
        left = cell.RightTwips;
    }
    widths.resize(table.columns());
    format.setColumnWidthConstraints(widths);
    table.setFormat(format);
}

void RtfBuilder::FormatCells(OpenTable& open, const RtfRowProps& row) {
    for (int column = 0; column < open.Table->columns(); ++column)
        open.Table->cellAt(open.Row, column).setFormat(CellFormat(row, column));
}

QTextTableCellFormat RtfBuilder::CellFormat(const RtfRowProps& row, int column) const {
    QTextTableCellFormat format;
    const double gap = Pixels(row.GapTwips);
    format.setLeftPadding(gap);
    format.setRightPadding(gap);
    format.setTopPadding(0);
    format.setBottomPadding(0);
    if (column >= static_cast<int>(row.Cells.size())) return format;
    // Qt's properties of a side follow one another: top, bottom, left, right.
    static const int kQtSide[kSides] = {0, 2, 1, 3};
    for (int side = 0; side < kSides; ++side) {
        const RtfBorder& border = row.Cells[column].Borders[side];
        if (border.Style == QTextFrameFormat::BorderStyle_None) continue;
        const QColor color = border.Color > 0 ? ColorAt(colors_, border.Color) : QColor();
        const int at = kQtSide[side];
        format.setProperty(QTextFormat::TableCellTopBorder + at,
                           std::max(1.0, std::round(Pixels(border.Twips))));
        format.setProperty(QTextFormat::TableCellTopBorderStyle + at, border.Style);
        format.setProperty(QTextFormat::TableCellTopBorderBrush + at,
                           QBrush(color.isValid() ? color : QColor(Qt::black)));
    }
    return format;
}

void RtfBuilder::ApplyParagraph(const RtfParaProps& para) {
    QTextBlockFormat format;
    format.setAlignment(para.Align);
    format.setRightMargin(Pixels(para.RightTwips));
    format.setTopMargin(Pixels(para.BeforeTwips));
    format.setBottomMargin(Pixels(para.AfterTwips));
    bool listed = para.List != QTextListFormat::ListStyleUndefined;
    if (!listed) {
        format.setLeftMargin(std::max(0.0, Pixels(para.LeftTwips)));
        format.setTextIndent(Pixels(para.FirstTwips));
    }
    if (const QList<QTextOption::Tab> stops = TabStops(para); !stops.isEmpty())
        format.setTabPositions(stops);
    QTextBlock block = cursor_.block();
    if (QTextList* old = block.textList()) old->remove(block);
    cursor_.setBlockFormat(format);
    if (!listed) {
        list_ = nullptr;
    } else if (list_ && list_->format().style() == para.List) {
        list_->add(cursor_.block());
    } else {
        list_ = cursor_.createList(para.List);
    }
}

// Qt counts a paragraph's tab stops from where its first line starts, rich text from the
// margin.
QList<QTextOption::Tab> RtfBuilder::TabStops(const RtfParaProps& para) const {
    const bool listed = para.List != QTextListFormat::ListStyleUndefined;
    const double start =
        listed ? Pixels(para.LeftTwips)
               : std::max(0.0, Pixels(para.LeftTwips)) + Pixels(para.FirstTwips);
    QList<QTextOption::Tab> stops;
    double last = 0;
    for (const RtfTab& tab : para.Tabs) {
        last = Pixels(tab.Twips);
        if (last <= start) continue;
        stops.append(QTextOption::Tab(last - start, tab.Type));
    }
    if (start == 0) return stops;
    // Past its own stops a paragraph takes the default ones, which count from the margin too.
    const double step = std::max(1.0, Pixels(defaultTabTwips_));
    for (double at = (std::floor(std::max(last, start) / step) + 1) * step;
         stops.size() < kMaxTabStops; at += step)
        stops.append(QTextOption::Tab(at - start, QTextOption::LeftTab));
    return stops;
}
