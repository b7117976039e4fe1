// Where the game's saves are read and written.
#include "state/Saves.h"

#include "platform/AtomicFile.h"
#include "platform/Files.h"
#include "platform/Notices.h"
#include "platform/SaveFolder.h"
#include "platform/ShownText.h"
#include "platform/TextFile.h"
#include "state/GameState.h"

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
    // The window's overlay and stderr take UTF-8; a folder's name may be Windows-1252.
    Notice(ShownText(place.Notice()));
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

namespace {

// Whether a save the game folder did not take goes to the user's folder: always when the
// folder refused it or may not be written; after a failure of the device only when the user's
// folder lies on another one, where it may well succeed.
bool GoesToUserFolder(FileReplaced::Outcome result, const SavePlace& place) {
    return result != FileReplaced::Outcome::Failed ||
           !OnSameDevice(place.UserFolder, place.GameFolder);
}

}  // namespace

void WriteSave(const std::string& name, const std::function<void(const std::string&)>& write) {
    SavePlace& place = Place();
    if (!place.InUserFolder) {
        const std::string path = State.Loaded.Path(name);
        std::string why;
        if (path.empty()) {
            const std::string named = place.GameFolder + "/" + name;
            const std::string reason =
                "cannot be written: it is a link leading out of the game folder";
            if (place.UserFolder.empty()) throw IOError(5, named, reason);
            why = named + " " + reason;
        } else {
            try {
                write(path);
                return;
            } catch (const WriteError& e) {
                if (place.UserFolder.empty() || !GoesToUserFolder(e.Result, place)) throw;
                why = e.what();
            }
        }
        if (!CreateFolders(place.UserFolder)) throw IOError(5, place.UserFolder);
        place.InUserFolder = true;
        place.FirstUse = true;
        place.Why = why;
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
