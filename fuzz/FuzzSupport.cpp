// Shared set-up of the fuzz targets.
#include "FuzzSupport.h"

#include <unistd.h>

#include <QGuiApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/Clock.h"
#include "platform/Host.h"
#include "platform/ScriptedDialogs.h"
#include "platform/SilentSound.h"
#include "runtime/WorldBuiltins.h"
#include "state/GlobalUnit.h"

namespace fs = std::filesystem;

namespace {

class QuietHost : public IGameHost {
public:
    void SetCaption(const std::string&) override {}
    void SetClientSize(int, int) override {}
    void PresentRoom(const Bitmap&) override {}
    void Stop() override {
        State.Play.Running = false;
        State.Play.Paused = false;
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
    RegisterWorldBuiltins();
    ResetFuzzState();
}

void ResetFuzzState() {
    State = GameState{};
    State.Play.TheGlobals = std::make_unique<CVariableList>();
    State.Play.Running = true;
    // A small room: a room's bitmap is made for every input, and its pages cost.
    State.Room.RoomBitmap = std::make_unique<Bitmap>(128, 128);
    State.Loaded.GamesDir = fs::path(folder).parent_path().parent_path().string() + "/";
    State.Loaded.GameName = "Game";
    State.Play.Random.seed(1);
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
