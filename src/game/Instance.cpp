// Live instances of the current room and their list, with the bounding-box tests.
#include "game/Instance.h"

#include "game/GameObject.h"

void CInstance::Init(CObject& object, int32_t objectNumber, double x, double y) {
    ObjectNumber = objectNumber;
    ObjectDef = &object;
    StepCount = 0;
    X = x;
    Y = y;
    W = ObjectDef->Image->Width;
    H = ObjectDef->Image->Height;
    PrevX = x;
    PrevY = y;
    HDir = 0;
    VDir = 0;
    HSpeed = 8;
    VSpeed = 8;
    // The box edges are offsets from X and Y, so a move changes only the position: with X = 100
    // and BoxLeft = 3 the left edge lies at 103.
    BBLeft = ObjectDef->BoxLeft;
    BBRight = ObjectDef->BoxRight;
    BBBottom = ObjectDef->BoxBottom;
    BBTop = ObjectDef->BoxTop;
    Visible = true;
    Active = ObjectDef->Active;
    Solid = ObjectDef->Solid;
    Alarm = -1;
    Variables.Clear();
    Destroyed = false;
}

namespace {

// Grows the table on demand: object 7 in a table of 3 entries makes it 8 long, the new ones zero.
// Negative numbers share entry 0. Growth may move the entries, so the reference is for immediate
// use.
int32_t& CountOf(std::vector<int32_t>& counts, int32_t objectNumber) {
    const size_t k = static_cast<size_t>(objectNumber < 0 ? 0 : objectNumber);
    if (k >= counts.size()) counts.resize(k + 1, 0);
    return counts[k];
}

// Only ever counted up, and read by the collision phases.
uint64_t destroyed = 0;

}  // namespace

uint64_t DestroyedSoFar() {
    return destroyed;
}

void CInstance::MarkDestroyed() {
    ++destroyed;
    // Uses countedAs_ because ObjectNumber is public and may have changed since counting. Clearing
    // counts_ keeps a second call, or Compact, from subtracting again.
    if (counts_) --CountOf(*counts_, countedAs_);
    counts_ = nullptr;
    Destroyed = true;
}

// Moves the live count from the old object to the new one. Position, speeds, size and bounding box
// stay those of the old object; only Init copies the box.
void CInstance::SetObject(CObject& object, int32_t objectNumber) {
    if (counts_) {
        --CountOf(*counts_, countedAs_);
        ++CountOf(*counts_, objectNumber);
        countedAs_ = objectNumber;
    }
    ObjectNumber = objectNumber;
    ObjectDef = &object;
    Active = ObjectDef->Active;
    Solid = ObjectDef->Solid;
}

bool CInstance::ContainsPoint(double x, double y) const {
    if (Destroyed) return false;
    // Edges are inclusive: X = 10 with offsets 0 and 15 accepts x from 10 to 25.
    return X + BBLeft <= x && x <= X + BBRight && Y + BBTop <= y && y <= Y + BBBottom;
}

CInstance& CInstanceList::Add(CObject& object, int32_t objectNumber, double x, double y) {
    auto instance = std::make_unique<CInstance>();
    instance->Init(object, objectNumber, x, y);
    return Adopt(std::move(instance));
}

CInstance& CInstanceList::Adopt(std::unique_ptr<CInstance> instance) {
    // Growth moves only the pointers, so references to instances stay valid.
    if (Count == Capacity()) Items.resize(Items.size() + 100);
    auto& slot = Items[Count];
    slot = std::move(instance);
    if (!slot->Destroyed) {
        if (!counts_) counts_ = std::make_unique<std::vector<int32_t>>();
        slot->counts_ = counts_.get();
        slot->countedAs_ = slot->ObjectNumber;
        ++CountOf(*counts_, slot->ObjectNumber);
    }
    ++Count;
    return *slot;
}

void CInstanceList::Clear() {
    Items.clear();
    Items.shrink_to_fit();
    Count = 0;
    counts_.reset();
}

int32_t CInstanceList::LiveCount(int32_t objectNumber) const {
    if (!counts_ || objectNumber < 0 || static_cast<size_t>(objectNumber) >= counts_->size())
        return 0;
    return (*counts_)[static_cast<size_t>(objectNumber)];
}

// Closes the gaps in one pass and keeps the order: of A, destroyed B, C, the last moves to index 1
// and Count becomes 2. Entries past Count are left null, and Items keeps its size for later adds.
template <bool CountStep>
void CInstanceList::Compact() {
    int32_t kept = 0;
    for (int32_t i = 0; i < Count; ++i) {
        CInstance& inst = *Items[i];
        if (inst.Destroyed) {
            // Marked destroyed without MarkDestroyed: it leaves the count now.
            if (inst.counts_) --CountOf(*inst.counts_, inst.countedAs_);
            Items[i].reset();
        } else {
            if constexpr (CountStep) ++inst.StepCount;
            if (kept != i) Items[kept] = std::move(Items[i]);
            ++kept;
        }
    }
    Count = kept;
}

void CInstanceList::RemoveDestroyed() {
    Compact<false>();
}

void CInstanceList::FinishStep() {
    Compact<true>();
}
