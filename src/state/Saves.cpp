// Where the game's saves are read and written.
#include "state/Saves.h"

#include <cstdio>

#include "platform/Files.h"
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

// Once per game on stderr and, before or during the play (not while it ends), in a box.
void Announce(SavePlace& place, bool box) {
    if (!place.FirstUse) return;
    place.FirstUse = false;
    const std::string notice = place.Notice();
    std::fprintf(stderr, "kessary: %s\n", ShownText(notice).c_str());
    if (box) Services.Dialogs->Message(ShownInDialog(notice));
}

}  // namespace

void ChooseSaves() {
    State.Loaded.Saves = ChooseSavePlace(State.Loaded.Folder());
    Announce(State.Loaded.Saves, true);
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
        Announce(place, State.Play.Running);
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
