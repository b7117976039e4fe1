// The player's keys in a real window under a window manager: Alt+P stops and moves the room,
// and a state saved while paused is the room Alt+L shows again.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <QImage>
#include <chrono>
#include <cstdio>
#include <thread>

#include "support/FileText.h"
#include "support/GameFixture.h"
#include "support/ImageFiles.h"
#include "support/RunPlayer.h"
#include "support/Xvfb.h"

namespace {

// The shell's own lookup decides: command -v exits with 0 only for a name it can resolve. The name
// goes in unquoted, so it must be a plain word.
bool OnPath(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The first line a shell command prints.
std::string FirstLine(const std::string& command) {
    std::string out;
    // A pipe that cannot be opened and a command that prints nothing both give "", which the
    // callers take as failure.
    if (FILE* p = popen(command.c_str(), "r")) {
        char line[256];
        if (fgets(line, sizeof line, p)) out = line;
        // Waits for the command to end, so a key has been sent or a picture written before the
        // test goes on.
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

class PlayerKeysE2E : public ::testing::Test {
protected:
    // Needs display set first. Errors are dropped, so a failed command shows only as an empty
    // result.
    std::string X(const std::string& command) const {
        return FirstLine("DISPLAY=" + display + " " + command + " 2>/dev/null");
    }
    void Press(const std::string& keys) const { X("xdotool key --clearmodifiers " + keys); }
    // The lower part of the window's picture, where the ball runs and no overlay is drawn.
    QImage Ground(const std::string& name) const {
        // Each picture has its own name, so a failed import gives a null image rather than an
        // earlier picture.
        const std::string file = Game.Games() + name + ".png";
        X("import -window " + window + " " + file);
        QImage shot(QString::fromStdString(file));
        // A picture 240 pixels high gives rows 180 to 239.
        return shot.isNull() ? shot
                             : shot.copy(0, shot.height() * 3 / 4, shot.width(), shot.height() / 4);
    }

    TempGameFolder Game;
    std::string display;
    std::string window;
};

TEST_F(PlayerKeysE2E, AltPStopsTheRoomAndAltLShowsTheRoomSavedWhilePaused) {
    for (const char* program : {"openbox", "xdotool", "import"})
        if (!OnPath(program)) GTEST_SKIP() << "no " << program << " to play in a managed window";
    if (!XvfbServer::Installed()) GTEST_SKIP() << "no Xvfb to play in a window";
    XvfbServer x;
    ASSERT_NE(x.Display(), "") << "Xvfb did not start";
    display = x.Display();
    // A red ball that runs right along the floor of a white room.
    GifFrame ball;
    ball.Width = ball.Height = 8;
    ball.Indices.assign(64, 1);
    // Pixel 56 is row 7, column 0 of the 8 by 8 picture: the bottom left corner takes the first
    // colour, the others the second.
    ball.Indices[56] = 0;
    ASSERT_TRUE(WriteGif(Game.Folder() + "/image1.gif", 8, 8, {0xFFFFFF, 0x0000FF}, {ball}));
    Game.Write("objects", "version 1.4\n1\nball\n0 1\n3\n1\n811 -1 0\nx := x + 2\n\n1\n-1\n\n");
    Game.Write("rooms", "1\nBall Meadow\n16777215\n\n0\n0\n30\n\n40 30\n8\n1\n0 27 1\n\n");
    Game.Write("sounds", "0\n");
    const std::string leaks = Game.Games() + "leaks";
    std::ofstream(leaks) << "leak:libfontconfig\nleak:libdbus-1\n";
    const std::vector<std::string> environment = {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + display,
                                                  "WAYLAND_DISPLAY",
                                                  "LSAN_OPTIONS=suppressions=" + leaks};
    // The window manager comes first, because windowactivate below relies on one.
    const pid_t wm = StartPlayer({}, FirstLine("command -v openbox"), {"DISPLAY=" + display});
    ASSERT_GT(wm, 0);
    const pid_t player = StartPlayer({Game.Folder()}, "", environment);
    ASSERT_GT(player, 0);
    // The search waits for the window to appear; timeout ends it after 20 seconds, leaving window
    // empty.
    window = X("timeout 20 xdotool search --sync --name 'Ball Meadow'");
    ASSERT_NE(window, "") << "the window never showed";
    // The keys name no window, so they reach whichever has the focus.
    X("xdotool windowactivate --sync " + window);
    Sleep(500);

    const QImage running = Ground("running");
    ASSERT_FALSE(running.isNull()) << "no picture of the window";
    Sleep(300);
    EXPECT_FALSE(Ground("moved") == running) << "the ball runs";
    Press("alt+p");
    Sleep(300);
    const QImage paused = Ground("paused");
    // Longer than the 300 ms in which the running ball was seen to move.
    Sleep(400);
    EXPECT_TRUE(Ground("still") == paused) << "paused, the room stands still";
    Press("alt+s");
    Sleep(200);
    EXPECT_TRUE(std::filesystem::exists(Game.Folder() + "/state1"));
    // The room runs on for 400 ms and is paused again away from the saved moment. Without this,
    // the last comparison would pass even if Alt+L did nothing.
    Press("alt+p");
    Sleep(400);
    Press("alt+p");
    Sleep(300);
    EXPECT_FALSE(Ground("later") == paused) << "after the second Alt+P it moved on";
    Press("alt+l");
    Sleep(300);
    // Taken 300 ms after the load, so the match also needs the loaded room to stand still.
    EXPECT_TRUE(Ground("loaded") == paused) << "Alt+L shows the room saved";

    kill(player, SIGTERM);
    const int status = WaitPlayer(player, 20000);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    kill(wm, SIGTERM);
    WaitPlayer(wm, 5000);
}

}  // namespace
