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

// The same test without a branch to guess wrong, for loops that try many pairs.
template <typename Box>
int Meet(const Box& a, const Box& b) {
    return static_cast<int>(
        !(static_cast<int>(a.Left > b.Right) | static_cast<int>(b.Left > a.Right) |
          static_cast<int>(a.Top > b.Bottom) | static_cast<int>(b.Top > a.Bottom)));
}

bool ByNumber(const CollisionGrid::Partner& a, const CollisionGrid::Partner& b) {
    return a.Number < b.Number;
}

std::pair<int32_t, int32_t> Ordered(int32_t a, int32_t b) {
    return a < b ? std::pair{a, b} : std::pair{b, a};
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

// Monotonic in v, which is all that finding two overlapping boxes needs; a difference that
// overflows becomes infinite and is clamped like any other (and not a number is cell 0).
// Clamped first, the cell is never negative, so truncating it is flooring it; the clamps
// compile to no branch.
inline int32_t CollisionGrid::Cell(double v, double origin, double perCell, double last) {
    return static_cast<int32_t>(std::min(std::max(0.0, (v - origin) * perCell), last));
}

inline CollisionGrid::Span CollisionGrid::SpanOf(const Box& box) const {
    return {Cell(box.Left, originX_, columnsPerUnit_, lastColumn_),
            Cell(box.Right, originX_, columnsPerUnit_, lastColumn_),
            Cell(box.Top, originY_, rowsPerUnit_, lastRow_),
            Cell(box.Bottom, originY_, rowsPerUnit_, lastRow_)};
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
    asPartner_.clear();
    partnerStart_.clear();
    anywhere_.clear();
    entryOf_.assign(static_cast<size_t>(std::max(count, 0)) + 1, -1);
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
        asPartner_.push_back({i, e.Object, true});
    }
    allFinite_ = anywhere_.empty();
    PlaceCells();
    FillCells();
    std::merge(anywhere_.begin(), anywhere_.end(), wide_.begin(), wide_.end(),
               std::back_inserter(merged_));
    anywhere_.swap(merged_);
    anywhereObjects_.clear();
    for (int32_t number : anywhere_) anywhereObjects_.push_back(instances.Get(number).ObjectNumber);
}

// Lays the cells over the entries' extent and finds the cells of each.
void CollisionGrid::PlaceCells() {
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    if (!entries_.empty()) {
        const Box& first = entries_[0].Edges;
        minX = first.Left, maxX = first.Right, minY = first.Top, maxY = first.Bottom;
        for (const Entry& e : entries_) {
            minX = std::min(minX, e.Edges.Left), maxX = std::max(maxX, e.Edges.Right);
            minY = std::min(minY, e.Edges.Top), maxY = std::max(maxY, e.Edges.Bottom);
        }
        // The typical box is the median of a sample: a room's boxes are mostly alike, and
        // the cells only decide how fast the grid is, never what it finds.
        const size_t sample = std::min<size_t>(entries_.size(), kSizeSample);
        for (size_t k = 0; k < sample; ++k) {
            const Box& b = entries_[k * entries_.size() / sample].Edges;
            sizes_.push_back(std::max(b.Right - b.Left, b.Bottom - b.Top));
        }
        std::nth_element(sizes_.begin(), sizes_.begin() + sizes_.size() / 2, sizes_.end());
    }
    // Cells of the typical box's pixels (its edges are both inside it, so a 16-pixel sprite
    // spans 15 and fills one cell when it sits on a multiple of 16, as walls do, and reaches
    // into the next cell at most anywhere else), but no more of them than the limit; halves
    // keep the extent finite however far apart the boxes are.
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
    lastColumn_ = columns_ - 1;
    lastRow_ = rows_ - 1;
    for (Entry& e : entries_) e.Cells = SpanOf(e.Edges);
}

