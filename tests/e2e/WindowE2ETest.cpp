// The player in a real window on a virtual X server with no window manager: full screen, and
// what a windowed run says on stderr.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <thread>

#include "support/FileText.h"
#include "support/GameFixture.h"
#include "support/RunPlayer.h"
#include "support/TinyGames.h"
#include "support/Xvfb.h"

namespace {

bool OnPath(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The player's window as WIDTHxHEIGHT+X+Y, from the server's window tree; "" when not there.
std::string PlayerWindow(const std::string& display) {
    FILE* tree = popen(("xwininfo -display " + display + " -root -tree 2>/dev/null").c_str(), "r");
    if (!tree) return "";
    std::string text;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, tree)) text.append(buffer, n);
    pclose(tree);
    std::smatch found;
    static const std::regex window(R"(\("kessary" "Kessary"\)\s+(\d+x\d+\+-?\d+\+-?\d+))");
    return std::regex_search(text, found, window) ? found[1].str() : "";
}

class WindowE2E : public ::testing::Test {
protected:
    void SetUp() override {
        if (!XvfbServer::Installed()) GTEST_SKIP() << "no Xvfb to play in a window";
        WriteTinyGame(Game.Folder(), {});
        // For a sanitizer build: what D-Bus and fontconfig keep until a windowed Qt process
        // ends is theirs, and saying which were used would be words on stderr.
        std::ofstream(Game.Games() + "leaks") << "leak:libfontconfig\nleak:libdbus-1\n";
    }
    std::vector<std::string> Windowed(const XvfbServer& x) const {
        return {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + x.Display(), "WAYLAND_DISPLAY",
                "LSAN_OPTIONS=print_suppressions=0:suppressions=" + Game.Games() + "leaks"};
    }
    TempGameFolder Game;
};

TEST_F(WindowE2E, FullScreenCoversTheScreenWithNobodyToHonourTheRequest) {
    if (!OnPath("xwininfo")) GTEST_SKIP() << "no xwininfo to measure the window";
    XvfbServer x("1920x1080x24");
    ASSERT_NE(x.Display(), "") << "Xvfb did not start";
    const pid_t player = StartPlayer({"--fullscreen", "--steps", "400", Game.Folder()}, "",
                                     Windowed(x));
    ASSERT_GT(player, 0);
    std::string window;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (window != "1920x1080+0+0" && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        window = PlayerWindow(x.Display());
    }
    kill(player, SIGTERM);
    WaitPlayer(player, 15000);
    EXPECT_EQ(window, "1920x1080+0+0");
}

// No sound card here, or none the player may use: SDL's audio goes to ALSA, as a player's
// does, and no runtime folder is set, as under a plain X session started by hand.
TEST_F(WindowE2E, AWindowedRunSaysAtMostOneLineOnStderr) {
    XvfbServer x;
    ASSERT_NE(x.Display(), "") << "Xvfb did not start";
    std::vector<std::string> environment = Windowed(x);
    environment.insert(environment.end(), {"SDL_AUDIODRIVER=alsa", "XDG_RUNTIME_DIR",
                                           "TMPDIR=" + Game.Games()});
    PlayerRun run = RunPlayer({"--fast", "--steps", "5", Game.Folder()}, kPlayerTimeout_ms, "", environment);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const std::vector<std::string> lines = Lines(run.Err);
    ASSERT_LE(lines.size(), 1u) << run.Err;
    if (!lines.empty()) {
        EXPECT_EQ(lines[0].rfind("kessary: no audio device (", 0), 0u) << run.Err;
    }
}

}  // namespace
