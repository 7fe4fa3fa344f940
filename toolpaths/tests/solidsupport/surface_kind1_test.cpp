// Surface kind 1 up to its passes: the shape check of drive curves, the selection's errors, a
// curve and a point, bringing curves to one sense, splitting at selected split points (open and
// closed curves, wrapping ranges), the pairing of ranges, a pair with an unusable curve, and the
// run's early ways out. Areas are checked by the shoelace formula, points against the drawn
// geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "geometry/joins.h"
#include "pathdata/regions/shape_connection.h"
#include "pathdata/regions/shape_traverse.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/steppers/mach_tree.h"
#include "platform/memory.h"
#include "services/log.h"
#include "toolpaths/solidsupport/surface_kind1.h"
#include "toolpaths/tests/holes/holes_test_support.h"
#include "toolpaths/tests/solidsupport/held_shapes.h"

namespace {

using shapetest::ExpectPt;
using shapetest::Pt3;
constexpr OpInfoField<int32_t> kSurfaceKind{425};

std::vector<std::string> gLines;
void Capture(bool, const std::string& line) { gLines.push_back(line); }

// Twice the signed area of a chain's polygon (positive counter-clockwise).
double SignedArea2(const BoundaryChain& c) {
  double a = 0;
  for (int32_t i = 0; i + 1 < c.count; ++i) a += c.points[i].x * c.points[i + 1].y - c.points[i + 1].x * c.points[i].y;
  return a;
}
TPt3d At(const BoundaryChain& c, int32_t i) { return {c.points[i].x, c.points[i].y, c.points[i].z}; }

class DriveCurves : public holetest::HolePartTest {
 protected:
  void TearDown() override {
    FreeDriveChains(count_, chains_);
    chains_ = nullptr;
    KvSetLogSink(nullptr);
    HolePartTest::TearDown();
  }
  // A polyline through the points, joined at every vertex; closed when the last point is the
  // first. Its lines and its points (the joined ones are the split points of point kind 1).
  struct Poly {
    std::vector<GeoRef> lines, points;
  };
  Poly Polyline(const std::vector<TPt3d>& v) {
    Poly p;
    const bool closed = v.size() > 2 && v.front().x == v.back().x && v.front().y == v.back().y;
    for (size_t i = 0; i + (closed ? 1 : 0) < v.size(); ++i) p.points.push_back(Point(v[i]));
    for (size_t i = 0; i + 1 < v.size(); ++i)
      p.lines.push_back(Line(p.points[i], p.points[closed && i + 2 == v.size() ? 0 : i + 1]));
    return p;
  }
  void Select(const std::vector<GeoRef>& refs) {
    for (const GeoRef& r : refs) GetGeoSelectList().Add(r, false);
  }
  int16_t Collect(double z = -1) { return CollectDriveCurves(count_, chains_, z); }
  static trShapeRec ShapeOf(const GeoRef& seed) {
    Handle h = nullptr;
    ShapeTraceFlags f;
    f.openWanted = true;
    f.vertexStart = true;
    SetGeoSelected(seed, true, false);  // the builder traces from selected entities
    EXPECT_EQ(BuildShapesFromRefs({seed}, f, &h), 1);
    SetGeoSelected(seed, false, false);
    std::vector<trShapeRec> r = ShapeListRecords(h);
    DisposeHandle(h);
    return r.empty() ? EmptyShapeRec() : r[0];
  }
  int32_t count_ = 0;
  BoundaryChain* chains_ = nullptr;
};

TEST_F(DriveCurves, TheShapeCheckFollowsTheJoins) {
  const Poly open = Polyline({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 5, 0}});
  const GeoRef circle = Circle({50, 0, 0}, 4, 1);
  trShapeRec chain = ShapeOf(open.lines[1]);
  trShapeRec lone = ShapeOf(circle);
  EXPECT_TRUE(IsShapeConnected(chain, true));
  EXPECT_TRUE(IsShapeConnected(lone, true));
  // A recorded start entity the start point no longer lies on is found again.
  trShapeRec moved = chain;
  moved.firstGeo = circle;
  EXPECT_TRUE(IsShapeConnected(moved, true));
  EXPECT_EQ(moved.firstGeo, chain.firstGeo);
  // Without re-resolution the wrong entity stays: it leads nowhere and is not the end entity.
  moved = chain;
  moved.firstGeo = circle;
  moved.nextGeo = kNoGeoRef;
  EXPECT_FALSE(IsShapeConnected(moved, false));
  // A join broken in the middle: the walk stops before the end entity.
  DetachPoint(open.points[2], open.lines[2], false);
  EXPECT_FALSE(IsShapeConnected(chain, true));
  // The start entity gone: nothing lies at the start point any more.
  DeleteGeo(lone.firstGeo, false, false, true);
  EXPECT_FALSE(IsShapeConnected(lone, true));
}

