// An off-screen bitmap with a GDI-style canvas over a QImage.
#include "platform/Bitmap.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Text.h"
#include "platform/TextStamp.h"

namespace {

QRgb ToQRgb(WinColor c) {
    return qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

WinColor FromQRgb(QRgb c) {
    return static_cast<WinColor>(qRed(c)) | static_cast<WinColor>(qGreen(c)) << 8 |
           static_cast<WinColor>(qBlue(c)) << 16;
}

// Rows of a bitmap's image, which is always RGB32. Only a row to write to detaches a shared
// image: a source's row is read through ConstRow (a Bitmap's const does not reach its image).
const QRgb* ConstRow(const QImage& image, int y) {
    return reinterpret_cast<const QRgb*>(image.constScanLine(y));
}

QRgb* Row(QImage& image, int y) {
    return reinterpret_cast<QRgb*>(image.scanLine(y));
}

// The part of a width x height source drawn at (x, y) that lands inside a canvas of
// canvasWidth x canvasHeight, in source pixels; empty when From is not below To.
struct Clip {
    int FromX, ToX, FromY, ToY;
};

Clip ClipAt(int x, int y, int width, int height, int canvasWidth, int canvasHeight) {
    auto range = [](int at, int size, int canvasSize, int& from, int& to) {
        from = static_cast<int>(std::clamp<int64_t>(-int64_t{at}, 0, size));
        to = static_cast<int>(std::clamp<int64_t>(int64_t{canvasSize} - at, 0, size));
    };
    Clip c{};
    range(x, width, canvasWidth, c.FromX, c.ToX);
    range(y, height, canvasHeight, c.FromY, c.ToY);
    return c;
}

// Games pass any 32-bit numbers: sizes and sums of them are taken in 64 bits.
int64_t Distance(int a, int b) {
    return std::abs(int64_t{b} - a);
}

// Where nothing beyond lo..hi can be painted, a coordinate clamped into it paints the same.
int Clamp(int v, int lo, int hi) {
    return std::clamp(v, lo, hi);
}

// Fills x1..x2-1 by y1..y2-1, corners in either order, with what lies outside left out.
void FillBox(QImage& image, int x1, int y1, int x2, int y2, QRgb colour) {
    x1 = Clamp(x1, 0, image.width());
    x2 = Clamp(x2, 0, image.width());
    y1 = Clamp(y1, 0, image.height());
    y2 = Clamp(y2, 0, image.height());
    const int left = std::min(x1, x2), width = std::abs(x2 - x1);
    for (int y = std::min(y1, y2); y < std::max(y1, y2); ++y)
        std::fill_n(Row(image, y) + left, width, colour);
}

// A box of no width paints nothing, and one a pixel across is outline only: a line of pen,
// where Qt's shapes with no inside leave out the single pixel or the single row. True when
// the box was one of these and has been painted.
bool PaintedAsLine(QImage& image, int x1, int y1, int x2, int y2, WinColor pen) {
    const int64_t w = Distance(x1, x2), h = Distance(y1, y2);
    if (w == 0 || h == 0) return true;
    if (w != 1 && h != 1) return false;
    FillBox(image, x1, y1, x2, y2, ToQRgb(pen));
    return true;
}

// The original ran on a 96-DPI screen; a QImage would take the DPI of ours.
int PixelSize(int points) {
    long long px = std::llround(std::fabs(static_cast<double>(points)) * 96.0 / 72.0);
    return static_cast<int>(std::clamp(px, 1LL, 100000LL));
}

QFont MakeFont(const CanvasFont& f) {
    static std::once_flag substituted;
    std::call_once(substituted,
                   [] { QFont::insertSubstitution("MS Sans Serif", "Liberation Sans"); });
    QFont font(FromWin1252(f.Name));
    font.setPixelSize(PixelSize(f.SizePt));
    font.setBold((f.Style & fsBold) != 0);
    font.setItalic((f.Style & fsItalic) != 0);
    // The original's text had no font smoothing: pure colours only.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// Games write their texts in one font step after step: the last font made is kept, with its
// metrics, rather than looked up again for every text.
struct MadeFont {
    QFont Font;
    QFontMetrics Metrics;
    // Widths asked before in this font: games measure the same captions at every step.
    std::unordered_map<std::string, int> Widths;
    // Texts written in this font again and again.
    TextStamps Stamps;
};

// The last few fonts made: a screen written in several fonts switches between them for
// every text, and making one asks the system's font configuration.
MadeFont& FontFor(const CanvasFont& f) {
    constexpr size_t kFontsKept = 8;
    thread_local std::vector<std::pair<CanvasFont, std::unique_ptr<MadeFont>>> made;
    for (auto& [key, font] : made)
        if (f.Name == key.Name && f.SizePt == key.SizePt && f.Style == key.Style) return *font;
    if (made.size() >= kFontsKept) made.erase(made.begin());
    QFont font = MakeFont(f);
    made.emplace_back(f, std::make_unique<MadeFont>(MadeFont{font, QFontMetrics(font), {}, {}}));
    return *made.back().second;
}

// A painter with the canvas's GDI habits: no antialiasing, 1-pixel solid pen, solid brush.
class Canvas {
public:
    Canvas(QImage& image, WinColor pen, WinColor brush) : painter_(&image) {
        painter_.setRenderHint(QPainter::Antialiasing, false);
        QPen p{QColor(ToQRgb(pen))};
        p.setWidth(1);
        p.setCosmetic(true);
        // GDI lines stop short of their end point; a flat cap does the same.
        p.setCapStyle(Qt::FlatCap);
        p.setJoinStyle(Qt::MiterJoin);
        painter_.setPen(p);
        painter_.setBrush(QColor(ToQRgb(brush)));
    }
    QPainter* operator->() { return &painter_; }

private:
    QPainter painter_;
};

}  // namespace

Bitmap::Bitmap() : image_(std::make_unique<QImage>()) {}

Bitmap::Bitmap(int width, int height) : image_(std::make_unique<QImage>()) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width > 0 && height > 0) {
        *image_ = QImage(width, height, QImage::Format_RGB32);
        image_->fill(Qt::white);
    }
    if (image_->isNull()) {
        emptyWidth_ = width;
        emptyHeight_ = height;
    }
}

