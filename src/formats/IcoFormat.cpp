// Icons in the table: the image nearest the system icon size, drawn over a background.
#include <QImage>
#include <QPainter>

#include "formats/IcoReader.h"
#include "formats/PictureFormats.h"

namespace {

// Windows draws an icon at the system icon size, picking the image that fits it best.
constexpr int IconSize = 32;
// An icon's images are read whole: no more than the largest picture's pixels and headers.
constexpr size_t MaxIconBytes = 4 * Bitmap::MaxPixels + HeadBytes;

std::unique_ptr<Bitmap> DecodeIcon(const std::string& bytes, WinColor background,
                                   std::string& why) {
    const QImage icon = ReadIcon(bytes, IconSize, why);
    if (icon.isNull()) return nullptr;
    auto result = std::make_unique<Bitmap>(IconSize, IconSize);
    // The canvas's own brush paints the background; the picture keeps the default one.
    const WinColor brush = result->BrushColor;
    result->BrushColor = background;
    result->FillRect(0, 0, IconSize, IconSize);
    result->BrushColor = brush;
    QPainter painter(&result->Image());
    painter.drawImage(QRect(0, 0, IconSize, IconSize), icon);
    return result;
}

std::unique_ptr<Bitmap> LoadIcon(const std::string& path, WinColor background, std::string& why) {
    std::string bytes;
    if (!ReadFileStart(path, MaxIconBytes, bytes, why)) return nullptr;
    return DecodeIcon(bytes, background, why);
}

}  // namespace

extern const PictureFormat IcoFormat{
    .Extension = ".ico", .Sprite = SpriteRule::Icon, .Load = LoadIcon, .Decode = DecodeIcon};
