// Saves across whole plays of the built player, checked in the files it leaves: a play ended
// by a signal, a game folder that cannot be written, a damaged save, a second player on the
// same folder, and a save that fails everywhere.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <thread>

#include "support/FileText.h"
#include "support/GameFixture.h"
#include "support/RunPlayer.h"
#include "support/TinyGames.h"
#include "support/Xvfb.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMarkerTimeout_ms = 20000;
// A play still running this long after its signal is stuck in its clean-up.
constexpr int kStopTimeout_ms = 10000;

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Polls until the file holds text; false when it never does in time.
bool WaitForText(const std::string& path, const std::string& text) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kMarkerTimeout_ms);
    while (std::chrono::steady_clock::now() < deadline) {
        if (ReadFile(path).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Stores constant values, so that every play leaves the same iodata, and runs for ever. At
// step 3 it stores one more and shows a message; a real message box holds the step there.
TinyGame ForeverGame() {
    return {.Create = "{global.n := 0#write(1, 42)#write(2, \"lantern\")#write(-7, 0.25)}",
            .Step =
                "{global.n := global.n + 1"
                "#if global.n = 3 then {write(3, \"asked\")#show_message(\"Still there?\")}}"};
}

// An input event at step 3 lands in the play record just before that step runs, on the thread
// that handles signals: once the record shows it, a signal is seen at the message or later.
const char* const kMarkerInput = "3 mouse-move 1 1\n";
const char* const kMarkerRecord = "3 mouse-move 1 1";

// Counts its evenings in iodata and enters each into the high scores.
TinyGame EveningGame() {
    return {.Create = "{global.n := read(1) + 1#write(1, global.n)#show_highscore(global.n * 10)}"};
}

// Runs the player as someone whom a game folder of mode 0555 keeps out: any user but root as
// they are, root with every capability dropped, so that the owner's bits hold for it too.
struct Runner {
    std::string Exe;
    std::vector<std::string> Prefix;
};

Runner Unprivileged() {
    if (geteuid() != 0) return {};
    return {"/usr/bin/setpriv", {"--inh-caps=-all", "--bounding-set=-all", KESSARY_EXE}};
}

PlayerRun RunAs(const Runner& runner, std::vector<std::string> args,
                const std::vector<std::string>& environment = {}) {
    args.insert(args.begin(), runner.Prefix.begin(), runner.Prefix.end());
    return RunPlayer(args, kPlayerTimeout_ms, runner.Exe, environment);
}

// The one save folder a play made under dataHome; "" when there is none.
std::string UserSaveFolderOf(const std::string& dataHome) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dataHome + "/kessary", ec))
        return entry.path().string();
    return "";
}

class SavesE2E : public ::testing::Test {
protected:
    void TearDown() override {
        // Put back write access so that the folder can be removed by an ordinary user too.
        chmod(Game.Folder().c_str(), 0755);
    }
    std::string File(const std::string& name) const { return Game.Games() + name; }
    std::string Save(const std::string& name) const { return Game.Folder() + "/" + name; }
    // A game folder that its player cannot write.
    void MakeReadOnly() const {
        ASSERT_EQ(chmod(Game.Folder().c_str(), 0555), 0);
        if (geteuid() == 0 && access("/usr/bin/setpriv", X_OK) != 0)
            GTEST_SKIP() << "running as root without setpriv to drop the capabilities";
    }
    // The iodata of a play of ForeverGame closed from its window at step 5.
    std::string ClosedPlayIodata() const {
        WriteFile(File("close"), std::string(kMarkerInput) + "5 close\n");
        PlayerRun run =
            RunPlayer({"--headless", "--fast", "--input", File("close"), Game.Folder()});
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        std::string bytes = ReadFile(Save("iodata"));
        fs::remove(Save("iodata"));
        return bytes;
    }
    // Starts a play of ForeverGame, waits until it has reached step 3, ends it with end(pid)
    // and gives how it ended.
    int EndedPlay(const std::function<void(pid_t)>& end, const std::vector<std::string>& options,
                  const std::vector<std::string>& environment = {}) const {
        WriteFile(File("input"), kMarkerInput);
        fs::remove(File("record"));
        std::vector<std::string> args = options;
        for (const std::string& a : {std::string("--input"), File("input"), std::string("--record"),
                                     File("record"), Game.Folder()})
            args.push_back(a);
        pid_t pid = StartPlayer(args, "", environment);
        EXPECT_GT(pid, 0);
        if (pid <= 0) return -1;  // kill(-1) would reach every process
        const bool started = WaitForText(File("record"), kMarkerRecord);
        EXPECT_TRUE(started) << "the play never reached step 3";
        if (started)
            end(pid);
        else
            kill(pid, SIGKILL);
        return WaitPlayer(pid, kStopTimeout_ms);
    }
    int SignalledPlay(int signal, const std::vector<std::string>& options,
                      const std::vector<std::string>& environment = {}) const {
        return EndedPlay([signal](pid_t pid) { kill(pid, signal); }, options, environment);
    }