Bitmap::Bitmap(const Bitmap& other)
    : BrushColor(other.BrushColor),
      PenColor(other.PenColor),
      Font(other.Font),
      Monochrome(other.Monochrome),
      image_(std::make_unique<QImage>(*other.image_)),
      emptyWidth_(other.emptyWidth_),
      emptyHeight_(other.emptyHeight_) {}

Bitmap& Bitmap::operator=(const Bitmap& other) {
    if (this != &other) {
        BrushColor = other.BrushColor;
        PenColor = other.PenColor;
        Font = other.Font;
        Monochrome = other.Monochrome;
        *image_ = *other.image_;
        emptyWidth_ = other.emptyWidth_;
        emptyHeight_ = other.emptyHeight_;
    }
    return *this;
}

Bitmap::~Bitmap() = default;

int Bitmap::Width() const {
    return image_->isNull() ? emptyWidth_ : image_->width();
}

int Bitmap::Height() const {
    return image_->isNull() ? emptyHeight_ : image_->height();
}

// Outside the bitmap there is no colour: CLR_INVALID, as the original's pixel read gave.
WinColor Bitmap::Pixel(int x, int y) const {
    if (!image_->valid(x, y)) return 0xFFFFFFFF;
    return FromQRgb(image_->pixel(x, y));
}

void Bitmap::SetPixel(int x, int y, WinColor c) {
    if (image_->valid(x, y)) image_->setPixel(x, y, ToQRgb(c));
}

