// The rewind ring: the newest snapshot and packed backward differences.
#include "session/RewindRing.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/ByteCodec.h"

namespace {

// Bytes that follow each other in pieces, read as one run.
class Joined {
public:
    explicit Joined(const RewindRing::Pieces& pieces) : pieces_(pieces) {
        for (std::string_view piece : pieces) size_ += piece.size();
    }
    size_t size() const { return size_; }
    // The n bytes from at when one piece holds them all, else null.
    const char* Span(size_t at, size_t n) const {
        for (std::string_view piece : pieces_) {
            if (at < piece.size()) return at + n <= piece.size() ? piece.data() + at : nullptr;
            at -= piece.size();
        }
        return nullptr;
    }
    // The bytes from at to the end of the piece that holds at.
    std::string_view Rest(size_t at) const {
        for (std::string_view piece : pieces_) {
            if (at < piece.size()) return piece.substr(at);
            at -= piece.size();
        }
        return {};
    }
    // The 8 bytes from at, 0 past the end: a difference spans the longer of two.
    uint64_t WordAt(size_t at) const {
        uint64_t w = 0;
        if (const char* p = Span(at, 8)) {
            std::memcpy(&w, p, 8);
            return w;
        }
        for (size_t i = 0; i < 8; ++i) w |= uint64_t{ByteAt(at + i)} << (8 * i);
        return w;
    }
    std::string String() const {
        std::string bytes;
        bytes.reserve(size_);
        for (std::string_view piece : pieces_) bytes.append(piece);
        return bytes;
    }

private:
    uint8_t ByteAt(size_t at) const {
        for (std::string_view piece : pieces_) {
            if (at < piece.size()) return static_cast<uint8_t>(piece[at]);
            at -= piece.size();
        }
        return 0;
    }
    const RewindRing::Pieces& pieces_;
    size_t size_ = 0;
};

// Runs of bytes shorter than this between two changed stretches are kept in one stretch.
constexpr size_t JoinGap = 32;

// The XOR of two snapshots as the stretches where it is not zero: for each, the distance
// from the end of the last one and its length (both 32-bit), then its bytes. Two steps
// differ in a few places, so this is a small part of a snapshot before it is even packed.
std::string Stretches(const Joined& older, const Joined& newer) {
    const size_t span = std::max(older.size(), newer.size());
    std::string out;
    size_t end = 0;  // of the last stretch written
    const size_t common = std::min(older.size(), newer.size());
    // Where the pieces next meet or end in either: bytes that are the very same memory in
    // both (a still room's pixels, the buffer of a step before) begin there, and are equal
    // without a look.
    size_t edge = 0;
    for (size_t at = 0; at < span;) {
        if (at >= edge) {
            const std::string_view a = older.Rest(at), b = newer.Rest(at);
            const size_t run = std::min(a.size(), b.size());
            if (run > 0 && a.data() == b.data()) {
                at += run;
                continue;
            }
            edge = run > 0 ? at + run : span;
        }
        // Most of two snapshots is equal: compare it a block at a time.
        constexpr size_t Block = 256;
        if (at + Block <= common) {
            const char* a = older.Span(at, Block);
            const char* b = newer.Span(at, Block);
            if (a && b && std::memcmp(a, b, Block) == 0) {
                at += Block;
                continue;
            }
        }
        if (older.WordAt(at) == newer.WordAt(at)) {
            at += 8;
            continue;
        }
        // A stretch from at to the first gap of JoinGap equal bytes.
        size_t stop = at + 8, equal = 0;
        while (stop < span && equal < JoinGap) {
            equal = older.WordAt(stop) == newer.WordAt(stop) ? equal + 8 : 0;
            stop += 8;
        }
        stop = std::min(span, stop - equal);
        const uint32_t head[2] = {static_cast<uint32_t>(at - end),
                                  static_cast<uint32_t>(stop - at)};
        out.append(reinterpret_cast<const char*>(head), sizeof head);
        for (size_t i = at; i < stop; i += 8) {
            const uint64_t x = older.WordAt(i) ^ newer.WordAt(i);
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

void RewindRing::Undo(std::string& snapshot, const Delta& d) {
    std::string stretches;
    // Our own bytes: they unpack, unless memory ran out, when the ring holds nothing useful.
    if (d.Stretched > 0 && !Inflate(d.Packed, d.Stretched, stretches, Packing::Fast)) return;
    snapshot.resize(d.Span, '\0');
    ApplyStretches(snapshot, stretches);
    snapshot.resize(d.Size);
}

void RewindRing::Keep(const Pieces& snapshot, HeldBytes held) {
    const auto isHeld = [&held](std::string_view piece) {
        const char* from = held.Bytes.data();
        return held.Owner && piece.data() >= from &&
               piece.data() + piece.size() <= from + held.Bytes.size();
    };
    size_t copied = 0;
    newestSize_ = 0;
    for (std::string_view piece : snapshot) {
        if (!isHeld(piece)) copied += piece.size();
        newestSize_ += piece.size();
    }
    // Sized first: the pieces then point into copied_ where it stays.
    std::string bytes;
    bytes.reserve(copied);
    for (std::string_view piece : snapshot)
        if (!isHeld(piece)) bytes.append(piece);
    copied_ = std::move(bytes);
    newest_.clear();
    size_t at = 0;
    for (std::string_view piece : snapshot) {
        if (isHeld(piece)) {
            newest_.push_back(piece);
        } else {
            newest_.push_back(std::string_view(copied_).substr(at, piece.size()));
            at += piece.size();
        }
    }
    held_ = std::move(held);
}

std::string RewindRing::Newest() const {
    return Joined(newest_).String();
}

void RewindRing::Reset(const Pieces& snapshot, HeldBytes held) {
    Keep(snapshot, std::move(held));
    deltas_.clear();
    packedBytes_ = 0;
}

void RewindRing::Push(const Pieces& snapshot, HeldBytes held) {
    const Joined newer(snapshot);
    if (Empty()) {
        Reset(snapshot, std::move(held));
        return;
    }
    const std::string stretches = Stretches(Joined(newest_), newer);
    // Most steps of a still screen change nothing: no packing to do.
    Delta d{stretches.empty() ? std::string() : Deflate(stretches, Packing::Fast), newestSize_,
            std::max(newestSize_, newer.size()), stretches.size()};
    Keep(snapshot, std::move(held));
    packedBytes_ += d.Packed.capacity();
    deltas_.push_front(std::move(d));
    while (!deltas_.empty() && (deltas_.size() > steps_ || Bytes() > budget_)) {
        packedBytes_ -= deltas_.back().Packed.capacity();
        deltas_.pop_back();
    }
}

std::string RewindRing::Peek(size_t& back) const {
    back = std::min(back, deltas_.size());
    std::string snapshot = Newest();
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
    Keep(Pieces{snapshot}, {});
    return snapshot;
}
