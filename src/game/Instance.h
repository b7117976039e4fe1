// Live instances of the current room and their list, with the bounding-box tests.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "lang/Values.h"

class CObject;

// The fields that every phase, the collision grids and drawing read of each instance come
// first, in one cache line: a dense room's steps are bound by reaching its instances.
class alignas(64) CInstance {
public:
    bool Destroyed = false;
    bool Active = false;
    bool Solid = false;
    bool Visible = false;
    int32_t ObjectNumber = 0;
    double X = 0;
    double Y = 0;
    double BBLeft = 0;
    double BBRight = 0;
    double BBTop = 0;
    double BBBottom = 0;
    CObject* ObjectDef = nullptr;
    // What moving reads and writes.
    int32_t StepCount = 0;
    int32_t Alarm = 0;
    double PrevX = 0;
    double PrevY = 0;
    double HDir = 0;
    double VDir = 0;
    double HSpeed = 0;
    double VSpeed = 0;
    double W = 0;
    double H = 0;
    CVariableList Variables;

    // object is number objectNumber of the loaded game.
    void Init(CObject& object, int32_t objectNumber, double x, double y);
    void SetObject(CObject& object, int32_t objectNumber);
    bool Overlaps(const CInstance& other) const;
    bool ContainsPoint(double x, double y) const;
    void MarkDestroyed();

private:
    friend class CInstanceList;
    // The live counts of the list this instance is counted in, until it is destroyed, and
    // the object it is counted as.
    std::vector<int32_t>* counts_ = nullptr;
    int32_t countedAs_ = 0;
};

// How many times MarkDestroyed has been called: while it and RoomState::InstanceChanges stay
// as they were, what a collision scan found about the instances still holds.
uint64_t DestroyedSoFar();

// Inline: the collision phases ask it for every pair they try.
inline bool CInstance::Overlaps(const CInstance& other) const {
    if (&other == this || Destroyed || other.Destroyed) return false;
    // A sprite without a visible pixel has left beyond right (and top beyond bottom): the
    // edge comparisons alone would let a wide box meet it.
    if (BBLeft > BBRight || BBTop > BBBottom || other.BBLeft > other.BBRight ||
        other.BBTop > other.BBBottom)
        return false;
    return !(X + BBLeft > other.X + other.BBRight || other.X + other.BBLeft > X + BBRight ||
             Y + BBTop > other.Y + other.BBBottom || other.Y + other.BBTop > Y + BBBottom);
}

class CInstanceList {
public:
    // Grows by 100 entries at a time; entries at Count and beyond are unused.
    std::vector<std::unique_ptr<CInstance>> Items;
    int32_t Count = 0;
    CInstance& Get(int32_t i) const { return *Items[i - 1]; }
    int32_t Capacity() const { return static_cast<int32_t>(Items.size()); }
    CInstance& Add(CObject& object, int32_t objectNumber, double x, double y);
    // Puts an instance read back whole (from a save state) at the end, counted as Add counts.
    CInstance& Adopt(std::unique_ptr<CInstance> instance);
    void Clear();
    void RemoveDestroyed();
    // RemoveDestroyed, and a step counted in each instance left: the end of a step in one
    // walk over the list.
    void FinishStep();
    // How many instances of the object are in the list and not destroyed, without a walk
    // over the list (a create event asking it would make a room's start quadratic).
    int32_t LiveCount(int32_t objectNumber) const;

private:
    template <bool CountStep>
    void Compact();
    // Per object number; on the heap, so that instances keep it when the list moves.
    std::unique_ptr<std::vector<int32_t>> counts_;
};
