// Objects (the definitions instances are made from) with their event slots.
#include "game/GameObject.h"

#include <filesystem>

#include "platform/Files.h"
#include "platform/TextFile.h"

namespace {

// Far beyond any real slot (keys end at 137, objects are few), and small enough that
// growing Events to it costs little.
constexpr int64_t kMaxSlot = 100000;
// Every slot up to the highest one read is a list; a hostile file must not make millions.
constexpr int64_t kMaxSlotsPerFile = 2000000;
// The code of the draw event among the old layout's keyboard sections.
constexpr int32_t kOldDrawCode = 128;

}  // namespace

void CObject::Reset() {
    Name = "<new>";
    Image = std::make_unique<CImage>();
    SpriteFile.clear();
    BoxLeft = 0;
    BoxRight = 0;
    BoxTop = 0;
    BoxBottom = 0;
    Solid = true;
    Active = false;
    CollisionFlag = 0;
    Events.clear();
}

CActionList& CObject::GetEvent(int32_t slot) {
    while (static_cast<int64_t>(Events.size()) <= slot)
        Events.push_back(std::make_unique<CActionList>());
    return *Events[slot];
}

CActionList& CObject::ObjectCollisionEvent(int32_t n) {
    CActionList& list = GetEvent(n + evObjectCollisionBase);
    CollisionFlag = -1;
    return list;
}

bool CObject::HasObjectCollisionEvents() {
    if (CollisionFlag == -1) {
        CollisionFlag = 0;
        for (size_t s = evObjectCollisionBase; s < Events.size(); ++s)
            if (Events[s]->Count() > 0) {
                CollisionFlag = 1;
                break;
            }
    }
    return CollisionFlag == 1;
}

void CObject::LoadSprite(int32_t number, bool tryBitmap, ObjectsLoad& load) {
    const std::string base = "image" + std::to_string(number);
    SpriteFile = GameFilePath(load.GameFolder, base + ".gif");
    if (tryBitmap && !FileExists(SpriteFile)) {
        const std::string bitmap = GameFilePath(load.GameFolder, base + ".bmp");
        if (FileExists(bitmap)) SpriteFile = bitmap;
    }
    std::string why;
    try {
        Image->LoadFromFile(SpriteFile, &why);
    } catch (const IOError& e) {
        if (why.empty()) throw;
        // Read but not decodable: the object goes on without a sprite, and the player is told.
        Image->Clear();
        load.Problems.push_back("object " + std::to_string(number) + " \"" + Name + "\": sprite " +
                                std::filesystem::path(SpriteFile).filename().string() +
                                " cannot be shown: " + why);
    }
    Image->GetBoundingBox(BoxLeft, BoxRight, BoxBottom, BoxTop);
}

void CObject::ReadOld(TextReader& f, int32_t number, ObjectsLoad& load) {
    Reset();
    f.NextLine();
    Name = f.ReadText();
    f.NextLine();
    LoadSprite(number, true, load);
    ReadFlags(f);
    if (!Active) {
        f.NextLine();
        return;
    }
    for (int32_t slot : {evCreate, evDestroy, evAlarm, evStep, evCollision, evMouse}) {
        f.NextLine();
        GetEvent(slot).Read(f);
    }
    f.NextLine();
    // The original loops until a negative number; at the end of the file every read gives
    // 0, so the end of the file ends the sections too.
    while (!f.AtEnd()) {
        int32_t code = f.ReadInteger();
        if (code < 0) break;
        if (code == kOldDrawCode)
            DrawEvent().Read(f);
        else
            GetEvent(CheckSlot(f, load, number, int64_t{code} + evKeyBase)).Read(f);
    }
    f.NextLine();
    f.NextLine();
    CollisionFlag = 0;
    while (!f.AtEnd()) {
        int32_t other = f.ReadInteger();
        if (other < 0) break;
        CheckSlot(f, load, number, int64_t{other} + evObjectCollisionBase);
        ObjectCollisionEvent(other).Read(f);
    }
    f.NextLine();
    f.NextLine();
}

void CObject::Read(TextReader& f, int32_t version, int32_t number, ObjectsLoad& load) {
    Reset();
    CollisionFlag = -1;
    Name = f.ReadText();
    f.NextLine();
    LoadSprite(number, false, load);
    ReadFlags(f);
    if (Active || version == 14) {
        while (!f.AtEnd()) {
            int32_t slot = f.ReadInteger();
            if (slot < 0) {
                f.NextLine();
                break;
            }
            GetEvent(CheckSlot(f, load, number, slot)).Read(f);
        }
    }
    f.NextLine();
}

int32_t CObject::CheckSlot(const TextReader& f, ObjectsLoad& load, int32_t number,
                           int64_t slot) const {
    const std::string where = "object " + std::to_string(number) + ": event slot ";
    if (slot > kMaxSlot)
        throw GameError(f.Path(), where + std::to_string(slot) + " is beyond the limit " +
                                      std::to_string(kMaxSlot));
    const int64_t growth = slot + 1 - static_cast<int64_t>(Events.size());
    if (growth > 0) load.SlotsMade += growth;
    if (load.SlotsMade > kMaxSlotsPerFile)
        throw GameError(f.Path(), where + std::to_string(slot) + " brings the file past " +
                                      std::to_string(kMaxSlotsPerFile) + " event slots in all");
    return static_cast<int32_t>(slot);
}

void CObject::ReadFlags(TextReader& f) {
    int32_t s = f.ReadInteger();
    int32_t a = f.ReadInteger();
    f.NextLine();
    Solid = s == 1;
    Active = a == 1;
}

void CObjectList::LoadFromFile(const std::string& path, const std::string& gameFolder,
                               std::vector<std::string>* problems) {
    TextReader f(path);
    Load(f, gameFolder, problems);
}

void CObjectList::Load(TextReader& f, const std::string& gameFolder,
                       std::vector<std::string>* problems) {
    Clear();
    ObjectsLoad load{gameFolder, 0, {}};
    const std::string first = f.ReadText();
    f.NextLine();
    int32_t version = 0;
    if (first == "version 1.3")
        version = 13;
    else if (first == "version 1.4")
        version = 14;
    else
        f.Rewind();  // the old layout has no version line
    int32_t count = f.ReadInteger();
    f.NextLine();
    f.CheckCount(count, "objects");
    for (int32_t i = 0; i < count; ++i) Items.push_back(std::make_unique<CObject>());
    for (int32_t i = 1; i <= count; ++i) {
        if (version == 0)
            Get(i).ReadOld(f, i, load);
        else
            Get(i).Read(f, version, i, load);
    }
    if (problems) problems->insert(problems->end(), load.Problems.begin(), load.Problems.end());
}
