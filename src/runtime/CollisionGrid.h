// The broad phase of collisions: a grid that tells which instances' boxes may overlap.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "game/Instance.h"

// Which instances a grid holds: the solid ones, which the solid phase puts others back from,
// or the others, which the object collisions meet.
enum class GridOf { Solids, NonSolids };

// A uniform grid over the boxes of one side's instances (not destroyed, with a box), as they
// were when it was built. Cells are as large as the typical box, so most boxes reach at most
// one cell further right and down than their top-left cell: those are listed once, in that
// cell, and a lookup reads the cells from one up and left of its own box's. The larger boxes
// are listed in every cell they reach. Boxes that are not finite, or cover too many cells, are
// kept apart as meeting anywhere. Cell arithmetic is monotonic and clamped to the grid, so
// two boxes that overlap are always found, wherever they are.
class CollisionGrid {
public:
    // From the first count instances of the list.
    void Build(const CInstanceList& instances, int32_t count, GridOf side);
    // The same, unless the grid already is what a build would make (the same instances,
    // boxes where they were): walls stand still from step to step, and a check costs a
    // fraction of a build.
    void Refresh(const CInstanceList& instances, int32_t count, GridOf side);
    // A candidate: its instance number and object, and whether its box was found to overlap
    // (Sure), not merely kept apart as meeting anywhere.
    struct Partner {
        int32_t Number;
        int32_t Object;
        bool Sure;
    };
    // The instances a may overlap, ascending by number, into found; false when a's box is
    // not worth a lookup and every instance must be tried.
    bool Candidates(const CInstance& a, std::vector<Partner>& found) const;
    // Pairs up the boxes in the grid, each pair once, for Partners: cheaper than a lookup
    // for each of them when every one of them asks.
    void FindPairs();
    // As Candidates, for instance number held in the grid (and unchanged since the grid was
    // built, pairs found), itself left out: the grid's own list, or merged when boxes kept
    // apart must be added. False when it is not held, or had a box too wide for the cells.
    bool Partners(int32_t number, std::vector<Partner>& merged,
                  std::span<const Partner>& found) const;

private:
    struct Box {
        double Left, Right, Top, Bottom;
    };
    struct Span {
        int32_t Column0, Column1, Row0, Row1;
        int64_t Cells() const { return int64_t{Column1 - Column0 + 1} * (Row1 - Row0 + 1); }
        // Whether the box reaches at most one cell beyond its top-left one each way.
        bool Small() const { return Column1 - Column0 <= 1 && Row1 - Row0 <= 1; }
    };
    struct Entry {
        int32_t Number;
        int32_t Object;
        Box Edges;
        Span Cells;
    };
    // An entry as a cell lists it, with the edges its lookups compare, so a cell reads
    // straight on; a larger box's cells keep its top-left cell, to take a pair only once.
    struct Item {
        Box Edges;
        int32_t Entry;
    };
    struct LargeItem {
        Item Held;
        int32_t Column0, Row0;
    };
    // Boxes spanning more cells than this are cheaper to keep apart.
    static constexpr int64_t kMaxCellsPerBox = 64;
    static constexpr int32_t kMaxCellsPerAxis = 256;
    static constexpr size_t kSizeSample = 63;

    static bool Bounds(const CInstance& inst, Box& box);
    static bool Held(const CInstance& inst, bool solids);
    bool Current(const CInstanceList& instances, int32_t count, GridOf side) const;
    static int32_t Cell(double v, double origin, double perCell, double last);
    Span SpanOf(const Box& box) const;
    void PlaceCells();
    void FillCells();
    void MarkCovered();
    bool Uncovered(const Span& s) const;
    void PairCells();
    void PairLargeBoxes();
    void ListPartners();
    // What a box in those cells may overlap, but for entry self, ascending.
    bool Lookup(const Box& box, const Span& s, int32_t self, std::vector<Partner>& found) const;
    // Merges the boxes kept apart into a list found ascending.
    void AddAnywhere(std::vector<Partner>& found) const;

    double originX_ = 0, originY_ = 0, columnsPerUnit_ = 1, rowsPerUnit_ = 1;
    int32_t columns_ = 1, rows_ = 1;
    double lastColumn_ = 0, lastRow_ = 0;
    // What the grid was built from: the side, and whether every box held was finite.
    GridOf side_ = GridOf::Solids;
    bool allFinite_ = false;
    std::vector<Entry> entries_;
    std::vector<int32_t> cellStart_;  // per cell, where its small boxes begin in cellItems_
    std::vector<Item> cellItems_;
    std::vector<int32_t> largeStart_;  // the same for the larger boxes, when there are any
    std::vector<LargeItem> largeItems_;
    // Per cell of a solids' grid, whether a box held reaches it; empty when not kept.
    std::vector<uint8_t> covered_;
    std::vector<int32_t> anywhere_;         // instance numbers, ascending
    std::vector<int32_t> anywhereObjects_;  // theirs
    std::vector<int32_t> entryOf_;          // per instance number, its entry or -1
    // Per entry, where its partners begin in partners_ (FindPairs), and what it is as one.
    std::vector<int32_t> partnerStart_;
    std::vector<Partner> partners_, asPartner_;
    // Working storage of Build, kept for the next one.
    std::vector<double> sizes_;
    std::vector<int32_t> fill_, wide_, merged_, upStart_, up_;
    // The pairs found, entries with the lower first: the first pairCount_ of pairs_.
    std::vector<std::pair<int32_t, int32_t>> pairs_;
    size_t pairCount_ = 0;
    std::vector<Partner> found_;
};
