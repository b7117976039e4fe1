// The rewind ring: the newest snapshot and packed backward differences.
#include "session/RewindRing.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/ByteCodec.h"

namespace {

// The byte of a snapshot, 0 past its end: a difference spans the longer of two.
uint64_t WordAt(const std::string& bytes, size_t at) {
    uint64_t w = 0;
    if (at < bytes.size())
        std::memcpy(&w, bytes.data() + at, std::min<size_t>(8, bytes.size() - at));
    return w;
}

// Runs of bytes shorter than this between two changed stretches are kept in one stretch.
constexpr size_t JoinGap = 32;

// The XOR of two snapshots as the stretches where it is not zero: for each, the distance
// from the end of the last one and its length (both 32-bit), then its bytes. Two steps
// differ in a few places, so this is a small part of a snapshot before it is even packed.
std::string Stretches(const std::string& older, const std::string& newer) {
    const size_t span = std::max(older.size(), newer.size());
    std::string out;
    size_t end = 0;  // of the last stretch written
    const size_t common = std::min(older.size(), newer.size());
    for (size_t at = 0; at < span;) {
        // Most of two snapshots is equal: compare it a block at a time.
        constexpr size_t Block = 256;
        if (at + Block <= common && std::memcmp(older.data() + at, newer.data() + at, Block) == 0) {
            at += Block;
            continue;
        }
        if (WordAt(older, at) == WordAt(newer, at)) {
            at += 8;
            continue;
        }
        // A stretch from at to the first gap of JoinGap equal bytes.
        size_t stop = at + 8, equal = 0;
        while (stop < span && equal < JoinGap) {
            equal = WordAt(older, stop) == WordAt(newer, stop) ? equal + 8 : 0;
            stop += 8;
        }
        stop = std::min(span, stop - equal);
        const uint32_t head[2] = {static_cast<uint32_t>(at - end),
                                  static_cast<uint32_t>(stop - at)};
        out.append(reinterpret_cast<const char*>(head), sizeof head);
        for (size_t i = at; i < stop; i += 8) {
            const uint64_t x = WordAt(older, i) ^ WordAt(newer, i);
            out.append(reinterpret_cast<const char*>(&x), std::min<size_t>(8, stop - i));
        }
        end = at = stop;
    }
    return out;
}

// snapshot ^= the stretches (snapshot spans them all).
void ApplyStretches(std::string& snapshot, const std::string& stretches) {
    size_t end = 0;
    for (size_t at = 0; at + 8 <= stretches.size();) {
        uint32_t head[2];
        std::memcpy(head, stretches.data() + at, sizeof head);
        at += sizeof head;
        const size_t from = end + head[0];
        const size_t length = std::min<size_t>(head[1], stretches.size() - at);
        if (from + length > snapshot.size()) return;
        for (size_t i = 0; i < length; ++i)
            snapshot[from + i] = static_cast<char>(snapshot[from + i] ^ stretches[at + i]);
        at += length;
        end = from + length;
    }
}

}  // namespace

RewindRing::Delta RewindRing::Difference(const std::string& older, const std::string& newer) {
    const std::string stretches = Stretches(older, newer);
    return {Deflate(stretches, Packing::Fast), older.size(), std::max(older.size(), newer.size()),
            stretches.size()};
}

void RewindRing::Undo(std::string& snapshot, const Delta& d) {
    std::string stretches;
    // Our own bytes: they unpack, unless memory ran out, when the ring holds nothing useful.
    if (!Inflate(d.Packed, d.Stretched, stretches, Packing::Fast)) return;
    snapshot.resize(d.Span, '\0');
    ApplyStretches(snapshot, stretches);
    snapshot.resize(d.Size);
}

void RewindRing::Reset(std::string snapshot) {
    newest_ = std::move(snapshot);
    deltas_.clear();
    packedBytes_ = 0;
}

void RewindRing::Push(std::string snapshot) {
    if (newest_.empty()) {
        Reset(std::move(snapshot));
        return;
    }
    Delta d = Difference(newest_, snapshot);
    packedBytes_ += d.Packed.capacity();
    deltas_.push_front(std::move(d));
    newest_ = std::move(snapshot);
    while (!deltas_.empty() && (deltas_.size() > steps_ || Bytes() > budget_)) {
        packedBytes_ -= deltas_.back().Packed.capacity();
        deltas_.pop_back();
    }
}

std::string RewindRing::Peek(size_t& back) const {
    back = std::min(back, deltas_.size());
    std::string snapshot = newest_;
    for (size_t i = 0; i < back; ++i) Undo(snapshot, deltas_[i]);
    return snapshot;
}

bool RewindRing::Older(std::string& snapshot, size_t back) const {
    if (back >= deltas_.size()) return false;
    Undo(snapshot, deltas_[back]);
    return true;
}

std::string RewindRing::Rewind(size_t& back) {
    std::string snapshot = Peek(back);
    for (size_t i = 0; i < back; ++i) {
        packedBytes_ -= deltas_.front().Packed.capacity();
        deltas_.pop_front();
    }
    newest_ = snapshot;
    return snapshot;
}
