// The phases of a step, in their order: alarms, keys, mouse, step events, moves, solid and
// object collisions.
#include "runtime/StepPhases.h"

#include <span>
#include <vector>

#include "runtime/CollisionGrid.h"
#include "runtime/ActionRunner.h"
#include "runtime/RoomDrawing.h"
#include "script/Variables.h"
#include "state/GameState.h"

namespace {

bool Live(const CInstance& inst) {
    return inst.Active && !inst.Destroyed;
}

void AlarmPhase() {
    int32_t n = State.Room.TheInstances.Count;
    for (int32_t i = 1; i <= n; ++i) {
        CInstance& inst = State.Room.TheInstances.Get(i);
        if (!Live(inst)) continue;
        if (inst.Alarm >= 0) --inst.Alarm;
        if (inst.Alarm == 0) RunActionList(inst, inst, inst.ObjectDef->AlarmEvent());
    }
}

// Joystick directions arrive as keypad keys, buttons as the letters A to D.
void PollJoystick() {
    if (!Services.Joystick) return;
    uint32_t x = 0, y = 0, buttons = 0;
    if (!Services.Joystick->GetPos(x, y, buttons)) return;
    int32_t row = y < 20000 ? 6 : (y > 44000 ? 0 : 3);
    int32_t column = x < 20000 ? 1 : (x > 44000 ? 3 : 2);
    int32_t d = row + column;
    if (d != 5) {
        State.Input.KeyPressed = 96 + d;
        State.Input.LastKeyPressed = State.Input.KeyPressed;
    } else if (State.Input.LastJoyDirection != 5) {
        State.Input.KeyPressed = 0;
    }
    State.Input.LastJoyDirection = d;
    for (int32_t b = 1; b <= 4; ++b) {
        if (buttons & (1u << (b - 1))) {
            State.Input.KeyPressed = 64 + b;
            State.Input.LastKeyPressed = State.Input.KeyPressed;
        }
    }
}

// After the joystick's poll.
void KeyboardPhase() {
    int32_t k = State.Input.LastKeyPressed;
    if (k < 1 || k > 127) return;
    int32_t n = State.Room.TheInstances.Count;
    for (int32_t i = 1; i <= n; ++i) {
        CInstance& inst = State.Room.TheInstances.Get(i);
        if (!Live(inst)) continue;
        CActionList& list = inst.ObjectDef->KeyEvent(k);
        if (list.Count() == 0) continue;
        RunActionList(inst, inst, list);
        State.Input.LastKeyPressed = 0;
    }
}

void MousePhase() {
    if (State.Input.MouseButton == 0) return;
    int32_t n = State.Room.TheInstances.Count;
    for (int32_t i = 1; i <= n; ++i) {
        CInstance& inst = State.Room.TheInstances.Get(i);
        if (Live(inst) && inst.ContainsPoint(State.Input.MouseX, State.Input.MouseY))
            RunActionList(inst, inst, inst.ObjectDef->MouseEvent());
    }
}

void StepPhase() {
    int32_t n = State.Room.TheInstances.Count;
    for (int32_t i = 1; i <= n; ++i) {
        CInstance& inst = State.Room.TheInstances.Get(i);
        if (!Live(inst)) continue;
        // ActionsOf, inline, for the many instances whose object has no step event.
        if (CActionList* list = inst.ObjectDef->ActionsOf(evStep)) RunActionList(inst, inst, *list);
    }
}

void Move(CInstance& inst) {
    inst.PrevX = inst.X;
    inst.PrevY = inst.Y;
    inst.X = inst.X + inst.HDir * inst.HSpeed;
    inst.Y = inst.Y + inst.VDir * inst.VSpeed;
}

void MovePhase() {
    int32_t n = State.Room.TheInstances.Count;
    for (int32_t i = 1; i <= n; ++i) {
        CInstance& inst = State.Room.TheInstances.Get(i);
        if (Live(inst)) Move(inst);
    }
}

// Whether an object of the game has an event that has(object) names. Every instance is of
// one of these objects.
template <typename Has>
bool AnyObjectHas(Has has) {
    for (const auto& object : State.Loaded.TheObjects.Items)
        if (has(*object)) return true;
    return false;
}

// The phases from the alarms to the move, in their order. When none of them can run an
// event, each only changes every instance's own alarm and place, and one walk over the list
// does them all.
void PhasesToMove() {
    const bool timed = AnyObjectHas([](const CObject& object) {
        return object.ActionsOf(evAlarm) || object.ActionsOf(evStep);
    });
    if (timed) AlarmPhase();
    // Without alarm events the alarms cannot see what the poll sets: they may count down
    // after it.
    PollJoystick();
    const int32_t key = State.Input.LastKeyPressed;
    const bool keyed = key >= 1 && key <= 127;
    const bool clicked = State.Input.MouseButton != 0;
    const bool input = !timed && (keyed || clicked) && AnyObjectHas([&](const CObject& object) {
        return (keyed && object.ActionsOf(int64_t{key} + evKeyBase)) ||
               (clicked && object.ActionsOf(evMouse));
    });
    if (timed || input) {
        if (!timed) AlarmPhase();
        KeyboardPhase();
        MousePhase();
        StepPhase();
        MovePhase();
        return;
    }
    int32_t n = State.Room.TheInstances.Count;
    for (int32_t i = 1; i <= n; ++i) {
        CInstance& inst = State.Room.TheInstances.Get(i);
        if (!Live(inst)) continue;
        if (inst.Alarm >= 0) --inst.Alarm;
        Move(inst);
    }
}

struct SolidCollision {
    CActionList* List;
    CInstance* Self;
    CInstance* Other;
    int32_t SelfNumber;
};

// The collision phases' working storage, kept from step to step: once a room is warm, a step
// allocates nothing and touches no fresh page.
struct Scratch {
    CollisionGrid Solids, Others;
    std::vector<SolidCollision> Found;
    std::vector<int32_t> PutBack;
    std::vector<CollisionGrid::Partner> Candidates;
};

// The event list b has for touching the solid instance i, or nullptr when it has none.
CActionList* SolidCollisionEvent(const CInstance& b, const CInstance& i) {
    CActionList* byObject = b.ObjectDef->ActionsOf(int64_t{i.ObjectNumber} + evObjectCollisionBase);
    return byObject ? byObject : b.ObjectDef->ActionsOf(evCollision);
}

// Records instance bi's collision with the first solid instance among the first n, in list
// order, that it overlaps and has an event for; the grid narrows the search unless bi's box
// is too odd for it.
void FindSolidCollision(int32_t bi, int32_t n, const CollisionGrid& solids,
                        std::vector<CollisionGrid::Partner>& candidates,
                        std::vector<SolidCollision>& found) {
    CInstance& b = State.Room.TheInstances.Get(bi);
    if (!Live(b)) return;
    if (!b.ObjectDef->ActionsOf(evCollision) && !b.ObjectDef->HasObjectCollisionEvents()) return;
    auto touches = [&](int32_t ii) {
        CInstance& i = State.Room.TheInstances.Get(ii);
        if (!i.Solid || !b.Overlaps(i)) return false;
        CActionList* list = SolidCollisionEvent(b, i);
        if (list) found.push_back({list, &b, &i, bi});
        return list != nullptr;
    };
    if (solids.Candidates(b, candidates)) {
        for (const CollisionGrid::Partner& p : candidates)
            if (touches(p.Number)) return;
        return;
    }
    for (int32_t ii = 1; ii <= n; ++ii)
        if (touches(ii)) return;
}

// Colliding instances go back to where they were before this step's move, run their event
// and move again; the last of the 16 passes only puts them back. No event runs while a pass
// looks for collisions, so one grid of the solids serves the whole pass. While the events of
// a pass change nothing the next pass looks at and no solid instance was put back, only the
// instances put back can collide anew: the others, and the grid, stay as they were.
void SolidCollisionPhase(Scratch& scratch) {
    std::vector<SolidCollision>& found = scratch.Found;
    std::vector<int32_t>& putBack = scratch.PutBack;
    CollisionGrid& solids = scratch.Solids;
    std::vector<CollisionGrid::Partner>& candidates = scratch.Candidates;
    putBack.clear();
    bool everyone = true;
    int32_t passes = 16;
    do {
        const int32_t n = State.Room.TheInstances.Count;
        found.clear();
        if (everyone) {
            solids.Refresh(State.Room.TheInstances, n, GridOf::Solids);
            for (int32_t bi = 1; bi <= n; ++bi)
                FindSolidCollision(bi, n, solids, candidates, found);
        } else {
            for (int32_t bi : putBack) FindSolidCollision(bi, n, solids, candidates, found);
        }
        const uint64_t changes = State.Room.InstanceChanges;
        everyone = false;
        putBack.clear();
        for (const SolidCollision& c : found) {
            CInstance& b = *c.Self;
            everyone = everyone || b.Solid;
            putBack.push_back(c.SelfNumber);
            b.X = b.PrevX;
            b.Y = b.PrevY;
            if (passes > 1) {
                RunActionList(b, *c.Other, *c.List);
                b.X = b.X + b.HSpeed * b.HDir;
                b.Y = b.Y + b.VSpeed * b.VDir;
            }
        }
        everyone = everyone || changes != State.Room.InstanceChanges;
        --passes;
    } while (passes > 0 && !found.empty());
}

// The box test first: it is the cheap one, and asking for a list changes nothing.
bool Meets(const CInstance& a, const CInstance& j) {
    return !j.Solid && a.Overlaps(j);
}

void RunMeeting(CInstance& a, CInstance& j, int32_t object) {
    CActionList* list = a.ObjectDef->ActionsOf(int64_t{object} + evObjectCollisionBase);
    if (list) RunActionList(a, j, *list);
}

void RunMeeting(CInstance& a, CInstance& j) {
    RunMeeting(a, j, j.ObjectNumber);
}

// Every pair that overlaps gets its event, in list order, each scan of a counting the
// instances anew. The grid only says which pairs may overlap, so it serves only while no
// event has changed the instances (see RoomState::InstanceChanges); the rest of that scan
// tries every instance. A rebuild costs several plain scans, so it waits until that many
// scans in a row have changed nothing: games whose every meeting moves things scan plainly
// throughout.
void CollisionPhase(Scratch& scratch) {
    constexpr int32_t kQuietScansBeforeRebuild = 8;
    CollisionGrid& grid = scratch.Others;
    bool gridCurrent = false;
    uint64_t destroyedAtBuild = 0;
    int32_t quietScans = kQuietScansBeforeRebuild;
    std::vector<CollisionGrid::Partner>& partners = scratch.Candidates;
    int32_t n = State.Room.TheInstances.Count;
    for (int32_t ai = 1; ai <= n; ++ai) {
        CInstance& a = State.Room.TheInstances.Get(ai);
        // Without any object collision event no pair can raise one: skip the scan.
        if (!Live(a) || !a.ObjectDef->HasObjectCollisionEvents()) continue;
        int32_t scan = State.Room.TheInstances.Count;
        if (!gridCurrent && quietScans >= kQuietScansBeforeRebuild) {
            grid.Build(State.Room.TheInstances, scan, GridOf::NonSolids);
            grid.FindPairs();
            gridCurrent = true;
            destroyedAtBuild = DestroyedSoFar();
        }
        const uint64_t before = State.Room.InstanceChanges;
        int32_t next = 1;
        std::span<const CollisionGrid::Partner> found;
        if (gridCurrent && grid.Partners(ai, partners, found)) {
            next = scan + 1;
            for (const CollisionGrid::Partner& p : found) {
                CInstance& j = State.Room.TheInstances.Get(p.Number);
                // A pair the grid found overlapping still does while nothing has changed or
                // gone since: the partner's own fields need not be read at all.
                const bool sure = p.Sure && DestroyedSoFar() == destroyedAtBuild;
                if (!sure && !Meets(a, j)) continue;
                RunMeeting(a, j, p.Object);
                if (State.Room.InstanceChanges != before) {
                    next = p.Number + 1;
                    break;
                }
            }
        } else if (gridCurrent && grid.Candidates(a, partners)) {
            next = scan + 1;
            for (const CollisionGrid::Partner& p : partners) {
                CInstance& j = State.Room.TheInstances.Get(p.Number);
                if (!Meets(a, j)) continue;
                RunMeeting(a, j);
                if (State.Room.InstanceChanges != before) {
                    next = p.Number + 1;
                    break;
                }
            }
        }
        for (int32_t ji = next; ji <= scan; ++ji) {
            CInstance& j = State.Room.TheInstances.Get(ji);
            if (Meets(a, j)) RunMeeting(a, j);
        }
        if (State.Room.InstanceChanges != before) {
            gridCurrent = false;
            quietScans = 0;
        } else if (!gridCurrent) {
            ++quietScans;
        }
    }
}

// Solid collisions, then the others, in the storage kept for them; a step that an event ran
// inside this one gets storage of its own.
void CollisionPhases() {
    static Scratch shared;
    static bool inUse = false;
    if (inUse) {
        Scratch nested;
        SolidCollisionPhase(nested);
        CollisionPhase(nested);
        return;
    }
    inUse = true;
    struct Release {
        ~Release() { inUse = false; }
    } release;
    SolidCollisionPhase(shared);
    CollisionPhase(shared);
}

}  // namespace

void DoStep() {
    const SteadyObjects steady;
    PhasesToMove();
    CollisionPhases();
    State.Room.TheInstances.FinishStep();
    State.Room.BackX = State.Room.BackX + State.Room.BackHSpeed;
    State.Room.BackY = State.Room.BackY + State.Room.BackVSpeed;
    DrawRoom();
}
