// The picture formats' table: what no format takes, and what none may read.
#include <gtest/gtest.h>

#include <algorithm>

#include "formats/PictureFormats.h"
#include "support/ImageFiles.h"
#include "support/PictureFiles.h"

namespace {

constexpr WinColor Red = 0x0000FF;

using PictureFormatsTest = PictureFiles;

TEST_F(PictureFormatsTest, RefusesPicturesItCannotOrShouldNotDecode) {
    const struct {
        const char* Name;
        std::string File;
    } cases[] = {
        {"not a bitmap", "garbage.bmp"}, {"absurd width", "wide.bmp"},
        {"absurd height", "tall.bmp"},   {"truncated pixels", "short.bmp"},
        {"metafile", "picture.wmf"},     {"unknown extension", "picture.png"},
        {"missing", "missing.bmp"},      {"broken gif", "broken.gif"},
    };
    File("garbage.bmp", "this is not a picture");
    File("wide.bmp", BmpBytes(20000, 1, 24, {}, std::string(60000, '\0')));
    File("tall.bmp", BmpBytes(1, -20000, 24, {}, ""));
    File("short.bmp", BmpBytes(64, 64, 24, {}, std::string(10, '\0')));
    File("picture.wmf", "\xD7\xCD\xC6\x9A");
    File("picture.png", Bmp24({{Red}}));
    File("broken.gif", "GIF89a\x10\x00");
    for (const auto& c : cases) EXPECT_EQ(LoadPicture(Path(c.File)), nullptr) << c.Name;
}

// Pictures of old Windows games are named in Windows-1252: every format opens its file by the
// path's own bytes.
TEST_F(PictureFormatsTest, OpensFilesNamedInAnyBytes) {
    const std::vector<std::vector<TestColor>> red = {{Red}};
    File("Hintergrund_\xe4.bmp", Bmp24(red));
    File("Symbol_\xe4.ico", IconFile({{1, 1, IconDib24(red, {{false}})}}));
    ASSERT_TRUE(WriteGif(Path("Vogel_\xe4.gif"), 1, 1, {Red}, {{0, 0, 1, 1, {}, {0}, false}}));
    for (const char* name : {"Hintergrund_\xe4.bmp", "Symbol_\xe4.ico", "Vogel_\xe4.gif"}) {
        std::string why;
        const std::unique_ptr<Bitmap> picture = LoadPicture(Path(name), 0xFFFFFF, &why);
        ASSERT_NE(picture, nullptr) << name << ": " << why;
        // An icon is drawn at its shown size; every pixel is the file's.
        const std::vector<WinColor> pixels = Pixels(*picture);
        EXPECT_EQ(std::count(pixels.begin(), pixels.end(), Red), std::ssize(pixels)) << name;
    }
}

}  // namespace
