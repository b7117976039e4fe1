// The broad phase of collisions.
#include "runtime/CollisionGrid.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Overlaps' own comparison on the same edges, so nothing it would meet is dropped.
template <typename Box>
bool BoxesOverlap(const Box& a, const Box& b) {
    return !(a.Left > b.Right || b.Left > a.Right || a.Top > b.Bottom || b.Top > a.Bottom);
}

bool ByNumber(const CollisionGrid::Partner& a, const CollisionGrid::Partner& b) {
    return a.Number < b.Number;
}

}  // namespace

// Fills box with the edges Overlaps compares; false when they are not all finite.
inline bool CollisionGrid::Bounds(const CInstance& inst, Box& box) {
    box.Left = inst.X + inst.BBLeft;
    box.Right = inst.X + inst.BBRight;
    box.Top = inst.Y + inst.BBTop;
    box.Bottom = inst.Y + inst.BBBottom;
    return std::isfinite(box.Left) && std::isfinite(box.Right) && std::isfinite(box.Top) &&
           std::isfinite(box.Bottom);
}

// Monotonic in v, which is all that two overlapping boxes sharing a cell needs; a difference
// that overflows becomes infinite and is clamped like any other. Clamped first, the cell is
// never negative, so truncating it is flooring it.
inline int32_t CollisionGrid::Cell(double v, double origin, double perCell, int32_t cells) {
    const double c = (v - origin) * perCell;
    if (!(c > 0)) return 0;
    if (c >= cells - 1) return cells - 1;
    return static_cast<int32_t>(c);
}

inline CollisionGrid::Span CollisionGrid::SpanOf(const Box& box) const {
    return {Cell(box.Left, originX_, columnsPerUnit_, columns_),
            Cell(box.Right, originX_, columnsPerUnit_, columns_),
            Cell(box.Top, originY_, rowsPerUnit_, rows_),
            Cell(box.Bottom, originY_, rowsPerUnit_, rows_)};
}

// Whether a grid of that side holds the instance (when its box is finite).
inline bool CollisionGrid::Held(const CInstance& inst, bool solids) {
    return inst.Solid == solids && !inst.Destroyed && inst.BBLeft <= inst.BBRight &&
           inst.BBTop <= inst.BBBottom;
}

// Everything a build reads is compared: which instances it holds, in order, and their edges.
// A box that is not finite is not kept to compare with, so a grid holding one is never current.
bool CollisionGrid::Current(const CInstanceList& instances, int32_t count, GridOf side) const {
    if (side != side_ || !allFinite_ || entryOf_.size() != static_cast<size_t>(count) + 1)
        return false;
    const bool solids = side == GridOf::Solids;
    size_t k = 0;
    for (int32_t i = 1; i <= count; ++i) {
        const CInstance& inst = instances.Get(i);
        if (!Held(inst, solids)) continue;
        Box box{};
        if (k == entries_.size() || entries_[k].Number != i || !Bounds(inst, box)) return false;
        const Box& held = entries_[k++].Edges;
        if (box.Left != held.Left || box.Right != held.Right || box.Top != held.Top ||
            box.Bottom != held.Bottom)
            return false;
    }
    return k == entries_.size();
}

void CollisionGrid::Refresh(const CInstanceList& instances, int32_t count, GridOf side) {
    if (!Current(instances, count, side)) Build(instances, count, side);
}

