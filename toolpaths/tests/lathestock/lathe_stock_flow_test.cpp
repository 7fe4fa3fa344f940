// Three cuts of an 80-degree insert with a 0.4 nose radius on a bar: each cut's swept region is
// taken from the stock, and the stock's area is checked against two independent computations of
// the same tool model, one with Boost.Geometry and one with CGAL's exact Minkowski sums: the cut
// path swept by a disc of the nose radius and by the two cutting-edge vectors. The part is then
// written as a part file, opened again, and the stored regions read back.
#include <gtest/gtest.h>

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_set_2.h>
#include <CGAL/convex_hull_2.h>
#include <CGAL/minkowski_sum_2.h>
#include <unistd.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/multi_point.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/operations.h"
#include "document/part_file.h"
#include "document/part_io.h"
#include "pathdata/loops/loop_interrupt.h"
#include "pathdata/store/path_tables.h"
#include "platform/resources.h"
#include "services/folders.h"
#include "services/res_access.h"
#include "tools/keys/tool_info.h"
#include "tools/kinds/lathe_kinds.h"
#include "tools/shapes/tool_shape_paths.h"
#include "tools/tests/tool_test_support.h"
#include "toolpaths/lathestock/lathe_regions.h"
#include "toolpaths/lathestock/lathe_stock.h"
#include "toolpaths/tests/lathestock/lathe_test_support.h"
#include "toolpaths/tests/lathestock/test_insert.h"

