// Where a laid-out text document puts ink, for tests that check positions and colours in
// pixels rather than exact glyphs.
#pragma once

#include <QImage>
#include <QRect>
#include <QTextBlock>
#include <QTextDocument>
#include <functional>
#include <vector>

// A horizontal stretch of columns that hold ink, ends included.
struct InkRun {
    int Left;
    int Right;
};

// The document drawn on white at its text width.
QImage DrawDocument(const QTextDocument& document);
// The first block whose text is text, table cells' too.
QTextBlock BlockWithText(const QTextDocument& document, const QString& text);
// The block's rectangle in its document's coordinates.
QRect BlockRect(const QTextBlock& block);
// The runs of dark columns in band, from left to right.
std::vector<InkRun> InkRuns(const QImage& image, const QRect& band);
// How many pixels in band the test holds for.
int CountPixels(const QImage& image, const QRect& band, const std::function<bool(QRgb)>& test);
