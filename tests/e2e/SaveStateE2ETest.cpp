// Save states and rewinding on the demo: a play interrupted by a save and a load, or by a
// rewind, ends exactly as the uninterrupted play of the same seed and input; and state files
// that cannot be played are refused with one line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/FileText.h"
#include "support/GameFixture.h"
#include "support/RunPlayer.h"

namespace fs = std::filesystem;

namespace {

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Enter on the title, then the right arrow held: the lantern walks the top corridor.
const std::string Walk = "3 key-down 13\n4 key-up 13\n6 key-down 39\n";

class SaveStateE2E : public ::testing::Test {
protected:
    // A fresh copy of the demo, as its first evening.
    std::string Demo(const std::string& name) const {
        const std::string folder = Temp.Games() + name;
        fs::copy(fs::path(KESSARY_SOURCE_DIR) / "Games" / "LanternGarden", folder,
                 fs::copy_options::recursive);
        fs::remove(folder + "/iodata");
        fs::remove(folder + "/scores");
        return folder;
    }
    // Plays folder headless with seed 7 for steps steps of input, then extra options.
    PlayerRun Play(const std::string& folder, int steps, const std::string& input,
                   std::vector<std::string> extra = {}) const {
        const std::string inputFile = folder + ".input";
        WriteFile(inputFile, input);
        std::vector<std::string> args = {"--headless",          "--fast",       "--steps",
                                         std::to_string(steps), "--input",      inputFile,
                                         "--screenshot",        folder + ".png"};
        if (std::find(extra.begin(), extra.end(), "--load-state") == extra.end())
            args.insert(args.end(), {"--seed", "7"});
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(folder);
        return RunPlayer(args);
    }
    // The uninterrupted play of steps steps, its screenshot and iodata.
    void ExpectSameAsUninterrupted(const std::string& folder, int steps) const {
        const std::string plain = Demo("Plain" + std::to_string(steps));
        ASSERT_EQ(Play(plain, steps, Walk).ExitCode, 0);
        ASSERT_FALSE(ReadFile(plain + ".png").empty());
        EXPECT_TRUE(ReadFile(folder + ".png") == ReadFile(plain + ".png")) << "the screenshots";
        EXPECT_EQ(ReadFile(folder + "/iodata"), ReadFile(plain + "/iodata"));
    }

    TempGameFolder Temp;
};

TEST_F(SaveStateE2E, AStateSavedByOneProcessGoesOnInAnotherAsThePlayWould) {
    const std::string folder = Demo("Game");
    const std::string state = Temp.Games() + "after100";
    PlayerRun first = Play(folder, 100, Walk, {"--save-state", state});
    ASSERT_EQ(first.ExitCode, 0) << first.Err;
    // The next hundred steps start from the state: no input, the right arrow still held.
    PlayerRun second = Play(folder, 100, "", {"--load-state", state});
    ASSERT_EQ(second.ExitCode, 0) << second.Err;
    EXPECT_EQ(second.Err, "");
    ExpectSameAsUninterrupted(folder, 200);
}

TEST_F(SaveStateE2E, ASlotSavedAndLoadedInOneRunReplaysItsInputAgain) {
    const std::string folder = Demo("Game");
    // Steps 121 to 200 are the game's steps 81 to 160 once more.
    ASSERT_EQ(Play(folder, 200, Walk + "81 save-state 1\n121 load-state 1\n").ExitCode, 0);
    EXPECT_TRUE(fs::exists(folder + "/state1")) << "the slot lives in the save folder";
    ExpectSameAsUninterrupted(folder, 160);
}

TEST_F(SaveStateE2E, RewindingGoesOnFromTheMomentItStepsBackTo) {
    struct Case {
        int Steps;
        std::string Rewind;
        int Equals;  // steps of the uninterrupted play
    };
    for (const Case& c :
         {Case{200, "151 rewind 30\n", 170}, Case{1001, "1001 rewind 900\n", 101}}) {
        SCOPED_TRACE(c.Rewind);
        const std::string folder = Demo("Rewind" + std::to_string(c.Steps));
        PlayerRun run = Play(folder, c.Steps, Walk + c.Rewind);
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        ExpectSameAsUninterrupted(folder, c.Equals);
    }
}

TEST_F(SaveStateE2E, AStateThatCannotBePlayedIsRefusedWithOneLine) {
    const std::string folder = Demo("Game");
    const std::string good = Temp.Games() + "good";
    ASSERT_EQ(Play(folder, 20, Walk, {"--save-state", good}).ExitCode, 0);
    const std::string bytes = ReadFile(good);
    ASSERT_GT(bytes.size(), 200u);
    std::string damaged = bytes;
    damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x55);
    std::string newer = bytes;
    newer[14] = 9;  // the format number, just after the magic line
    // Another game: the same demo with one object's file changed by a byte.
    const std::string other = Demo("Other");
    std::string objects = ReadFile(other + "/objects");
    WriteFile(other + "/objects", objects + "\r\n");
    struct Case {
        std::string Name, Bytes, Folder, Why;
    };
    for (const Case& c : {
             Case{"truncated", bytes.substr(0, bytes.size() - 100), folder, "it is truncated"},
             Case{"damaged", damaged, folder, "it is damaged"},
             Case{"empty", "", folder, "the file is empty"},
             Case{"foreign", "<html>not a state</html>\n", folder,
                  "it is not a Kessary save state"},
             Case{"newer", newer, folder, "it is of an unknown state format (9, from Kessary "},
             Case{"another game", bytes, other,
                  "it is a state of another game, or of another version of this one"},
         }) {
        SCOPED_TRACE(c.Name);
        const std::string path = Temp.Games() + "state";
        WriteFile(path, c.Bytes);
        PlayerRun run = Play(c.Folder, 5, "", {"--load-state", path});
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Err.rfind("Cannot load the state " + path + ": " + c.Why, 0), 0u) << run.Err;
        EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
    }
}

}  // namespace
