// The bundled demo game played headless along a scripted path: start, walk, gather, lose.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/FileText.h"
#include "support/GameFixture.h"
#include "support/RunPlayer.h"

namespace fs = std::filesystem;

namespace {

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class DemoGame : public ::testing::Test {
protected:
    void SetUp() override {
        // Play a copy: a run writes iodata and scores into the game folder.
        folder = Temp.Games() + "LanternGarden";
        fs::copy(fs::path(KESSARY_SOURCE_DIR) / "Games" / "LanternGarden", folder,
                 fs::copy_options::recursive);
        // Someone may have played the game in place: start from a first evening.
        fs::remove(folder + "/iodata");
        fs::remove(folder + "/scores");
    }

    // Enter on the title, then the right arrow held: the lantern walks the top corridor,
    // gathers its 14 seeds and runs into the thorn bush at its end until no light is left.
    // On the last screen the high-score table takes a name and Enter ends the game.
    PlayerRun PlayScriptedPath() {
        WriteFile(Temp.Games() + "input",
                  "3 key-down 13\n4 key-up 13\n6 key-down 39\n"
                  "560 key-up 39\n570 key-down 13\n");
        WriteFile(Temp.Games() + "answers", "text:Tester\n");
        return RunPlayer({"--headless", "--fast", "--seed", "7", "--steps", "3000", "--input",
                          Temp.Games() + "input", "--answers", Temp.Games() + "answers",
                          "--dialog-log", Temp.Games() + "log", "--screenshot",
                          Temp.Games() + "shot.png", folder});
    }

    TempGameFolder Temp;
    std::string folder;
};

TEST_F(DemoGame, ScriptedPathGathersSeedsLosesAtTheThornsAndKeepsTheScore) {
    PlayerRun run = PlayScriptedPath();
    ASSERT_EQ(run.ExitCode, 0) << run.Err;

    EXPECT_EQ(ReadFile(Temp.Games() + "log"), "highscore\t140\n");
    EXPECT_EQ(ReadFile(folder + "/scores"),
              "140 Tester\r\n0 <nobody>\r\n0 <nobody>\r\n0 <nobody>\r\n0 <nobody>\r\n");
    // Plays, best score and the furthest meadow reached.
    EXPECT_EQ(ReadFile(folder + "/iodata"),
              "version 1.4\r\n3\r\n"
              "1 0  1.00000000000000E+0000\r\n"
              "3 0  1.00000000000000E+0000\r\n"
              "2 0  1.40000000000000E+0002\r\n");

    // The game ended on its last screen: dawn blue, the yellow title text drawn on it.
    QImage shot(QString::fromStdString(Temp.Games() + "shot.png"));
    ASSERT_EQ(shot.size(), QSize(640, 480));
    EXPECT_EQ(shot.pixel(5, 5), qRgb(0x10, 0x20, 0x40));
    bool yellow = false;
    for (int x = 150; x < 490 && !yellow; ++x)
        for (int y = 120; y < 170 && !yellow; ++y) yellow = shot.pixel(x, y) == qRgb(255, 255, 0);
    EXPECT_TRUE(yellow);
}

TEST_F(DemoGame, StoredValuesCarryOverToTheNextEvening) {
    ASSERT_EQ(PlayScriptedPath().ExitCode, 0);
    ASSERT_EQ(PlayScriptedPath().ExitCode, 0);
    std::string iodata = ReadFile(folder + "/iodata");
    EXPECT_NE(iodata.find("1 0  2.00000000000000E+0000"), std::string::npos) << iodata;
    EXPECT_EQ(ReadFile(folder + "/scores").substr(0, 22), "140 Tester\r\n140 Tester");
}

// The keeper drops a jar of lamp oil on a random free cell 240 steps into a meadow. The
// status bar's row is free too, but out of the lantern's reach: the jar must never land
// there. Among these seeds, a plain random free cell put it there four times.
TEST_F(DemoGame, LampOilLandsWhereTheLanternCanReach) {
    WriteFile(Temp.Games() + "input", "3 key-down 13\n4 key-up 13\n");
    const QRgb oil = qRgb(60, 110, 200);
    for (int seed = 1; seed <= 16; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::string shot = Temp.Games() + "oil.png";
        PlayerRun run =
            RunPlayer({"--headless", "--fast", "--seed", std::to_string(seed), "--steps", "252",
                       "--input", Temp.Games() + "input", "--screenshot", shot, folder});
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        QImage image(QString::fromStdString(shot));
        ASSERT_EQ(image.size(), QSize(640, 480));
        int above = 0, onBar = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == oil) ++(y < 448 ? above : onBar);
        EXPECT_GT(above, 0) << "no oil in the meadow";
        EXPECT_EQ(onBar, 0);
    }
}

}  // namespace
