// Joining imported end points: merging coincident ends by the owners' kinds, bridging near ends,
// the same-CS and flatness rules, and ends that lie in neighbouring cells of the search grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/plane_geom.h"
#include "geometry/workgroups.h"
#include "solids/exchange/import_filter.h"
#include "solids/exchange/import_joins.h"
#include "solids/exchange/import_sink.h"
#include "solids/tests/table/table_fixture.h"

namespace {

template <class T>
GeoRef RefOf(const T* field) {
  GeoRef r;
  std::memcpy(&r, field, sizeof r);
  return r;
}

class ImportJoinsTest : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    solidtest::SolidTableTest::SetUp();
    ClearImportPlacementLists();
    ResetImportScale();
    ImportFilter& f = ImportPlacementFilter();
    f = DefaultImportFilter();
    f.LayersToWorkgroups = 0;
    f.UseBaseCS = 1;  // the CS stays the current one: the tests choose it
    f.FoldWorkgroupFrames = 0;
    f.EndPointMode = 2;
    f.SameZOnly = 0;
    SetImportLayerName("");
    ResetImportCounters();
    BeginImport();
    ResetImportMatrices();
  }
  void TearDown() override {
    FinishImport();
    solidtest::SolidTableTest::TearDown();
  }
  static void Tolerance(double tol) {
    ImportPlacementFilter().UseJoinTolerance = 1;
    ImportPlacementFilter().JoinTolerance = tol;
  }
  static int32_t LivePoints() {
    int32_t n = 0;
    for (int32_t s = 1; s <= GetPointCount(false); ++s) {
      trPoint p;
      if (GetPointRecord(s, false, p) && !IsDeletedStatus(p.status)) ++n;
    }
    return n;
  }
  static trLine Line(int32_t slot) {
    trLine l{};
    EXPECT_TRUE(GetLineRecord(slot, false, l));
    return l;
  }
  static GeoRef LineEnd(int32_t slot, int end) {
    const trLine l = Line(slot);
    return end == 1 ? RefOf(&l.join1) : RefOf(&l.join2);
  }
  static bool Deleted(const GeoRef& point) {
    trPoint p;
    return !GetPointRecord(point.slot, false, p) || IsDeletedStatus(p.status);
  }
  // The point ends both entities.
  static void ExpectJoins(const GeoRef& point, const GeoRef& a, const GeoRef& b) {
    trPoint p{};
    ASSERT_TRUE(GetPointRecord(point.slot, false, p));
    const GeoRef r1 = RefOf(&p.ref1), r2 = RefOf(&p.ref2);
    EXPECT_TRUE((r1 == a && r2 == b) || (r1 == b && r2 == a));
  }
};

TEST_F(ImportJoinsTest, NearEndsAreBridgedByAShortLine) {
  Tolerance(0.001);
  const int32_t l1 = ImportAddLine({0, 0, 0}, {1, 0, 0}, nullptr);
  const int32_t l2 = ImportAddLine({1.0001, 0, 0}, {2, 0, 0}, nullptr);
  JoinImportedEnds();
  ASSERT_EQ(GetImportCounters().lines, 3);
  const int32_t bridge = l2 + 1;
  const trLine b = Line(bridge);
  EXPECT_NEAR(std::hypot(b.end[0] - b.start[0], b.end[1] - b.start[1]), 0.0001, 1e-12);
  const GeoRef a = LineEnd(l1, 2), c = LineEnd(l2, 1);
  EXPECT_EQ(RefOf(&b.join1), a);
  EXPECT_EQ(RefOf(&b.join2), c);
  ExpectJoins(a, MakeGeoRef(l1, kGeoLine), MakeGeoRef(bridge, kGeoLine));
  ExpectJoins(c, MakeGeoRef(l2, kGeoLine), MakeGeoRef(bridge, kGeoLine));
  EXPECT_EQ(LivePoints(), 4);
}

