// Where a laid-out text document puts ink, for tests that check positions and colours in
// pixels rather than exact glyphs.
#include "support/TextInk.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <cmath>

namespace {

// qGray weighs red, green and blue 11, 16 and 5 parts in 32, so pure red (87) and pure green (127)
// count as ink while yellow (215) does not.
bool IsInk(QRgb pixel) {
    return qGray(pixel) < 128;
}

}  // namespace

QImage DrawDocument(const QTextDocument& document) {
    const QSizeF size = document.size();
    // Rounding up keeps a partly covered last column or row: a width of 100.2 gives 101 pixels.
    QImage image(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Drawing lays out, which Qt counts as a change of the document.
    const_cast<QTextDocument&>(document).drawContents(&painter);
    return image;
}

QTextBlock BlockWithText(const QTextDocument& document, const QString& text) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        if (block.text() == text) return block;
    // An invalid block tells the caller nothing matched; it has no document, so it must not go on
    // to BlockRect.
    return {};
}

QRect BlockRect(const QTextBlock& block) {
    return block.document()->documentLayout()->blockBoundingRect(block).toAlignedRect();
}

std::vector<InkRun> InkRuns(const QImage& image, const QRect& band) {
    // Clipping keeps pixel() inside the image; a band wholly outside leaves an empty rectangle,
    // and the loops do not run.
    const QRect inside = band.intersected(image.rect());
    std::vector<InkRun> runs;
    bool open = false;
    for (int x = inside.left(); x <= inside.right(); ++x) {
        bool ink = false;
        for (int y = inside.top(); y <= inside.bottom() && !ink; ++y) ink = IsInk(image.pixel(x, y));
        // A run opens one column wide and the next line stretches it: dark columns 3, 4 and 6 give
        // {3, 4} and {6, 6}.
        if (ink && !open) runs.push_back({x, x});
        if (ink) runs.back().Right = x;
        open = ink;
    }
    return runs;
}

int CountPixels(const QImage& image, const QRect& band, const std::function<bool(QRgb)>& test) {
    const QRect inside = band.intersected(image.rect());
    int count = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (test(image.pixel(x, y))) ++count;
    return count;
}