bool Bitmap::FindDiffering(WinColor colour, int& left, int& top, int& right, int& bottom) const {
    if (image_->isNull()) return false;
    const QRgb wanted = ToQRgb(colour);
    const int width = Width();
    bool found = false;
    for (int y = 0; y < Height(); ++y) {
        const QRgb* row = ConstRow(*image_, y);
        int first = 0;
        while (first < width && row[first] == wanted) ++first;
        if (first == width) continue;
        int last = width - 1;
        while (row[last] == wanted) --last;
        left = found ? std::min(left, first) : first;
        right = found ? std::max(right, last) : last;
        if (!found) top = y;
        bottom = y;
        found = true;
    }
    return found;
}

void Bitmap::FillRect(int x1, int y1, int x2, int y2) {
    if (image_->isNull()) return;
    // A fill of the whole room needs none of the pixels the window still shows.
    if (Clamp(std::max(x1, x2), 0, Width()) - Clamp(std::min(x1, x2), 0, Width()) == Width() &&
        Clamp(std::max(y1, y2), 0, Height()) - Clamp(std::min(y1, y2), 0, Height()) == Height())
        DiscardSharedPixels();
    FillBox(*image_, x1, y1, x2, y2, ToQRgb(BrushColor));
}

void Bitmap::Rectangle(int x1, int y1, int x2, int y2) {
    if (image_->isNull() || PaintedAsLine(*image_, x1, y1, x2, y2, PenColor)) return;
    // An edge just outside stays outside: the outline is clamped one pixel beyond.
    x1 = Clamp(x1, -1, Width() + 1);
    x2 = Clamp(x2, -1, Width() + 1);
    y1 = Clamp(y1, -1, Height() + 1);
    y2 = Clamp(y2, -1, Height() + 1);
    int w = std::abs(x2 - x1), h = std::abs(y2 - y1);
    if (w == 0 || h == 0) return;
    Canvas canvas(*image_, PenColor, BrushColor);
    canvas->drawRect(std::min(x1, x2), std::min(y1, y2), w - 1, h - 1);
}

void Bitmap::Ellipse(int x1, int y1, int x2, int y2) {
    const int64_t w = Distance(x1, x2), h = Distance(y1, y2);
    if (image_->isNull() || PaintedAsLine(*image_, x1, y1, x2, y2, PenColor)) return;
    Canvas canvas(*image_, PenColor, BrushColor);
    canvas->drawEllipse(QRectF(std::min(x1, x2), std::min(y1, y2), static_cast<double>(w - 1),
                               static_cast<double>(h - 1)));
}

void Bitmap::RoundRect(int x1, int y1, int x2, int y2, int cornerW, int cornerH) {
    const int64_t w = Distance(x1, x2), h = Distance(y1, y2);
    if (image_->isNull() || PaintedAsLine(*image_, x1, y1, x2, y2, PenColor)) return;
    // Qt's own rounded rectangle comes out lopsided without antialiasing: build the outline
    // from one quarter ellipse, mirrored, so that all four corners are alike.
    const int left = std::min(x1, x2), top = std::min(y1, y2);
    const int right = std::max(x1, x2) - 1, bottom = std::max(y1, y2) - 1;
    const double rx = static_cast<double>(std::min(Distance(0, cornerW), w) - 1) / 2.0;
    const double ry = static_cast<double>(std::min(Distance(0, cornerH), h) - 1) / 2.0;
    const int steps = std::max(2, static_cast<int>(std::ceil(std::max(rx, ry) * 2)));
    std::vector<QPoint> quarter;  // offsets into the box from the top-left corner
    for (int i = 0; i <= steps; ++i) {
        double t = M_PI / 2 * i / steps;
        quarter.emplace_back(static_cast<int>(std::lround(rx - rx * std::cos(t))),
                             static_cast<int>(std::lround(ry - ry * std::sin(t))));
    }
    QPolygon outline;
    for (auto q = quarter.begin(); q != quarter.end(); ++q)
        outline << QPoint(left + q->x(), top + q->y());
    for (auto q = quarter.rbegin(); q != quarter.rend(); ++q)
        outline << QPoint(right - q->x(), top + q->y());
    for (auto q = quarter.begin(); q != quarter.end(); ++q)
        outline << QPoint(right - q->x(), bottom - q->y());
    for (auto q = quarter.rbegin(); q != quarter.rend(); ++q)
        outline << QPoint(left + q->x(), bottom - q->y());
    Canvas canvas(*image_, PenColor, BrushColor);
    canvas->drawPolygon(outline, Qt::OddEvenFill);
}

