// The shared test fixture.
#include "support/GameFixture.h"

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/StopFlag.h"
#include "runtime/RunThread.h"
#include "runtime/WorldBuiltins.h"
#include "state/GameState.h"
#include "support/FileText.h"

namespace fs = std::filesystem;

// Builds and clears the surroundings of each test: a temporary game folder, a fresh State, and
// Services pointing at the fixture's fakes. FreshGameState replaces the whole State, so UseFolder
// and other settings have to come after it. Services holds plain pointers to the fixture's
// members, so TearDown resets it before they are destroyed. Stopping the fake host ends the play
// and terminates the run thread, if there is one.
void FakeHost::Stop() {
    ++Stops;
    State.Play.Running = false;
    State.Play.Paused = false;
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
    // Removes the base folder, so files written beside the game folder through "../" go too. The
    // error code keeps a failure from throwing out of the destructor.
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
    return ReadFile(fs::path(Folder()) / name);
}

void FreshGameState() {
    State = GameState{};
    State.Play.TheGlobals = std::make_unique<CVariableList>();
    State.Play.Random.seed(1);
}

void GameFixture::SetUp() {
    FreshGameState();
    ClearStop();
    RegisterWorldBuiltins();
    Services.Host = &Host;
    Services.Dialogs = Dialogs.get();
    Services.Clock = &Clock;
    Services.Wave = &Wave;
    Services.Media = &Media;
    Services.Joystick = nullptr;
}

void GameFixture::TearDown() {
    TheRunThread.reset();
    FreshGameState();
    Services = GameServices{};
}

void GameFixture::UseFolder() const {
    State.Loaded.GamesDir = Game.Games();
    State.Loaded.GameName = Game.Name();
}

void GameFixture::Answers(std::vector<std::string> answers) {
    Dialogs = std::make_unique<ScriptedDialogs>(std::move(answers));
    // The assignment above destroyed the object this pointer referred to, and its log with it.
    Services.Dialogs = Dialogs.get();
}