TEST_F(ImportJoinsTest, CoincidentLineEndMovesOntoTheArcsPoint) {
  for (bool lineFirst : {true, false}) {
    SCOPED_TRACE(lineFirst);
    ClearImportPlacementLists();
    ResetImportMatrices();
    int32_t line = 0;
    GeoRef arc;
    // The line ends 1e-13 off the arc's start: exact within the zero tolerance.
    if (lineFirst) line = ImportAddLine({3, 3, 0}, {1, 1e-13, 0}, nullptr);
    arc = ImportAddArc({1, 0, 0}, {0, 1, 0}, {0, 0, 0}, 1, nullptr);
    if (!lineFirst) line = ImportAddLine({3, 3, 0}, {1, 1e-13, 0}, nullptr);
    ASSERT_EQ(arc.type, kGeoCircle);
    trCircle c{};
    ASSERT_TRUE(GetCircleRecord(arc.slot, false, c));
    const GeoRef arcPoint = RefOf(&c.join1);
    const GeoRef linePoint = LineEnd(line, 2);
    JoinImportedEnds();
    EXPECT_TRUE(Deleted(linePoint));
    EXPECT_FALSE(Deleted(arcPoint));
    const trLine l = Line(line);
    EXPECT_EQ(RefOf(&l.join2), arcPoint);
    EXPECT_EQ(l.end[1], 0);  // moved onto the arc's point
    ExpectJoins(arcPoint, arc, MakeGeoRef(line, kGeoLine));
    trCircle after{};
    ASSERT_TRUE(GetCircleRecord(arc.slot, false, after));
    EXPECT_EQ(after.start[0], 1);
    EXPECT_EQ(GetImportCounters().lines, lineFirst ? 1 : 2);  // no bridge
  }
}

TEST_F(ImportJoinsTest, CoincidentCurveEndsOnlyChangeConnections) {
  auto curve = [](TPt3d a, TPt3d b) {
    StoredSpline s;
    s.degree = 1;
    s.ctrl = {Ctrl{a.x, a.y, a.z, 1}, Ctrl{b.x, b.y, b.z, 1}};
    s.knots = {Knot{0, 2}, Knot{1, 2}};
    return ImportAddCurve(s, nullptr);
  };
  const int32_t c1 = curve({0, 0, 0}, {1, 0, 0});
  const int32_t c2 = curve({1, 0, 0}, {1, 1, 0});
  ASSERT_GT(c1, 0);
  ASSERT_GT(c2, 0);
  trCurve r1{}, r2{};
  ASSERT_TRUE(GetCurveRecord(c1, r1));
  ASSERT_TRUE(GetCurveRecord(c2, r2));
  const GeoRef end1 = RefOf(&r1.join2), start2 = RefOf(&r2.join1);
  JoinImportedEnds();
  ASSERT_TRUE(GetCurveRecord(c1, r1));
  ASSERT_TRUE(GetCurveRecord(c2, r2));
  EXPECT_EQ(RefOf(&r1.join2), RefOf(&r2.join1));
  EXPECT_TRUE(Deleted(end1) != Deleted(start2));
  ExpectJoins(RefOf(&r1.join2), MakeGeoRef(c1, kGeoCurve), MakeGeoRef(c2, kGeoCurve));
  StoredSpline s1, s2;
  ASSERT_TRUE(LoadCurveData(GetCurWG(), c1, s1));
  ASSERT_TRUE(LoadCurveData(GetCurWG(), c2, s2));
  EXPECT_EQ(s1.ctrl[1].x, 1);
  EXPECT_EQ(s2.ctrl[0].x, 1);
  EXPECT_EQ(s2.ctrl[1].y, 1);
}

TEST_F(ImportJoinsTest, EndsOnBothSidesOfACellBorderAreJoined) {
  // One long line sets the grid: 50 columns of about 1 unit over x in [0, 50]. The border of
  // columns 9 and 10 lies just below x = 10.
  Tolerance(0.002);
  ImportAddLine({0, 5, 0}, {50, 5, 0}, nullptr);
  const int32_t left = ImportAddLine({9, 0, 0}, {9.9995, 0, 0}, nullptr);
  const int32_t right = ImportAddLine({10.0005, 0, 0}, {11, 0, 0}, nullptr);
  JoinImportedEnds();
  ASSERT_EQ(GetImportCounters().lines, 4);
  const trLine bridge = Line(right + 1);
  EXPECT_EQ(RefOf(&bridge.join1), LineEnd(left, 2));
  EXPECT_EQ(RefOf(&bridge.join2), LineEnd(right, 1));
}

