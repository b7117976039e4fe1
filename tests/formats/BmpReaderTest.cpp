// Bitmaps as paint programs of many machines wrote them: every BMP header, depth, mask
// layout and compression.
#include <gtest/gtest.h>

#include "formats/PictureFormats.h"
#include "support/ImageFiles.h"
#include "support/PictureFiles.h"

namespace {

// Builds BMP files in memory, loads them back through LoadPicture and compares size, pixels, the
// Monochrome flag or the refusal message with what a table of cases expects. Layout holds the
// header fields, while BmpFile joins them to pixel data packed by BmpPackedRows or BmpRows, or to
// run-length codes from Rle. Expected pixels are listed top row first, although a BMP normally
// stores its bottom row first. Colours keep red in the lowest byte, so 0x0000FF is red, the
// reverse of the usual web notation.
constexpr WinColor Black = 0x000000, White = 0xFFFFFF, Red = 0x0000FF, Green = 0x00FF00,
                   Blue = 0xFF0000;

// Shifts bind tighter than the bitwise or, so no parentheses are needed. The channels must lie in
// 0 to 255, since a larger value would spill into the next one. Rgb(0x12, 0x34, 0x56) gives
// 0x563412.
WinColor Rgb(int r, int g, int b) {
    return static_cast<WinColor>(r | g << 8 | b << 16);
}

using BmpReaderTest = PictureFiles;

// The defaults describe an uncompressed picture without masks or palette, so a case names only
// what it tests. A negative height marks a picture stored top row first. The values go into the
// aggregate by position, so their order here must follow the order of BmpLayout's fields.
BmpLayout Layout(int infoSize, int width, int height, int bitCount, int compression = 0,
                 std::vector<uint32_t> masks = {}, std::vector<TestColor> palette = {},
                 uint32_t colorsUsed = 0) {
    return {infoSize,           width,     height, bitCount, compression, std::move(masks),
            std::move(palette), colorsUsed};
}

// One file and the picture it must give. Name goes into each failure message, as the cases share
// one loop and one file name.
struct BmpCase {
    const char* Name;
    std::string Bytes;
    // The size after loading, so a file with height -2 expects 2 here.
    int Width, Height;
    std::vector<WinColor> Expected;  // top row first
};

// The 5-5-5 layout that a 16-bit file without masks gets as well: red in bits 10 to 14, green in 5
// to 9, blue in 0 to 4.
const uint32_t Mask555[] = {0x7C00, 0x03E0, 0x001F};
// Four entries are enough for every 2-bit index. The three that are not black read differently
// with red and blue swapped, so a wrong channel order shows up.
const std::vector<TestColor> Pal4 = {0x000000, 0x123456, 0xABCDEF, 0x00FF80};

// Takes ints so that codes above 127, such as 255, can be written without a cast at each call.
// Adding byte by byte keeps the zeros, which are the escape codes of run-length data and would end
// a plain C string.
std::string Rle(std::initializer_list<int> codes) {
    std::string s;
    for (int c : codes) s.push_back(static_cast<char>(c));
    return s;
}

// A channel is scaled by 255 over its mask's largest value and rounded to the nearest: 16 of 31 is
// 131.6 and becomes 132. With the odd masks, 0x0017 holds red 1 of 3, green 3 of 7 and blue 1 of
// 1, hence 85, 109 and 255.
TEST_F(BmpReaderTest, BmpChannelsAreScaledToTheFullRange) {
    // The row helpers take the top row first and store the last one first. The top-down case
    // therefore lists its rows in reverse: 0x7C00, given second, comes first in the file and must
    // be the red top row.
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
        std::unique_ptr<Bitmap> b = LoadPicture(File("p.bmp", c.Bytes), White, &why);
        // Stops the test before a null picture is used; the size checks below likewise come before
        // the pixels, so a wrong size is reported as such and not as a long list of colours.
        ASSERT_TRUE(b) << c.Name << ": " << why;
        ASSERT_EQ(b->Width(), c.Width) << c.Name;
        ASSERT_EQ(b->Height(), c.Height) << c.Name;
        EXPECT_EQ(Pixels(*b), c.Expected) << c.Name;
    }
}