    TempGameFolder Game;
};

TEST_F(SavesE2E, ASignalEndsAHeadlessPlayAsClosingTheWindowDoes) {
    WriteTinyGame(Game.Folder(), ForeverGame());
    const std::string closed = ClosedPlayIodata();
    ASSERT_NE(closed.find("3 1 asked"), std::string::npos) << closed;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        const int status = SignalledPlay(signal, {"--headless", "--fast"});
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        EXPECT_EQ(ReadFile(Save("iodata")), closed);
        fs::remove(Save("iodata"));
    }
}

TEST_F(SavesE2E, ASignalEndsAWindowedPlayWithAMessageBoxOpenAsClosingTheWindowDoes) {
    if (!XvfbServer::Installed()) GTEST_SKIP() << "no Xvfb to play in a window";
    XvfbServer x;
    ASSERT_NE(x.Display(), "") << "Xvfb did not start";
    WriteTinyGame(Game.Folder(), ForeverGame());
    // For a sanitizer build: what D-Bus and fontconfig keep until a windowed Qt process ends
    // is theirs, as in the test binary's own suppressions.
    const std::string leaks = File("leaks");
    WriteFile(leaks, "leak:libfontconfig\nleak:libdbus-1\n");
    const std::string closed = ClosedPlayIodata();
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        // No scripted dialogs: the game's message is a real box, open when the signal comes.
        const int status = SignalledPlay(signal, {"--fast"},
                                         {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + x.Display(),
                                          "WAYLAND_DISPLAY", "LSAN_OPTIONS=suppressions=" + leaks});
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        EXPECT_EQ(ReadFile(Save("iodata")), closed);
        fs::remove(Save("iodata"));
    }
}

TEST_F(SavesE2E, APlayWhoseDisplayGoesAwayEndsAndLeavesTheFolderAsItWas) {
    if (!XvfbServer::Installed()) GTEST_SKIP() << "no Xvfb to play in a window";
    auto x = std::make_unique<XvfbServer>();
    ASSERT_NE(x->Display(), "") << "Xvfb did not start";
    WriteTinyGame(Game.Folder(), ForeverGame());
    const std::string leaks = File("leaks");
    WriteFile(leaks, "leak:libfontconfig\nleak:libdbus-1\nleak:libxcb\n");
    const std::string before = Listing(Game.Folder());
    // The X server ends with the message box open: the player must end too, not wait for ever.
    const int status = EndedPlay([&x](pid_t) { x.reset(); }, {"--fast"},
                                 {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + x->Display(),
                                  "WAYLAND_DISPLAY", "LSAN_OPTIONS=suppressions=" + leaks});
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
    // The lock file stays after every play; the lock itself dies with the process.
    fs::remove(Save(".kessary-lock"));
    EXPECT_EQ(Listing(Game.Folder()), before) << "no save half made, no temporary left";
}

