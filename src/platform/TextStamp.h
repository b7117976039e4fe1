// Texts a canvas writes again and again (a title screen's, at every step) kept as the pixels
// they paint: Qt lays out and draws such a text once, then each writing fills its runs.
#pragma once

#include <QFont>
#include <QImage>
#include <QString>
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class TextStamp {
public:
    // What Qt's drawText paints for text with its baseline ascent below the top, at a pen
    // position on whole pixels; nothing when that is not pure pen colour inside a box the
    // text fits, or too large to keep.
    static std::optional<TextStamp> Make(const QFont& font, int ascent, const QString& text);
    // Paints the text in colour with the top of its cell at (x, y), clipped to the image.
    void Paint(QImage& image, int x, int y, QRgb colour) const;
    size_t Bytes() const { return runs_.size() * sizeof(Run); }

private:
    // A row's stretch of painted pixels, from the top of the cell at the pen position.
    struct Run {
        int X, Y, Length;
    };
    std::vector<Run> runs_;
    // The box of the runs, from the same origin.
    int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
};

// The stamps of one font. A text is stamped the second time it is written: one written once
// (a score that changes) is not worth the laying out twice.
class TextStamps {
public:
    // The stamp of text, or nullptr when Qt should draw it.
    const TextStamp* Find(const std::string& text, const QFont& font, int ascent);

private:
    struct Entry {
        bool Tried = false;
        std::optional<TextStamp> Stamp;
    };
    std::unordered_map<std::string, Entry> entries_;
    size_t bytes_ = 0;
};
