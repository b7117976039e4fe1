// Choosing and loading the game folder.
#include "state/GameLoader.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "formats/PictureFormats.h"
#include "platform/Bitmap.h"
#include "platform/Files.h"
#include "platform/TextFile.h"
#include "state/GameState.h"

namespace {

// A needed game file; a name that resolves outside the folder counts as missing.
std::string NeededFile(const std::string& name) {
    std::string path = State.Loaded.Path(name);
    if (path.empty()) throw IOError(2, State.Loaded.Folder() + "/" + name);
    return path;
}

// The game's own name for a file path inside the game folder.
std::string InGame(const std::string& path) {
    const std::string folder = State.Loaded.Folder() + "/";
    return path.compare(0, folder.size(), folder) == 0 ? path.substr(folder.size()) : path;
}

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

void CheckPlayable(const std::string& roomsPath, LoadMode mode) {
    if (State.Loaded.TheRooms.Count() == 0)
        throw GameError(roomsPath, "the game has no room to play");
    // Every play starts in room 1; any other room is looked at only if the play enters it.
    const std::string firstRoom = RoomSizeProblem(1);
    if (!firstRoom.empty()) throw GameError(roomsPath, firstRoom);
    for (int32_t r = 1; r <= State.Loaded.TheRooms.Count(); ++r) {
        const CRoom& room = State.Loaded.TheRooms.Get(r);
        for (int32_t i = 0; i < room.InstanceCount; ++i) {
            if (State.Loaded.TheObjects.Valid(room.ObjectNumber[i])) continue;
            // A check names it with the game's other problems; a play refuses the game.
            if (mode == LoadMode::Check) continue;
            throw GameError(roomsPath,
                            "room " + std::to_string(r) + " " + Quoted(room.Name) + ", placement " +
                                std::to_string(i + 1) + " at cell (" +
                                std::to_string(room.CellX[i]) + ", " +
                                std::to_string(room.CellY[i]) + ") names object " +
                                std::to_string(room.ObjectNumber[i]) + ", but the game has " +
                                std::to_string(State.Loaded.TheObjects.Count()) + " objects");
        }
    }
}

}  // namespace

std::vector<std::string> GamesFolderCandidates() {
    return {ExecutableFolder() + "Games/", UserDataFolder() + "Games/", InstalledGamesFolder()};
}

void SetUpGameFolder() {
    const std::vector<std::string> candidates = GamesFolderCandidates();
    auto holdsGame = [](const std::string& folder) { return !ListSubFolders(folder).empty(); };
    auto found = std::find_if(candidates.begin(), candidates.end(), holdsGame);
    State.Loaded.GamesDir = found != candidates.end() ? *found : candidates.front();
    // Games/ is made beside a copy of the player that has nowhere else to look, never in a
    // folder it cannot write, nor beside an installed player.
    auto exists = [](const std::string& folder) { return DirectoryExists(folder); };
    if (std::none_of(candidates.begin(), candidates.end(), exists) &&
        IsWritableFolder(ExecutableFolder()))
        CreateFolders(State.Loaded.GamesDir);
    State.Loaded.GameName = "New Game";
    State.Loaded.TheRooms.Clear();
    State.Loaded.TheObjects.Clear();
    State.Loaded.TheSounds.Clear();
    State.Room.TheInstances.Clear();
    State.Loaded.GameChanged = false;
}

void SetGameFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    std::string full = fs::absolute(fs::path(folder)).lexically_normal().string();
    while (full.size() > 1 && full.back() == '/') full.pop_back();
    fs::path path(full);
    State.Loaded.GamesDir = path.parent_path().string();
    if (State.Loaded.GamesDir.empty() || State.Loaded.GamesDir.back() != '/')
        State.Loaded.GamesDir += '/';
    State.Loaded.GameName = path.filename().string();
}