TEST_F(SavesE2E, AReadOnlyGameKeepsItsSavesInTheUsersFolderAndSaysSoOnce) {
    WriteTinyGame(Game.Folder(), EveningGame());
    // The game comes with five evenings played: the first play here reads them from its folder.
    WriteFile(Save("iodata"), "version 1.4\r\n1\r\n1 0  5.00000000000000E+0000\r\n");
    MakeReadOnly();
    if (IsSkipped()) return;
    const std::string data = File("data");
    fs::create_directories(data);
    // The notice of where saves go is no box: no answer goes to it.
    WriteFile(File("answers1"), "text:Eve\n");
    WriteFile(File("answers2"), "text:Eve\n");
    const std::vector<std::string> environment = {"XDG_DATA_HOME=" + data, "HOME=" + File("home")};
    const std::string userFolders = data + "/kessary";
    auto play = [&](const std::string& answers, const std::string& log) {
        return RunAs(Unprivileged(),
                     {"--headless", "--fast", "--steps", "3", "--answers", answers, "--dialog-log",
                      log, Game.Folder()},
                     environment);
    };

    PlayerRun first = play(File("answers1"), File("log1"));
    ASSERT_EQ(first.ExitCode, 0) << first.Err;
    std::vector<fs::path> made;
    for (const auto& entry : fs::directory_iterator(userFolders)) made.push_back(entry.path());
    ASSERT_EQ(made.size(), 1u);
    const std::string saves = made[0].string();
    EXPECT_TRUE(std::regex_match(made[0].filename().string(), std::regex("Game-[0-9a-f]{8}")))
        << saves;
    const std::string notice = "The game folder " + Game.Folder() +
                               " cannot be written: the game's saves go to " + saves + ".";
    EXPECT_EQ(Count(first.Err, notice), 1u) << first.Err;
    EXPECT_EQ(Lines(ReadFile(File("log1"))),
              std::vector<std::string>{"highscore\t60"});
    EXPECT_NE(ReadFile(saves + "/iodata").find("1 0  6.00000000000000E+0000"), std::string::npos);
    EXPECT_NE(ReadFile(saves + "/scores").find("60 Eve\r\n"), std::string::npos);

    PlayerRun second = play(File("answers2"), File("log2"));
    ASSERT_EQ(second.ExitCode, 0) << second.Err;
    EXPECT_EQ(second.Err.find("cannot be written"), std::string::npos) << second.Err;
    EXPECT_EQ(Lines(ReadFile(File("log2"))), std::vector<std::string>{"highscore\t70"})
        << "the second evening is told nothing";
    EXPECT_NE(ReadFile(saves + "/iodata").find("1 0  7.00000000000000E+0000"), std::string::npos)
        << "the second evening counted on from the first";
    const std::string scores = ReadFile(saves + "/scores");
    EXPECT_LT(scores.find("70 Eve\r\n"), scores.find("60 Eve\r\n")) << scores;

    EXPECT_EQ(ReadFile(Save("iodata")), "version 1.4\r\n1\r\n1 0  5.00000000000000E+0000\r\n");
    for (const char* name : {"scores", ".kessary-lock"})
        EXPECT_FALSE(fs::exists(Save(name))) << name << " was written in the game folder";
}

