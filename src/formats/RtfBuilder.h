// Lays what the rich-text reader reads out in a Qt text document: paragraphs, lists, tab
// stops and tables.
#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextList>
#include <QTextTable>
#include <vector>

#include "formats/RtfProperties.h"

// The document's text, each table cell followed by a tab and each row by a line break;
// otherwise as QTextDocument::toRawText, blocks joined by "\n".
QString TextWithTabbedCells(const QTextDocument& document);

class RtfBuilder {
public:
    // Twips are laid out at pixelsPerInch; colour table indices name colours.
    RtfBuilder(QTextCursor& cursor, double pixelsPerInch, const std::vector<QColor>& colors);

    // Text of a paragraph at table nesting level, in format.
    void Insert(const QString& text, const QTextCharFormat& format, int level);
    // Ends the paragraph at table nesting level; its mark takes marks.
    void EndParagraph(int level, const RtfParaProps& para, const QTextCharFormat& marks);
    // Ends the cell of the table at level whose last paragraph para is.
    void EndCell(int level, const RtfParaProps& para);
    // Ends the table row at level; false when no row is open there.
    bool EndRow(int level);
    // The row definition the next row of the table at level takes, 1 for the outermost.
    RtfRowProps& Row(int level);
    void SetDefaultTab(int twips);
    // Ends the document: tables are closed, and the last paragraph, para, stays plain unless
    // it holds text, so that a closing list gets no empty bullet.
    void Finish(const RtfParaProps& para);
    // Footnotes start on a paragraph of their own and take para.
    void StartNote();
    void EndNote(const RtfParaProps& para);

private:
    struct OpenTable {
        QPointer<QTextTable> Table;
        int Row = 0;
        int Column = 0;  // the cell the next text goes to
        int CursorColumn = 0;
        bool RowOpen = true;
        RtfRowProps Columns;  // the definition its columns were laid out by
    };

    double Pixels(int twips) const;
    void Enter(int level);
    void OpenTableAt(int level);
    void CloseTable();
    void StartRow(int level);
    void PlaceInCell(OpenTable& open);
    void LayOutColumns(OpenTable& open, const RtfRowProps& row);
    void FormatCells(OpenTable& open, const RtfRowProps& row);
    QTextTableCellFormat CellFormat(const RtfRowProps& row, int column) const;
    void ApplyParagraph(const RtfParaProps& para);
    QList<QTextOption::Tab> TabStops(const RtfParaProps& para) const;

    QTextCursor& cursor_;
    double pixelsPerInch_;
    const std::vector<QColor>& colors_;
    int defaultTabTwips_ = 720;
    bool blockHasText_ = false;
    // Qt deletes a list when its last block leaves it.
    QPointer<QTextList> list_;
    std::vector<OpenTable> tables_;  // from the outermost
    RtfRowProps rows_[kRtfMaxNesting];
};
