// Icons: the image nearest 32 pixels by its own header, over the background where it is
// transparent.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <fstream>
#include <iterator>

#include "formats/PictureFormats.h"
#include "support/ImageFiles.h"
#include "support/PictureFiles.h"

namespace {

// Builds small icon files, by hand or through Qt, loads them with LoadPicture over a background
// colour and samples single pixels. The sample points sit where a wrong choice of image, size or
// mask would show another colour. A WinColor holds red in its low byte, so Red is 0x0000FF, the
// reverse of the QRgb order of the Qt images. Broken files must give a null picture together with
// a reason.
constexpr WinColor White = 0xFFFFFF, Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000;

using IcoReaderTest = PictureFiles;

TEST_F(IcoReaderTest, IconImagesAreSizedByTheirOwnHeaders) {
    // 32 x 32 red with a transparent left column, though the directory says 16 x 16.
    std::vector<std::vector<TestColor>> colours(32, std::vector<TestColor>(32, Red));
    std::vector<std::vector<bool>> mask(32, std::vector<bool>(32, false));
    for (auto& row : mask) row[0] = true;
    const std::string lying = IconFile({{16, 16, IconDib24(colours, mask)}});
    std::unique_ptr<Bitmap> b = LoadPicture(File("lying.ico", lying), Green);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Pixel(0, 31), Green) << "the mask's transparent column";
    // Column 1 must already be red: at 32 pixels the masked column is one pixel wide, while an
    // image taken as 16 wide and doubled would put background here too.
    EXPECT_EQ(b->Pixel(1, 31), Red) << "the rest is the image";
    EXPECT_EQ(b->Pixel(31, 0), Red);

    // The image nearest 32 by its own size: a PNG of 32 whose entry claims 48, not the
    // bitmap of 16 whose entry claims 32.
    QImage blue(32, 32, QImage::Format_ARGB32);
    blue.fill(qRgb(0, 0, 255));
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    ASSERT_TRUE(blue.save(&png, "PNG"));
    const std::vector<std::vector<TestColor>> small(16, std::vector<TestColor>(16, Red));
    // By the directory the first entry would win, 32 against 48, and the picture would be red. By
    // the images' own headers it is 16 against 32, so the blue PNG wins.
    const std::string two = IconFile(
        {{32, 32, IconDib24(small, std::vector<std::vector<bool>>(16, std::vector<bool>(16)))},
         {48, 48, png.data().toStdString()}});
    b = LoadPicture(File("two.ico", two));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Pixel(20, 20), Blue);

    // The PNG's first 26 bytes hold zeros, so the string needs its explicit length. Its width and
    // height are 0x0FA0 = 4000 each, at three bytes a pixel 48 million bytes, against 40 bytes of
    // filler.
    const struct {
        const char* Name;
        std::string Bytes;
    } broken[] = {
        {"not an icon", "not an icon"},
        {"no images", IconFile({})},
        {"image beyond the end", IconFile({{32, 32, ""}})},
        {"pixels cut short", IconFile({{32, 32, IconDib24(colours, mask).substr(0, 100)}})},
        // A PNG of 4000 x 4000 colour pixels cannot be packed into a few bytes.
        {"PNG too short for its pixels",
         IconFile(
             {{0, 0,
               std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x0f\xa0\0\0\x0f\xa0\x08\x02", 26) +
                   std::string(40, '\0')}})},
    };
    for (const auto& c : broken) {
        // Declared inside the loop so that a reason left by one case cannot satisfy the next.
        std::string why;
        EXPECT_EQ(LoadPicture(File("bad.ico", c.Bytes), White, &why), nullptr) << c.Name;
        EXPECT_FALSE(why.empty()) << c.Name;
        if (c.Name == std::string("PNG too short for its pixels")) {
            EXPECT_NE(why.find("cannot hold 4000 x 4000 pixels"), std::string::npos) << why;
        }
    }
}

TEST_F(IcoReaderTest, IconIsThirtyTwoSquareOverTheBackground) {
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(qRgba(255, 0, 0, 255));
    for (int y = 0; y < 16; ++y) icon.setPixel(0, y, qRgba(0, 0, 0, 0));
    std::string path = Path("a.ico");
    ASSERT_TRUE(QImageWriter(QString::fromStdString(path), "ico").write(icon));
    std::unique_ptr<Bitmap> b = LoadPicture(path, Green);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Width(), 32);
    EXPECT_EQ(b->Height(), 32);
    EXPECT_EQ(b->Pixel(0, 31), Green) << "transparent pixels show the background";
    EXPECT_EQ(b->Pixel(1, 31), Green) << "the 16-pixel icon is drawn at 32 pixels";
    // Doubling spreads source column 0 over columns 0 and 1, so the red of source column 1 starts
    // at 2.
    EXPECT_EQ(b->Pixel(2, 0), Red);
    EXPECT_EQ(b->Pixel(31, 31), Red);
}

TEST_F(IcoReaderTest, IconTakesTheImageNearestThirtyTwo) {
    // Two one-image icons written by Qt, merged into one file: 16 px red, then 32 px blue.
    auto write = [&](int size, QRgb colour) {
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(colour);
        // Both calls write the same path, so the bytes are read back and returned before the next
        // call overwrites them.
        std::string path = Path("one.ico");
        EXPECT_TRUE(QImageWriter(QString::fromStdString(path), "ico").write(image));
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string small = write(16, qRgb(255, 0, 0)), large = write(32, qRgb(0, 0, 255));
    constexpr size_t head = 6, entry = 16;
    // The image's offset is the little-endian number at bytes 12 to 15 of a directory entry.
    // Offset 38 becomes 26 00 00 00 in hex.
    auto withOffset = [](std::string e, uint32_t offset) {
        for (int k = 0; k < 4; ++k) e[12 + k] = static_cast<char>(offset >> (8 * k));
        return e;
    };
    const size_t data = head + 2 * entry;
    // The merged file is a header with count 2, two entries, then both images. The first image
    // starts at 6 + 2 * 16 = 38, the second after the first one's small.size() - 22 bytes.
    std::string icon = small.substr(0, 4) + std::string("\x02\x00", 2) +
                       withOffset(small.substr(head, entry), data) +
                       withOffset(large.substr(head, entry), data + small.size() - head - entry) +
                       small.substr(head + entry) + large.substr(head + entry);
    std::unique_ptr<Bitmap> b = LoadPicture(File("two.ico", icon));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Pixel(20, 20), Blue);
}

}  // namespace