void Bitmap::Polygon(const std::vector<CanvasPoint>& points) {
    if (image_->isNull() || points.empty()) return;
    QPolygon polygon;
    for (const CanvasPoint& p : points) polygon << QPoint(p.X, p.Y);
    Canvas canvas(*image_, PenColor, BrushColor);
    canvas->drawPolygon(polygon, Qt::OddEvenFill);
}

// Painted pixel by pixel: Qt's line leaves out whichever end lies further right or down, and
// its ties between two pixels need not fall where GDI's do.
void Bitmap::Line(int x1, int y1, int x2, int y2) {
    if (image_->isNull()) return;
    // The line steps one pixel at a time along its longer axis, from the start and stopping
    // before the end; across it takes the pixel nearest the exact line, a tie going to the
    // smaller coordinate, so that a line and its reverse differ only in their ends.
    const bool xMajor = Distance(x1, x2) > Distance(y1, y2);
    const int64_t a1 = xMajor ? x1 : y1, b1 = xMajor ? y1 : x1;
    const int64_t da = (xMajor ? x2 : y2) - a1, db = (xMajor ? y2 : x2) - b1;
    const int64_t n = std::abs(da), step = da < 0 ? -1 : 1;
    const int64_t aSize = xMajor ? Width() : Height(), bSize = xMajor ? Height() : Width();
    // Only the steps that land inside the bitmap are walked, however far away the ends are.
    const int64_t first = std::max<int64_t>(0, step > 0 ? -a1 : a1 - (aSize - 1));
    const int64_t last = std::min(n - 1, step > 0 ? aSize - 1 - a1 : a1);
    if (first > last) return;
    // Step i lies offset pixels across from the start, i * db / n rounded with ties down; the
    // error e = 2 i db - n - 2 n offset stays in (-2n, 0]. The first product can pass 64 bits.
    const __int128 num = __int128{2} * first * db - n;
    int64_t offset = static_cast<int64_t>(num / (2 * n) + (num % (2 * n) > 0 ? 1 : 0));
    int64_t e = static_cast<int64_t>(num - __int128{2} * n * offset);
    const QRgb colour = ToQRgb(PenColor);
    for (int64_t i = first; i <= last; ++i) {
        const int64_t a = a1 + step * i, b = b1 + offset;
        if (b >= 0 && b < bSize) {
            if (xMajor)
                image_->setPixel(static_cast<int>(a), static_cast<int>(b), colour);
            else
                image_->setPixel(static_cast<int>(b), static_cast<int>(a), colour);
        }
        e += 2 * db;
        if (e > 0) {
            ++offset;
            e -= 2 * n;
        } else if (e <= -2 * n) {
            --offset;
            e += 2 * n;
        }
    }
}

void Bitmap::TextOut(int x, int y, const std::string& text) {
    if (image_->isNull() || text.empty()) return;
    MadeFont& made = FontFor(Font);
    // The original's y is the top of the character cell.
    const int64_t baseline = int64_t{y} + made.Metrics.ascent();
    if (baseline > std::numeric_limits<int>::max()) return;
    // Far away, Qt's own arithmetic decides what lands: only texts near the canvas are
    // stamped.
    constexpr int64_t kNear = 1 << 20;
    if (std::abs(int64_t{x}) < kNear && std::abs(int64_t{y}) < kNear)
        if (const TextStamp* stamp = made.Stamps.Find(text, made.Font, made.Metrics.ascent())) {
            stamp->Paint(*image_, x, y, ToQRgb(Font.Color));
            return;
        }
    QPainter painter(image_.get());
    painter.setFont(made.Font);
    painter.setPen(QColor(ToQRgb(Font.Color)));
    painter.drawText(x, static_cast<int>(baseline), FromWin1252(text));
}