TEST_F(SavesE2E, ADamagedSaveIsKeptWithItsBytesBeforeItIsReplaced) {
    struct Case {
        const char* name;
        const char* file;
        std::string bytes;
    };
    const Case cases[] = {
        {"iodata with a value that is no number", "iodata", "version 1.4\r\n2\r\n1 0 lots\r\n"},
        {"iodata of another version", "iodata", "version 9.9\r\n\x01\xff\r\n"},
        {"the old values file", "values", "many\r\n"},
        {"scores", "scores", "top Ann\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Game.Folder());
        WriteTinyGame(Game.Folder(), {.Create = "{write(1, 42)#show_highscore(5)}"});
        // Three plays: the same damage again is not copied again, another one is numbered and
        // does not overwrite the first.
        const std::pair<std::string, std::string> plays[] = {
            {c.bytes, ".damaged"}, {c.bytes, ".damaged"}, {c.bytes + "more", ".damaged.1"}};
        for (const auto& [bytes, suffix] : plays) {
            // values is read only when there is no iodata, which each play writes.
            fs::remove(Save("iodata"));
            WriteFile(Save(c.file), bytes);
            PlayerRun run = RunPlayer({"--headless", "--fast", "--steps", "2", "--dialog-log",
                                       File("log"), Game.Folder()});
            EXPECT_EQ(run.ExitCode, 0) << run.Err;
            const std::string kept = Save(c.file) + suffix;
            EXPECT_EQ(ReadFile(kept), bytes);
            EXPECT_NE(ReadFile(File("log")).find("kept as " + kept + "."), std::string::npos)
                << ReadFile(File("log"));
            EXPECT_EQ(ReadFile(Save("iodata")),
                      "version 1.4\r\n1\r\n1 0  4.20000000000000E+0001\r\n");
        }
        EXPECT_EQ(ReadFile(Save(c.file) + ".damaged"), c.bytes) << "the first copy stayed";
        EXPECT_FALSE(fs::exists(Save(c.file) + ".damaged.2"));
    }
}

TEST_F(SavesE2E, ASecondPlayerOfAFolderIsRefusedUntilTheFirstIsGone) {
    WriteTinyGame(Game.Folder(), ForeverGame());
    WriteFile(File("input"), kMarkerInput);
    pid_t first = StartPlayer(
        {"--headless", "--input", File("input"), "--record", File("record"), Game.Folder()});
    ASSERT_GT(first, 0);
    if (!WaitForText(File("record"), kMarkerRecord)) {
        kill(first, SIGKILL);
        WaitPlayer(first);
        FAIL() << "the first player never reached step 3";
    }

    PlayerRun second = RunPlayer(
        {"--headless", "--fast", "--steps", "2", "--dialog-log", File("log"), Game.Folder()});
    const std::string busy = "The game " + Game.Folder() + " is already being played.";
    EXPECT_EQ(second.ExitCode, 1);
    EXPECT_EQ(second.Err, busy + "\n");
    EXPECT_EQ(Lines(ReadFile(File("log"))), std::vector<std::string>{"message\t" + busy});
    EXPECT_FALSE(fs::exists(Save("iodata"))) << "the refused player saved nothing";

    kill(first, SIGKILL);
    const int status = WaitPlayer(first);
    ASSERT_TRUE(WIFSIGNALED(status));
    PlayerRun third = RunPlayer({"--headless", "--fast", "--steps", "5", Game.Folder()});
    EXPECT_EQ(third.ExitCode, 0) << third.Err;
    EXPECT_NE(ReadFile(Save("iodata")).find("3 1 asked"), std::string::npos)
        << "the next player played and saved";
}

TEST_F(SavesE2E, ASaveThatFailsEverywhereExitsWithThree) {
    WriteTinyGame(Game.Folder(), {.Create = "write(1, 42)"});
    MakeReadOnly();
    if (IsSkipped()) return;
    PlayerRun run = RunAs(Unprivileged(), {"--headless", "--fast", "--steps", "2", Game.Folder()},
                          {"HOME", "XDG_DATA_HOME"});
    EXPECT_EQ(run.ExitCode, 3);
    EXPECT_NE(run.Err.find(Save("iodata")), std::string::npos) << run.Err;
    EXPECT_FALSE(fs::exists(Save("iodata")));
}

TEST_F(SavesE2E, ASignalEndsCodeThatNeverEndsAndTheGamesEndRuns) {
    WriteTinyGame(Game.Folder(), {.Create = "{write(1, 42)#while 1 do x := 1}"});
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        fs::remove(Save("iodata"));
        fs::remove(Save(".kessary-lock"));
        pid_t pid = StartPlayer({"--headless", "--fast", Game.Folder()});
        ASSERT_GT(pid, 0);
        // The lock is taken just before the play starts, and with it the endless loop.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kMarkerTimeout_ms);
        while (!fs::exists(Save(".kessary-lock")) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        kill(pid, signal);
        // Killed when it has not ended within the five seconds a service manager waits.
        const int status = WaitPlayer(pid, 5000);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        EXPECT_EQ(ReadFile(Save("iodata")), "version 1.4\r\n1\r\n1 0  4.20000000000000E+0001\r\n");
    }
}

TEST_F(SavesE2E, ALinkLeadingOutIsNamedAndAKilledPlayersLeftoversAreGone) {
    WriteTinyGame(Game.Folder(), {.Create = "write(1, 42)"});
    WriteFile(File("outside"), "theirs");
    fs::create_symlink(File("outside"), Save("iodata"));
    for (const char* name : {".kessary-write-Ab12Cd", ".kessary-save-scores-xY98Zw"})
        WriteFile(Save(name), "left by a killed player");
    PlayerRun run = RunPlayer({"--headless", "--fast", "--steps", "2", Game.Folder()}, kPlayerTimeout_ms, "",
                              {"XDG_DATA_HOME=" + File("data")});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    const std::string saves = UserSaveFolderOf(File("data"));
    EXPECT_NE(run.Err.find(Save("iodata") +
                           " cannot be written: it is a link leading out of the game folder; "
                           "the game's saves go to " +
                           saves + "."),
              std::string::npos)
        << run.Err;
    EXPECT_EQ(ReadFile(File("outside")), "theirs");
    EXPECT_EQ(ReadFile(saves + "/iodata"), "version 1.4\r\n1\r\n1 0  4.20000000000000E+0001\r\n");
    for (const char* name : {".kessary-write-Ab12Cd", ".kessary-save-scores-xY98Zw"})
        EXPECT_FALSE(fs::exists(Save(name))) << name;
}

// A small file system of its own for the game folder, filled while the game plays. Needs root
// and a kernel that lets it mount.
class FullDiskE2E : public SavesE2E {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
        fs::create_directories(Disk());
        if (mount("tmpfs", Disk().c_str(), "tmpfs", 0, "size=1m") != 0)
            GTEST_SKIP() << "cannot mount a small file system: " << std::strerror(errno);
        mounted_ = true;
    }
    void TearDown() override {
        if (mounted_) umount2(Disk().c_str(), MNT_DETACH);
    }
    std::string Disk() const { return Game.Games() + "disk"; }
    std::string Folder() const { return Disk() + "/Game"; }
    // Writes until the file system is full.
    void Fill() const {
        std::ofstream filler(Disk() + "/filler", std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), block.size()) && filler.flush()) {
        }
    }
    // Plays the game in Folder() until step 3, fills the disk, waits for the high scores of
    // step 40 and their save, then ends the play by SIGTERM; gives its status.
    int PlayOntoAFullDisk(const std::string& dataHome) const {
        WriteFile(File("input"), kMarkerInput);
        fs::remove(File("record"));
        fs::remove(File("log"));
        // The player's stderr is kept in a file, through a shell.
        pid_t pid = StartPlayer(
            {"-c", "exec \"$0\" \"$@\" 2>" + File("err"), KESSARY_EXE, "--headless", "--input",
             File("input"), "--record", File("record"), "--dialog-log", File("log"), Folder()},
            "/bin/sh", {"XDG_DATA_HOME=" + dataHome});
        EXPECT_GT(pid, 0);
        if (pid <= 0) return -1;
        const bool started = WaitForText(File("record"), kMarkerRecord);
        EXPECT_TRUE(started) << "the play never reached step 3";
        if (started) Fill();
        const bool scored = started && WaitForText(File("log"), "highscore\t50");
        EXPECT_TRUE(scored) << "the play never showed the high scores";
        // The scores are saved right after their dialog.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        kill(pid, scored ? SIGTERM : SIGKILL);
        return WaitPlayer(pid, kStopTimeout_ms);
    }
    bool mounted_ = false;
};

