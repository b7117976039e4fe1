// The player under a Wayland compositor of the test's own (weston's headless backend): it opens
// its window through Qt's Wayland plugin, in a window and on the whole screen, and plays.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLibraryInfo>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/FileText.h"
#include "support/GameFixture.h"
#include "support/RunPlayer.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSocket = "kessary-test";

bool OnPath(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

bool QtSpeaksWayland() {
    const fs::path platforms =
        fs::path(QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString()) / "platforms";
    return fs::exists(platforms / "libqwayland-generic.so");
}

class WaylandE2E : public ::testing::Test {
protected:
    void SetUp() override {
        if (!OnPath("weston")) GTEST_SKIP() << "weston is not installed: no compositor to play in";
        if (!QtSpeaksWayland()) GTEST_SKIP() << "Qt's Wayland plugin (qt6-wayland) is missing";
        runtime_ = Temp.Games() + "runtime";
        fs::create_directory(runtime_);
        chmod(runtime_.c_str(), 0700);
        compositor_ = fork();
        if (compositor_ == 0) {
            setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
            execlp("weston", "weston", "--backend=headless-backend.so",
                   (std::string("--socket=") + kSocket).c_str(), "--width=1280", "--height=720",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!fs::exists(runtime_ + "/" + kSocket) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(fs::exists(runtime_ + "/" + kSocket)) << "weston did not start";
        // For a sanitizer build: what the Wayland client libraries, D-Bus and fontconfig keep
        // until the process ends is theirs. Qt's buffer integration allocates from a module it
        // unloads, so only a full unwind shows whose it was.
        std::ofstream(Temp.Games() + "leaks")
            << "leak:libwayland-client\nleak:libQt6WaylandClient\n"
               "leak:libfontconfig\nleak:libdbus-1\n";
    }
    void TearDown() override {
        if (compositor_ > 0) {
            kill(compositor_, SIGTERM);
            waitpid(compositor_, nullptr, 0);
        }
    }
    // A fresh copy of the demo, played for 60 steps in the compositor with extra options.
    PlayerRun Play(const std::string& name, const std::vector<std::string>& extra) {
        const std::string folder = Temp.Games() + name;
        fs::copy(fs::path(KESSARY_SOURCE_DIR) / "Games" / "LanternGarden", folder,
                 fs::copy_options::recursive);
        fs::remove(folder + "/iodata");
        std::vector<std::string> args = {"--fast", "--steps", "60", "--seed", "1"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(folder);
        return RunPlayer(
            args, kPlayerTimeout_ms, "",
            {"QT_QPA_PLATFORM=wayland", std::string("WAYLAND_DISPLAY=") + kSocket,
             "XDG_RUNTIME_DIR=" + runtime_, "DISPLAY",
             "LSAN_OPTIONS=print_suppressions=0:fast_unwind_on_malloc=0:suppressions=" +
                 Temp.Games() + "leaks"});
    }

    TempGameFolder Temp;
    std::string runtime_;
    pid_t compositor_ = -1;
};

TEST_F(WaylandE2E, TheWindowOpensNativelyAndPlaysInAWindowAndOnTheWholeScreen) {
    for (const char* how : {"window", "fullscreen"}) {
        SCOPED_TRACE(how);
        const std::vector<std::string> extra = how == std::string("fullscreen")
                                                   ? std::vector<std::string>{"--fullscreen"}
                                                   : std::vector<std::string>{};
        const PlayerRun run = Play(how, extra);
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        EXPECT_TRUE(fs::exists(Temp.Games() + how + "/iodata")) << "the game's end ran";
        EXPECT_EQ(run.Err.find("xcb"), std::string::npos) << "no X fallback: " << run.Err;
    }
}

}  // namespace
