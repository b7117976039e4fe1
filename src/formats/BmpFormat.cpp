// BMP pictures in the table: read only as far as their header says, decoded by the BMP reader.
#include <QImage>

#include "formats/BmpReader.h"
#include "formats/PictureFormats.h"

namespace {

std::unique_ptr<Bitmap> DecodeBmp(const std::string& bytes, WinColor, std::string& why) {
    DibPicture picture;
    if (!ReadBmpFile(bytes, picture, why)) return nullptr;
    std::unique_ptr<Bitmap> result;
    if (picture.Pixels.isNull()) {
        result = std::make_unique<Bitmap>(picture.Width, picture.Height);
    } else {
        // Every pixel came out opaque: the same bits are a plain RGB image.
        result = std::make_unique<Bitmap>();
        result->Image() = std::move(picture.Pixels);
        result->Image().reinterpretAsFormat(QImage::Format_RGB32);
    }
    result->Monochrome = picture.BitCount == 1;
    return result;
}

// Only as much of the file as its header says it holds is read.
std::unique_ptr<Bitmap> LoadBmp(const std::string& path, WinColor background, std::string& why) {
    std::string bytes;
    if (!ReadFileStart(path, HeadBytes, bytes, why)) return nullptr;
    const size_t needed = BmpBytesNeeded(bytes, why);
    if (needed == 0) return nullptr;
    if (needed > bytes.size() && !ReadFileStart(path, needed, bytes, why)) return nullptr;
    return DecodeBmp(bytes, background, why);
}

}  // namespace

extern const PictureFormat BmpFormat{
    .Extension = ".bmp", .Sprite = SpriteRule::BitmapStrip, .Load = LoadBmp, .Decode = DecodeBmp};
