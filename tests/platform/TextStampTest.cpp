// Text stamps: the runs of a text paint exactly what Qt's drawing of it paints, wherever it
// lands, and the stamps of a font are made for texts written more than once.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>
#include <string>

#include "platform/TextStamp.h"
#include "support/QtApp.h"

namespace {

// Compares the pixels TextStamp paints with those of QPainter::drawText for the same font, text
// and colour, and checks when TextStamps hands out a stamp. Fonts are built without antialiasing,
// so that a glyph's pixels are plain ink and a stamp can reproduce them in one colour. Each test
// calls EnsureQtApplication before it touches a font. An empty optional or a null pointer means
// that the text is left to Qt.
QFont Font(const char* family, int pixels, bool bold, bool italic) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// A canvas of a colour that no text is written in.
QImage Canvas() {
    QImage image(160, 70, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so without the fill two canvases could differ
    // before anything is drawn.
    image.fill(qRgb(20, 200, 90));
    return image;
}

struct StampCase {
    const char* Name;
    QFont Font;
    QString Text;
    int X, Y;  // the top of the character cell
};

TEST(TextStamp, PaintsWhatQtDrawsAtAnyPlace) {
    EnsureQtApplication();
    const QFont plain = Font("Arial", 13, false, false);
    const StampCase cases[] = {
        {"plain, inside", plain, "Kessary draws", 5, 7},
        {"cut at the left and the top", plain, "Kessary draws", -9, -4},
        {"cut at the right and the bottom", plain, "Kessary draws", 120, 62},
        {"wholly outside", plain, "Kessary", 400, 7},
        {"bold italic overhangs its advance", Font("Times New Roman", 30, true, true), "fjW/", 3, 2},
        {"large title", Font("Arial", 48, true, false), "Lantern", 2, 0},
        {"accents and the euro sign", Font("Liberation Serif", 17, false, false),
         QString::fromUtf8("Café €5 ÂÑ"), 10, 30},
        {"spaces only", plain, "   ", 5, 5},
        {"tabs and line breaks", plain, "a\tb\nc\r\td\t\t\te", 2, 20},
        {"control characters", plain, QString::fromUtf8("x\x01\x7f\x1b y"), 2, 20},
    };
    const QRgb ink = qRgb(200, 10, 60);
    for (const StampCase& c : cases) {
        const int ascent = QFontMetrics(c.Font).ascent();
        QImage drawn = Canvas();
        {
            // The inner block ends the painter before the image is compared.
            QPainter painter(&drawn);
            painter.setFont(c.Font);
            painter.setPen(QColor(ink));
            // drawText takes the baseline while Paint takes the top of the cell, hence the added
            // ascent.
            painter.drawText(c.X, c.Y + ascent, c.Text);
        }
        const std::optional<TextStamp> stamp = TextStamp::Make(c.Font, ascent, c.Text);
        // Text that leaves no visible ink, such as spaces only, must still give a stamp.
        ASSERT_TRUE(stamp.has_value()) << c.Name;
        QImage stamped = Canvas();
        stamp->Paint(stamped, c.X, c.Y, ink);
        // Compares the whole canvas, so a stray pixel away from the text fails as well.
        EXPECT_TRUE(stamped == drawn) << c.Name;
    }
}

TEST(TextStamp, TextsTooLargeToKeepAreLeftToQt) {
    EnsureQtApplication();
    const QFont huge = Font("Arial", 3000, false, false);
    EXPECT_FALSE(TextStamp::Make(huge, QFontMetrics(huge).ascent(), "Kessary").has_value());
}

TEST(TextStamp, AFontStampsTheTextsWrittenAgain) {
    EnsureQtApplication();
    const QFont font = Font("Arial", 13, false, false);
    const int ascent = QFontMetrics(font).ascent();
    TextStamps stamps;
    // The first request only notes the text; the second makes the stamp, and the third must return
    // the same pointer.
    EXPECT_EQ(stamps.Find("Score: 10", font, ascent), nullptr) << "written once: Qt draws it";
    const TextStamp* again = stamps.Find("Score: 10", font, ascent);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(stamps.Find("Score: 10", font, ascent), again);
    // A game writing ever new texts: what is kept stays bounded and still works.
    for (int i = 0; i < 3000; ++i) stamps.Find("Score: " + std::to_string(i), font, ascent);
    // The flood of texts may have pushed this one out, so the first result is ignored and only the
    // repeat has to give a stamp.
    stamps.Find("Score: 10", font, ascent);
    EXPECT_NE(stamps.Find("Score: 10", font, ascent), nullptr);
    const QFont huge = Font("Arial", 3000, false, false);
    stamps.Find("Kessary", huge, ascent);
    EXPECT_EQ(stamps.Find("Kessary", huge, ascent), nullptr) << "too large, left to Qt";
}

}  // namespace