TEST_F(DriveCurves, SelectionErrors) {
  struct Case {
    int circles;
    int16_t code;
  };
  for (const Case& c : {Case{0, -5257}, Case{1, -5258}, Case{3, -5259}}) {
    GetGeoSelectList().Clear(false);
    for (int i = 0; i < c.circles; ++i) Select({Circle({30.0 * i, 0, 0}, 5, 1)});
    EXPECT_EQ(Collect(), c.code) << c.circles;
    EXPECT_EQ(count_, 0);
    EXPECT_EQ(chains_, nullptr);
  }
}

TEST_F(DriveCurves, ACurveAndAPointMakeAOnePointSecondCurve) {
  const Poly square = Polyline({{-5, -5, 0}, {5, -5, 0}, {5, 5, 0}, {-5, 5, 0}, {-5, -5, 0}});
  Select({square.lines[0], Point({1, 2, 3})});
  ASSERT_EQ(Collect(-2), 0);
  ASSERT_EQ(count_, 2);
  EXPECT_EQ(chains_[0].count, 5);
  for (int32_t i = 0; i < chains_[0].count; ++i) {
    const TPt3d p = At(chains_[0], i);
    EXPECT_EQ(p.z, -2);
    EXPECT_NEAR(std::max(std::fabs(p.x), std::fabs(p.y)), 5, 1e-12);
  }
  ASSERT_EQ(chains_[1].count, 2);
  for (int32_t i = 0; i < 2; ++i) ExpectPt(At(chains_[1], i), {1, 2, -2});
}

TEST_F(DriveCurves, CurvesAreBroughtToTheSenseOfTheFirst) {
  // Closed: a square drawn counter-clockwise, then one drawn clockwise inside it.
  const Poly outer = Polyline({{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}, {0, 0, 0}});
  const Poly inner = Polyline({{5, 5, 0}, {5, 15, 0}, {15, 15, 0}, {15, 5, 0}, {5, 5, 0}});
  {
    // As drawn, the inner shape runs clockwise.
    trShapeRec rec = ShapeOf(inner.lines[0]);
    CPath raw;
    ASSERT_TRUE(raw.open(2, -1));
    ShapeToPath(raw, rec, int16_t(GetCurOpCS()));
    CPathReader reader(&raw);
    int direction = -1;
    ASSERT_TRUE(reader.is_clockwise(direction));
    EXPECT_EQ(direction, 0);
    raw.close();
  }
  Select({outer.lines[0], inner.lines[0]});
  ASSERT_EQ(Collect(), 0);
  ASSERT_EQ(count_, 2);
  EXPECT_NEAR(SignedArea2(chains_[0]) / 2, 400, 1e-9);
  EXPECT_NEAR(SignedArea2(chains_[1]) / 2, 100, 1e-9);
  FreeDriveChains(count_, chains_);
  chains_ = nullptr;

  // Open: two lines drawn in opposite directions.
  GetGeoSelectList().Clear(false);
  const Poly a = Polyline({{0, 40, 0}, {10, 40, 0}});
  const Poly b = Polyline({{10, 45, 0}, {0, 45, 0}});
  ExpectPt(Pt3(ShapeOf(b.lines[0]).startPt), {10, 45, 0});  // as drawn
  Select({a.lines[0], b.lines[0]});
  ASSERT_EQ(Collect(), 0);
  ASSERT_EQ(count_, 2);
  ExpectPt(At(chains_[0], 0), {0, 40, -1});
  ExpectPt(At(chains_[1], 0), {0, 45, -1});
  ExpectPt(At(chains_[1], chains_[1].count - 1), {10, 45, -1});
}