int Bitmap::TextWidth(const std::string& text) {
    MadeFont& made = FontFor(Font);
    // Bounded: a game writing ever new texts keeps only the latest.
    constexpr size_t kMaxWidthsKept = 4096;
    if (const auto it = made.Widths.find(text); it != made.Widths.end()) return it->second;
    if (made.Widths.size() >= kMaxWidthsKept) made.Widths.clear();
    const int width = made.Metrics.horizontalAdvance(FromWin1252(text));
    made.Widths.emplace(text, width);
    return width;
}

void Bitmap::Draw(int x, int y, const Bitmap& src) {
    if (image_->isNull() || src.image_->isNull()) return;
    const Clip clip = ClipAt(x, y, src.Width(), src.Height(), Width(), Height());
    for (int sy = clip.FromY; sy < clip.ToY; ++sy)
        std::copy(ConstRow(*src.image_, sy) + clip.FromX, ConstRow(*src.image_, sy) + clip.ToX,
                  Row(*image_, sy + y) + (clip.FromX + x));
}

void Bitmap::DrawTransparent(int x, int y, const Bitmap& src, WinColor transparent) {
    if (image_->isNull() || src.image_->isNull()) return;
    const QRgb key = ToQRgb(transparent);
    const Clip clip = ClipAt(x, y, src.Width(), src.Height(), Width(), Height());
    for (int sy = clip.FromY; sy < clip.ToY; ++sy) {
        const QRgb* from = ConstRow(*src.image_, sy);
        QRgb* to = Row(*image_, sy + y);
        for (int sx = clip.FromX; sx < clip.ToX; ++sx)
            if (from[sx] != key) to[sx + x] = from[sx];
    }
}

void Bitmap::Tile(int x0, int y0, const Bitmap& tile) {
    if (image_->isNull() || tile.image_->isNull()) return;
    DiscardSharedPixels();
    const int tileWidth = tile.Width(), tileHeight = tile.Height();
    // The tile's column and row at the bitmap's top-left pixel.
    const int column0 = static_cast<int>(((-int64_t{x0}) % tileWidth + tileWidth) % tileWidth);
    const int row0 = static_cast<int>(((-int64_t{y0}) % tileHeight + tileHeight) % tileHeight);
    const int width = Width(), height = Height();
    // One period of rows is laid tile by tile; each row below repeats the one a tile above.
    for (int y = 0; y < height; ++y) {
        QRgb* to = Row(*image_, y);
        if (y >= tileHeight) {
            std::copy(ConstRow(*image_, y - tileHeight), ConstRow(*image_, y - tileHeight) + width,
                      to);
            continue;
        }
        const QRgb* from = ConstRow(*tile.image_, (row0 + y) % tileHeight);
        int x = 0;
        for (int column = column0; x < width; column = 0) {
            const int n = std::min(tileWidth - column, width - x);
            std::copy(from + column, from + column + n, to + x);
            x += n;
        }
    }
}

void Bitmap::FillRowsFrom(const Bitmap& band, int row0, int top, int bottom) {
    if (image_->isNull() || band.image_->isNull() || band.Width() != Width()) return;
    const int bandHeight = band.Height(), width = Width();
    top = std::max(top, 0);
    bottom = std::min(bottom, Height());
    if (top >= bottom) return;
    // The rows' addresses found once: asking the image for each row checks its sharing again.
    const QRgb* const fromBits = ConstRow(*band.image_, 0);
    const std::ptrdiff_t fromStride = band.image_->bytesPerLine() / qsizetype{sizeof(QRgb)};
    QRgb* to = Row(*image_, top);
    const std::ptrdiff_t toStride = image_->bytesPerLine() / qsizetype{sizeof(QRgb)};
    for (int y = top, from = static_cast<int>((int64_t{row0} + top) % bandHeight); y < bottom;
         ++y, to += toStride, from = from + 1 == bandHeight ? 0 : from + 1)
        std::copy_n(fromBits + from * fromStride, width, to);
}