namespace {

namespace bg = boost::geometry;
using BPt = bg::model::d2::point_xy<double>;
using BPoly = bg::model::polygon<BPt>;  // clockwise outer rings
using BMulti = bg::model::multi_polygon<BPoly>;

constexpr double kPi = 3.14159265358979323846;

// The outline of each shape of the region, arcs flattened into perArc points.
std::vector<std::vector<TPt3d>> Outlines(CPathRgn& r, int perArc) {
  std::vector<std::vector<TPt3d>> out;
  for (int32_t i = 0; i < r.shape_count(); ++i) {
    const CPathShape& s = r.shapes()[size_t(i)];
    std::vector<TPt3d> ring;
    CFeature f;
    for (int32_t k = s.first; k <= s.last; ++k) {
      if (!r.path()->get(k, f)) continue;
      if (f.type == kFeatCircle) {
        for (int j = 0; j < perArc; ++j) ring.push_back(f.point_at(double(j) / perArc));
      } else {
        ring.push_back(f.start());
      }
    }
    out.push_back(ring);
  }
  return out;
}

// The region's shapes as clockwise polygons, arcs flattened finely.
BMulti ToBoost(CPathRgn& r) {
  BMulti out;
  for (const std::vector<TPt3d>& ring : Outlines(r, 720)) {
    BPoly poly;
    for (const TPt3d& p : ring) poly.outer().push_back(BPt(p.x, p.y));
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

// The same model with exact Minkowski sums: along each segment d of the polyline the tool covers
// disc(r) + zonotope(u1, u2, d), the zonotope being the convex hull of the sums of any of the
// three vectors; the disc is a fine regular polygon.
namespace cg {
using K = CGAL::Exact_predicates_exact_constructions_kernel;
using Pt = K::Point_2;
using Poly = CGAL::Polygon_2<K>;
using PolyWithHoles = CGAL::Polygon_with_holes_2<K>;
using Set = CGAL::Polygon_set_2<K>;

Poly Ccw(Poly p) {
  if (p.is_clockwise_oriented()) p.reverse_orientation();
  return p;
}

Set SweptArea(const std::vector<TPt3d>& pts, double r, const TPt3d& u1, const TPt3d& u2) {
  const int n = 360;
  Poly disc;
  for (int j = 0; j < n; ++j) {
    const double t = 2 * kPi * j / n;
    disc.push_back(Pt(r * std::cos(t), r * std::sin(t)));
  }
  Set out;
  for (size_t k = 0; k + 1 < pts.size(); ++k) {
    const TPt3d& p = pts[k];
    const TPt3d d{pts[k + 1].x - p.x, pts[k + 1].y - p.y, 0};
    std::vector<Pt> corners, hull;
    for (const TPt3d& a : {TPt3d{0, 0, 0}, u1})
      for (const TPt3d& b : {TPt3d{0, 0, 0}, u2})
        for (const TPt3d& c : {TPt3d{0, 0, 0}, d})
          corners.push_back(Pt(p.x + a.x + b.x + c.x, p.y + a.y + b.y + c.y));
    CGAL::convex_hull_2(corners.begin(), corners.end(), std::back_inserter(hull));
    const Poly zonotope(hull.begin(), hull.end());
    out.join(CGAL::minkowski_sum_2(disc, Ccw(zonotope)));
  }
  return out;
}

Set FromRegion(CPathRgn& r) {
  Set out;
  for (const std::vector<TPt3d>& ring : Outlines(r, 180)) {
    Poly poly;
    for (const TPt3d& p : ring) poly.push_back(Pt(p.x, p.y));
    out.join(Ccw(poly));
  }
  return out;
}

double Area(const Set& s) {
  std::vector<PolyWithHoles> parts;
  s.polygons_with_holes(std::back_inserter(parts));
  double a = 0;
  for (const PolyWithHoles& p : parts) {
    a += CGAL::to_double(p.outer_boundary().area());
    for (auto h = p.holes_begin(); h != p.holes_end(); ++h) a -= std::fabs(CGAL::to_double(h->area()));
  }
  return a;
}
}  // namespace cg

class LatheStockFlow : public tooltest::ToolPartTest {
 protected:
  void SetUp() override {
    ToolPartTest::SetUp();
    saved_ = xAccuracy;
    xAccuracy = 0.0001;
    savedPoll_ = gPollAbort;
    gPollAbort = 0;
    // Opening a part makes its working copy in the run's working folder: one of the test's own.
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    hadRuntime_ = old != nullptr;
    if (old) savedRuntime_ = old;
    std::filesystem::create_directories(dir_ + "/run");
    setenv("XDG_RUNTIME_DIR", (dir_ + "/run").c_str(), 1);
    SetProgramFolder(nullptr);
    rPart = trPart{};
  }
  void TearDown() override {
    ClosePartFile(rPart);
    rPart = trPart{};
    if (hadRuntime_)
      setenv("XDG_RUNTIME_DIR", savedRuntime_.c_str(), 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
    SetProgramFolder(nullptr);
    gPollAbort = savedPoll_;
    xAccuracy = saved_;
    ToolPartTest::TearDown();
  }
  // Writes the part, path tables included, as a part file, closes it and opens the file again:
  // the path tables are then those read from the file.
  void SaveAndReopenPart() {
    const std::string file = dir_ + "/stock.kvx";
    SavePathTables();
    ASSERT_TRUE(SetPartFilePath(rPart, file.c_str()));
    rPart.open = 1;
    rPart.info = DefaultPartInfo(0);
    ASSERT_TRUE(WritePartFile(rPart, false, false, 0, 0, false));
    ResetPathTables();
    CloseResFile(refnums.docRefNum);
    refnums.docRefNum = -1;
    rPart = trPart{};

    trPart part{};
    ASSERT_TRUE(SetPartFilePath(part, file.c_str()));
    ASSERT_TRUE(ReadPartFile(part, false, false, false, false));
    rPart = part;
    ASSERT_EQ(LoadPathTables(), noErr);
  }
  // The test insert: an 80-degree diamond with a 0.4 nose radius, as tool 10.
  int32_t PlaceInsert() { return lathetest::PlaceTestInsert(10); }
  double saved_ = 0;
  int savedPoll_ = 0;
  bool hadRuntime_ = false;
  std::string savedRuntime_;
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
    const double expected = std::fabs(bg::area(before)) - std::fabs(bg::area(inside));
    ASSERT_GT(std::fabs(bg::area(inside)), 1.0);  // the cut takes material

    cg::Set exactBefore = cg::FromRegion(stock);
    cg::Set exactInside = exactBefore;
    exactInside.intersection(cg::SweptArea(pts, 0.4, r1.dir, r2.dir));
    const double exact = cg::Area(exactBefore) - cg::Area(exactInside);
    EXPECT_NEAR(exact, expected, 2e-3);

    ASSERT_TRUE(EndLatheStockOp(int16_t(i + 1), stock));
    ASSERT_EQ(stock.shape_count(), 1);
    EXPECT_NEAR(Area(stock), expected, 2e-3);
    EXPECT_NEAR(Area(stock), exact, 2e-3);
    stockAreas.push_back(Area(stock));
    CPathRgn cut(0, 0);
    ASSERT_TRUE(LoadOpCutRgn(int16_t(i + 1), nullptr, cut));
    cutAreas.push_back(Area(cut));
  }

  // Saved with the part and read again: the same regions come back.
  SaveAndReopenPart();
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
