// The stock outline ring less a tool's ring, against boost.geometry's difference and
// intersection of the two polygons.
#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <cmath>
#include <utility>
#include <vector>

#include "display/cutpart/lathe_feature_cut.h"
#include "display/cutpart/poly_pool.h"

namespace {

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BPolygon = bg::model::polygon<BPoint>;
using BMulti = bg::model::multi_polygon<BPolygon>;
using Points = std::vector<std::pair<double, double>>;

int32_t MakeRing(const Points& pts) {
  int32_t head = -1, last = -1;
  for (const auto& [x, y] : pts) {
    last = AddPolyVertex({x, y, 0}, last, true);
    if (head < 0) head = last;
  }
  return head;
}

Points RingPoints(int32_t head) {
  Points p;
  int32_t v = head;
  do {
    p.emplace_back(PolyPoint(v).x, PolyPoint(v).y);
    v = PolyNext(v);
  } while (v != head);
  return p;
}

BPolygon Polygon(const Points& pts) {
  BPolygon poly;
  for (const auto& [x, y] : pts) bg::append(poly.outer(), BPoint(x, y));
  bg::append(poly.outer(), BPoint(pts.front().first, pts.front().second));
  bg::correct(poly);
  return poly;
}

// The stock of a bar in the lathe plane: x axial from -1.5 to 0, y radial from 0 to 0.5, as the
// outline ring of the render has it (counter-clockwise from the axis at the chuck).
const Points kBar = {{-1.5, 0}, {0, 0}, {0, 0.5}, {-1.5, 0.5}};
// A bar turned down to 0.3 over its right half: a stock outline with a step.
const Points kStepped = {{-1.5, 0}, {0, 0}, {0, 0.3}, {-0.75, 0.3}, {-0.75, 0.5}, {-1.5, 0.5}};

// A drill of radius r from its tip at (x, 0) out past the end of the bar, drawn as the lathe feed
// draws it: its outline turned to lie along the axis, clockwise.
Points Drill(double x, double r) {
  return {{x + 2, 0}, {x + 2, -r}, {x + 0.1, -r}, {x, 0}, {x + 0.1, r}, {x + 2, r}};
}

class StockRingCut : public ::testing::Test {
 protected:
  void SetUp() override { ClearPolyVertexPool(); }
  void TearDown() override { ClearPolyVertexPool(); }
};

TEST_F(StockRingCut, TheStockLosesWhatTheToolCoversAndTheCutOffPartsAreWhatTheyShare) {
  struct Case {
    const char* name;
    Points stock, tool;
    size_t removedRings;
  } cases[] = {
      {"a drill from the end to 0.8 deep", kBar, Drill(-0.8, 0.2), 1},
      {"a drill turning the other way round", kBar,
       [] {
         Points d = Drill(-0.8, 0.2);
         return Points(d.rbegin(), d.rend());
       }(),
       1},
      {"a drill through the step", kStepped, Drill(-1.1, 0.1), 1},
      {"a tool over the corner takes the corner's vertex", kBar, {{-0.3, 0.4}, {0.2, 0.4}, {0.2, 0.7}, {-0.3, 0.7}}, 1},
      {"a tool over the step takes two vertices", kStepped,
       {{-1.0, 0.2}, {-0.5, 0.2}, {-0.5, 0.6}, {-1.0, 0.6}}, 1},
      {"a tool over the chuck end takes the ring's head", kBar,
       {{-1.7, -0.1}, {-1.2, -0.1}, {-1.2, 0.2}, {-1.7, 0.2}}, 1},
      {"a groove tool plunged from above", kBar, {{-0.9, 0.35}, {-0.7, 0.35}, {-0.7, 0.8}, {-0.9, 0.8}}, 1},
      {"a tool that passes the stock by", kBar, {{0.1, 0}, {0.5, 0}, {0.5, 0.5}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearPolyVertexPool();
    int32_t stock = MakeRing(c.stock);
    const int32_t tool = MakeRing(c.tool);
    std::vector<int32_t> removed;
    ASSERT_TRUE(SubtractFromStockRing(stock, tool, removed));
    ASSERT_GE(stock, 0);
    // The tool's ring is left as it was.
    EXPECT_EQ(RingPoints(tool).size(), c.tool.size());
    BMulti want, shared;
    bg::difference(Polygon(c.stock), Polygon(c.tool), want);
    bg::intersection(Polygon(c.stock), Polygon(c.tool), shared);
    ASSERT_EQ(want.size(), 1u);
    const BPolygon got = Polygon(RingPoints(stock));
    std::string why;
    EXPECT_TRUE(bg::is_valid(got, why)) << why;
    BMulti apart;
    bg::sym_difference(got, want.front(), apart);
    EXPECT_NEAR(bg::area(apart), 0, 1e-6);  // boost rounds its crossings near 1e-8
    EXPECT_NEAR(bg::area(got), bg::area(want), 1e-6);
    ASSERT_EQ(removed.size(), c.removedRings);
    double cutOff = 0;
    for (int32_t r : removed) {
      const BPolygon piece = Polygon(RingPoints(r));
      EXPECT_TRUE(bg::is_valid(piece, why)) << why;
      cutOff += bg::area(piece);
      FreePolyRing(r);
    }
    EXPECT_NEAR(cutOff, bg::area(shared), 1e-6);
  }
}

TEST_F(StockRingCut, WithoutAToolVertexClearOfTheStockNothingChanges) {
  // A tool wholly inside the stock, and one whose only outside vertex sits on the stock's
  // outline: no vertex lies clearly outside.
  for (const Points& tool : {Points{{-1, 0.1}, {-0.5, 0.1}, {-0.5, 0.3}, {-1, 0.3}},
                             Points{{-1, 0.1}, {0, 0.1}, {-1, 0.3}}}) {
    ClearPolyVertexPool();
    int32_t stock = MakeRing(kBar);
    const int32_t head = stock;
    std::vector<int32_t> removed{7};
    EXPECT_FALSE(SubtractFromStockRing(stock, MakeRing(tool), removed));
    EXPECT_TRUE(removed.empty());
    EXPECT_EQ(stock, head);
    EXPECT_EQ(RingPoints(stock), kBar);
  }
  // The stock's head on the tool's outline gives no clean answer either.
  ClearPolyVertexPool();
  int32_t stock = MakeRing(kBar);
  std::vector<int32_t> removed;
  EXPECT_FALSE(SubtractFromStockRing(stock, MakeRing({{-1.5, 0}, {-1.6, -0.2}, {-1.4, -0.2}}), removed));
  EXPECT_EQ(RingPoints(stock), kBar);
  // A work piece without a stock ring has nothing to lose.
  int32_t none = -1;
  EXPECT_TRUE(SubtractFromStockRing(none, MakeRing(kBar), removed));
  EXPECT_EQ(none, -1);
  EXPECT_TRUE(removed.empty());
}

TEST_F(StockRingCut, ASpliceRunsTheStockOnFromItsEntryAndTheCutOffPartBackFromItsExit) {
  // A counter-clockwise tool over the corner runs into the stock through the top at (-0.2, 0.5),
  // turns at (-0.2, 0.3) and leaves through the end face at (0, 0.3): the corner (0, 0.5) is cut
  // off.
  int32_t stock = MakeRing(kBar);
  const int32_t face = PolyNext(stock), top = PolyNext(face);
  int32_t count = 0;
  const int32_t removed = SpliceRingIntoStock(stock, top, face, {{-0.2, 0.3, 0}}, {-0.2, 0.5, 0}, {0, 0.3, 0}, &count);
  EXPECT_EQ(RingPoints(stock), (Points{{-1.5, 0}, {0, 0}, {0, 0.3}, {-0.2, 0.3}, {-0.2, 0.5}, {-1.5, 0.5}}));
  EXPECT_EQ(count, 2);  // P, Q and the run's vertex in, the corner out
  EXPECT_EQ(RingPoints(removed), (Points{{0, 0.3}, {0, 0.5}, {-0.2, 0.5}, {-0.2, 0.3}}));
  // Entry and exit on one edge: a groove from above leaves no stock vertex cut off.
  ClearPolyVertexPool();
  stock = MakeRing(kBar);
  const int32_t top2 = PolyNext(PolyNext(stock));
  const int32_t groove = SpliceRingIntoStock(stock, top2, top2, {{-0.9, 0.35, 0}, {-0.7, 0.35, 0}}, {-0.9, 0.5, 0},
                                             {-0.7, 0.5, 0}, &count);
  EXPECT_EQ(RingPoints(stock),
            (Points{{-1.5, 0}, {0, 0}, {0, 0.5}, {-0.7, 0.5}, {-0.7, 0.35}, {-0.9, 0.35}, {-0.9, 0.5}, {-1.5, 0.5}}));
  EXPECT_EQ(count, 4);
  EXPECT_EQ(RingPoints(groove), (Points{{-0.7, 0.5}, {-0.9, 0.5}, {-0.9, 0.35}, {-0.7, 0.35}}));
}

}  // namespace