void Bitmap::StretchDraw(int x1, int y1, int x2, int y2, const Bitmap& src) {
    if (image_->isNull() || src.image_->isNull() || x1 == x2 || y1 == y2) return;
    QPainter painter(image_.get());
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRectF(x1, y1, static_cast<double>(int64_t{x2} - x1),
                             static_cast<double>(int64_t{y2} - y1)),
                      *src.image_);
}

bool Bitmap::SavePng(const std::string& path) const {
    // Encoded here and written by path bytes: a Qt file name would lose any that are not UTF-8.
    QByteArray png;
    QBuffer buffer(&png);
    if (image_->isNull() || !buffer.open(QIODevice::WriteOnly) || !image_->save(&buffer, "PNG"))
        return false;
    std::ofstream out(path, std::ios::binary);
    out.write(png.constData(), png.size());
    return static_cast<bool>(out.flush());
}

void Bitmap::DiscardSharedPixels() {
    if (image_->isNull() || image_->isDetached()) return;
    if (!spare_) spare_ = std::make_unique<QImage>();
    std::swap(*image_, *spare_);
    if (!image_->isDetached() || image_->size() != spare_->size() ||
        image_->format() != spare_->format())
        *image_ = QImage(spare_->size(), spare_->format());
}

bool Bitmap::LooksAs(const QImage& other) const {
    const QImage& mine = *image_;
    if (mine.size() != other.size() || mine.format() != other.format()) return false;
    if (mine.isNull() || mine.constBits() == other.constBits()) return true;
    if (mine.depth() != 32) return mine == other;
    const size_t rowBytes = static_cast<size_t>(mine.width()) * sizeof(QRgb);
    for (int y = 0; y < mine.height(); ++y)
        if (std::memcmp(mine.constScanLine(y), other.constScanLine(y), rowBytes) != 0) return false;
    return true;
}

bool Bitmap::TakeIfLooksAs(const QImage& other) {
    if (!LooksAs(other)) return false;
    if (image_->constBits() == other.constBits()) return true;
    if (!spare_) spare_ = std::make_unique<QImage>();
    *spare_ = std::move(*image_);
    *image_ = other;
    return true;
}

QImage& Bitmap::Image() {
    return *image_;
}

Bitmap::PixelRows Bitmap::WritablePixels() {
    if (image_->isNull()) return {};
    return {reinterpret_cast<uint32_t*>(image_->bits()),
            image_->bytesPerLine() / static_cast<std::ptrdiff_t>(sizeof(uint32_t)),
            image_->width(), image_->height()};
}

int64_t Bitmap::PixelsKey() const {
    // QImage's key names its buffer and counts every access that may write to it.
    return image_->cacheKey();
}

const QImage& Bitmap::Image() const {
    return *image_;
}

HeldBytes Bitmap::HoldPixels() const {
    // A copy shares the pixels: drawing on this bitmap then paints elsewhere. 32-bit rows
    // have no padding: the rows follow each other.
    auto held = std::make_shared<const QImage>(*image_);
    if (held->isNull()) return {};
    return {{reinterpret_cast<const char*>(held->constBits()),
             static_cast<size_t>(held->sizeInBytes())},
            held};
}

void Bitmap::SetRawPixels(const std::string& bytes) {
    if (image_->isNull()) return;
    const size_t row = static_cast<size_t>(image_->width()) * 4;
    if (bytes.size() != row * static_cast<size_t>(image_->height())) return;
    for (int y = 0; y < image_->height(); ++y)
        std::copy_n(bytes.data() + row * static_cast<size_t>(y), row,
                    reinterpret_cast<char*>(image_->scanLine(y)));
}
