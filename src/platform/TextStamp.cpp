// Stamps of texts: Qt's pixels of a text found once, in a mask, and kept as runs.
#include "platform/TextStamp.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstdint>

#include "platform/Text.h"

namespace {

// Bounds of what is kept: the mask Qt draws into, the runs of one text, the stamps of a font.
constexpr int64_t kMaxMaskPixels = 1 << 18;
constexpr size_t kMaxRuns = 8192;
constexpr size_t kEntriesKept = 512;
constexpr size_t kBytesKept = 256 * 1024;

}  // namespace

std::optional<TextStamp> TextStamp::Make(const QFont& font, int ascent, const QString& text) {
    const QFontMetrics metrics(font);
    // Slanted or overhanging glyphs reach beyond the advance and the cell: a margin of an em
    // all round, and a text that still touches the mask's edge is left to Qt.
    const int64_t pad = int64_t{std::max(font.pixelSize(), 0)} + 2;
    const int64_t width = metrics.horizontalAdvance(text) + 2 * pad;
    const int64_t height = metrics.height() + 2 * pad;
    if (width <= 0 || height <= 0 || width * height > kMaxMaskPixels) return std::nullopt;
    // Nor may a glyph lie wholly outside, where no edge would show it.
    const QRect box(0, 0, static_cast<int>(width), static_cast<int>(height));
    const QRect ink = metrics.boundingRect(text).translated(static_cast<int>(pad),
                                                            static_cast<int>(pad + ascent));
    if (!box.adjusted(1, 1, -1, -1).contains(ink)) return std::nullopt;
    QImage mask(static_cast<int>(width), static_cast<int>(height), QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setFont(font);
        painter.setPen(QColor(Qt::white));
        painter.drawText(static_cast<int>(pad), static_cast<int>(pad + ascent), text);
    }
    TextStamp stamp;
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* row = mask.constScanLine(y);
        for (int x = 0; x < mask.width();) {
            if (row[x] == 0) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < mask.width() && row[x] == 255) ++x;
            // Smoothed pixels take the colour under them; a glyph at the edge may be cut.
            const bool edge = y == 0 || y == mask.height() - 1 || start == 0 || x == mask.width();
            if (x == start || (x < mask.width() && row[x] != 0) || edge ||
                stamp.runs_.size() == kMaxRuns)
                return std::nullopt;
            stamp.runs_.push_back({static_cast<int>(start - pad), static_cast<int>(y - pad),
                                   x - start});
        }
    }
    for (const Run& run : stamp.runs_) {
        stamp.left_ = std::min(stamp.left_, run.X);
        stamp.right_ = std::max(stamp.right_, run.X + run.Length);
        stamp.top_ = std::min(stamp.top_, run.Y);
        stamp.bottom_ = std::max(stamp.bottom_, run.Y + 1);
    }
    return stamp;
}

void TextStamp::Paint(QImage& image, int x, int y, QRgb colour) const {
    if (runs_.empty()) return;
    const int64_t width = image.width(), height = image.height();
    const int64_t stride = image.bytesPerLine() / static_cast<int64_t>(sizeof(QRgb));
    if (int64_t{x} + left_ >= 0 && int64_t{x} + right_ <= width && int64_t{y} + top_ >= 0 &&
        int64_t{y} + bottom_ <= height) {
        // Wholly inside, as a caption mostly is: no run needs clipping.
        QRgb* origin = reinterpret_cast<QRgb*>(image.bits()) + y * stride + x;
        for (const Run& run : runs_) std::fill_n(origin + run.Y * stride + run.X, run.Length, colour);
        return;
    }
    QRgb* bits = nullptr;  // taken at the first run inside: only then is the image written
    for (const Run& run : runs_) {
        const int64_t row = int64_t{y} + run.Y;
        const int64_t from = std::max<int64_t>(int64_t{x} + run.X, 0);
        const int64_t to = std::min<int64_t>(int64_t{x} + run.X + run.Length, width);
        if (row < 0 || row >= height || from >= to) continue;
        if (!bits) bits = reinterpret_cast<QRgb*>(image.bits());
        std::fill(bits + row * stride + from, bits + row * stride + to, colour);
    }
}

const TextStamp* TextStamps::Find(const std::string& text, const QFont& font, int ascent) {
    const auto it = entries_.find(text);
    if (it == entries_.end() || (!it->second.Tried && bytes_ >= kBytesKept)) {
        // Bounded: a game writing ever new texts keeps only the latest.
        if (entries_.size() >= kEntriesKept || bytes_ >= kBytesKept) {
            entries_.clear();
            bytes_ = 0;
        }
        entries_.emplace(text, Entry{});
        return nullptr;
    }
    Entry& entry = it->second;
    if (!entry.Tried) {
        entry.Tried = true;
        entry.Stamp = TextStamp::Make(font, ascent, FromWin1252(text));
        if (entry.Stamp) bytes_ += entry.Stamp->Bytes();
    }
    return entry.Stamp ? &*entry.Stamp : nullptr;
}