// Stores a value at the start and shows the high scores at step 40, two seconds in.
TinyGame ScoringGame() {
    return {.Create = "{global.n := 0#write(1, 99)}",
            .Step = "{global.n := global.n + 1#if global.n = 40 then show_highscore(50)}"};
}

const char* const kOldIodata = "version 1.4\r\n1\r\n1 0  7.00000000000000E+0000\r\n";
const char* const kOldScores = "70 Ann\r\n0 <nobody>\r\n0 <nobody>\r\n0 <nobody>\r\n0 <nobody>\r\n";

TEST_F(FullDiskE2E, AFullDiskKeepsTheOldSavesByteForByteAndSaysSo) {
    WriteTinyGame(Folder(), ScoringGame());
    WriteFile(Folder() + "/iodata", kOldIodata);
    WriteFile(Folder() + "/scores", kOldScores);
    // The user's folder on the same full disk would fail alike.
    const int status = PlayOntoAFullDisk(Disk() + "/data");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << "status " << status;
    EXPECT_EQ(ReadFile(Folder() + "/iodata"), kOldIodata);
    EXPECT_EQ(ReadFile(Folder() + "/scores"), kOldScores);
    const std::string unchanged =
        " cannot be written: no space left on the device; the file "
        "there is unchanged";
    const std::string err = ReadFile(File("err"));
    EXPECT_NE(err.find("kessary: " + Folder() + "/iodata" + unchanged), std::string::npos) << err;
    EXPECT_NE(ReadFile(File("log"))
                  .find("Cannot save the high scores: " + Folder() + "/scores" + unchanged),
              std::string::npos)
        << ReadFile(File("log"));
    for (const auto& entry : fs::directory_iterator(Folder()))
        EXPECT_EQ(entry.path().filename().string().find(".kessary-save-"), std::string::npos)
            << "a temporary was left: " << entry.path();
}

TEST_F(FullDiskE2E, AFullDiskHandsTheSavesToTheUsersFolderOnAnotherDisk) {
    WriteTinyGame(Folder(), ScoringGame());
    WriteFile(Folder() + "/iodata", kOldIodata);
    WriteFile(Folder() + "/scores", kOldScores);
    const int status = PlayOntoAFullDisk(File("data"));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(ReadFile(Folder() + "/iodata"), kOldIodata);
    EXPECT_EQ(ReadFile(Folder() + "/scores"), kOldScores);
    std::vector<fs::path> made;
    for (const auto& entry : fs::directory_iterator(File("data") + "/kessary"))
        made.push_back(entry.path());
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(ReadFile(made[0] / "iodata"), "version 1.4\r\n1\r\n1 0  9.90000000000000E+0001\r\n");
    EXPECT_EQ(ReadFile(made[0] / "scores").find("70 Ann\r\n50 \r\n"), 0u);
    const std::string notice = Folder() +
                               "/scores cannot be written: no space left on the "
                               "device; the file there is unchanged; the game's saves "
                               "go to " +
                               made[0].string() + ".";
    EXPECT_EQ(Count(ReadFile(File("err")), notice), 1u) << ReadFile(File("err"));
    EXPECT_EQ(ReadFile(File("log")).find("message\t"), std::string::npos)
        << "no box stops the player";
}

}  // namespace
