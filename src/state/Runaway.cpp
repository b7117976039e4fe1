// A game that runs away with the player.
#include "state/Runaway.h"

#include <cstdio>
#include <new>
#include <string>

#include "platform/Host.h"
#include "state/ErrorReport.h"
#include "state/GameState.h"

namespace {

void Halt(const std::string& message) {
    std::fprintf(stderr, "kessary: %s\n", message.c_str());
    ReportError(message, true);
    Services.Host->Stop();
}

}  // namespace

void CheckInstanceRoom() {
    if (State.Room.TheInstances.Count < MaxInstances) return;
    throw GameHalt("The game made more than " + std::to_string(MaxInstances) +
                   " instances in one room: it ends here.");
}

void RunGuarded(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const GameHalt& e) {
        Halt(e.what());
    } catch (const std::bad_alloc&) {
        const int32_t count = State.Room.TheInstances.Count;
        // Nothing runs any more that could hold one of them: freeing them first leaves memory
        // for the message and for the game's end.
        State.Room.TheInstances.Clear();
        ++State.Room.InstanceChanges;
        try {
            Halt("The player ran out of memory with " + std::to_string(count) +
                 " instances in the room: the game ends here.");
        } catch (const std::bad_alloc&) {
            std::fputs("kessary: the player ran out of memory: the game ends here\n", stderr);
            Services.Host->Stop();
        }
    }
}
