// Shared set-up of the fuzz targets.
#include "FuzzSupport.h"

#include <unistd.h>

#include <QGuiApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/Clock.h"
#include "platform/ScriptedDialogs.h"
#include "platform/SilentSound.h"
#include "runtime/Host.h"
#include "shell/GlobalUnit.h"
#include "shell/IOUnit.h"

namespace fs = std::filesystem;

namespace {

class QuietHost : public IGameHost {
public:
    void SetCaption(const std::string&) override {}
    void SetClientSize(int, int) override {}
    void PresentRoom(const Bitmap&) override {}
    void Stop() override {
        Running = false;
        Paused = false;
    }
    void ArmKillTimer() override {}
    void ShowGameInfo() override {}
    void SetCursorVisible(bool) override {}
    bool IsKeyHeld(int) override { return false; }
    void Synchronize(const std::function<void()>& fn) override { fn(); }
};

QuietHost host;
std::unique_ptr<ScriptedDialogs> dialogs;
ScriptedClock scriptedClock;
SilentWavePlayer wave;
SilentMediaPlayer media;
std::string folder;

}  // namespace

void SetUpFuzzing() {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "kessary_fuzz";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);

    const fs::path games = fs::temp_directory_path() / ("kessary-fuzz-" + std::to_string(getpid()));
    fs::create_directories(games / "Game");
    folder = (games / "Game").string() + "/";
    static fs::path scratch = games;
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(scratch, ec);
    });
    Services.Host = &host;
    Services.Clock = &scriptedClock;
    Services.Wave = &wave;
    Services.Media = &media;
    Services.Joystick = nullptr;
    ResetFuzzState();
}

void ResetFuzzState() {
    TheInstances.Clear();
    TheObjects.Clear();
    TheRooms.Clear();
    TheSounds.Clear();
    ClearStoredValues();
    TheGlobals = std::make_unique<CVariableList>();
    MouseX = MouseY = MouseButton = LastKeyPressed = KeyPressed = Score = 0;
    Running = true;
    Paused = false;
    CurrentRoom = NextRoom = 0;
    CellSize = 32;
    RoomWidth = RoomHeight = 15;
    GameSpeed = 20;
    RoomBitmap = std::make_unique<Bitmap>(RoomWidth * CellSize, RoomHeight * CellSize);
    GamesDir = fs::path(folder).parent_path().parent_path().string() + "/";
    GameName = "Game";
    Random.seed(1);
    dialogs = std::make_unique<ScriptedDialogs>();
    Services.Dialogs = dialogs.get();
}

std::string WriteGameFile(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = folder + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

void RemoveGameFile(const std::string& name) {
    std::error_code ec;
    fs::remove(folder + name, ec);
}
