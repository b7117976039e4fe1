// A player killed at any moment around the game-end write leaves iodata whole: the old file
// or the new one, never a part of one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

#include "support/FileText.h"
#include "support/GameFixture.h"
#include "support/RunPlayer.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kValues = 5000;
constexpr int kRuns = 300;
constexpr int kWorkers = 4;
// A slow or busy machine (two cores, a sanitizer build, other builds beside) gets fewer runs
// rather than a test that takes minutes; every run still has to leave a whole file.
constexpr auto kKillPhase = std::chrono::seconds(40);

// One room whose only instance stores kValues numbers and a generation counter, then ends
// the game at once: the game end writes them all.
void WriteStoreGame(const TempGameFolder& game) {
    const std::string code = "{g := read(-1) + 1#write(-1, g)#i := 0#repeat " +
                             std::to_string(kValues) +
                             " {write(i, g * 100000 + i)#i := i + 1}#end_game()}";
    game.Write("objects", "version 1.4\n1\nstorer\n0 1\n0\n1\n811 -1 0\n" + code + "\n\n1\n-1\n\n");
    game.Write("rooms", "1\nStore\n255\n\n0\n0\n1000\n\n4 3\n16\n1\n0 0 1\n\n");
    game.Write("sounds", "0\n");
}

// Parses a whole iodata file of numbers: the version line, the count and exactly that many
// entries, each ended by CR LF, and nothing after them. Gives the generation (key -1).
int CompleteGeneration(const std::string& bytes, std::string& why) {
    static const std::regex entry("(-?[0-9]+) 0 ([ -][0-9]\\.[0-9]{14}E[+-][0-9]{4})");
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find("\r\n", pos);
        if (end == std::string::npos) {
            why = "the last line has no line end";
            return -1;
        }
        lines.push_back(bytes.substr(pos, end - pos));
        pos = end + 2;
    }
    if (lines.size() < 2 || lines[0] != "version 1.4") {
        why = "no version line";
        return -1;
    }
    if (lines[1] != std::to_string(lines.size() - 2)) {
        why = "count " + lines[1] + " for " + std::to_string(lines.size() - 2) + " entries";
        return -1;
    }
    if (lines.size() - 2 != kValues + 1) {
        why = "not every value";
        return -1;
    }
    int generation = -1;
    for (size_t i = 2; i < lines.size(); ++i) {
        std::smatch m;
        if (!std::regex_match(lines[i], m, entry)) {
            why = "bad entry line " + std::to_string(i + 1) + ": " + lines[i];
            return -1;
        }
        if (m[1] == "-1") generation = static_cast<int>(std::stod(m[2]));
    }
    if (generation < 0) why = "no generation";
    return generation;
}

std::vector<std::string> Args(const TempGameFolder& game) {
    return {"--headless", "--fast", game.Folder()};
}

// When iodata was replaced after the start, and when the player was gone: the times the
// kills are spread around.
struct Timing {
    Clock::duration Write{};
    Clock::duration Exit{};
};

Timing TimeOneRun(const TempGameFolder& game) {
    const std::string iodata = game.Folder() + "/iodata";
    struct stat before {};
    stat(iodata.c_str(), &before);
    Timing t;
    const auto start = Clock::now();
    pid_t pid = StartPlayer(Args(game));
    if (pid < 0) return t;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        struct stat now {};
        if (t.Write == Clock::duration{} && stat(iodata.c_str(), &now) == 0 &&
            now.st_ino != before.st_ino)
            t.Write = Clock::now() - start;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    t.Exit = Clock::now() - start;
    return t;
}

struct Outcomes {
    std::atomic<int> Old{0};
    std::atomic<int> New{0};
    std::atomic<int> Leftovers{0};  // temporary files a killed write left beside iodata
};