TEST_F(ImportJoinsTest, PointsOfDifferentCSsAreNeverJoined) {
  const int16_t first = GetCurCS();
  trMatrix same = *GetCSMatrix(first);
  const int16_t other = NewCSFromMatrix(same, GetCSWorkpiece(first), "twin");
  ASSERT_GT(other, 0);
  ImportAddLine({0, 0, 0}, {1, 0, 0}, nullptr);
  ASSERT_TRUE(SetCurCS(other, false));
  ImportAddLine({1, 0, 0}, {2, 0, 0}, nullptr);
  ASSERT_TRUE(SetCurCS(first, false));
  ImportAddLine({2, 0, 0}, {3, 0, 0}, nullptr);  // meets the second line only
  Tolerance(0.5);
  JoinImportedEnds();
  EXPECT_EQ(LivePoints(), 6);
  EXPECT_EQ(GetImportCounters().lines, 3);
}

TEST_F(ImportJoinsTest, FlatnessRuleHoldsInTheFirstPassOnly) {
  struct Case {
    bool secondPass;
    int32_t livePoints;
  } cases[] = {{false, 5}, {true, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.secondPass);
    ClearImportPlacementLists();
    ResetImportMatrices();
    ImportFilter& f = ImportPlacementFilter();
    f.SameZOnly = 1;
    f.SameZPlane = 0;
    f.SecondPassAnyZ = c.secondPass;
    // Two flat lines meeting at the origin, and a vertical one standing on the end of the second.
    ImportAddLine({-1, 0, 0}, {0, 0, 0}, nullptr);
    ImportAddLine({0, 0, 0}, {1, 0, 0}, nullptr);
    ImportAddLine({1, 0, 0}, {1, 0, 1}, nullptr);
    JoinImportedEnds();
    EXPECT_EQ(LivePoints(), c.livePoints);
    FinishImport();
    BeginImport();
  }
}

// The joins made against two references worked out from the ends alone: a brute-force search
// for each end, in slot order, of the nearest open end strictly within the tolerance (the lowest
// slot of equally near ones), and the fixed 50 x 50 grid the joiner searched before, which
// scans rows, then columns, then each cell in slot order. Drawings of random ends clustered
// round the nodes of a lattice, so that most ends have rivals: spread over a square, along one
// line, and crowded into one corner of a large box.
struct ModelEnd {
  int32_t slot;
  TPt3d pos;
};
using Pairs = std::set<std::pair<int32_t, int32_t>>;

Pairs BruteForceJoins(const std::vector<ModelEnd>& ends, double tol) {
  std::vector<bool> open(ends.size(), true);
  Pairs pairs;
  for (size_t i = 0; i < ends.size(); ++i) {
    if (!open[i]) continue;
    double best = tol * tol;
    long found = -1;
    for (size_t j = 0; j < ends.size(); ++j) {
      if (j == i || !open[j]) continue;
      const TPt3d d = ends[j].pos - ends[i].pos;
      if (Dot(d, d) < best) {
        best = Dot(d, d);
        found = long(j);
      }
    }
    if (found < 0) continue;
    open[i] = open[size_t(found)] = false;
    pairs.insert({ends[i].slot, ends[size_t(found)].slot});
  }
  return pairs;
}

Pairs OldGridJoins(const std::vector<ModelEnd>& ends, double tol, double t) {
  constexpr int32_t n = 50;
  double xmin = ends[0].pos.x, ymin = ends[0].pos.y, xmax = xmin, ymax = ymin;
  for (const ModelEnd& e : ends) {
    xmin = std::min(xmin, e.pos.x), ymin = std::min(ymin, e.pos.y);
    xmax = std::max(xmax, e.pos.x), ymax = std::max(ymax, e.pos.y);
  }
  const double w = (xmax - xmin + 4 * t) / n, h = (ymax - ymin + 4 * t) / n;
  auto col = [&](double x) { return std::clamp(int32_t(std::trunc((x + t - (xmin - 2 * t)) / w)), 0, n - 1); };
  auto row = [&](double y) { return std::clamp(int32_t(std::trunc((y + t - (ymin - 2 * t)) / h)), 0, n - 1); };
  std::vector<std::vector<size_t>> cells(size_t(n * n));
  for (size_t i = 0; i < ends.size(); ++i) cells[size_t(row(ends[i].pos.y) * n + col(ends[i].pos.x))].push_back(i);
  std::vector<bool> open(ends.size(), true);
  Pairs pairs;
  for (size_t i = 0; i < ends.size(); ++i) {
    if (!open[i]) continue;
    const TPt3d q = ends[i].pos;
    const int32_t c0 = std::max(0, std::min(col(q.x - tol), col(q.x) - 1));
    const int32_t c1 = std::min(n - 1, std::max(col(q.x + tol), col(q.x) + 1));
    const int32_t r0 = std::max(0, std::min(row(q.y - tol), row(q.y) - 1));
    const int32_t r1 = std::min(n - 1, std::max(row(q.y + tol), row(q.y) + 1));
    double best = tol * tol;
    long found = -1;
    for (int32_t r = r0; r <= r1; ++r)
      for (int32_t c = c0; c <= c1; ++c)
        for (size_t j : cells[size_t(r * n + c)]) {
          if (j == i || !open[j]) continue;
          const TPt3d d = ends[j].pos - q;
          if (Dot(d, d) >= best) continue;
          best = Dot(d, d);
          found = long(j);
        }
    if (found < 0) continue;
    open[i] = open[size_t(found)] = false;
    pairs.insert({ends[i].slot, ends[size_t(found)].slot});
  }
  return pairs;
}

