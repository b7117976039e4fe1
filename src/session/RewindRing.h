// The last moments of a play, newest first, for stepping it back: the newest snapshot whole
// (where its bytes are held for it, not copied), each older one as its difference (bytewise
// XOR) from the one after it, kept as the packed stretches where that is not zero. Steps
// differ little, so a difference is a small part of a snapshot.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/HeldBytes.h"

class RewindRing {
public:
    // Keeps at most steps differences in at most budget bytes, the newest always.
    RewindRing(size_t steps, size_t budget_bytes) : steps_(steps), budget_(budget_bytes) {}

    // A snapshot given as stretches of bytes that follow each other.
    using Pieces = std::vector<std::string_view>;
    // Forgets everything; snapshot is the newest moment. The pieces of a snapshot that lie in
    // held's bytes are kept by holding them; the others are copied.
    void Reset(const Pieces& snapshot, HeldBytes held = {});
    void Reset(const std::string& snapshot) { Reset(Pieces{snapshot}); }
    // snapshot comes after the newest one.
    void Push(const Pieces& snapshot, HeldBytes held = {});
    void Push(const std::string& snapshot) { Push(Pieces{snapshot}); }
    // The moment back steps before the newest, or the oldest kept when there are fewer; back
    // gives how many steps that is. The ring is unchanged.
    std::string Peek(size_t& back) const;
    // snapshot, the moment back steps before the newest, becomes the one before it; false
    // when the ring holds none older. Holding the keys steps back this way, one at a time.
    bool Older(std::string& snapshot, size_t back) const;
    // Peek, and the moments after it are forgotten: it becomes the newest.
    std::string Rewind(size_t& back);

    bool Empty() const { return newestSize_ == 0; }
    size_t Steps() const { return deltas_.size(); }
    // The memory the ring holds: the newest snapshot and every packed difference's buffer.
    size_t Bytes() const { return newestSize_ + packedBytes_; }

private:
    struct Delta {
        std::string Packed;
        size_t Size;       // of the older snapshot
        size_t Span;       // of the XOR: the longer one's size
        size_t Stretched;  // of the stretches where it is not zero, unpacked
    };
    static void Undo(std::string& snapshot, const Delta& d);
    void Keep(const Pieces& snapshot, HeldBytes held);
    std::string Newest() const;
    size_t steps_;
    size_t budget_;
    // The newest snapshot: its pieces, each in copied_ or in held_'s bytes.
    Pieces newest_;
    std::string copied_;
    HeldBytes held_;
    size_t newestSize_ = 0;
    std::deque<Delta> deltas_;  // front: the difference to the newest
    size_t packedBytes_ = 0;    // their buffers' capacities
};