std::string GameFolderProblem(const std::string& folder) {
    if (!DirectoryExists(folder))
        return FileExists(folder) ? "it is a file, not a game folder" : "there is no such folder";
    const std::string objects = GameFilePath(folder, "objects");
    if (objects.empty() || !IsRegularFile(objects))
        return "it is not a game (it has no objects file)";
    return "";
}

bool ChooseGame() {
    // The list box the original took the game from shows every folder in brackets, the
    // folder itself and its parent included, and sorts them all ignoring case. A name
    // starting with punctuation can thus sort before "[.]" and "[..]" and shift which
    // folder stands at position 2.
    std::vector<std::string> entries = {"[.]", "[..]"};
    for (const std::string& name : ListSubFolders(State.Loaded.GamesDir))
        entries.push_back("[" + name + "]");
    std::stable_sort(
        entries.begin(), entries.end(),
        [](const std::string& a, const std::string& b) { return LowerCase(a) < LowerCase(b); });
    if (entries.size() < 3) return false;
    auto nameOf = [](const std::string& entry) { return entry.substr(1, entry.size() - 2); };
    auto real = [&](const std::string& entry) {
        const std::string name = nameOf(entry);
        return name != "." && name != "..";
    };
    // Playing the games folder itself or its parent is never meant: then the first real
    // game folder in the list is played.
    const std::string& entry =
        real(entries[2]) ? entries[2] : *std::find_if(entries.begin(), entries.end(), real);
    State.Loaded.GameName = nameOf(entry);
    return true;
}

std::string RoomSizeProblem(int32_t r) {
    const CRoom& room = State.Loaded.TheRooms.Get(r);
    const int64_t width = int64_t{room.Width} * room.CellSize;
    const int64_t height = int64_t{room.Height} * room.CellSize;
    auto fits = [](int64_t side) { return side >= 1 && side <= Bitmap::MaxSide; };
    if (fits(width) && fits(height) && width * height <= Bitmap::MaxPixels) return "";
    return "room " + std::to_string(r) + " " + Quoted(room.Name) + " is " + std::to_string(width) +
           " x " + std::to_string(height) + " pixels (" + std::to_string(room.Width) + " x " +
           std::to_string(room.Height) + " cells of " + std::to_string(room.CellSize) +
           "); each side must be 1 to " + std::to_string(Bitmap::MaxSide) +
           " pixels and the room at most " + std::to_string(Bitmap::MaxPixels) + " pixels";
}

std::string BackgroundProblem(int32_t r, const std::string& why) {
    const CRoom& room = State.Loaded.TheRooms.Get(r);
    return "room " + std::to_string(r) + " " + Quoted(room.Name) + ": background " +
           InGame(room.BackFile) + " cannot be shown: " + why;
}

namespace {

// A check names every background that cannot be decoded; a play finds out when the room
// starts (RoomStart decodes it then anyway).
void CheckBackgrounds() {
    for (int32_t r = 1; r <= State.Loaded.TheRooms.Count(); ++r) {
        const CRoom& room = State.Loaded.TheRooms.Get(r);
        if (room.BackKind != 1 || !FileExists(room.BackFile)) continue;
        std::string why;
        if (!LoadPicture(room.BackFile, 0xFFFFFF, &why))
            State.Loaded.Problems.push_back(BackgroundProblem(r, why));
    }
}

}  // namespace

void LoadGame(LoadMode mode) {
    const std::string folder = State.Loaded.Folder();
    State.Loaded.Problems.clear();
    State.Loaded.TheObjects.LoadFromFile(NeededFile("objects"), folder, &State.Loaded.Problems);
    const std::string roomsPath = NeededFile("rooms");
    State.Loaded.TheRooms.LoadFromFile(roomsPath, folder);
    State.Loaded.TheSounds.LoadFromFile(NeededFile("sounds"), folder);
    State.Loaded.GameChanged = false;
    CheckPlayable(roomsPath, mode);
    if (mode == LoadMode::Check) CheckBackgrounds();
}
