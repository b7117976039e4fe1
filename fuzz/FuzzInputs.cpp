// What each fuzz target does with one input, from memory: no file is written or read.
#include "FuzzInputs.h"

#include <unistd.h>

#include <QTextCursor>
#include <QTextDocument>
#include <filesystem>
#include <memory>
#include <string>

#include "formats/PictureFormats.h"
#include "formats/RtfReader.h"
#include "game/Instance.h"
#include "game/Sprite.h"
#include "lang/Tokens.h"
#include "platform/Bitmap.h"
#include "platform/Clock.h"
#include "platform/Host.h"
#include "platform/ScriptedDialogs.h"
#include "platform/SilentSound.h"
#include "platform/TextFile.h"
#include "script/Interpreter.h"
#include "session/Snapshot.h"
#include "session/StateFile.h"
#include "state/GameState.h"
#include "state/HighScores.h"
#include "state/StoredValues.h"

namespace {

class QuietHost : public IGameHost {
public:
    void SetCaption(const std::string&) override {}
    void SetClientSize(int, int) override {}
    void PresentRoom(Bitmap&) override {}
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

// A fresh game state and fresh silent services for one input, given back on the way out.
// The game folder does not exist: nothing an input does can read a file of an earlier one
// or write one (scores and stored values are not saved for a missing folder).
class FuzzGame {
public:
    FuzzGame() : saved_(Services) {
        State = GameState{};
        State.Play.TheGlobals = std::make_unique<CVariableList>();
        State.Play.Random.seed(1);
        State.Play.Running = true;
        State.Loaded.GamesDir =
            (std::filesystem::temp_directory_path() / ("kessary-fuzz-" + std::to_string(getpid())))
                .string() +
            "/";
        State.Loaded.GameName = "Game";
        // A small room: a bitmap this size stays clear of the allocator's slow large blocks.
        State.Room.RoomWidth = State.Room.RoomHeight = 4;
        State.Room.RoomBitmap =
            std::make_unique<Bitmap>(State.Room.RoomWidth * State.Room.CellSize,
                                     State.Room.RoomHeight * State.Room.CellSize);
        Services = GameServices{&host_, &dialogs_, &wave_, &media_, &clock_, nullptr};
    }
    ~FuzzGame() {
        State = GameState{};
        Services = saved_;
    }
    FuzzGame(const FuzzGame&) = delete;
    FuzzGame& operator=(const FuzzGame&) = delete;

private:
    GameServices saved_;
    QuietHost host_;
    ScriptedDialogs dialogs_;
    SilentWavePlayer wave_;
    SilentMediaPlayer media_;
    ScriptedClock clock_;
};

std::string Bytes(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// A loop statement anywhere in the code.
bool HasLoop(const CTokenList& tokens) {
    for (int32_t i = 1; i <= tokens.Count(); ++i)
        if (tokens.Get(i).Kind == tkWhile || tokens.Get(i).Kind == tkRepeat) return true;
    return false;
}

// The fuzz game's one object, "ball", and one sound, "s".
void AddBallAndSound() {
    auto object = std::make_unique<CObject>();
    object->Name = "ball";
    object->Active = true;
    State.Loaded.TheObjects.Items.push_back(std::move(object));
    auto sound = std::make_unique<CSound>();
    // Not = "s": GCC 12 warns falsely (-Wrestrict) of the copy it inlines for a 1-character text.
    sound->Name = std::string(1, 's');
    State.Loaded.TheSounds.Items.push_back(std::move(sound));
}

}  // namespace

void LoaderInput(const uint8_t* data, size_t size) {
    if (size == 0) return;
    static const char* const files[] = {"objects", "rooms", "sounds", "iodata", "values", "scores"};
    const size_t which = data[0] % (sizeof files / sizeof *files);
    FuzzGame game;
    TextReader f = TextReader::FromBytes(Bytes(data + 1, size - 1), files[which]);
    const std::string folder = State.Loaded.Folder();
    try {
        switch (which) {
            case 0:
                State.Loaded.TheObjects.Load(f, folder);
                break;
            case 1:
                State.Loaded.TheRooms.Load(f, folder);
                break;
            case 2:
                State.Loaded.TheSounds.Load(f, folder);
                break;
            case 3:
                ReadStoredValues(f);
                break;
            case 4:
                ReadOldValues(f);
                break;
            case 5:
                State.HighScores.SetDefaults();
                ReadHighScores(f);
                break;
        }
    } catch (const IOError&) {
    } catch (const GameError&) {
    }
}

void PictureInput(const uint8_t* data, size_t size) {
    if (size == 0) return;
    static const char* const names[] = {"image1.gif", "image1.bmp", "image1.ico"};
    const std::string name = names[data[0] % 3];
    const bool background = data[0] / 3 % 2 == 1;
    const std::string bytes = Bytes(data + 1, size - 1);
    FuzzGame game;
    if (background) {
        DecodePicture(bytes, name);
        return;
    }
    try {
        CImage image;
        image.LoadFromBytes(bytes, name);
    } catch (const IOError&) {
    }
}

void RtfInput(const uint8_t* data, size_t size) {
    QTextDocument document;
    QTextCursor cursor(&document);
    ReadRtf(Bytes(data, size), cursor);
}

void ScriptInput(const uint8_t* data, size_t size) {
    const std::string code = Bytes(data, size);
    CTokenList tokens;
    tokens.Scan(code);
    if (HasLoop(tokens)) return;
    FuzzGame game;
    // One object, two live instances of it: names like ball.x, forall and the instance
    // commands have something to reach.
    AddBallAndSound();
    CInstance& self = AddInstance(1, 32, 32);
    CInstance& other = AddInstance(1, 64, 0);
    RunCode(self, other, tokens, code);
    State.Play.Running = true;
    EvaluateExpression(self, other, tokens, code);
}

void StateInput(const uint8_t* data, size_t size) {
    if (size == 0) return;
    FuzzGame game;
    AddBallAndSound();
    State.Loaded.TheRooms.Items.push_back(std::make_unique<CRoom>());
    const std::string bytes = Bytes(data + 1, size - 1);
    Snapshot s;
    std::string why;
    const bool read =
        data[0] % 2 == 0 ? UnpackState(bytes, GameFingerprint(), s, why) : DecodeSnapshot(bytes, s);
    if (read) ApplySnapshot(s);
}
