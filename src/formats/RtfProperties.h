// The character, paragraph and table-row properties of rich text, and the control words
// that set them.
#pragma once

#include <QColor>
#include <QTextCharFormat>
#include <QTextFormat>
#include <QTextListFormat>
#include <QTextOption>
#include <string_view>
#include <vector>

// Tables nested deeper than this share the cells of the deepest one.
constexpr int kRtfMaxNesting = 6;
// Word's own limit; further cells share the last one.
constexpr int kRtfMaxColumns = 63;

struct RtfCharProps {
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strike = false;
    int Font = -1;  // -1: the document's default font
    int HalfPoints = 24;
    int Color = 0;
    int Highlight = 0;  // colour table indices of the background; 0: none
    int Shading = 0;
    bool Hidden = false;
    QTextCharFormat::VerticalAlignment Vertical = QTextCharFormat::AlignNormal;
    bool operator==(const RtfCharProps&) const = default;
};

struct RtfTab {
    int Twips = 0;  // from the left margin
    QTextOption::TabType Type = QTextOption::LeftTab;
};

struct RtfParaProps {
    Qt::Alignment Align = Qt::AlignLeft;
    int LeftTwips = 0;
    int RightTwips = 0;
    int FirstTwips = 0;
    int BeforeTwips = 0;
    int AfterTwips = 0;
    QTextListFormat::Style List = QTextListFormat::ListStyleUndefined;
    std::vector<RtfTab> Tabs;                              // in order of position
    QTextOption::TabType NextTabType = QTextOption::LeftTab;  // of the coming \tx
    bool InTable = false;
    int Nesting = -1;  // \itap; -1: not given
    // The table nesting the paragraph is in: 0 outside tables, 1 in a cell, 2 nested.
    int Level() const;
};

enum RtfSide { kTop, kLeft, kBottom, kRight, kSides };

struct RtfBorder {
    QTextFrameFormat::BorderStyle Style = QTextFrameFormat::BorderStyle_None;
    int Twips = 0;  // 0: a hairline
    int Color = 0;  // colour table index; 0: black
};

struct RtfCell {
    int RightTwips = 0;  // the cell's right edge, including its half of the gap
    RtfBorder Borders[kSides];
};

// A table row's definition: what \trowd starts and each \cellx ends a cell of.
struct RtfRowProps {
    int GapTwips = 0;  // half the space between cells' texts
    int LeftTwips = 0;
    std::vector<RtfCell> Cells;
    RtfCell Next;     // the borders of the cell the next \cellx ends
    int Border = -1;  // the side of Next a border word describes; -1: none
    bool SameColumns(const RtfRowProps& other) const;
};

// Each sets what a control word says and gives true, or gives false for other words.
bool CharacterWord(RtfCharProps& chars, std::string_view word, bool hasParam, int param);
bool ParagraphWord(RtfParaProps& para, std::string_view word, int param);
bool RowWord(RtfRowProps& row, std::string_view word, int param);

// The colour at index of a colour table; invalid past its end and for its empty entries.
QColor ColorAt(const std::vector<QColor>& colors, int index);
