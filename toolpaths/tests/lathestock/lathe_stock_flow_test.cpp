// Three cuts of an 80-degree insert with a 0.4 nose radius on a bar: each cut's swept region is
// taken from the stock, and the stock's area is checked against an independent computation of
// the same tool model with Boost.Geometry: the cut path swept by a disc of the nose radius and
// by the two cutting-edge vectors.
#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/multi_point.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <cmath>
#include <memory>
#include <vector>

#include "document/operations.h"
#include "pathdata/loops/loop_interrupt.h"
#include "pathdata/store/path_tables.h"
#include "tools/keys/tool_info.h"
#include "tools/kinds/lathe_kinds.h"
#include "tools/shapes/tool_shape_paths.h"
#include "tools/tests/tool_test_support.h"
#include "toolpaths/lathestock/lathe_regions.h"
#include "toolpaths/lathestock/lathe_stock.h"
#include "toolpaths/tests/lathestock/lathe_test_support.h"

namespace {

namespace bg = boost::geometry;
using BPt = bg::model::d2::point_xy<double>;
using BPoly = bg::model::polygon<BPt>;  // clockwise outer rings
using BMulti = bg::model::multi_polygon<BPoly>;

constexpr double kPi = 3.14159265358979323846;

// The region's shapes as clockwise polygons, arcs flattened finely.
BMulti ToBoost(CPathRgn& r) {
  BMulti out;
  for (int32_t i = 0; i < r.shape_count(); ++i) {
    const CPathShape& s = r.shapes()[size_t(i)];
    BPoly poly;
    CFeature f;
    for (int32_t k = s.first; k <= s.last; ++k) {
      if (!r.path()->get(k, f)) continue;
      if (f.type == kFeatCircle) {
        const int n = 720;
        for (int j = 0; j < n; ++j) {
          const TPt3d p = f.point_at(double(j) / n);
          poly.outer().push_back(BPt(p.x, p.y));
        }
      } else {
        poly.outer().push_back(BPt(f.start().x, f.start().y));
      }
    }
    bg::correct(poly);
    out.push_back(poly);
  }
  return out;
}

// The area the tool model covers along a polyline: each segment swept by the convex set
// disc(r) + [0, u1] + [0, u2] is the convex hull of its ends moved by every point of that set,
// and the polyline's area is the union over its segments.
BMulti SweptArea(const std::vector<TPt3d>& pts, double r, const TPt3d& u1, const TPt3d& u2) {
  const int n = 2880;
  BMulti out;
  for (size_t k = 0; k + 1 < pts.size(); ++k) {
    bg::model::multi_point<BPt> cloud;
    for (const TPt3d& p : {pts[k], pts[k + 1]})
      for (const TPt3d& a : {TPt3d{0, 0, 0}, u1})
        for (const TPt3d& b : {TPt3d{0, 0, 0}, u2})
          for (int j = 0; j < n; ++j) {
            const double t = 2 * kPi * j / n;
            cloud.push_back(BPt(p.x + a.x + b.x + r * std::cos(t), p.y + a.y + b.y + r * std::sin(t)));
          }
    BPoly hull;
    bg::convex_hull(cloud, hull);
    BMulti next;
    bg::union_(out, BMulti{hull}, next);
    out = next;
  }
  return out;
}

class LatheStockFlow : public tooltest::ToolPartTest {
 protected:
  void SetUp() override {
    ToolPartTest::SetUp();
    saved_ = xAccuracy;
    xAccuracy = 0.0001;
    savedPoll_ = gPollAbort;
    gPollAbort = 0;
  }
  void TearDown() override {
    gPollAbort = savedPoll_;
    xAccuracy = saved_;
    ToolPartTest::TearDown();
  }
  int32_t PlaceInsert() {
    auto tool = std::make_shared<QVTools::QV_80DiamondCLT>();
    tool->SetTipRad(0.4);
    const int32_t n = 10;
    SetToolStatus(n, 2);
    AssignToolCellIndex(n);
    QVTools::PutToolAtSlot(QVTools::FindFreeToolSlot(), tool);
    return n;
  }
  double saved_ = 0;
  int savedPoll_ = 0;
};

TEST_F(LatheStockFlow, TheTestInsertHasANoseRadiusAndTwoEdges) {
  const int32_t t = PlaceInsert();
  EXPECT_NEAR(GetLTlTipRad(t), 0.4, 1e-12);
  TipEdge r1, r2;
  ASSERT_TRUE(GetLTlTipEdgeRecords(t, false, false, false, r1, r2));
  EXPECT_GT(std::hypot(r1.dir.x, r1.dir.y), 0.1);
  EXPECT_GT(std::hypot(r2.dir.x, r2.dir.y), 0.1);
}

double Area(CPathRgn& r) {
  double a = 0;
  for (int32_t i = 0; i < r.shape_count(); ++i) a += lathetest::ShapeArea(r, i);
  return a;
}

TEST_F(LatheStockFlow, ThreeCutsTakeTheirSweptAreaFromTheBarAndReloadFromThePart) {
  const int32_t t = PlaceInsert();
  TipEdge r1, r2;
  ASSERT_TRUE(GetLTlTipEdgeRecords(t, false, false, false, r1, r2));

  LatheStockScope scope;
  CPathRgn stock(1, 0);
  lathetest::AddRect(stock, 0, 0, 50, 10);
  // Passes along the bar from outside its end, each clearing up to the stock's top and leaving
  // straight up, so that no cut splits the stock or leaves an island.
  struct Cut {
    double y, xEnd;
  } cuts[] = {{10, 40}, {9.3, 42}, {8.6, 44}};
  std::vector<double> stockAreas, cutAreas;
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const Cut& c = cuts[i];
    LatheOpCutInfo& info = LatheStock().op_info;
    info = LatheOpCutInfo{};
    info.tool = uint16_t(t);
    info.side = 0;
    info.keep_rightmost = 0;
    ResetLatheCutRgn();
    SetLatheStockToolRgn(t, 0, false, stock);
    const std::vector<TPt3d> pts = {{52, c.y, 0}, {c.xEnd, c.y, 0}, {c.xEnd, 12, 0}};
    BeginStockCut();
    for (size_t k = 0; k + 1 < pts.size(); ++k) AddStockCutFeature(lathetest::L(pts[k], pts[k + 1]));
    EndStockCut(false, false);
    ASSERT_GT(GetLatheCutRgn().shape_count(), 0);

    const BMulti swept = SweptArea(pts, 0.4, r1.dir, r2.dir);
    const BMulti before = ToBoost(stock);
    BMulti inside;
    bg::intersection(before, swept, inside);
    const double expected = bg::area(before) - bg::area(inside);
    ASSERT_GT(bg::area(inside), 1.0);  // the cut takes material

    ASSERT_TRUE(EndLatheStockOp(int16_t(i + 1), stock));
    ASSERT_EQ(stock.shape_count(), 1);
    EXPECT_NEAR(Area(stock), std::fabs(expected), 2e-3);
    stockAreas.push_back(Area(stock));
    CPathRgn cut(0, 0);
    ASSERT_TRUE(LoadOpCutRgn(int16_t(i + 1), nullptr, cut));
    cutAreas.push_back(Area(cut));
  }

  // Saved with the part and read again: the same regions come back.
  SavePathTables();
  ResetPathTables();
  ASSERT_EQ(LoadPathTables(), noErr);
  for (size_t i = 0; i < 3; ++i) {
    CPathRgn back(1, 0);
    ASSERT_TRUE(LoadRegion(back, 5, OpSlotPathIndex(5, int16_t(i + 1)), 1, nullptr));
    EXPECT_NEAR(Area(back), stockAreas[i], 1e-9);
    CPathRgn cut(0, 0);
    ASSERT_TRUE(LoadOpCutRgn(int16_t(i + 1), nullptr, cut));
    EXPECT_NEAR(Area(cut), cutAreas[i], 1e-9);
  }
}

}  // namespace
