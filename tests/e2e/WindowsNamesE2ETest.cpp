// Games from old Windows machines: a folder and files named in Windows-1252 bytes, or in UTF-8
// by the tool that unpacked them, played from the command line and from Games/.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>

#include "support/FileText.h"
#include "support/GameFixture.h"
#include "support/ImageFiles.h"
#include "support/RunPlayer.h"
#include "support/SoundFiles.h"

namespace fs = std::filesystem;

namespace {

// "Spiel für Kinder", "Rätsel", "Hintergrund_ä.bmp", "Glück": as the game's files write them.
const std::string kFolder = "Spiel f\xfcr Kinder";
const std::string kCaption = "R\xe4tsel";
const std::string kBackground = "Hintergrund_\xe4.bmp";
const std::string kSound =
    "Gl\xfc"
    "ck";

constexpr TestColor kRoomColour = 0x0000FF;
constexpr TestColor kPictureColour = 0x00FF00;
constexpr TestColor kSpriteColour = 0xFFFFFF;

void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A room of 4 x 3 cells of 8 pixels with the background picture, one object with a 4 x 4
// sprite at cell (1, 1) that plays the sound and stores a value when it is made. The files on disk
// are named in UTF-8 when utf8Names, else in the bytes the game's files name them.
void WriteGame(const fs::path& folder, bool utf8Names) {
    WriteFile(folder / "objects",
              "version 1.4\r\n1\r\nVogel\r\n0 1\r\n0\r\n2\r\n401 -1 0\r\n1\r\n\r\n1\r\n"
              "811 -1 0\r\nwrite(1, 5)\r\n\r\n1\r\n-1\r\n\r\n");
    WriteFile(folder / "rooms", "1\r\n" + kCaption + "\r\n" + std::to_string(kRoomColour) + "\r\n" +
                                    kBackground +
                                    "\r\n1\r\n1\r\n20\r\n\r\n4 3\r\n8\r\n1\r\n1 1 1\r\n\r\n");
    WriteFile(folder / "sounds", "1\r\n\r\n" + kSound + "\r\n" + kSound + ".wav\r\n0\r\n");
    const std::vector<std::vector<TestColor>> picture(3, std::vector<TestColor>(4, kPictureColour));
    WriteFile(folder / (utf8Names ? "Hintergrund_ä.bmp" : kBackground), Bmp24(picture));
    WriteFile(folder / (utf8Names ? "Glück.wav" : kSound + ".wav"), SineWav(0.3));
    std::vector<uint8_t> indices(16, 1);
    indices[12] = 0;  // bottom left: the transparent colour
    ASSERT_TRUE(WriteGif((folder / "image1.gif").string(), 4, 4, {kRoomColour, kSpriteColour},
                         {{0, 0, 4, 4, {}, indices, false}}));
}

class WindowsNames : public ::testing::Test {
protected:
    TempGameFolder Temp;
    fs::path Game = fs::path(Temp.Games()) / kFolder;
};

TEST_F(WindowsNames, AGameNamedInEitherFormPlaysWithItsPicturesAndSound) {
    const struct Case {
        const char* Name;
        bool Utf8Files;
        bool FromGamesFolder;  // found under Games/ beside the player, else named
    } cases[] = {
        {"named, files in the game's bytes", false, false},
        {"named, files in UTF-8", true, false},
        {"under Games/, files in the game's bytes", false, true},
        {"under Games/, files in UTF-8", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path root = fs::path(Temp.Games()) / (c.FromGamesFolder ? "beside" : "named");
        const fs::path exe = root / "kessary";
        fs::create_directories(root);
        fs::copy_file(KESSARY_EXE, exe, fs::copy_options::overwrite_existing);
        const fs::path game = c.FromGamesFolder ? root / "Games" / kFolder : root / kFolder;
        WriteGame(game, c.Utf8Files);
        const fs::path shot = root / "shot.png", heard = root / "heard.raw";
        std::vector<std::string> args = {"--steps",      "14",
                                         "--dialog-log", (root / "log").string(),
                                         "--screenshot", shot.string()};
        if (!c.FromGamesFolder) args.push_back(game.string());
        PlayerRun run = RunPlayer(args, kPlayerTimeout_ms, exe.string(),
                                  {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + heard.string(),
                                   "XDG_DATA_HOME=" + (root / "data").string()});
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        EXPECT_EQ(run.Err.find("cannot"), std::string::npos) << run.Err;
        const QImage image(QString::fromStdString(shot.string()));
        ASSERT_EQ(image.size(), QSize(32, 24));
        EXPECT_EQ(image.pixel(0, 0), QColor(0, 255, 0).rgb()) << "no background";
        EXPECT_EQ(image.pixel(9, 9), QColor(255, 255, 255).rgb()) << "no sprite";
        const std::string raw = ReadFile(heard);
        EXPECT_GT(Peak(raw, 0, raw.size()), 1000) << "the sound is not heard";
        // The play's stored values are written into the game's own folder.
        EXPECT_TRUE(fs::exists(game / "iodata"));
    }
}

TEST_F(WindowsNames, ACheckShowsTheGamesNamesInUtf8) {
    WriteGame(Game, false);
    PlayerRun check = RunPlayer({"--check", Game.string()});
    EXPECT_EQ(check.ExitCode, 0) << check.Out << check.Err;
    for (const char* line : {"room 1 \"Rätsel\": 4x3 cells of 8 pixels, speed 20, background "
                             "Hintergrund_ä.bmp stretched",
                             "sound 1 \"Glück\": Glück.wav, exists"})
        EXPECT_NE(check.Out.find(line), std::string::npos) << line << "\n" << check.Out;

    // A sound the disk does not have is a problem named in UTF-8 too.
    fs::remove(Game / (kSound + ".wav"));
    check = RunPlayer({"--check", Game.string()});
    EXPECT_EQ(check.ExitCode, 3) << check.Out << check.Err;
    EXPECT_NE(check.Out.find("problem: sound 1 \"Glück\": Glück.wav is missing\n"),
              std::string::npos)
        << check.Out;
}

TEST_F(WindowsNames, StderrNamesTheFolderInUtf8) {
    const std::string shown = Temp.Games() + "Spiel für Kinder";
    fs::create_directories(Game);
    PlayerRun run = RunPlayer({"--check", Game.string()});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, "Cannot play " + shown + ": it is not a game (it has no objects file).\n");

    // A game file missing once the folder is taken: the loader's message names its path.
    WriteGame(Game, false);
    fs::remove(Game / "rooms");
    run = RunPlayer({"--headless", "--steps", "1", Game.string()});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find(shown + "/rooms"), std::string::npos) << run.Err;
}

}  // namespace
