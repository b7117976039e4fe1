// The game state.
#include "state/GameState.h"

#include "platform/Files.h"
#include "state/Runaway.h"

// Holds the shared game state and the helpers that work on it.
GameState State;

std::string LoadedGame::Path(const std::string& fileName) const {
    return GameFilePath(Folder(), fileName);
}

double RandomUnit() {
    return std::generate_canonical<double, 53>(State.Play.Random);
}

CInstance& AddInstance(int32_t objectNumber, double x, double y) {
    // This throws at the instance limit, so it comes before the counter and list change.
    CheckInstanceRoom();
    ++State.Room.InstanceChanges;
    return State.Room.TheInstances.Add(State.Loaded.TheObjects.Get(objectNumber), objectNumber, x,
                                       y);
}
