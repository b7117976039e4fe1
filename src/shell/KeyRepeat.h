// X11 without detectable auto-repeat sends a held key as a release and a press, again and
// again, both at the same time stamp. A release waits here for the press that may follow it;
// one that comes pairs with it: the release is dropped, and the press is a repetition.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

class KeyRepeatFilter {
public:
    struct Key {
        int32_t Code = 0;   // the game's key code
        uint32_t Scan = 0;  // the X key code
        uint64_t Time = 0;  // the X server's time stamp
    };
    // sendRelease hands a real release on to the game.
    explicit KeyRepeatFilter(std::function<void(int32_t code)> sendRelease)
        : sendRelease_(std::move(sendRelease)) {}

    // A release: held back (any release held before goes on first).
    void Release(const Key& key);
    // A press: true when it repeats the release held back, which is then dropped; else the
    // release held back goes on first.
    bool IsRepeat(const Key& key);
    // Whether a release waits; Flush sends it on.
    bool Waiting() const { return held_.has_value(); }
    void Flush();

private:
    std::function<void(int32_t)> sendRelease_;
    std::optional<Key> held_;
};