TEST_F(DriveCurves, SplitPointsPairTheCurvesRangeByRange) {
  const Poly a = Polyline({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}});
  const Poly b = Polyline({{0, 10, 0}, {10, 10, 0}, {20, 10, 0}, {30, 10, 0}});
  struct Case {
    std::vector<GeoRef> splits;
    int32_t chains, points;  // chains made, points in each
  };
  const std::vector<Case> cases = {
      {{a.points[1], a.points[2], b.points[1], b.points[2]}, 6, 2},
      {{a.points[1], a.points[2], b.points[1]}, 2, 4},  // three ranges against two: whole curves
      {{}, 2, 4},
  };
  for (const Case& c : cases) {
    GetGeoSelectList().Clear(false);
    Select({a.lines[0], b.lines[0]});
    Select(c.splits);
    ASSERT_EQ(Collect(), 0);
    ASSERT_EQ(count_, c.chains);
    for (int32_t k = 0; k < count_; ++k) {
      ASSERT_EQ(chains_[k].count, c.points);
      const double x0 = c.chains == 6 ? 10.0 * (k / 2) : 0.0;
      ExpectPt(At(chains_[k], 0), {x0, k % 2 == 0 ? 0.0 : 10.0, -1});
      ExpectPt(At(chains_[k], c.points - 1), {c.chains == 6 ? x0 + 10 : 30.0, k % 2 == 0 ? 0.0 : 10.0, -1});
    }
    FreeDriveChains(count_, chains_);
    chains_ = nullptr;
    count_ = 0;
  }
}