// Lists each small box in its top-left cell and each larger one in all of its cells, in
// entry order, so that every cell lists its boxes by ascending instance number.
void CollisionGrid::FillCells() {
    const size_t cells = static_cast<size_t>(columns_) * rows_;
    auto cellOf = [&](int32_t column, int32_t row) {
        return static_cast<size_t>(row) * columns_ + column;
    };
    cellStart_.assign(cells + 1, 0);
    largeStart_.clear();
    largeItems_.clear();
    for (const Entry& e : entries_) {
        const Span& s = e.Cells;
        if (s.Small()) {
            ++cellStart_[cellOf(s.Column0, s.Row0) + 1];
        } else if (s.Cells() <= kMaxCellsPerBox) {
            if (largeStart_.empty()) largeStart_.assign(cells + 1, 0);
            for (int32_t r = s.Row0; r <= s.Row1; ++r)
                for (int32_t c = s.Column0; c <= s.Column1; ++c) ++largeStart_[cellOf(c, r) + 1];
        } else {
            wide_.push_back(e.Number);
        }
    }
    for (size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
    cellItems_.resize(static_cast<size_t>(cellStart_.back()));
    fill_.assign(cellStart_.begin(), cellStart_.end() - 1);
    for (size_t k = 0; k < entries_.size(); ++k) {
        const Entry& e = entries_[k];
        if (!e.Cells.Small()) continue;
        entryOf_[static_cast<size_t>(e.Number)] = static_cast<int32_t>(k);
        cellItems_[static_cast<size_t>(fill_[cellOf(e.Cells.Column0, e.Cells.Row0)]++)] =
            Item{e.Edges, static_cast<int32_t>(k)};
    }
    MarkCovered();
    if (largeStart_.empty()) return;
    for (size_t c = 1; c < largeStart_.size(); ++c) largeStart_[c] += largeStart_[c - 1];
    largeItems_.resize(static_cast<size_t>(largeStart_.back()));
    fill_.assign(largeStart_.begin(), largeStart_.end() - 1);
    for (size_t k = 0; k < entries_.size(); ++k) {
        const Entry& e = entries_[k];
        const Span& s = e.Cells;
        if (s.Small() || s.Cells() > kMaxCellsPerBox) continue;
        entryOf_[static_cast<size_t>(e.Number)] = static_cast<int32_t>(k);
        const LargeItem item{{e.Edges, static_cast<int32_t>(k)}, s.Column0, s.Row0};
        for (int32_t r = s.Row0; r <= s.Row1; ++r)
            for (int32_t c = s.Column0; c <= s.Column1; ++c)
                largeItems_[static_cast<size_t>(fill_[cellOf(c, r)]++)] = item;
    }
}

// The solids' grid is looked up once for every moving instance, most of which touch no
// wall: a mark on every cell a box reaches answers those at once, as boxes that overlap
// share a cell. Boxes kept apart would have to be added to every answer: no marks then.
void CollisionGrid::MarkCovered() {
    covered_.clear();
    if (side_ != GridOf::Solids || !wide_.empty() || !allFinite_) return;
    covered_.assign(static_cast<size_t>(columns_) * rows_, 0);
    for (const Entry& e : entries_)
        for (int32_t r = e.Cells.Row0; r <= e.Cells.Row1; ++r)
            for (int32_t c = e.Cells.Column0; c <= e.Cells.Column1; ++c)
                covered_[static_cast<size_t>(r) * columns_ + c] = 1;
}

// Whether a small box's cells are all unmarked, so that it overlaps nothing held.
inline bool CollisionGrid::Uncovered(const Span& s) const {
    if (covered_.empty() || !s.Small()) return false;
    // Its corners' cells are all of its cells.
    const uint8_t* top = covered_.data() + static_cast<size_t>(s.Row0) * columns_;
    const uint8_t* bottom = covered_.data() + static_cast<size_t>(s.Row1) * columns_;
    return !(top[s.Column0] | top[s.Column1] | bottom[s.Column0] | bottom[s.Column1]);
}

bool CollisionGrid::Lookup(const Box& box, const Span& s, int32_t self,
                           std::vector<Partner>& found) const {
    if (s.Cells() > kMaxCellsPerBox) return false;
    // A small box overlapping this one starts at most one cell before it, each way, and
    // no later than its last cell; a row of such cells lists its boxes in one run.
    const int32_t column0 = std::max(s.Column0 - 1, 0);
    for (int32_t r = std::max(s.Row0 - 1, 0); r <= s.Row1; ++r) {
        const size_t row = static_cast<size_t>(r) * columns_;
        const Item* last = cellItems_.data() + cellStart_[row + static_cast<size_t>(s.Column1) + 1];
        for (const Item* e = cellItems_.data() + cellStart_[row + static_cast<size_t>(column0)];
             e != last; ++e)
            if (e->Entry != self && BoxesOverlap(box, e->Edges))
                found.push_back(asPartner_[static_cast<size_t>(e->Entry)]);
    }
    if (!largeItems_.empty()) {
        for (int32_t r = s.Row0; r <= s.Row1; ++r)
            for (int32_t c = s.Column0; c <= s.Column1; ++c) {
                const size_t cell = static_cast<size_t>(r) * columns_ + c;
                for (int32_t k = largeStart_[cell]; k < largeStart_[cell + 1]; ++k) {
                    const LargeItem& e = largeItems_[static_cast<size_t>(k)];
                    // A larger box is taken only in the first cell both share.
                    if (e.Held.Entry != self && BoxesOverlap(box, e.Held.Edges) &&
                        c == std::max(s.Column0, e.Column0) && r == std::max(s.Row0, e.Row0))
                        found.push_back(asPartner_[static_cast<size_t>(e.Held.Entry)]);
                }
            }
    }
    // A box whose partners all lie in one cell, as most do, finds them in order already.
    if (!std::is_sorted(found.begin(), found.end(), ByNumber))
        std::sort(found.begin(), found.end(), ByNumber);
    AddAnywhere(found);
    return true;
}

void CollisionGrid::AddAnywhere(std::vector<Partner>& found) const {
    if (anywhere_.empty()) return;
    const size_t sure = found.size();
    for (size_t a = 0; a < anywhere_.size(); ++a)
        found.push_back({anywhere_[a], anywhereObjects_[a], false});
    std::inplace_merge(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(sure),
                       found.end(), ByNumber);
}

void CollisionGrid::FindPairs() {
    pairCount_ = 0;
    PairCells();
    PairLargeBoxes();
    ListPartners();
}

// Two small boxes that overlap start in the same cell or in neighbouring ones: each cell is
// tried with itself and the four after it (the one to the right, the three below), so every
// two neighbours are tried once, and the cells are read in the order they lie in memory.
void CollisionGrid::PairCells() {
    size_t kept = 0;
    const Item* items = cellItems_.data();
    auto at = [&](size_t cell) { return items + cellStart_[cell]; };
    for (int32_t r = 0; r < rows_; ++r) {
        const size_t row = static_cast<size_t>(r) * columns_;
        for (int32_t c = 0; c < columns_; ++c) {
            const size_t cell = row + static_cast<size_t>(c);
            const Item* last = at(cell + 1);
            // The right-hand cell's boxes follow this one's; the three below are one run.
            const Item* sideLast = c + 1 < columns_ ? at(cell + 2) : last;
            const Item* belowFirst = last;
            const Item* belowLast = last;
            if (r + 1 < rows_) {
                belowFirst = at(row + columns_ + static_cast<size_t>(std::max(c - 1, 0)));
                belowLast =
                    at(row + columns_ + static_cast<size_t>(std::min(c + 1, columns_ - 1)) + 1);
            }
            for (const Item* e = at(cell); e != last; ++e) {
                // Every pair tried is written, and kept if it counts.
                const size_t most =
                    static_cast<size_t>((sideLast - e - 1) + (belowLast - belowFirst));
                if (kept + most > pairs_.size())
                    pairs_.resize(std::max(kept + most, 2 * pairs_.size()));
                for (const Item* f = e + 1; f != sideLast; ++f) {
                    pairs_[kept] = Ordered(e->Entry, f->Entry);
                    kept += static_cast<size_t>(Meet(e->Edges, f->Edges));
                }
                for (const Item* f = belowFirst; f != belowLast; ++f) {
                    pairs_[kept] = Ordered(e->Entry, f->Entry);
                    kept += static_cast<size_t>(Meet(e->Edges, f->Edges));
                }
            }
        }
    }
    pairCount_ = kept;
}

// A larger box looks its partners up: the small ones all count, the larger ones only when
// after it, as they find it too.
void CollisionGrid::PairLargeBoxes() {
    if (largeItems_.empty()) return;
    for (size_t k = 0; k < entries_.size(); ++k) {
        const Entry& e = entries_[k];
        if (e.Cells.Small() || e.Cells.Cells() > kMaxCellsPerBox) continue;
        found_.clear();
        Lookup(e.Edges, e.Cells, static_cast<int32_t>(k), found_);
        for (const Partner& p : found_) {
            if (!p.Sure) continue;
            const int32_t other = entryOf_[static_cast<size_t>(p.Number)];
            if (!entries_[static_cast<size_t>(other)].Cells.Small() &&
                other < static_cast<int32_t>(k))
                continue;
            if (pairCount_ == pairs_.size()) pairs_.resize(2 * pairs_.size() + 1);
            pairs_[pairCount_++] = Ordered(static_cast<int32_t>(k), other);
        }
    }
}

// Lists each entry's partners, ascending, without sorting: the lower ones are written entry
// after entry into the lists of their higher partners, then each entry's lower partners,
// ascending now, take it into their own lists after them.
void CollisionGrid::ListPartners() {
    const size_t n = entries_.size();
    upStart_.assign(n + 1, 0);
    partnerStart_.assign(n + 1, 0);
    const auto pairs = std::span(pairs_).first(pairCount_);
    for (const auto& [lo, hi] : pairs) {
        ++upStart_[static_cast<size_t>(lo) + 1];
        ++partnerStart_[static_cast<size_t>(lo) + 1];
        ++partnerStart_[static_cast<size_t>(hi) + 1];
    }
    for (size_t k = 1; k <= n; ++k) {
        upStart_[k] += upStart_[k - 1];
        partnerStart_[k] += partnerStart_[k - 1];
    }
    up_.resize(pairCount_);
    fill_.assign(upStart_.begin(), upStart_.end() - 1);
    for (const auto& [lo, hi] : pairs)
        up_[static_cast<size_t>(fill_[static_cast<size_t>(lo)]++)] = hi;
    partners_.resize(static_cast<size_t>(partnerStart_.back()));
    fill_.assign(partnerStart_.begin(), partnerStart_.end() - 1);
    auto into = [&](size_t entry) -> Partner& {
        return partners_[static_cast<size_t>(fill_[entry]++)];
    };
    for (size_t lo = 0; lo < n; ++lo)
        for (int32_t k = upStart_[lo]; k < upStart_[lo + 1]; ++k)
            into(static_cast<size_t>(up_[static_cast<size_t>(k)])) = asPartner_[lo];
    for (size_t hi = 0; hi < n; ++hi)
        for (int32_t k = partnerStart_[hi]; k < fill_[hi]; ++k)
            into(static_cast<size_t>(
                entryOf_[static_cast<size_t>(partners_[static_cast<size_t>(k)].Number)])) =
                asPartner_[hi];
}

bool CollisionGrid::Candidates(const CInstance& a, std::vector<Partner>& found) const {
    found.clear();
    // Such a box overlaps nothing.
    if (a.BBLeft > a.BBRight || a.BBTop > a.BBBottom) return true;
    Box box{};
    if (!Bounds(a, box)) return false;
    const Span s = SpanOf(box);
    if (Uncovered(s)) return true;
    return Lookup(box, s, -1, found);
}

bool CollisionGrid::Partners(int32_t number, std::vector<Partner>& merged,
                             std::span<const Partner>& found) const {
    found = {};
    if (partnerStart_.empty() || number < 1 || static_cast<size_t>(number) >= entryOf_.size())
        return false;
    const int32_t k = entryOf_[static_cast<size_t>(number)];
    if (k < 0) return false;
    found = {partners_.data() + partnerStart_[static_cast<size_t>(k)],
             partners_.data() + partnerStart_[static_cast<size_t>(k) + 1]};
    if (anywhere_.empty()) return true;
    merged.assign(found.begin(), found.end());
    AddAnywhere(merged);
    found = merged;
    return true;
}
