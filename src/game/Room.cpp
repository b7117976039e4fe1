// Rooms (levels) and the rooms file.
#include "game/Room.h"

#include "game/CountedFile.h"
#include "platform/Files.h"
#include "platform/TextFile.h"

// Reads a room's settings and object placements from a line-based text reader. Read calls Reset
// first, so fields the file omits hold defaults and nothing is left from an earlier read. The
// fields then come in a fixed order with NextLine marking each line's end, so an added or dropped
// call shifts everything after it. Both list loaders end in ReadCountedFile, one opening the file
// itself and the other using a reader it is given.
void CRoom::Reset() {
    Name = "<new>";
    BackColor = 12632256;
    BackKind = 0;
    BackFile.clear();
    BackMode = 0;
    BackHSpeed = 0;
    BackVSpeed = 0;
    Speed = 20;
    Width = 15;
    Height = 15;
    CellSize = 32;
    InstanceCount = 0;
    CellX.clear();
    CellY.clear();
    ObjectNumber.clear();
}

void CRoom::Read(TextReader& f, const std::string& gameFolder) {
    Reset();
    Name = f.ReadText();
    f.NextLine();
    BackColor = f.ReadInteger();
    f.NextLine();
    BackFile = f.ReadText();
    f.NextLine();
    BackKind = f.ReadInteger();
    f.NextLine();
    BackMode = f.ReadInteger();
    f.NextLine();
    // These two lines are in the file only for mode 2; reading them for another mode would take
    // the lines of later fields.
    if (BackMode == 2) {
        BackHSpeed = f.ReadInteger();
        f.NextLine();
        BackVSpeed = f.ReadInteger();
        f.NextLine();
    }
    if (!BackFile.empty()) BackFile = GameFilePath(gameFolder, BackFile);
    if (!FileExists(BackFile)) BackKind = 0;
    Speed = f.ReadInteger();
    f.NextLine();
    // Passes over one line whose content is not used.
    f.NextLine();
    Width = f.ReadInteger();
    Height = f.ReadInteger();
    f.NextLine();
    CellSize = f.ReadInteger();
    f.NextLine();
    int32_t count = f.ReadInteger();
    f.NextLine();
    f.CheckCount(count, "placements");
    // A negative count is stored as 0, matching the loop below, which then adds nothing.
    InstanceCount = count < 0 ? 0 : count;
    // The three lists grow together, so one index describes one placement.
    for (int32_t i = 0; i < count; ++i) {
        CellX.push_back(f.ReadInteger());
        CellY.push_back(f.ReadInteger());
        ObjectNumber.push_back(f.ReadInteger());
        f.NextLine();
    }
    f.NextLine();
}

void CRoomList::LoadFromFile(const std::string& path, const std::string& gameFolder) {
    TextReader f(path);
    Load(f, gameFolder);
}

void CRoomList::Load(TextReader& f, const std::string& gameFolder) {
    ReadCountedFile(Items, f, gameFolder, "rooms");
}