TEST_F(DriveCurves, ClosedCurvesSplitIntoWrappingRanges) {
  CPath square;
  ASSERT_TRUE(square.open(2, -1));
  const TPt3d v[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  for (int i = 0; i < 4; ++i) square.append(heldtest::Line(v[i], v[(i + 1) % 4]));
  auto split = [&](std::vector<TPt3d> at) {
    std::vector<GeoRef> entries;
    for (const TPt3d& p : at) {
      entries.push_back(Point(p));
      SetGeoConnected(entries.back(), true);  // a joining point: kind 1
    }
    entries.push_back(Point({10, 10, 0}));    // an ordinary point splits nothing
    DriveCurve c;
    EXPECT_TRUE(SplitCurveAtPoints(c, square, 4, true, entries));
    std::vector<std::pair<int32_t, int32_t>> r;
    for (int32_t i = 0; i < c.rangeCount; ++i) r.push_back({c.Range(i).first, c.Range(i).last});
    return r;
  };
  using R = std::vector<std::pair<int32_t, int32_t>>;
  EXPECT_EQ(split({{10, 0, 0}, {0, 10, 0}}), (R{{1, 2}, {3, 0}}));
  EXPECT_EQ(split({{0, 0, 0}, {10, 10 + 1e-6, 0}}), (R{{0, 1}, {2, 3}}));  // within the part tolerance
  EXPECT_EQ(split({{0, 10, 0}}), (R{{3, 2}}));
  EXPECT_EQ(split({}), R{});
  // The same path read as open: the first range always begins at feature 0.
  DriveCurve open;
  std::vector<GeoRef> entries = {Point({0, 10, 0})};
  SetGeoConnected(entries[0], true);
  ASSERT_TRUE(SplitCurveAtPoints(open, square, 4, false, entries));
  ASSERT_EQ(open.rangeCount, 2);
  EXPECT_EQ(open.Range(0).first, 0);
  EXPECT_EQ(open.Range(0).last, 2);
  EXPECT_EQ(open.Range(1).first, 3);
  EXPECT_EQ(open.Range(1).last, 3);
  square.close();
}

TEST_F(DriveCurves, APairWithAnUnusableCurveIsSkippedAndLogged) {
  KvSetLogSink(Capture);
  gLines.clear();
  std::vector<DriveCurve> curves(4);
  for (int k : {1, 2, 3}) {
    ASSERT_TRUE(curves[k].path.open(2, -1));
    const double y = 10.0 * k;
    curves[k].path.append(heldtest::Line({0, y, 0}, {10, y, 0}));
    curves[k].path.append(heldtest::Line({10, y, 0}, {20, y, 0}));
    curves[k].featureCount = 2;
    ASSERT_TRUE(curves[k].AddRange({0, 0}));
    ASSERT_TRUE(curves[k].AddRange({1, 1}));
  }
  // Curve 0 is zeroed: the pair (0, 1) makes nothing, the pair (2, 3) its two range pairs.
  ASSERT_EQ(MakeDriveChains(curves, count_, chains_, 0), 0);
  ASSERT_EQ(count_, 4);
  ExpectPt(At(chains_[0], 0), {0, 20, 0});
  ExpectPt(At(chains_[1], 0), {0, 30, 0});
  ExpectPt(At(chains_[2], 0), {10, 20, 0});
  ExpectPt(At(chains_[3], 1), {20, 30, 0});
  ASSERT_EQ(gLines.size(), 1u);
  EXPECT_NE(gLines[0].find("pair 1"), std::string::npos);
}

TEST_F(DriveCurves, ReversingAClosedPathKeepsItsFirstElementFirst) {
  CPath p;
  ASSERT_TRUE(p.open(2, -1));
  const TPt3d v[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  for (int i = 0; i < 4; ++i) p.append(heldtest::Line(v[i], v[(i + 1) % 4]));
  ReverseClosedPath(p);
  ASSERT_EQ(p.count(), 4);
  const TPt3d want[4][2] = {{v[1], v[0]}, {v[0], v[3]}, {v[3], v[2]}, {v[2], v[1]}};
  for (int i = 0; i < 4; ++i) {
    CFeature f;
    p.get(i, f);
    ExpectPt(f.start(), want[i][0]);
    ExpectPt(f.end(), want[i][1]);
  }
  p.close();
}

class SurfaceKind1Run : public DriveCurves {
 protected:
  static trOpInfo Info() {
    trOpInfo info = MillInfo(4, 5.0, 1.0);
    info.set(kSurfaceKind, 1);
    return info;
  }
};

TEST_F(SurfaceKind1Run, EarlyWaysOut) {
  int16_t op = 99;
  EXPECT_EQ(RunSurfaceKind1(Info(), 0, op), -5251);
  EXPECT_EQ(op, 0);
  const trOpInfo info = Info();
  MakeProcess(1, info, 0);  // tool 0 is no mill tool
  EXPECT_EQ(RunSurfaceKind1(info, 1, op), -5253);
  EXPECT_GT(op, 0);
  EXPECT_NE(GetOpStoredStatus(op), 0);  // the caller deletes it
}

TEST_F(SurfaceKind1Run, NothingSelectedEndsAfterTheOperationWasMade) {
  const StepperServices saved = GetStepperServices();
  StepperServices mill = saved;
  mill.GetToolType = [](int32_t) { return int32_t(0); };
  SetStepperServices(mill);
  const trOpInfo info = Info();
  MakeProcess(1, info, 3);
  int16_t op = 0;
  EXPECT_EQ(RunSurfaceKind1(info, 1, op), -5257);
  EXPECT_GT(op, 0);
  SetStepperServices(saved);
}

}  // namespace
