// Objects (the definitions instances are made from) with their event slots.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/Action.h"
#include "game/Sprite.h"

class TextReader;

// What reading one objects file needs besides the file: the game folder the sprites are in,
// the event slots made so far (a hostile file must not make millions), and the problems found
// that the game plays around (a sprite that cannot be decoded is no sprite).
struct ObjectsLoad {
    std::string GameFolder;
    int64_t SlotsMade = 0;
    std::vector<std::string> Problems;
};

enum EventSlot : int32_t {
    evCreate = 0,
    evDestroy = 1,
    evAlarm = 2,
    evStep = 3,
    evCollision = 4,
    evMouse = 5,
    evDraw = 9,
    evKeyBase = 10,
    evObjectCollisionBase = 140,
};

class CObject {
public:
    CObject() { Reset(); }
    std::string Name;
    std::unique_ptr<CImage> Image;
    // The sprite's file, there or not: imageN.gif, or in the old layout imageN.bmp when only
    // that is there.
    std::string SpriteFile;
    int32_t BoxLeft = 0;
    int32_t BoxRight = 0;
    int32_t BoxTop = 0;
    int32_t BoxBottom = 0;
    bool Solid = true;
    bool Active = false;
    int32_t CollisionFlag = 0;
    std::vector<std::unique_ptr<CActionList>> Events;

    void Reset();
    CActionList& GetEvent(int32_t slot);
    CActionList& CreateEvent() { return GetEvent(evCreate); }
    CActionList& DestroyEvent() { return GetEvent(evDestroy); }
    CActionList& AlarmEvent() { return GetEvent(evAlarm); }
    CActionList& StepEvent() { return GetEvent(evStep); }
    CActionList& CollisionEvent() { return GetEvent(evCollision); }
    CActionList& MouseEvent() { return GetEvent(evMouse); }
    CActionList& DrawEvent() { return GetEvent(evDraw); }
    CActionList& KeyEvent(int32_t key) { return GetEvent(key + evKeyBase); }
    CActionList& ObjectCollisionEvent(int32_t n);
    bool HasObjectCollisionEvents();
    // The event of the slot when it has actions, else nullptr; makes no list and leaves the
    // cached answer of HasObjectCollisionEvents alone, as the collision phases ask it for
    // every pair.
    CActionList* ActionsOf(int64_t slot) const {
        if (slot < 0 || static_cast<uint64_t>(slot) >= Events.size()) return nullptr;
        CActionList* list = Events[static_cast<size_t>(slot)].get();
        return list->Count() > 0 ? list : nullptr;
    }

    void ReadOld(TextReader& f, int32_t number, ObjectsLoad& load);
    void Read(TextReader& f, int32_t version, int32_t number, ObjectsLoad& load);

private:
    void LoadSprite(int32_t number, bool tryBitmap, ObjectsLoad& load);
    void ReadFlags(TextReader& f);
    // The slot about to be read, refused when absurd; counts the lists it will add.
    int32_t CheckSlot(const TextReader& f, ObjectsLoad& load, int32_t number, int64_t slot) const;
};

class CObjectList {
public:
    std::vector<std::unique_ptr<CObject>> Items;
    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    CObject& Get(int32_t n) const { return *Items[n - 1]; }
    bool Valid(int32_t n) const { return n >= 1 && n <= Count(); }
    void Clear() { Items.clear(); }
    // The problems the objects play around are added to problems when given.
    void LoadFromFile(const std::string& path, const std::string& gameFolder,
                      std::vector<std::string>* problems = nullptr);
    // The same from a file already open (or in memory).
    void Load(TextReader& f, const std::string& gameFolder,
              std::vector<std::string>* problems = nullptr);
};