// Runs the game runs times from the same old iodata, each killed after a random delay around
// the moment of the write. That moment moves with the machine's load, so it is tracked: a kill
// that found the old file aims later next time, one that found the new file earlier, by a
// share of the aim, so that a first aim far off is soon corrected.
// What a killed player left in the game folder: its write probes and save temporaries.
std::vector<std::string> Leftovers(const TempGameFolder& game) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(game.Folder())) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".kessary-save-") || name.starts_with(".kessary-write-"))
            names.push_back(name);
    }
    return names;
}

void KillRepeatedly(int worker, int runs, Clock::time_point deadline, const std::string& oldFile,
                    const std::string& newFile, Outcomes& outcomes) {
    TempGameFolder game;
    WriteStoreGame(game);
    const std::string iodata = game.Folder() + "/iodata";
    std::ofstream(iodata, std::ios::binary) << oldFile;
    // The first aim comes from a play timed beside the other workers, under the same load.
    long aimUs =
        std::chrono::duration_cast<std::chrono::microseconds>(TimeOneRun(game).Write).count();
    std::mt19937 random(1234 + worker);
    constexpr long kStepUs = 1000;
    std::uniform_int_distribution<long> jitterUs(-2000, 2000);
    for (int run = 0; run < runs && Clock::now() < deadline; ++run) {
        std::ofstream(iodata, std::ios::binary) << oldFile;
        const long delay = std::max(0L, aimUs + jitterUs(random));
        SCOPED_TRACE(::testing::Message() << "worker " << worker << " run " << run
                                          << " killed after " << delay << " us");
        pid_t pid = StartPlayer(Args(game));
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        kill(pid, SIGKILL);
        WaitPlayer(pid);
        const std::string bytes = ReadFile(iodata);
        std::string why;
        const int generation = CompleteGeneration(bytes, why);
        ASSERT_GE(generation, 0) << why;
        if (bytes == oldFile) {
            ++outcomes.Old;
            aimUs += std::max(kStepUs, aimUs / 16);
        } else {
            ASSERT_EQ(bytes, newFile) << "a whole file, but neither the old nor the new one";
            ++outcomes.New;
            // Faster down than up: a first aim timed under another load may be far too late.
            aimUs = aimUs * 7 / 8;
        }
        // Left for the next play to remove.
        outcomes.Leftovers += static_cast<int>(Leftovers(game).size());
    }
}

TEST(KillTest, KilledPlayerLeavesTheOldOrTheNewIodataWhole) {
    // Two uninterrupted plays give the file before (generation 1) and after (generation 2)
    // each killed play, and the time the write comes at.
    TempGameFolder game;
    WriteStoreGame(game);
    ASSERT_EQ(RunPlayer(Args(game)).ExitCode, 0);
    const std::string oldFile = game.Read("iodata");
    std::string why;
    ASSERT_EQ(CompleteGeneration(oldFile, why), 1) << why;
    const Timing timing = TimeOneRun(game);
    const std::string newFile = game.Read("iodata");
    ASSERT_EQ(CompleteGeneration(newFile, why), 2) << why;
    ASSERT_GT(timing.Write.count(), 0) << "the write was seen";

    Outcomes outcomes;
    std::vector<std::thread> workers;
    const auto deadline = Clock::now() + kKillPhase;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back(KillRepeatedly, w, kRuns / kWorkers, deadline, std::cref(oldFile),
                             std::cref(newFile), std::ref(outcomes));
    for (std::thread& w : workers) w.join();

    const auto ms = [](Clock::duration d) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
    };
    std::cout << "write at " << ms(timing.Write) << " ms, exit at " << ms(timing.Exit) << " ms; of "
              << outcomes.Old + outcomes.New << " kills, " << outcomes.Old << " left the old file, "
              << outcomes.New << " the new one, " << outcomes.Leftovers << " temporary files\n";
    // Kills on both sides of the write: otherwise the runs proved nothing about it.
    EXPECT_GT(outcomes.Old, 0);
    EXPECT_GT(outcomes.New, 0);
    ASSERT_EQ(RunPlayer(Args(game)).ExitCode, 0);
    EXPECT_EQ(Leftovers(game), std::vector<std::string>{}) << "the next play removes them";
}

}  // namespace
