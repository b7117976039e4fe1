// Pictures as paint programs of many machines wrote them: every BMP header, depth, mask
// layout and compression, damaged GIFs, icons whose directory lies.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "platform/Bitmap.h"
#include "platform/GifImage.h"
#include "support/ImageFiles.h"
#include "support/QtApp.h"

namespace {

constexpr WinColor Black = 0x000000, White = 0xFFFFFF, Red = 0x0000FF, Green = 0x00FF00,
                   Blue = 0xFF0000;

WinColor Rgb(int r, int g, int b) {
    return static_cast<WinColor>(r | g << 8 | b << 16);
}

class PictureFiles : public ::testing::Test {
protected:
    PictureFiles()
        : dir_(std::filesystem::temp_directory_path() /
               ("kessary-pictures-" + std::to_string(::getpid()))) {
        EnsureQtApplication();
        std::filesystem::create_directories(dir_);
    }
    ~PictureFiles() override { std::filesystem::remove_all(dir_); }

    std::string File(const std::string& name, const std::string& bytes) const {
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string Read(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

private:
    std::filesystem::path dir_;
};

// The pixels of a picture, top row first.
std::vector<WinColor> Pixels(const Bitmap& b) {
    std::vector<WinColor> out;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) out.push_back(b.Pixel(x, y));
    return out;
}

BmpLayout Layout(int infoSize, int width, int height, int bitCount, int compression = 0,
                 std::vector<uint32_t> masks = {}, std::vector<TestColor> palette = {},
                 uint32_t colorsUsed = 0) {
    return {infoSize,           width,     height, bitCount, compression, std::move(masks),
            std::move(palette), colorsUsed};
}

struct BmpCase {
    const char* Name;
    std::string Bytes;
    int Width, Height;
    std::vector<WinColor> Expected;  // top row first
};

const uint32_t Mask555[] = {0x7C00, 0x03E0, 0x001F};
const std::vector<TestColor> Pal4 = {0x000000, 0x123456, 0xABCDEF, 0x00FF80};

std::string Rle(std::initializer_list<int> codes) {
    std::string s;
    for (int c : codes) s.push_back(static_cast<char>(c));
    return s;
}

TEST_F(PictureFiles, BmpChannelsAreScaledToTheFullRange) {
    const BmpCase cases[] = {
        // 5 bits: 31 is 255, 15 is 123, 1 is 8.
        {"16-bit 555 without masks",
         BmpFile(Layout(40, 4, 1, 16), BmpPackedRows({{0x7FFF, 0x7C00, 0x3DEF, 0x0421}}, 2)),
         4,
         1,
         {White, Red, Rgb(123, 123, 123), Rgb(8, 8, 8)}},
        {"16-bit 555 with its masks",
         BmpFile(Layout(40, 2, 1, 16, 3, {Mask555[0], Mask555[1], Mask555[2]}),
                 BmpPackedRows({{0x7FFF, 0x03E0}}, 2)),
         2,
         1,
         {White, Green}},
        // 6-bit green: 1 is 4; 5-bit blue 16 is 132.
        {"16-bit 565",
         BmpFile(Layout(40, 4, 1, 16, 3, {0xF800, 0x07E0, 0x001F}),
                 BmpPackedRows({{0xFFFF, 0x07E0, 0x0020, 0x0010}}, 2)),
         4,
         1,
         {White, Green, Rgb(0, 4, 0), Rgb(0, 0, 132)}},
        // 4 bits: 15 is 255, 8 is 136; the alpha nibble does not show.
        {"16-bit 4444 in a version 4 header",
         BmpFile(Layout(108, 3, 1, 16, 3, {0x0F00, 0x00F0, 0x000F, 0xF000}),
                 BmpPackedRows({{0x0FFF, 0xF888, 0x0F00}}, 2)),
         3,
         1,
         {White, Rgb(136, 136, 136), Red}},
        // Red 2 bits, green 3, blue 1: 1 of 3 is 85, 3 of 7 is 109.
        {"16-bit with odd masks",
         BmpFile(Layout(40, 2, 1, 16, 3, {0x0030, 0x000E, 0x0001}),
                 BmpPackedRows({{0x003F, 0x0017}}, 2)),
         2,
         1,
         {White, Rgb(85, 109, 255)}},
        // 10 bits a channel: 1023 is 255, 512 is 128.
        {"32-bit 10-10-10",
         BmpFile(Layout(40, 3, 1, 32, 3, {0x3FF00000, 0x000FFC00, 0x000003FF}),
                 BmpPackedRows({{0x3FFFFFFF, 0x20000000, 0x000FFC00}}, 4)),
         3,
         1,
         {White, Rgb(128, 0, 0), Green}},
        {"32-bit alpha bit fields after a short header",
         BmpFile(Layout(40, 2, 1, 32, 6, {0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF}),
                 BmpPackedRows({{0x00FF0011, 0x0000FF22}}, 4)),
         2,
         1,
         {Green, Red}},
        {"32-bit masks in a version 5 header",
         BmpFile(Layout(124, 2, 1, 32, 3, {0x000000FF, 0x0000FF00, 0x00FF0000}),
                 BmpPackedRows({{0x000000FF, 0x00FF0000}}, 4)),
         2,
         1,
         {Red, Blue}},
        {"32-bit masks in a 52-byte header",
         BmpFile(Layout(52, 1, 1, 32, 3, {0x00FF0000, 0x0000FF00, 0x000000FF}),
                 BmpPackedRows({{0x00123456}}, 4)),
         1,
         1,
         {Rgb(0x12, 0x34, 0x56)}},
        {"16-bit masks in a 56-byte header",
         BmpFile(Layout(56, 1, 1, 16, 3, {0xF800, 0x07E0, 0x001F, 0}),
                 BmpPackedRows({{0xF81F}}, 2)),
         1,
         1,
         {Rgb(255, 0, 255)}},
        // A version 5 header without bit fields keeps the default masks.
        {"32-bit plain in a version 5 header",
         BmpFile(Layout(124, 1, 1, 32, 0, {0xFF, 0xFF00, 0xFF0000}),
                 BmpPackedRows({{0xAA123456}}, 4)),
         1,
         1,
         {Rgb(0x12, 0x34, 0x56)}},
        {"top-down 16-bit",
         BmpFile(Layout(40, 1, -2, 16), BmpPackedRows({{0x001F}, {0x7C00}}, 2)),
         1,
         2,
         {Red, Blue}},
    };
    for (const BmpCase& c : cases) {
        std::string why;
        std::unique_ptr<Bitmap> b = Bitmap::LoadPicture(File("p.bmp", c.Bytes), White, &why);
        ASSERT_TRUE(b) << c.Name << ": " << why;
        ASSERT_EQ(b->Width(), c.Width) << c.Name;
        ASSERT_EQ(b->Height(), c.Height) << c.Name;
        EXPECT_EQ(Pixels(*b), c.Expected) << c.Name;
    }
}

TEST_F(PictureFiles, BmpPalettesOfEveryKind) {
    const BmpCase cases[] = {
        // The old OS/2 header: 3-byte entries, and a palette shorter than 256 that ends where
        // the pixels begin; an index beyond it is black.
        {"OS/2 8-bit with a short palette",
         BmpFile(Layout(12, 4, 1, 8, 0, {}, {Red, Green, Blue}), BmpRows({{0, 1, 2, 3}}, 8)),
         4,
         1,
         {Red, Green, Blue, Black}},
        {"OS/2 1-bit",
         BmpFile(Layout(12, 2, 1, 1, 0, {}, {Blue, Red}), BmpRows({{1, 0}}, 1)),
         2,
         1,
         {Red, Blue}},
        {"OS/2 2 header, 4-byte entries",
         BmpFile(Layout(64, 2, 1, 4, 0, {}, Pal4), BmpRows({{3, 1}}, 4)),
         2,
         1,
         {Pal4[3], Pal4[1]}},
        {"2-bit",
         BmpFile(Layout(40, 4, 1, 2, 0, {}, Pal4), BmpRows({{3, 2, 1, 0}}, 2)),
         4,
         1,
         {Pal4[3], Pal4[2], Pal4[1], Pal4[0]}},
        {"8-bit with fewer colours used",
         BmpFile(Layout(40, 3, 1, 8, 0, {}, {Red, Green}, 2), BmpRows({{1, 0, 2}}, 8)),
         3,
         1,
         {Green, Red, Black}},
        {"24-bit ignores its palette",
         BmpFile(Layout(40, 1, 1, 24, 0, {}, {Red, Green}, 2), BmpRows({{Blue}}, 24)),
         1,
         1,
         {Blue}},
    };
    for (const BmpCase& c : cases) {
        std::string why;
        std::unique_ptr<Bitmap> b = Bitmap::LoadPicture(File("p.bmp", c.Bytes), White, &why);
        ASSERT_TRUE(b) << c.Name << ": " << why;
        ASSERT_EQ(b->Width(), c.Width) << c.Name;
        EXPECT_EQ(Pixels(*b), c.Expected) << c.Name;
    }
    std::unique_ptr<Bitmap> mono = Bitmap::LoadPicture(
        File("p.bmp", BmpFile(Layout(12, 1, 1, 1, 0, {}, {Blue, Red}), BmpRows({{1}}, 1))));
    ASSERT_TRUE(mono);
    EXPECT_TRUE(mono->Monochrome);
}

TEST_F(PictureFiles, BmpRunLengthsStayInTheirRow) {
    const std::vector<TestColor> pal = {White, Red, Green, Blue};
    auto rle8 = [&](const std::string& codes, int height = 2) {
        return BmpFile(Layout(40, 3, height, 8, 1, {}, pal), codes);
    };
    const BmpCase cases[] = {
        // A run of five in a row of three is cut at the row's end; the next row is its own.
        {"overflowing run then end of line",
         rle8(Rle({5, 1, 0, 0, 3, 2, 0, 1})),
         3,
         2,
         {Green, Green, Green, Red, Red, Red}},
        {"overflowing run without an end of line",
         rle8(Rle({5, 1, 3, 2, 0, 1})),
         3,
         2,
         {White, White, White, Red, Red, Red}},
        // A delta skips right and up; skipped pixels keep colour 0, as after an early end.
        {"delta and end of bitmap",
         rle8(Rle({1, 1, 0, 2, 1, 1, 1, 3, 0, 1})),
         3,
         2,
         {White, White, Blue, Red, White, White}},
        {"absolute run with padding",
         rle8(Rle({0, 3, 1, 2, 3, 0, 0, 0, 2, 2, 0, 1})),
         3,
         2,
         {Green, Green, White, Red, Green, Blue}},
        {"absolute run past the row",
         rle8(Rle({0, 5, 1, 2, 3, 1, 1, 0, 0, 1}), 1),
         3,
         1,
         {Red, Green, Blue}},
        // RLE4: runs alternate the two nibbles; an absolute run of three takes two bytes.
        {"RLE4",
         BmpFile(Layout(40, 3, 2, 4, 2, {}, pal), Rle({5, 0x12, 0, 0, 0, 3, 0x32, 0x10, 0, 1})),
         3,
         2,
         {Blue, Green, Red, Red, Green, Red}},
        {"codes cut short", rle8(Rle({2, 3, 0})), 3, 2, {White, White, White, Blue, Blue, White}},
    };
    for (const BmpCase& c : cases) {
        std::string why;
        std::unique_ptr<Bitmap> b = Bitmap::LoadPicture(File("p.bmp", c.Bytes), White, &why);
        ASSERT_TRUE(b) << c.Name << ": " << why;
        ASSERT_EQ(b->Height(), c.Height) << c.Name;
        EXPECT_EQ(Pixels(*b), c.Expected) << c.Name;
    }
}

TEST_F(PictureFiles, UndecodableBmpsSayWhy) {
    const struct {
        const char* Name;
        std::string Bytes, Reason;
    } cases[] = {
        {"not a bitmap", "GIF89a", "not a BMP file"},
        {"unknown header", BmpFile(Layout(20, 1, 1, 24), std::string(4, '\0')),
         "info header of 20"},
        {"64 bits", BmpFile(Layout(40, 1, 1, 64), std::string(8, '\0')), "64 bits a pixel"},
        {"JPEG inside", BmpFile(Layout(40, 1, 1, 0, 4), "\xFF\xD8"), "JPEG"},
        {"RLE8 at 4 bits", BmpFile(Layout(40, 1, 1, 4, 1, {}, {Red}), Rle({0, 1})), "RLE8"},
        {"top-down RLE", BmpFile(Layout(40, 1, -1, 8, 1, {}, {Red}), Rle({0, 1})), "top-down"},
        {"too large", BmpFile(Layout(40, 20000, 1, 24), ""), "20000 x 1"},
        {"cut short", BmpFile(Layout(40, 4, 4, 24), std::string(20, '\0')), "ends after 20 of 48"},
        {"bit fields cut short", BmpFile(Layout(40, 1, 1, 16, 3), ""), "masks"},
        // Two bytes of codes paint a run of 255 pixels or a row at most.
        {"RLE codes too few for their picture",
         BmpFile(Layout(40, 4000, 4000, 8, 1, {}, {Red}), Rle({255, 0, 0, 0, 0, 1})),
         "its 6 bytes of codes cannot paint 4000 x 4000 pixels"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(Bitmap::LoadPicture(File("p.bmp", c.Bytes), White, &why), nullptr) << c.Name;
        EXPECT_NE(why.find(c.Reason), std::string::npos) << c.Name << ": " << why;
    }
    std::string why;
    EXPECT_EQ(Bitmap::LoadPicture(Path("missing.bmp"), White, &why), nullptr);
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(Bitmap::LoadPicture(File("p.png", "x"), White, &why), nullptr);
    EXPECT_NE(why.find(".png"), std::string::npos) << why;
}

// Three full-screen frames, red, green and blue, of a 2 x 2 screen, written to path.
void WriteThreeFrames(const std::string& path) {
    std::vector<GifFrame> frames;
    for (uint8_t index : {1, 2, 3})
        frames.push_back({0, 0, 2, 2, {}, std::vector<uint8_t>(4, index)});
    EXPECT_TRUE(WriteGif(path, 2, 2, {Black, Red, Green, Blue}, frames));
}

TEST_F(PictureFiles, GifsKeepTheFramesBeforeTheDamage) {
    WriteThreeFrames(Path("whole.gif"));
    const std::string whole = Read(Path("whole.gif"));
    ASSERT_EQ(whole.back(), ';');
    const struct {
        const char* Name;
        std::string Bytes;
        int Frames;
    } cases[] = {
        {"last frame cut off", whole.substr(0, whole.size() - 4), 2},
        {"garbage instead of the end", whole.substr(0, whole.size() - 1) + "garbage", 3},
    };
    for (const auto& c : cases) {
        std::string why;
        std::unique_ptr<GifImage> gif = GifImage::Load(File("cut.gif", c.Bytes), &why);
        ASSERT_TRUE(gif) << c.Name << ": " << why;
        ASSERT_EQ(gif->FrameCount(), c.Frames) << c.Name;
        EXPECT_EQ(Pixels(gif->GetFrame(0).Picture), std::vector<WinColor>(4, Red)) << c.Name;
        EXPECT_EQ(Pixels(gif->GetFrame(1).Picture), std::vector<WinColor>(4, Green)) << c.Name;
        std::unique_ptr<Bitmap> picture = Bitmap::LoadPicture(Path("cut.gif"));
        ASSERT_TRUE(picture) << c.Name;
        EXPECT_EQ(picture->Pixel(1, 1), Red) << c.Name;
    }
    // Cut inside the first frame there is nothing to show.
    const size_t firstFrame = whole.find(',');
    std::string why;
    EXPECT_EQ(GifImage::Load(File("cut.gif", whole.substr(0, firstFrame + 12)), &why), nullptr);
    EXPECT_FALSE(why.empty());
}

// A colour for each row of a 200 x 40 frame, so that a row shows where it came from.
std::vector<TestColor> RowColours() {
    std::vector<TestColor> palette;
    for (int y = 0; y < 40; ++y) palette.push_back(static_cast<TestColor>(0x010203 * (y + 1)));
    return palette;
}

TEST_F(PictureFiles, AGifFrameCutShortKeepsTheRowsThatArrived) {
    const std::vector<TestColor> palette = RowColours();
    for (const bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "in order");
        // The notice is said once for each file: each case has its own.
        const std::string name = interlaced ? "cut-interlaced.gif" : "cut.gif";
        // The row's colour first, then noise that keeps the data long: giflib reads it in
        // blocks of up to 255 bytes, and only whole blocks give rows.
        std::vector<uint8_t> indices;
        std::minstd_rand noise(1);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 200; ++x)
                indices.push_back(static_cast<uint8_t>(x == 0 ? y : noise() % 40));
        ASSERT_TRUE(WriteGif(Path("whole.gif"), 200, 40, palette,
                             {{0, 0, 200, 40, {}, indices, interlaced}}));
        const std::string whole = Read(Path("whole.gif"));
        // Half of the pixel data and none of the end; the frame starts after the colour map.
        const size_t map = 3u << ((static_cast<uint8_t>(whole[10]) & 7) + 1);
        const size_t data = whole.find(',', 13 + map) + 11;
        const std::string cut = whole.substr(0, data + (whole.size() - data) / 2);
        testing::internal::CaptureStderr();
        std::string why;
        std::unique_ptr<GifImage> gif = GifImage::Load(File(name, cut), &why);
        GifImage::Load(Path(name));
        const std::string told = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(gif) << why;
        ASSERT_EQ(gif->FrameCount(), 1);
        const Bitmap& frame = gif->GetFrame(0).Picture;
        ASSERT_GT(frame.Height(), 0);
        ASSERT_LT(frame.Height(), 40) << "the rest of the frame is left out";
        EXPECT_EQ(told, "kessary: " + Path(name) +
                            ": the picture is cut short; the rows that arrived are shown\n");
        // Where each kept row came from: itself, or the nearest row above that arrived.
        int above = -1;
        for (int y = 0; y < frame.Height(); ++y) {
            const auto from = std::find(palette.begin(), palette.end(), frame.Pixel(0, y));
            ASSERT_NE(from, palette.end()) << "row " << y;
            const int source = static_cast<int>(from - palette.begin());
            if (source == y)
                above = y;
            else
                EXPECT_TRUE(interlaced && source == above) << "row " << y << " from " << source;
        }
        EXPECT_EQ(above, frame.Height() - 1) << "the last row kept arrived";
        // The frame's place on its screen: white below the rows that arrived.
        std::unique_ptr<Bitmap> picture = Bitmap::LoadPicture(Path(name));
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->Height(), 40);
        EXPECT_EQ(picture->Pixel(0, 39), Rgb(255, 255, 255));
        EXPECT_EQ(picture->Pixel(0, 0), frame.Pixel(0, 0));
    }
}