// The palette's place and entry size depend on the header: 3 bytes an entry after the 12-byte one,
// 4 after the others. An index with no entry gives black instead of a refusal, as index 2 does
// when only two colours are used.
TEST_F(BmpReaderTest, BmpPalettesOfEveryKind) {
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
        std::unique_ptr<Bitmap> b = LoadPicture(File("p.bmp", c.Bytes), White, &why);
        ASSERT_TRUE(b) << c.Name << ": " << why;
        // The width is enough here, since all these pictures are one row high.
        ASSERT_EQ(b->Width(), c.Width) << c.Name;
        EXPECT_EQ(Pixels(*b), c.Expected) << c.Name;
    }
    // Blue and red instead of black and white: the flag follows from the depth of one bit, not
    // from the colours in the palette. The background and the reason are left to their defaults.
    std::unique_ptr<Bitmap> mono = LoadPicture(
        File("p.bmp", BmpFile(Layout(12, 1, 1, 1, 0, {}, {Blue, Red}), BmpRows({{1}}, 1))));
    ASSERT_TRUE(mono);
    EXPECT_TRUE(mono->Monochrome);
}

// Codes fill the picture from the bottom row up, so the first codes of a case give the last three
// expected pixels. In the delta case, red lands at x 0 of the bottom row and leaves x at 1; the
// skip of 1 right and 1 up leads to x 2 of the top row, where blue goes.
TEST_F(BmpReaderTest, BmpRunLengthsStayInTheirRow) {
    const std::vector<TestColor> pal = {White, Red, Green, Blue};
    // Three pixels a row is an odd number, so an absolute run of a full row needs a padding byte
    // in RLE8. Codes after an absolute run are read correctly only if its surplus pixels and its
    // padding are consumed too.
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
        std::unique_ptr<Bitmap> b = LoadPicture(File("p.bmp", c.Bytes), White, &why);
        ASSERT_TRUE(b) << c.Name << ": " << why;
        ASSERT_EQ(b->Height(), c.Height) << c.Name;
        EXPECT_EQ(Pixels(*b), c.Expected) << c.Name;
    }
}

// Each refusal must return null and give its own reason, so a file refused on other grounds still
// fails the test. The 20000 x 1 case has no pixel data at all, so its size must be judged before
// its length. For the cut file, 4 pixels of 3 bytes make rows of 12 bytes, and 4 rows make the 48
// in the message.
TEST_F(BmpReaderTest, UndecodableBmpsSayWhy) {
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
    // Only EXPECT is used, so one wrong case does not hide the ones after it.
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(LoadPicture(File("p.bmp", c.Bytes), White, &why), nullptr) << c.Name;
        EXPECT_NE(why.find(c.Reason), std::string::npos) << c.Name << ": " << why;
    }
    // Both calls below share this string, so the second must put its own message there even though
    // the first has left text in it.
    std::string why;
    EXPECT_EQ(LoadPicture(Path("missing.bmp"), White, &why), nullptr);
    EXPECT_FALSE(why.empty());
    // The message has to name the extension, which tells the user that the kind of file is the
    // trouble and not its contents.
    EXPECT_EQ(LoadPicture(File("p.png", "x"), White, &why), nullptr);
    EXPECT_NE(why.find(".png"), std::string::npos) << why;
}

