// Fuzzes the text-file reader through the game files' loaders: the first byte picks the
// file, the rest is its content.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "platform/TextFile.h"
#include "state/GlobalUnit.h"
#include "state/IOUnit.h"
#include "state/ScoreUnit.h"

// Set-up runs once, before the first input. Each input then goes through one cycle: clear the
// shared state, write the bytes out as a game file, let one loader read it, remove the file and
// clear the state again.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetUpFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The selector byte must exist, and size - 1 below would wrap around at zero.
    if (size == 0) return 0;
    static const char* const files[] = {"objects", "rooms", "sounds", "iodata", "values", "scores"};
    // A first byte of 8 gives 8 % 6 = 2, sounds; the case numbers below follow the order of this
    // list.
    const size_t which = data[0] % (sizeof files / sizeof *files);
    ResetFuzzState();
    const std::string path = WriteGameFile(files[which], data + 1, size - 1);
    // These two error types count as an ordinary refusal of a broken file; any other exception
    // escapes and stops the fuzzer as a finding.
    try {
        switch (which) {
            case 0:
                State.Loaded.TheObjects.LoadFromFile(path, State.Loaded.Folder());
                break;
            case 1:
                State.Loaded.TheRooms.LoadFromFile(path, State.Loaded.Folder());
                break;
            case 2:
                State.Loaded.TheSounds.LoadFromFile(path, State.Loaded.Folder());
                break;
            case 3:
                ReadStoredValues();
                break;
            case 4:
                ReadOldValuesFile();
                break;
            case 5:
                LoadHighScores();
                break;
        }
    } catch (const IOError&) {
    } catch (const GameError&) {
    }
    // Reached after a caught error too, so no input leaves its file to the next.
    RemoveGameFile(files[which]);
    ResetFuzzState();
    return 0;
}
