// The collision grid against plain scans of every pair: whatever the boxes, a lookup must
// give every instance a box overlaps, ascending, and call sure only those it overlaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "game/GameObject.h"
#include "runtime/CollisionGrid.h"

namespace {

using Partner = CollisionGrid::Partner;

// Instances of two objects (numbers 1 and 2), with boxes set by each case.
class Boxes {
public:
    Boxes() : random_(7) {}
    CInstance& Add(double x, double y, double width, double height, bool solid = false) {
        const int32_t object = list_.Count % 2 + 1;
        CInstance& inst = list_.Add(objects_[object - 1], object, x, y);
        inst.BBLeft = 0;
        inst.BBTop = 0;
        inst.BBRight = width - 1;
        inst.BBBottom = height - 1;
        inst.Solid = solid;
        return inst;
    }
    double Uniform(double from, double to) {
        return std::uniform_real_distribution<double>(from, to)(random_);
    }
    const CInstanceList& List() const { return list_; }
    CInstance& Get(int32_t i) { return list_.Get(i); }

private:
    CObject objects_[2];
    CInstanceList list_;
    std::mt19937 random_;
};

// What a lookup for a must give on the side of non-solid (or solid) instances: those it
// overlaps, the instance itself left out.
std::vector<int32_t> Overlapping(const CInstanceList& list, const CInstance& a, bool solids) {
    std::vector<int32_t> numbers;
    for (int32_t j = 1; j <= list.Count; ++j)
        if (list.Get(j).Solid == solids && a.Overlaps(list.Get(j))) numbers.push_back(j);
    return numbers;
}

// Every instance expected is found, in order, each once with its object; a sure one does
// overlap; only a box kept apart may be found without overlapping, and when exact is asked
// none may.
void ExpectFound(const CInstanceList& list, std::span<const Partner> found,
                 const std::vector<int32_t>& expected, bool exact, const std::string& what) {
    SCOPED_TRACE(what);
    size_t next = 0;
    for (size_t k = 0; k < found.size(); ++k) {
        const Partner& p = found[k];
        if (k > 0) {
            ASSERT_LT(found[k - 1].Number, p.Number);
        }
        ASSERT_GE(p.Number, 1);
        ASSERT_LE(p.Number, list.Count);
        EXPECT_EQ(p.Object, list.Get(p.Number).ObjectNumber);
        const bool wanted = next < expected.size() && expected[next] == p.Number;
        if (wanted) ++next;
        EXPECT_TRUE(wanted || !p.Sure) << "sure of " << p.Number << ", which it does not overlap";
        if (exact) {
            EXPECT_TRUE(wanted && p.Sure) << "found " << p.Number;
        }
    }
    EXPECT_EQ(next, expected.size()) << "missed " << (next < expected.size() ? expected[next] : 0);
}

struct Layout {
    const char* Name;
    std::function<void(Boxes&)> Fill;
    // Every box finite and no wider than a few cells: the grid must find exactly the pairs.
    bool Exact;
};

// Movers of 16 pixels packed one a cell, as a dense room has them, or scattered; a few larger
// boxes; boxes whose edges meet exactly (they overlap); everything in one spot; one row; boxes
// spread so far that the cells are capped and larger than the boxes; and the odd ones: not a
// number, endless, empty, far away, covering everything, destroyed.
const Layout kLayouts[] = {
    {"dense movers",
     [](Boxes& b) {
         for (int i = 0; i < 400; ++i) b.Add(b.Uniform(0, 320), b.Uniform(0, 240), 16, 16);
     },
     true},
    {"scattered movers",
     [](Boxes& b) {
         for (int i = 0; i < 40; ++i) b.Add(b.Uniform(0, 640), b.Uniform(0, 480), 16, 16);
     },
     true},
    {"movers of mixed sizes",
     [](Boxes& b) {
         for (int i = 0; i < 300; ++i) {
             const double size = i % 10 == 0 ? b.Uniform(20, 90) : b.Uniform(8, 20);
             b.Add(b.Uniform(-100, 300), b.Uniform(-50, 200), size, b.Uniform(8, 20));
         }
     },
     true},
    {"edges that meet",
     [](Boxes& b) {
         for (int x = 0; x < 12; ++x)
             for (int y = 0; y < 8; ++y) b.Add(x * 15, y * 15, 16, 16);
         b.Add(30, 30, 31, 1);
         b.Add(45, 0, 1, 100);
     },
     true},
    {"all in one spot",
     [](Boxes& b) {
         for (int i = 0; i < 40; ++i) b.Add(100, 100, 16, 16);
         b.Add(115, 115, 16, 16);
         b.Add(116, 100, 16, 16);
     },
     true},
    {"one row",
     [](Boxes& b) {
         for (int i = 0; i < 60; ++i) b.Add(b.Uniform(0, 400), 0, 16, 16);
     },
     true},
    {"spread wider than the cells allow",
     [](Boxes& b) {
         for (int i = 0; i < 300; ++i) b.Add(b.Uniform(0, 100000), b.Uniform(0, 60000), 16, 16);
         for (int i = 0; i < 100; ++i) b.Add(b.Uniform(500, 900), b.Uniform(500, 900), 16, 16);
     },
     true},
    {"odd boxes among movers",
     [](Boxes& b) {
         for (int i = 0; i < 200; ++i) b.Add(b.Uniform(0, 300), b.Uniform(0, 200), 16, 16);
         b.Add(std::nan(""), 10, 16, 16);
         b.Add(10, INFINITY, 16, 16);
         b.Add(1e300, -1e300, 16, 16);
         b.Add(-5000, 40, 16, 16);
         b.Add(0, 0, 400, 300);
         b.Add(50, 50, 200, 16);
         b.Add(60, 60, 0, 16);
         b.Add(70, 70, 16, 16).BBLeft = -INFINITY;
         b.Add(80, 80, 16, 16).MarkDestroyed();
         b.Add(90, 90, 16, 16, true);
     },
     false},
};

TEST(CollisionGridTest, PartnersAreEveryBoxEachOverlaps) {
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.Name);
        Boxes boxes;
        layout.Fill(boxes);
        const CInstanceList& list = boxes.List();
        // The grid is built over the first count only, after a build that held more.
        const int32_t count = list.Count;
        for (int32_t i = 1; i <= 20; ++i) boxes.Add(i * 7.0, 0, 30, 30);
        CollisionGrid grid;
        grid.Build(list, list.Count, GridOf::NonSolids);
        grid.FindPairs();
        grid.Build(list, count, GridOf::NonSolids);
        grid.FindPairs();
        std::vector<Partner> merged, candidates;
        int32_t held = 0;
        for (int32_t i = 1; i <= count; ++i) {
            const CInstance& a = list.Get(i);
            // The phases never look up an instance that has gone.
            if (a.Destroyed) continue;
            std::vector<int32_t> expected = Overlapping(list, a, false);
            std::erase_if(expected, [&](int32_t j) { return j > count; });
            std::span<const Partner> found;
            const std::string what = "instance " + std::to_string(i);
            if (grid.Partners(i, merged, found)) {
                ++held;
                ExpectFound(list, found, expected, layout.Exact, what);
            } else if (grid.Candidates(a, candidates)) {
                EXPECT_FALSE(layout.Exact) << what << " is not held";
                std::erase_if(candidates, [&](const Partner& p) { return p.Number == i; });
                ExpectFound(list, candidates, expected, false, what + ", looked up");
            } else {
                EXPECT_FALSE(layout.Exact) << what << " cannot be looked up";
            }
        }
        EXPECT_GT(held, 0);
    }
}

