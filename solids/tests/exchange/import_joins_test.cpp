// Joining imported end points: merging coincident ends by the owners' kinds, bridging near ends,
// the same-CS and flatness rules, and ends that lie in neighbouring cells of the search grid.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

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

}  // namespace
