// The shared test fixture.
#include "support/GameFixture.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "runtime/RunUnit.h"
#include "shell/GlobalUnit.h"

namespace fs = std::filesystem;

void FakeHost::Stop() {
    ++Stops;
    Running = false;
    Paused = false;
    if (TheRunThread) TheRunThread->Terminate();
}

TempGameFolder::TempGameFolder() {
    std::random_device rd;
    fs::path base = fs::temp_directory_path() / ("kessary-test-" + std::to_string(rd()));
    fs::create_directories(base / name_);
    games_ = base.string() + "/";
}

TempGameFolder::~TempGameFolder() {
    std::error_code ec;
    fs::remove_all(games_, ec);
}

void TempGameFolder::Write(const std::string& name, const std::string& content, bool raw) const {
    fs::path p = fs::path(Folder()) / name;
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    if (raw) {
        out << content;
        return;
    }
    for (char c : content) {
        if (c == '\n')
            out << "\r\n";
        else
            out << c;
    }
}

std::string TempGameFolder::Read(const std::string& name) const {
    std::ifstream in(fs::path(Folder()) / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void ResetGameState() {
    TheInstances.Clear();
    TheObjects.Clear();
    TheRooms.Clear();
    TheSounds.Clear();
    MouseX = MouseY = MouseButton = LastKeyPressed = KeyPressed = Score = 0;
    TheGlobals = std::make_unique<CVariableList>();
    Running = false;
    Paused = false;
    CurrentRoom = NextRoom = 0;
    CellSize = 32;
    RoomWidth = RoomHeight = 15;
    GameSpeed = 20;
    BackColor = BackKind = BackMode = 0;
    BackHSpeed = BackVSpeed = BackX = BackY = 0;
    BackTileWidth = BackTileHeight = 0;
    GameChanged = false;
    GamesDir.clear();
    GameName = "New Game";
    RoomBitmap.reset();
    Random.seed(1);
}

void GameFixture::SetUp() {
    ResetGameState();
    Services.Host = &Host;
    Services.Dialogs = Dialogs.get();
    Services.Clock = &Clock;
    Services.Wave = &Wave;
    Services.Media = &Media;
    Services.Joystick = nullptr;
}

void GameFixture::TearDown() {
    ResetGameState();
    Services = GameServices{};
}

void GameFixture::UseFolder() const {
    GamesDir = Game.Games();
    GameName = Game.Name();
}

void GameFixture::Answers(std::vector<std::string> answers) {
    Dialogs = std::make_unique<ScriptedDialogs>(std::move(answers));
    Services.Dialogs = Dialogs.get();
}