TEST_F(PictureFiles, AGifScreenTooLargeIsRefusedEvenWithoutFrames) {
    // 15163 x 15163 fits each side's limit, not the pixels a picture may have; with no frame
    // to pay for the screen, only the screen itself can be refused.
    const std::string noFrames = std::string("GIF89a\x3b\x3b\x3b\x3b\x00\x00\x00", 13) + ";";
    std::string why;
    EXPECT_EQ(Bitmap::LoadPicture(File("huge.gif", noFrames), 0xFFFFFF, &why), nullptr);
    EXPECT_NE(why.find("15163 x 15163"), std::string::npos) << why;
}

TEST_F(PictureFiles, IconImagesAreSizedByTheirOwnHeaders) {
    // 32 x 32 red with a transparent left column, though the directory says 16 x 16.
    std::vector<std::vector<TestColor>> colours(32, std::vector<TestColor>(32, Red));
    std::vector<std::vector<bool>> mask(32, std::vector<bool>(32, false));
    for (auto& row : mask) row[0] = true;
    const std::string lying = IconFile({{16, 16, IconDib24(colours, mask)}});
    std::unique_ptr<Bitmap> b = Bitmap::LoadPicture(File("lying.ico", lying), Green);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Pixel(0, 31), Green) << "the mask's transparent column";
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
    const std::string two = IconFile(
        {{32, 32, IconDib24(small, std::vector<std::vector<bool>>(16, std::vector<bool>(16)))},
         {48, 48, png.data().toStdString()}});
    b = Bitmap::LoadPicture(File("two.ico", two));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Pixel(20, 20), Blue);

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
        std::string why;
        EXPECT_EQ(Bitmap::LoadPicture(File("bad.ico", c.Bytes), White, &why), nullptr) << c.Name;
        EXPECT_FALSE(why.empty()) << c.Name;
        if (c.Name == std::string("PNG too short for its pixels")) {
            EXPECT_NE(why.find("cannot hold 4000 x 4000 pixels"), std::string::npos) << why;
        }
    }
}

}  // namespace