TEST_F(BmpReaderTest, LoadsBitmapsOfEveryDepthWithExactColours) {
    // 2 x 2 pictures: top row (c0, c1), bottom row (c2, c3).
    const std::vector<TestColor> pal = {0x000000, 0x123456, 0xABCDEF, 0x00FF80};
    // Indices into pal: 1 and 2 on top, 3 and 0 below, which give the same four colours as the
    // direct values that follow. Cases of different depths can so expect one and the same picture.
    const std::vector<std::vector<uint32_t>> indexed = {{1, 2}, {3, 0}};
    const std::vector<std::vector<uint32_t>> direct = {{0x123456, 0xABCDEF}, {0x00FF80, 0}};
    struct Case {
        const char* Name;
        std::string Bytes;
        // Expected only for the 1-bit case; a 4-bit or 8-bit picture must not be flagged, however
        // few colours it uses.
        bool Mono;
        std::vector<WinColor> Expected;
    };
    // The run-length strings are given an explicit length because they contain zero bytes, at
    // which a string made from the bare literal would end. The length must be changed along with
    // the codes.
    const Case cases[] = {
        {"1-bit",
         BmpBytes(2, 2, 1, {0x102030, 0xF0E0D0}, BmpRows({{1, 0}, {0, 1}}, 1)),
         true,
         {0xF0E0D0, 0x102030, 0x102030, 0xF0E0D0}},
        {"4-bit",
         BmpBytes(2, 2, 4, pal, BmpRows(indexed, 4)),
         false,
         {0x123456, 0xABCDEF, 0x00FF80, 0x000000}},
        {"8-bit",
         BmpBytes(2, 2, 8, pal, BmpRows(indexed, 8)),
         false,
         {0x123456, 0xABCDEF, 0x00FF80, 0x000000}},
        {"24-bit",
         BmpBytes(2, 2, 24, {}, BmpRows(direct, 24)),
         false,
         {0x123456, 0xABCDEF, 0x00FF80, 0x000000}},
        {"32-bit",
         BmpBytes(2, 2, 32, {}, BmpRows(direct, 32)),
         false,
         {0x123456, 0xABCDEF, 0x00FF80, 0x000000}},
        {"top-down 8-bit",
         BmpBytes(2, -2, 8, pal, BmpRows({{3, 0}, {1, 2}}, 8)),
         false,
         {0x123456, 0xABCDEF, 0x00FF80, 0x000000}},
        // RLE8: bottom row "3 0", end of line, top row "1 2", end of bitmap.
        {"RLE8",
         BmpBytes(2, 2, 8, pal,
                  std::string("\x01\x03\x01\x00\x00\x00\x01\x01\x01\x02"
                              "\x00\x01",
                              12),
                  1),
         false,
         {0x123456, 0xABCDEF, 0x00FF80, 0x000000}},
        // RLE4: a run of two pixels alternating the two nibbles.
        {"RLE4",
         BmpBytes(2, 2, 4, pal, std::string("\x02\x30\x00\x00\x02\x12\x00\x01", 8), 2),
         false,
         {0x123456, 0xABCDEF, 0x00FF80, 0x000000}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Bitmap> b = LoadPicture(File("p.bmp", c.Bytes));
        ASSERT_TRUE(b) << c.Name;
        ASSERT_EQ(b->Width(), 2) << c.Name;
        ASSERT_EQ(b->Height(), 2) << c.Name;
        EXPECT_EQ(b->Monochrome, c.Mono) << c.Name;
        // Pixel takes x, then y, with y 0 as the top row, which gives the order of Expected.
        std::vector<WinColor> got = {b->Pixel(0, 0), b->Pixel(1, 0), b->Pixel(0, 1),
                                     b->Pixel(1, 1)};
        EXPECT_EQ(got, c.Expected) << c.Name;
    }
}

// Rows without pixels need no bytes, so the empty data is not a file cut short and the picture
// loads with nothing to show. The upper-case extension must be accepted as well.
TEST_F(BmpReaderTest, ZeroWidthBitmapKeepsItsHeight) {
    std::unique_ptr<Bitmap> b = LoadPicture(File("zero.BMP", BmpBytes(0, 32, 24, {}, "")));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Width(), 0);
    EXPECT_EQ(b->Height(), 32);
}

}  // namespace
