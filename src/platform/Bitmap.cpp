// An off-screen bitmap with a GDI-style canvas over a QImage.
#include "platform/Bitmap.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <mutex>

#include "platform/Files.h"
#include "platform/GifImage.h"
#include "platform/Text.h"
#include "platform/TextFile.h"

namespace {

QRgb ToQRgb(WinColor c) {
    return qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

WinColor FromQRgb(QRgb c) {
    return static_cast<WinColor>(qRed(c)) | static_cast<WinColor>(qGreen(c)) << 8 |
           static_cast<WinColor>(qBlue(c)) << 16;
}

// Games pass any 32-bit numbers: sizes and sums of them are taken in 64 bits.
int64_t Distance(int a, int b) {
    return std::abs(int64_t{b} - a);
}

// Where nothing beyond lo..hi can be painted, a coordinate clamped into it paints the same.
int Clamp(int v, int lo, int hi) {
    return std::clamp(v, lo, hi);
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

uint32_t Le(const QByteArray& b, int at, int size) {
    uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
    return v;
}

struct BmpHeader {
    int Width = 0;
    int Height = 0;
    int BitCount = 0;
};

// Reads the size from the header ourselves, so an absurd one is refused before any
// decoder allocates for it, and a short file is refused as the original's reader did.
bool ReadBmpHeader(const QByteArray& file, BmpHeader& h) {
    QByteArray b = file.left(34);
    if (b.size() < 26 || b[0] != 'B' || b[1] != 'M') return false;
    const uint32_t pixelOffset = Le(b, 10, 4);
    const uint32_t infoSize = Le(b, 14, 4);
    long long width, height;
    uint32_t compression = 0;
    if (infoSize == 12) {
        width = static_cast<int16_t>(Le(b, 18, 2));
        height = static_cast<int16_t>(Le(b, 20, 2));
        h.BitCount = static_cast<int>(Le(b, 24, 2));
    } else {
        if (b.size() < 34) return false;
        width = static_cast<int32_t>(Le(b, 18, 4));
        height = static_cast<int32_t>(Le(b, 22, 4));
        h.BitCount = static_cast<int>(Le(b, 28, 2));
        compression = Le(b, 30, 4);
    }
    height = std::llabs(height);  // negative: stored top-down
    if (width < 0 || width > Bitmap::MaxSide || height > Bitmap::MaxSide) return false;
    if (width * height > Bitmap::MaxPixels) return false;
    constexpr uint32_t plain = 0, bitFields = 3;
    if ((compression == plain || compression == bitFields) && h.BitCount <= 32) {
        const long long stride = (width * h.BitCount + 31) / 32 * 4;
        if (file.size() < static_cast<long long>(pixelOffset) + stride * height) return false;
    }
    h.Width = static_cast<int>(width);
    h.Height = static_cast<int>(height);
    return true;
}

std::unique_ptr<Bitmap> FromQImage(const QImage& source) {
    // Bitmaps know no alpha: keep the colour bits exactly as stored.
    QImage argb = source.convertToFormat(source.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                  : QImage::Format_RGB32);
    auto result = std::make_unique<Bitmap>(argb.width(), argb.height());
    QImage& target = result->Image();
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* from = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        QRgb* to = reinterpret_cast<QRgb*>(target.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) to[x] = from[x] | 0xFF000000u;
    }
    return result;
}

std::unique_ptr<Bitmap> LoadBmp(const QByteArray& file) {
    BmpHeader header;
    if (!ReadBmpHeader(file, header)) return nullptr;
    if (header.Width == 0 || header.Height == 0) {
        auto empty = std::make_unique<Bitmap>(header.Width, header.Height);
        empty->Monochrome = header.BitCount == 1;
        return empty;
    }
    QBuffer buffer;
    buffer.setData(file);
    QImageReader reader(&buffer, "bmp");
    QImage image = reader.read();
    if (image.isNull()) return nullptr;
    auto result = FromQImage(image);
    result->Monochrome = header.BitCount == 1;
    return result;
}

// Windows draws an icon at the system icon size, picking the image that fits it best.
std::unique_ptr<Bitmap> LoadIcon(const QByteArray& file, WinColor background) {
    constexpr int iconSize = 32;
    QBuffer buffer;
    buffer.setData(file);
    QImageReader reader(&buffer, "ico");
    int best = -1;
    int bestDistance = 0;
    for (int i = 0; i < reader.imageCount(); ++i) {
        if (!reader.jumpToImage(i)) break;
        QSize size = reader.size();
        int distance = std::abs(size.width() - iconSize) + std::abs(size.height() - iconSize);
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    if (best < 0 || !reader.jumpToImage(best)) return nullptr;
    QImage icon = reader.read();
    if (icon.isNull()) return nullptr;
    icon = icon.convertToFormat(QImage::Format_ARGB32);
    auto result = std::make_unique<Bitmap>(iconSize, iconSize);
    result->Image().fill(ToQRgb(background));
    QPainter painter(&result->Image());
    painter.drawImage(QRect(0, 0, iconSize, iconSize), icon);
    return result;
}

std::unique_ptr<Bitmap> LoadGifPicture(const std::string& file) {
    std::unique_ptr<GifImage> gif = GifImage::Decode(file);
    if (!gif) return nullptr;
    auto result = std::make_unique<Bitmap>(gif->ScreenWidth(), gif->ScreenHeight());
    if (gif->FrameCount() > 0)
        gif->DrawFrame(*result, 0, 0, 0, gif->ScreenWidth(), gif->ScreenHeight());
    return result;
}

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

std::unique_ptr<Bitmap> Bitmap::LoadPicture(const std::string& path, WinColor background) {
    std::string bytes;
    if (ReadFileBytes(path, MaxFileBytes, bytes) != FileRead::Ok) return nullptr;
    return DecodePicture(bytes, path, background);
}

std::unique_ptr<Bitmap> Bitmap::DecodePicture(const std::string& bytes, const std::string& name,
                                              WinColor background) {
    std::string ext = LowerExtension(name);
    // Qt's readers only read the bytes: no copy of them is needed.
    const QByteArray file =
        QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (ext == ".bmp") return LoadBmp(file);
    if (ext == ".ico") return LoadIcon(file, background);
    if (ext == ".gif") return LoadGifPicture(bytes);
    if (ext == ".wmf" || ext == ".emf") {
        static std::once_flag told;
        std::call_once(told, [] {
            std::fprintf(stderr, "kessary: metafile pictures (.wmf, .emf) cannot be shown\n");
        });
    }
    return nullptr;
}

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

void Bitmap::FillRect(int x1, int y1, int x2, int y2) {
    if (image_->isNull()) return;
    x1 = Clamp(x1, 0, Width());
    x2 = Clamp(x2, 0, Width());
    y1 = Clamp(y1, 0, Height());
    y2 = Clamp(y2, 0, Height());
    QPainter painter(image_.get());
    painter.fillRect(QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                           QSize(std::abs(x2 - x1), std::abs(y2 - y1))),
                     QColor(ToQRgb(BrushColor)));
}

void Bitmap::Rectangle(int x1, int y1, int x2, int y2) {
    if (image_->isNull()) return;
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
    if (image_->isNull() || w == 0 || h == 0) return;
    Canvas canvas(*image_, PenColor, BrushColor);
    canvas->drawEllipse(QRectF(std::min(x1, x2), std::min(y1, y2), static_cast<double>(w - 1),
                               static_cast<double>(h - 1)));
}

void Bitmap::RoundRect(int x1, int y1, int x2, int y2, int cornerW, int cornerH) {
    const int64_t w = Distance(x1, x2), h = Distance(y1, y2);
    if (image_->isNull() || w == 0 || h == 0) return;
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

void Bitmap::Line(int x1, int y1, int x2, int y2) {
    // Without its end point a line from a point to itself paints nothing.
    if (image_->isNull() || (x1 == x2 && y1 == y2)) return;
    Canvas canvas(*image_, PenColor, BrushColor);
    canvas->drawLine(x1, y1, x2, y2);
}

void Bitmap::TextOut(int x, int y, const std::string& text) {
    if (image_->isNull() || text.empty()) return;
    QPainter painter(image_.get());
    QFont font = MakeFont(Font);
    painter.setFont(font);
    painter.setPen(QColor(ToQRgb(Font.Color)));
    // The original's y is the top of the character cell.
    const int64_t baseline = int64_t{y} + QFontMetrics(font).ascent();
    if (baseline > std::numeric_limits<int>::max()) return;
    painter.drawText(x, static_cast<int>(baseline), FromWin1252(text));
}

int Bitmap::TextWidth(const std::string& text) {
    return QFontMetrics(MakeFont(Font)).horizontalAdvance(FromWin1252(text));
}

void Bitmap::Draw(int x, int y, const Bitmap& src) {
    if (image_->isNull() || src.image_->isNull()) return;
    QPainter painter(image_.get());
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(x, y, *src.image_);
}

void Bitmap::DrawTransparent(int x, int y, const Bitmap& src, WinColor transparent) {
    if (image_->isNull() || src.image_->isNull()) return;
    const QRgb key = ToQRgb(transparent);
    const int64_t fromX = std::max<int64_t>(0, -int64_t{x});
    const int64_t toX = std::min<int64_t>(src.Width(), int64_t{Width()} - x);
    const int64_t fromY = std::max<int64_t>(0, -int64_t{y});
    const int64_t toY = std::min<int64_t>(src.Height(), int64_t{Height()} - y);
    for (int64_t sy = fromY; sy < toY; ++sy) {
        const QRgb* from =
            reinterpret_cast<const QRgb*>(src.image_->constScanLine(static_cast<int>(sy)));
        QRgb* to = reinterpret_cast<QRgb*>(image_->scanLine(static_cast<int>(sy + y)));
        for (int64_t sx = fromX; sx < toX; ++sx)
            if (from[sx] != key) to[sx + x] = from[sx];
    }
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
    return !image_->isNull() && image_->save(QString::fromStdString(path), "PNG");
}

QImage& Bitmap::Image() {
    return *image_;
}

const QImage& Bitmap::Image() const {
    return *image_;
}
