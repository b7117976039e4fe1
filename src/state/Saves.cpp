// Where the game's saves are read and written.
#include "state/Saves.h"

#include "platform/Files.h"
#include "platform/Notices.h"
#include "platform/SaveFolder.h"
#include "platform/TextFile.h"
#include "state/GlobalUnit.h"

namespace {

SavePlace& Place() {
    SavePlace& place = State.Loaded.Saves;
    if (place.GameFolder.empty()) place.GameFolder = State.Loaded.Folder();
    return place;
}

// Once per game, as a notice: no box stops the player before or during the play.
void Announce(SavePlace& place) {
    if (!place.FirstUse) return;
    place.FirstUse = false;
    Notice(place.Notice());
}

}  // namespace

void ChooseSaves() {
    State.Loaded.Saves = ChooseSavePlace(State.Loaded.Folder());
    Announce(State.Loaded.Saves);
}

std::string SaveReadPath(const std::string& name) {
    const SavePlace& place = Place();
    if (place.InUserFolder) {
        const std::string path = place.UserFolder + "/" + name;
        if (FileExists(path)) return path;
    }
    return State.Loaded.Path(name);
}

void WriteSave(const std::string& name, const std::function<void(const std::string&)>& write) {
    SavePlace& place = Place();
    if (!place.InUserFolder) {
        try {
            write(State.Loaded.Path(name));
            return;
        } catch (const IOError&) {
            // Only a folder that cannot be written moves; any other failure is the save's own.
            if (place.UserFolder.empty() || CanWriteFolder(place.GameFolder)) throw;
        }
        const bool existed = DirectoryExists(place.UserFolder);
        if (!existed && !CreateFolders(place.UserFolder)) throw IOError(5, place.UserFolder);
        place.InUserFolder = true;
        place.FirstUse = !existed;
        Announce(place);
    }
    write(place.UserFolder + "/" + name);
}

std::string KeepDamagedSave(const std::string& message, const std::string& path,
                            const std::string& separator) {
    if (path.empty() || !FileExists(path)) return message;
    const KeptFile kept = KeepDamaged(path);
    if (!kept.Error.empty())
        return message + separator + "The damaged file could not be kept: " + kept.Error + ".";
    return message + separator + "The damaged file was kept as " + kept.Path + ".";
}