TEST_F(ImportJoinsTest, JoinsAreThoseOfTheNearestEndSearch) {
  const double tol = 0.01;
  const struct {
    const char* name;
    int lines;
    TPt3d lattice;  // nodes per axis (x, y) and the node spacing (z)
    bool farEnd;    // one end far off makes the box large and the drawing a corner of it
  } drawings[] = {
      {"square", 300, {8, 8, 1}, false},
      {"one line", 300, {60, 1, 1}, false},
      {"corner of a large box", 200, {5, 5, 0.05}, true},
      {"few", 6, {2, 1, 1}, false},
  };
  std::mt19937 random(210);
  for (const auto& d : drawings) {
    SCOPED_TRACE(d.name);
    FinishImport();
    BeginImport();
    ClearImportPlacementLists();
    ResetImportMatrices();
    ResetImportCounters();
    // A fresh workgroup for each drawing.
    const int16_t wg = NewWorkgroup(nullptr);
    ASSERT_GE(wg, 0);
    SetCurWG(wg);
    Tolerance(tol);
    std::uniform_int_distribution<int> nx(0, int(d.lattice.x) - 1), ny(0, int(d.lattice.y) - 1);
    std::uniform_real_distribution<double> jitter(-0.004, 0.004);
    auto node = [&]() {
      return TPt3d{nx(random) * d.lattice.z + jitter(random), ny(random) * d.lattice.z + jitter(random), 0};
    };
    std::set<int32_t> drawn;
    for (int k = 0; k < d.lines; ++k) {
      TPt3d a = node(), b = node();
      if (Length(b - a) < 0.1) b = b + TPt3d{0.5, 0.25, 0};
      drawn.insert(ImportAddLine(a, b, nullptr));
    }
    if (d.farEnd) drawn.insert(ImportAddLine({1000, 1000, 0}, {1000, 1001, 0}, nullptr));
    std::vector<ModelEnd> ends;
    for (int32_t s = 1; s <= GetPointCount(false); ++s) {
      trPoint p;
      if (GetPointRecord(s, false, p) && !IsDeletedStatus(p.status) && p.joined == 1 &&
          RefOf(&p.ref1) == RefOf(&p.ref2))
        ends.push_back({s, {p.x, p.y, p.z}});
    }
    ASSERT_EQ(ends.size(), size_t(2 * (d.lines + (d.farEnd ? 1 : 0))));
    JoinEnds(0, nullptr, false, 0, false, tol);
    // Every join bridges two ends (no two ends coincide): the new lines name the pairs.
    Pairs made;
    for (int32_t s = 1; s <= GetLineCount(false); ++s) {
      trLine b{};
      if (drawn.count(s) || !GetLineRecord(s, false, b) || IsDeletedStatus(b.status) ||
          RefOf(&b.join1).type != kGeoPoint)
        continue;
      made.insert({RefOf(&b.join1).slot, RefOf(&b.join2).slot});
    }
    const Pairs brute = BruteForceJoins(ends, tol);
    EXPECT_GT(brute.size(), ends.size() / 8);  // the drawings do have rivals to choose between
    EXPECT_EQ(made, brute);
    EXPECT_EQ(made, OldGridJoins(ends, tol, xAccuracy));
  }
}

}  // namespace
