// Whom an action or command applies to: self, other, or every instance of an object.
#pragma once

#include <cstdint>

#include "game/Instance.h"
#include "state/GameState.h"

// Calls fn(target, partner) for what which names: -1 self (partner other), -2 other
// (partner self), an object number each of its instances not destroyed (partner itself), in
// list order over the instances there were when it began. stop() ends that walk early.
template <typename Fn, typename Stop>
void ForEachTarget(CInstance& self, CInstance& other, int32_t which, Fn&& fn, Stop&& stop) {
    if (which == -1) {
        fn(self, other);
    } else if (which == -2) {
        fn(other, self);
    } else {
        const int32_t n = State.Room.TheInstances.Count;
        for (int32_t k = 1; k <= n && !stop(); ++k) {
            CInstance& inst = State.Room.TheInstances.Get(k);
            if (!inst.Destroyed && inst.ObjectNumber == which) fn(inst, inst);
        }
    }
}

template <typename Fn>
void ForEachTarget(CInstance& self, CInstance& other, int32_t which, Fn&& fn) {
    ForEachTarget(self, other, which, fn, [] { return false; });
}