// The walls' grid answers the lookups of movers that are not in it, of any size and anywhere.
TEST(CollisionGridTest, CandidatesAreEverySolidABoxOverlaps) {
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.Name);
        Boxes boxes;
        layout.Fill(boxes);
        for (int32_t i = 1; i <= boxes.List().Count; ++i) {
            CInstance& inst = boxes.Get(i);
            inst.Solid = !inst.Solid;
        }
        const int32_t solids = boxes.List().Count;
        struct Query {
            double Width, Height;
        };
        const Query queries[] = {{16, 16}, {1, 1}, {40, 24}, {150, 16}, {2000, 2000}};
        for (const Query& q : queries)
            for (int k = 0; k < 30; ++k)
                boxes.Add(boxes.Uniform(-200, 600), boxes.Uniform(-200, 400), q.Width, q.Height);
        // Movers touching the solids from every side, as they do when they bounce.
        for (int32_t i = 1; i <= std::min(solids, 60); ++i) {
            const CInstance& solid = boxes.Get(i);
            boxes.Add(solid.X + boxes.Uniform(-16, 16), solid.Y + boxes.Uniform(-16, 16), 16, 16);
        }
        boxes.Add(100, 100, 0, 16);
        boxes.Add(std::nan(""), 0, 16, 16);
        const CInstanceList& list = boxes.List();
        CollisionGrid grid;
        grid.Build(list, solids, GridOf::Solids);
        std::vector<Partner> found;
        int32_t looked = 0;
        for (int32_t i = solids + 1; i <= list.Count; ++i) {
            const CInstance& a = list.Get(i);
            std::vector<int32_t> expected = Overlapping(list, a, true);
            if (!grid.Candidates(a, found)) {
                EXPECT_TRUE(!std::isfinite(a.X) || a.BBRight > 1000) << "instance " << i;
                continue;
            }
            ++looked;
            ExpectFound(list, found, expected, layout.Exact, "instance " + std::to_string(i));
        }
        EXPECT_GT(looked, 100);
    }
}

}  // namespace