void CollisionGrid::Build(const CInstanceList& instances, int32_t count, GridOf side) {
    const bool solids = side == GridOf::Solids;
    side_ = side;
    entries_.clear();
    anywhere_.clear();
    entryOf_.assign(static_cast<size_t>(std::max(count, 0)) + 1, -1);
    partnerStart_.clear();
    partners_.clear();
    sizes_.clear();
    wide_.clear();
    merged_.clear();
    for (int32_t i = 1; i <= count; ++i) {
        const CInstance& inst = instances.Get(i);
        if (!Held(inst, solids)) continue;
        Entry e{i, inst.ObjectNumber, {}, {}};
        if (!Bounds(inst, e.Edges)) {
            anywhere_.push_back(i);
            continue;
        }
        entries_.push_back(e);
        sizes_.push_back(std::max(e.Edges.Right - e.Edges.Left, e.Edges.Bottom - e.Edges.Top));
    }
    allFinite_ = anywhere_.empty();
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    if (!entries_.empty()) {
        const Box& first = entries_[0].Edges;
        minX = first.Left, maxX = first.Right, minY = first.Top, maxY = first.Bottom;
        for (const Entry& e : entries_) {
            minX = std::min(minX, e.Edges.Left), maxX = std::max(maxX, e.Edges.Right);
            minY = std::min(minY, e.Edges.Top), maxY = std::max(maxY, e.Edges.Bottom);
        }
        std::nth_element(sizes_.begin(), sizes_.begin() + sizes_.size() / 2, sizes_.end());
    }
    // Cells of the typical box's pixels (its edges are both inside it, so a 16-pixel sprite
    // spans 15 and fills one cell when it sits on a multiple of 16, as walls do), but no
    // more of them than the limit; halves keep the extent finite however far apart the
    // boxes are.
    double typical = sizes_.empty() ? 1 : sizes_[sizes_.size() / 2] + 1;
    double halfWidth = maxX / 2 - minX / 2, halfHeight = maxY / 2 - minY / 2;
    const double cellWidth = std::max({1.0, typical, halfWidth / (kMaxCellsPerAxis / 2)});
    const double cellHeight = std::max({1.0, typical, halfHeight / (kMaxCellsPerAxis / 2)});
    columnsPerUnit_ = 1 / cellWidth;
    rowsPerUnit_ = 1 / cellHeight;
    originX_ = minX;
    originY_ = minY;
    columns_ = std::min(static_cast<int32_t>(halfWidth / cellWidth * 2) + 1, kMaxCellsPerAxis);
    rows_ = std::min(static_cast<int32_t>(halfHeight / cellHeight * 2) + 1, kMaxCellsPerAxis);

    cellStart_.assign(static_cast<size_t>(columns_) * rows_ + 1, 0);
    for (Entry& e : entries_) {
        e.Cells = SpanOf(e.Edges);
        if (e.Cells.Cells() > kMaxCellsPerBox) {
            wide_.push_back(e.Number);
            continue;
        }
        for (int32_t r = e.Cells.Row0; r <= e.Cells.Row1; ++r)
            for (int32_t c = e.Cells.Column0; c <= e.Cells.Column1; ++c)
                ++cellStart_[static_cast<size_t>(r) * columns_ + c + 1];
    }
    for (size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
    cellItems_.resize(static_cast<size_t>(cellStart_.back()));
    fill_.assign(cellStart_.begin(), cellStart_.end() - 1);
    for (size_t k = 0; k < entries_.size(); ++k) {
        const Span& s = entries_[k].Cells;
        if (s.Cells() > kMaxCellsPerBox) continue;
        entryOf_[static_cast<size_t>(entries_[k].Number)] = static_cast<int32_t>(k);
        const Item item{entries_[k].Edges, static_cast<int32_t>(k), static_cast<int16_t>(s.Column0),
                        static_cast<int16_t>(s.Row0)};
        for (int32_t r = s.Row0; r <= s.Row1; ++r)
            for (int32_t c = s.Column0; c <= s.Column1; ++c)
                cellItems_[static_cast<size_t>(fill_[static_cast<size_t>(r) * columns_ + c]++)] =
                    item;
    }
    std::merge(anywhere_.begin(), anywhere_.end(), wide_.begin(), wide_.end(),
               std::back_inserter(merged_));
    anywhere_.swap(merged_);
    anywhereObjects_.clear();
    for (int32_t number : anywhere_) anywhereObjects_.push_back(instances.Get(number).ObjectNumber);
}

bool CollisionGrid::Candidates(const CInstance& a, std::vector<int32_t>& found) const {
    found.clear();
    // Such a box overlaps nothing.
    if (a.BBLeft > a.BBRight || a.BBTop > a.BBBottom) return true;
    Box box{};
    if (!Bounds(a, box)) return false;
    Span s = SpanOf(box);
    if (s.Cells() > kMaxCellsPerBox) return false;
    if (!anywhere_.empty()) found.assign(anywhere_.begin(), anywhere_.end());
    for (int32_t r = s.Row0; r <= s.Row1; ++r)
        for (int32_t c = s.Column0; c <= s.Column1; ++c) {
            size_t cell = static_cast<size_t>(r) * columns_ + c;
            for (int32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
                const Item& e = cellItems_[static_cast<size_t>(k)];
                // A box is taken only in the first cell both share.
                if (BoxesOverlap(box, e.Edges) && c == std::max<int32_t>(s.Column0, e.Column0) &&
                    r == std::max<int32_t>(s.Row0, e.Row0))
                    found.push_back(entries_[static_cast<size_t>(e.Entry)].Number);
            }
        }
    // A box in one cell, as most are, finds its candidates in order already.
    if (!std::is_sorted(found.begin(), found.end())) std::sort(found.begin(), found.end());
    return true;
}

void CollisionGrid::FindPairs() {
    // Room for every pair a cell could give; each pair tried is written and kept only if it
    // counts, which spares the branch that would guess wrong about a third of the time.
    size_t room = 0;
    for (size_t cell = 0; cell + 1 < cellStart_.size(); ++cell) {
        const size_t k = static_cast<size_t>(cellStart_[cell + 1] - cellStart_[cell]);
        room += k * (k - 1) / 2;
    }
    pairs_.resize(room);
    size_t kept = 0;
    for (int32_t r = 0; r < rows_; ++r)
        for (int32_t c = 0; c < columns_; ++c) {
            const size_t cell = static_cast<size_t>(r) * columns_ + c;
            const Item* first = cellItems_.data() + cellStart_[cell];
            const Item* last = cellItems_.data() + cellStart_[cell + 1];
            for (const Item* e = first; e != last; ++e)
                for (const Item* f = e + 1; f != last; ++f) {
                    // A pair is taken only in the first cell both share.
                    // Bitwise on purpose: no branch in the inner loop.
                    const bool counts = static_cast<int>(BoxesOverlap(e->Edges, f->Edges)) &
                                        static_cast<int>(c == std::max(e->Column0, f->Column0)) &
                                        static_cast<int>(r == std::max(e->Row0, f->Row0));
                    pairs_[kept] = {e->Entry, f->Entry};
                    kept += counts;
                }
        }
    pairs_.resize(kept);
    partnerStart_.assign(entries_.size() + 1, 0);
    for (const auto& [e, f] : pairs_) {
        ++partnerStart_[static_cast<size_t>(e) + 1];
        ++partnerStart_[static_cast<size_t>(f) + 1];
    }
    for (size_t k = 1; k < partnerStart_.size(); ++k) partnerStart_[k] += partnerStart_[k - 1];
    partners_.resize(static_cast<size_t>(partnerStart_.back()));
    fill_.assign(partnerStart_.begin(), partnerStart_.end() - 1);
    auto partner = [&](int32_t entry) {
        const Entry& e = entries_[static_cast<size_t>(entry)];
        return Partner{e.Number, e.Object, true};
    };
    for (const auto& [e, f] : pairs_) {
        partners_[static_cast<size_t>(fill_[static_cast<size_t>(e)]++)] = partner(f);
        partners_[static_cast<size_t>(fill_[static_cast<size_t>(f)]++)] = partner(e);
    }
    for (size_t k = 0; k < entries_.size(); ++k)
        std::sort(partners_.begin() + partnerStart_[k], partners_.begin() + partnerStart_[k + 1],
                  ByNumber);
}

bool CollisionGrid::Partners(int32_t number, std::vector<Partner>& found) const {
    found.clear();
    if (number < 1 || static_cast<size_t>(number) >= entryOf_.size()) return false;
    const int32_t k = entryOf_[static_cast<size_t>(number)];
    if (k < 0) return false;
    const auto first = partners_.begin() + partnerStart_[static_cast<size_t>(k)];
    const auto last = partners_.begin() + partnerStart_[static_cast<size_t>(k) + 1];
    found.assign(first, last);
    if (anywhere_.empty()) return true;
    const size_t sure = found.size();
    for (size_t a = 0; a < anywhere_.size(); ++a)
        found.push_back({anywhere_[a], anywhereObjects_[a], false});
    std::inplace_merge(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(sure),
                       found.end(), ByNumber);
    return true;
}
