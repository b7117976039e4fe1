// Loading a large game: 1000 objects with sprites, 100 rooms and 10000 actions (or a tenth
// as many rooms as objects, and ten actions an object, for other sizes).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/ScriptedDialogs.h"
#include "state/GameLoader.h"
#include "state/GameState.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the picture bytes and the line ends exactly as given. The stream closes on
// return, so the file is written out before anything loads it.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Lowest byte first: Le(822, 4), the file size in SpriteBmp, gives the bytes 36 03 00 00 in hex.
std::string Le(uint32_t v, int size) {
    std::string bytes;
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
    return bytes;
}

// A 16 x 16 24-bit bitmap: a square of colour on white, so it has a box to find.
std::string SpriteBmp(uint32_t colour) {
    // A row of 48 bytes is already a multiple of 4, as BMP rows must be, so no padding is written.
    constexpr int side = 16, rowBytes = side * 3, pixelBytes = rowBytes * side;
    std::string b = "BM" + Le(54 + pixelBytes, 4) + Le(0, 4) + Le(54, 4);
    b += Le(40, 4) + Le(side, 4) + Le(side, 4) + Le(1, 2) + Le(24, 2) + Le(0, 4) +
         Le(pixelBytes, 4) + Le(2835, 4) + Le(2835, 4) + Le(0, 4) + Le(0, 4);
    // The square covers x 3 to 12 and y 2 to 13. Its margins are equal on opposite sides, so the
    // bottom-up row order of a BMP makes no difference.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            b += (x > 2 && x < 13 && y > 1 && y < 14) ? Le(colour, 3) : Le(0xFFFFFF, 3);
    return b;
}

// The lines of one action: kind, whom it applies to, relative; two arguments; object.
void Action(std::vector<std::string>& lines, int kind, const std::string& arg1) {
    lines.push_back(std::to_string(kind) + " -1 0");
    lines.push_back(arg1);
    lines.push_back("");
    lines.push_back("1");
}

void ActionList(std::vector<std::string>& lines, const std::vector<std::string>& codes) {
    lines.push_back(std::to_string(codes.size()));
    for (const std::string& c : codes) Action(lines, 811, c);
}

// A game folder in the old objects layout: each object has ten actions of code across its
// create, step, collision and keyboard events and a meeting with its neighbour.
class LargeGame {
public:
    const int Objects, Rooms;

    // The max keeps one room when there are fewer than 10 objects: a count of 1000 gives 100
    // rooms, 10 gives 1 and 5 still gives 1.
    explicit LargeGame(int count) : Objects(count), Rooms(std::max(1, count / 10)) {
        std::random_device rd;
        base_ = fs::temp_directory_path() / ("kessary-bench-" + std::to_string(rd()));
        fs::create_directories(base_ / "Large");
        std::vector<std::string> objects{std::to_string(Objects)};
        for (int n = 1; n <= Objects; ++n) {
            objects.insert(objects.end(), {"", "object" + std::to_string(n), "0 1", ""});
            // The ten actions are 1 here, then 3, 2, 1, 1 and 2 in the lists below.
            ActionList(objects, {"begin count := 0; hdir := choose(-1, 1); vdir := 0 end"});
            objects.insert(objects.end(), {"", "0", "", "0", ""});
            ActionList(objects, {"count := count + 1",
                                 "if count > 20 then begin count := 0; hdir := -hdir end",
                                 "if x < 0 or x > room_width then hdir := -hdir"});
            objects.push_back("");
            ActionList(objects, {"begin hdir := -hdir; vdir := -vdir end",
                                 "score := score + " + std::to_string(n % 7)});
            objects.insert(objects.end(), {"", "0", ""});
            objects.push_back("37");
            ActionList(objects, {"x := x - 4"});
            objects.push_back("39");
            ActionList(objects, {"x := x + 4"});
            // The -1 ends the key numbers, as the one further down ends the objects met.
            objects.insert(objects.end(), {"-1", ""});
            // The last object wraps round to the first: of 1000, object 999 meets 1000 and object
            // 1000 meets 1.
            objects.push_back(std::to_string(n % Objects + 1));
            ActionList(objects,
                       {"if other.count > count then destroy(-1)", "global.met := global.met + 1"});
            objects.insert(objects.end(), {"-1", ""});
            // The unsigned product wraps at 32 bits and spreads the colours. The mask clears the
            // lowest bit of each channel, so no colour can equal 0xFFFFFF, the white around the
            // square, which would leave no box to find.
            WriteFile(base_ / "Large" / ("image" + std::to_string(n) + ".bmp"),
                      SpriteBmp(static_cast<uint32_t>(n * 2654435761u) & 0xFEFEFE));
        }
        // A fixed seed makes runs with the same standard library place the same instances.
        std::mt19937 random(5);
        std::uniform_int_distribution<int> column(0, 19), row(0, 14), object(1, Objects);
        std::vector<std::string> rooms{std::to_string(Rooms)};
        for (int r = 1; r <= Rooms; ++r) {
            // The closing 60 is the number of instance lines that follow and has to agree with the
            // loop below.
            rooms.insert(rooms.end(), {"room" + std::to_string(r), "0", "", "0", "0", "20", "",
                                       "20 16", "32", "60"});
            for (int i = 0; i < 60; ++i)
                rooms.push_back(std::to_string(column(random)) + " " + std::to_string(row(random)) +
                                " " + std::to_string(object(random)));
            rooms.push_back("");
        }
        WriteLines("objects", objects);
        WriteLines("rooms", rooms);
        WriteLines("sounds", {"0"});
    }
    // With an error code, a folder that cannot be removed does not throw a filesystem error out of
    // the destructor.
    ~LargeGame() {
        std::error_code ec;
        fs::remove_all(base_, ec);
    }
    std::string Folder() const { return (base_ / "Large").string(); }

private:
    void WriteLines(const std::string& name, const std::vector<std::string>& lines) const {
        std::string text;
        for (const std::string& line : lines) text += line + "\r\n";
        WriteFile(base_ / "Large" / name, text);
    }
    fs::path base_;
};

void LoadLargeGame(benchmark::State& state) {
    LargeGame game(static_cast<int>(state.range(0)));
    ScriptedDialogs dialogs;
    Services.Dialogs = &dialogs;
    for (auto _ : state) {
        // Each pass starts from an empty state; this is inside the timed loop, so freeing the
        // previous load is part of the figure.
        State = GameState{};
        SetGameFolder(game.Folder());
        LoadGame();
        benchmark::DoNotOptimize(State.Loaded.TheObjects.Count());
    }
    // Only the last load is checked, after timing; a short count reports an error in place of a
    // time.
    if (State.Loaded.TheObjects.Count() != game.Objects ||
        State.Loaded.TheRooms.Count() != game.Rooms)
        state.SkipWithError("the generated game did not load whole");
    // Services points at the local dialogs, so it is reset before they go out of scope.
    State = GameState{};
    Services = GameServices{};
}
BENCHMARK(LoadLargeGame)->ArgNames({"objects"})->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
