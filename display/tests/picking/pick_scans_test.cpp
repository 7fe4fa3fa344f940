// The scans of every geometry kind with their filters, the dispatcher's order and limits, the
// single pick that keeps what it picked before, and the candidate tables.
#include "display/tests/picking/picking_fixture.h"

#include "geometry/constructions/construction_io.h"
#include "geometry/coord_systems.h"
#include "geometry/geo_services.h"
#include "geometry/machine_cs.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/steppers/rotary_wrap.h"
#include "pathdata/tests/curve_fixture.h"
#include "platform/toolbox_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace picktest {
namespace {

constexpr Point kOrigin{75, 100};

std::vector<GeoRef> Refs(const PickList& list) {
  std::vector<GeoRef> out;
  for (const PickRec& p : list.picks) out.push_back(p.geo);
  return out;
}

std::string Show(const std::vector<GeoRef>& refs) {
  std::string s;
  for (const GeoRef& r : refs) s += std::to_string(r.type) + ":" + std::to_string(r.slot) + " ";
  return s;
}

class ScanTest : public PickingTest {
 protected:
  void SetUp() override {
    PickingTest::SetUp();
    state_ = GetPaletteState();
  }
  void TearDown() override {
    SetGeoServiceHooks(GeoServiceHooks{});
    SetPaletteState(state_);
    ClearScratchTables();
    PickingTest::TearDown();
  }
  int32_t state_ = 0;
  // An arc of radius r about (cx, cy) from angle a0 to a1 (degrees) through its end points.
  GeoRef Arc(double cx, double cy, double r, double a0, double a1, uint32_t dir) {
    const double s0 = a0 * M_PI / 180, s1 = a1 * M_PI / 180;
    const GeoRef p = Point3(cx + r * std::cos(s0), cy + r * std::sin(s0));
    const GeoRef q = Point3(cx + r * std::cos(s1), cy + r * std::sin(s1));
    trCircle c{};
    c.radius = r;
    c.centre[0] = cx;
    c.centre[1] = cy;
    c.start[0] = cx + r * std::cos(s0);
    c.start[1] = cy + r * std::sin(s0);
    c.end[0] = cx + r * std::cos(s1);
    c.end[1] = cy + r * std::sin(s1);
    c.dir = dir;
    c.joined = 1;
    c.join1 = p;
    c.join2 = q;
    c.cs = GetCurCS();
    const GeoRef ref{CreateCircle(wg_, c, false), kGeoCircle};
    // Made whole, then joined to its end points as an arc's maker does.
    trCircle stored;
    EXPECT_TRUE(GetCircleRecord(ref.slot, false, stored));
    stored.joined = 1;
    stored.join1 = p;
    stored.join2 = q;
    EXPECT_TRUE(PutCircleRecord(ref.slot, false, stored));
    return ref;
  }
  void HideHidden() {
    GeoServiceHooks hooks = GetGeoServiceHooks();
    hooks.customDisplayMode = [] { return int32_t(1); };  // hidden entities vanish
    SetGeoServiceHooks(hooks);
  }
};

TEST_F(ScanTest, EachKindSkipsDeletedHiddenAndLostSystemEntitiesAndFollowsItsDisplaySwitch) {
  InstallCurveStoreHooks();
  // Four of each kind through the origin: one live, one deleted, one hidden, one whose CS is gone.
  std::vector<GeoRef> points, lines, circles, curves;
  for (int i = 0; i < 4; ++i) {
    points.push_back(PointAtOrigin());
    lines.push_back(Line(-4, 0.05 * i, 4, 0.05 * i));
    circles.push_back(Circle(-2, 0, 2));
    Geom::Spline s = curvetest::Arch();  // through the origin
    curves.push_back(GeoRef{CreateCurve(wg_, s), kGeoCurve});
  }
  // A stored curve whose spline has no extent lies at the origin too and is never hit.
  const Geom::Spline dot =
      curvetest::Make(3, {{0, 3}, {1, 3}}, {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}});
  ASSERT_GT(CreateCurve(wg_, dot), 0);
  HideHidden();
  for (auto* refs : {&points, &lines, &circles, &curves}) {
    ASSERT_GT((*refs)[3].slot, 0);
    DeleteGeo((*refs)[1], false, false, false);
    SetGeoHidden(wg_, (*refs)[2], true);
    SetGeoCS((*refs)[3], 999);
  }
  struct Case {
    const char* what;
    bool (*scan)(Point, PickList&, bool);
    const std::vector<GeoRef>* refs;
    int32_t kind;
  } cases[] = {
      {"points", [](Point p, PickList& l, bool c) { return ScanPoints(p, l, c); }, &points, kPickKindPoint},
      {"lines", ScanLines, &lines, kPickKindLine},
      {"circles", ScanCircles, &circles, kPickKindCircle},
      {"curves", ScanCurves, &curves, kPickKindCurve},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PickList list;
    EXPECT_TRUE(c.scan(kOrigin, list, false));
    EXPECT_EQ(Show(Refs(list)), Show({(*c.refs)[0]}));
    for (const PickRec& p : list.picks) {
      EXPECT_EQ(p.kind, c.kind);
      EXPECT_EQ(p.subId, 0);
      EXPECT_EQ(p.ownerA, -1);
    }
    PickList away;
    EXPECT_FALSE(c.scan(Point{10, 10}, away, false));
  }
  // The display switches: points not shown, then geometry picking off.
  SetPointsShown(false);
  PickList noPoints;
  EXPECT_FALSE(ScanPoints(kOrigin, noPoints, false));
  PickList rest;
  ScanGeometry(kOrigin, rest, 0xFF);
  EXPECT_EQ(Show(Refs(rest)), Show({lines[0], circles[0], curves[0]}));
  SetDisplayBarItem(5, 0);
  PickList off;
  EXPECT_FALSE(ScanGeometry(kOrigin, off, 0xFF));
  SetCurveSplineHooks(CurveSplineHooks{});
}

// An entity moved into a temporary system (as the exploded view moves its groups) is picked
// where that system puts it, and no more once the system is released.
TEST_F(ScanTest, AnEntityInATemporarySystemIsPickedWhereItsSystemPutsIt) {
  const GeoRef line = Line(-4, 0, 4, 0);
  const GeoRef point = PointAtOrigin();
  trMatrix moved = *GetCSMatrix(Cs());
  moved.m[1][3] += 2;  // two units up
  ClassifyMatrix(moved);
  TempCSRef temp;
  MakeTempCSRef(temp, 1, moved);
  ASSERT_LT(temp.cs, 0);
  SetGeoCS(line, temp.cs);
  SetGeoCS(point, temp.cs);
  struct Case {
    const char* what;
    Point at;
    std::vector<GeoRef> hits;
  };
  const Case cases[] = {
      {"where the system puts them", PixelOf(0, 2), {point, line}},
      {"along the moved line", PixelOf(3, 2), {line}},
      {"where they stood before", PixelOf(0, 0), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PickList list;
    EXPECT_EQ(ScanGeometry(c.at, list, 0xFF), !c.hits.empty());
    EXPECT_EQ(Show(Refs(list)), Show(c.hits));
    PickList one;
    EXPECT_EQ(PickAtPoint(one, c.at, 1, 0x100F), !c.hits.empty());
    EXPECT_EQ(Show(Refs(one)), Show(c.hits.empty() ? c.hits : std::vector<GeoRef>{c.hits.front()}));
  }
  // Released: the number no longer names a system, and nothing in it is hit.
  temp = TempCSRef{};
  PickList gone;
  EXPECT_FALSE(ScanGeometry(PixelOf(0, 2), gone, 0xFF));
  EXPECT_TRUE(gone.Empty());
}

TEST_F(ScanTest, JoinedOnlyPointsArcsOfBothDirectionsAndJoinedLineEnds) {
  const GeoRef free = PointAtOrigin(), joined = PointAtOrigin();
  SetPointJoinFlag(joined.slot, 1);
  PickList all, onlyJoined;
  ScanPoints(kOrigin, all, false);
  ScanPoints(kOrigin, onlyJoined, false, true);
  EXPECT_EQ(Show(Refs(all)), Show({free, joined}));
  EXPECT_EQ(Show(Refs(onlyJoined)), Show({joined}));

  // Half turns about (0, -2) from (2, -2) to (-2, -2): counter-clockwise over the top through
  // the origin, clockwise under it.
  const GeoRef over = Arc(0, -2, 2, 0, 180, 1), under = Arc(0, -2, 2, 0, 180, 0);
  // A quarter about (-2, 0) ending at the origin, and the three quarters the other way round.
  const GeoRef quarter = Arc(-2, 0, 2, 90, 0, 0), rest = Arc(-2, 0, 2, 90, 0, 1);
  PickList atOrigin;
  ScanCircles(kOrigin, atOrigin, false);
  // The common end lies on the edge of the quarter's open wedge, and so in the three quarters'.
  EXPECT_EQ(Show(Refs(atOrigin)), Show({over, rest}));
  PickList nearEnd;  // a pixel up the quarter from its end
  ScanCircles(Point{74, 100}, nearEnd, false);
  EXPECT_EQ(Show(Refs(nearEnd)), Show({over, quarter}));
  PickList below;  // (0, -4): the bottom of the half circles
  ScanCircles(PixelOf(0, -4), below, false);
  EXPECT_EQ(Show(Refs(below)), Show({under}));
  PickList left;  // (-4, 0): on the three quarters only
  ScanCircles(PixelOf(-4, 0), left, false);
  EXPECT_EQ(Show(Refs(left)), Show({rest}));

  // A joined line takes its ends from its points: the stored ends lie elsewhere.
  trLine l{};
  const GeoRef a = Point3(-3, 3), b = Point3(3, 3);
  l.start[0] = -3;
  l.start[1] = -3;
  l.end[0] = 3;
  l.end[1] = -3;
  l.joined = 1;
  l.join1 = a;
  l.join2 = b;
  l.cs = GetCurCS();
  l.feed = 1;
  for (GeoRef& r : l.cref) r = kNoGeoRef;
  const GeoRef line{CreateLine(wg_, l, false, false), kGeoLine};
  trLine stored;
  ASSERT_TRUE(GetLineRecord(line.slot, false, stored));
  stored.joined = 1;
  stored.join1 = a;
  stored.join2 = b;
  ASSERT_TRUE(PutLineRecord(line.slot, false, stored));
  PickList top, bottom;
  ScanLines(PixelOf(0, 3), top, false);
  ScanLines(PixelOf(0, -3), bottom, false);
  EXPECT_EQ(Show(Refs(top)), Show({line}));
  EXPECT_TRUE(bottom.Empty());
}

TEST_F(ScanTest, TheDispatcherRunsTheKindsInOrderUntilEachIsFull) {
  // Two points, two lines and two circles at the origin, a text search that finds one text.
  const GeoRef p1 = PointAtOrigin(), p2 = PointAtOrigin();
  const GeoRef l1 = Line(-4, 0, 4, 0), l2 = Line(0, -4, 0, 4);
  const GeoRef c1 = Circle(-2, 0, 2), c2 = Circle(2, 0, 2);
  SetPickSearch(0x1000, [](Point, PickList& l) { return l.Add(MakeEntityPick(GeoRef{1, kGeoHole}, kPickKindHole)); });
  SetDisplayBarItem(23, 1);
  const GeoRef hole{1, kGeoHole};
  struct Case {
    int64_t total, perKind;
    uint32_t kinds;
    std::vector<GeoRef> want;
  } cases[] = {
      {0, 0, 0xFF, {p1, p2, l1, l2, c1, c2}},
      {0, 0, 0x10FF, {hole, p1, p2, l1, l2, c1, c2}},  // hole features before geometry
      {1, 0, 0x10FF, {hole}},
      {1, 0, 0xFF, {p1}},                                // the lower slot of the first kind wins
      {1, 0, kPickKindLine, {l1}},
      {0, 1, 0xFF, {p1, l1, c1}},                       // a list full for points still takes lines
      {3, 0, 0xFF, {p1, p2, l1}},
      {4, 1, 0x10FF, {hole, p1, l1, c1}},
      {0, 0, kPickKindCircle | kPickKindPoint, {p1, p2, c1, c2}},
      {0, 0, kPickKindCurve, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.total << "/" << c.perKind << " kinds " << c.kinds);
    PickList list;
    EXPECT_EQ(PickDispatch(list, kOrigin, c.total, c.perKind, c.kinds), !c.want.empty());
    EXPECT_EQ(Show(Refs(list)), Show(c.want));
    EXPECT_EQ(list.totalLimit, c.total);
    EXPECT_EQ(list.perKindLimit, c.perKind);
  }
  // Hole features count only while they are shown.
  SetDisplayBarItem(23, 0);
  PickList hidden;
  PickDispatch(hidden, kOrigin, 1, 0, 0x10FF);
  EXPECT_EQ(Show(Refs(hidden)), Show({p1}));
  // CollectPickHits is the same walk on a list whose limits the caller set.
  PickList same(0, 1);
  CollectPickHits(same, kOrigin, 0xFF);
  EXPECT_EQ(Show(Refs(same)), Show({p1, l1, c1}));
}

TEST_F(ScanTest, WithoutLimitsEveryPointUnderTheApertureComesInSlotOrder) {
  constexpr int kPoints = 10000;
  std::vector<GeoRef> under;
  under.reserve(kPoints);
  for (int i = 0; i < kPoints; ++i) {
    // A spiral of points within 0.2 of the origin, every tenth one outside the aperture.
    const double r = (i % 10 == 9) ? 1.0 : 0.2 * (i % 97) / 97, a = i * 0.618;
    const GeoRef p = Point3(r * std::cos(a), r * std::sin(a));
    ASSERT_GT(p.slot, 0);
    if (i % 10 != 9) under.push_back(p);
  }
  PickList list;
  EXPECT_TRUE(PickDispatch(list, kOrigin, 0, 0, kPickKindPoint));
  ASSERT_EQ(list.Count(), int32_t(under.size()));
  for (size_t i = 0; i < under.size(); ++i) ASSERT_EQ(list.picks[i].geo, under[i]) << i;
}

TEST_F(ScanTest, AKeptPickStaysWhileItIsUnderTheCursor) {
  const GeoRef lower = Line(-4, 0, 4, 0), higher = Line(-4, 0.1, 4, 0.1);
  auto pick = [&](Point at, uint32_t kinds) {
    PickList l;
    PickWithMemory(l, at, 1, kinds);
    return l.Empty() ? GeoRef{-1, 0} : l.picks[0].geo;
  };
  // Without keep-previous the lower slot wins, and is remembered.
  EXPECT_EQ(pick(kOrigin, 0xFF), lower);
  EXPECT_EQ(GetRememberedPick().geo, lower);
  // The higher line picked alone (beside the lower one) and then kept.
  SetPickModeFlags(false, true, false, false);
  EXPECT_EQ(pick(PixelOf(0, 0.3), 0xFF), higher);
  EXPECT_EQ(pick(kOrigin, 0xFF), higher) << "kept while under the cursor";
  EXPECT_EQ(pick(kOrigin, kPickKindPoint), (GeoRef{-1, 0})) << "its kind is not wanted";
  EXPECT_EQ(GetRememberedPick().geo, higher) << "nothing found: the memory stays";
  EXPECT_EQ(pick(PixelOf(0, -0.2), 0xFF), lower) << "no longer under the cursor";
  EXPECT_EQ(pick(kOrigin, 0xFF), lower);
  // Keep-previous off again: a plain pick.
  SetRememberedPick(MakeEntityPick(higher, kPickKindLine));
  SetPickModeFlags(false, false, false, false);
  EXPECT_EQ(pick(kOrigin, 0xFF), lower);
  EXPECT_EQ(GetRememberedToolpathIndex(), -1);
  // Larger limits pick directly and remember nothing.
  SetRememberedPick(MakeEntityPick(higher, kPickKindLine));
  PickList two;
  PickWithMemory(two, kOrigin, 2, 0xFF);
  EXPECT_EQ(Show(Refs(two)), Show({lower, higher}));
  EXPECT_EQ(GetRememberedPick().geo, higher);
}

int16_t gFlat = 0;

TEST_F(ScanTest, AWrappedLineIsPickedOnTheCylinderWithItsParameter) {
  // The rotary axis along part Z; the flat system's third axis along part X (the depth), its
  // first along part Y (across) and its second along part Z.
  trMatrix m;
  m.m[0][0] = 0; m.m[1][0] = 1; m.m[2][0] = 0;
  m.m[0][1] = 0; m.m[1][1] = 0; m.m[2][1] = 1;
  m.m[0][2] = 1; m.m[1][2] = 0; m.m[2][2] = 0;
  ClassifyMatrix(m);
  const int16_t flat = gFlat = NewCSFromMatrix(m, 1, "flat");
  ASSERT_GT(flat, 0);
  const StepperServices saved = GetStepperServices();
  StepperServices services = saved;
  services.UseMachineAxisOption = [] { return true; };
  services.IsDisplayBarItem15On = [] { return true; };
  services.IsWPAxisInCSPlane = [](int16_t cs) { return cs == gFlat; };
  services.IsWGWrapped = [] { return true; };
  services.ViewScale = ViewScale;  // the steps follow the window's zoom, as the program wires it
  SetStepperServices(services);
  ASSERT_TRUE(IsWrapActive(flat));
  // Across 0 to pi at depth 2: on the cylinder a quarter turn of radius 2 in part XY from (2, 0)
  // to (0, 2); flat, it would run from part (2, 0) to (2, pi).
  trLine l{};
  l.start[2] = l.end[2] = 2;
  l.end[0] = M_PI;
  l.cs = flat;
  l.feed = 1;
  for (GeoRef& r : l.cref) r = kNoGeoRef;
  const GeoRef wrapped{CreateLine(wg_, l, false, false), kGeoLine};
  ASSERT_GT(wrapped.slot, 0);
  trLine stored;
  ASSERT_TRUE(GetLineRecord(wrapped.slot, false, stored));
  stored.cs = flat;  // made in the current system, moved to the flat one
  ASSERT_TRUE(PutLineRecord(wrapped.slot, false, stored));
  const double k = std::sqrt(2.0);
  struct Case {
    double x, y;
    bool hit;
    double param;
  } cases[] = {
      {k, k, true, 0.5},
      {2, 0, true, 0},
      {0, 2, true, 1},
      {2, 1.5, false, 0},  // on the flat line only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    PickList list;
    EXPECT_EQ(ScanLines(PixelOf(c.x, c.y), list, false), c.hit);
    if (!c.hit || list.Empty()) continue;
    EXPECT_EQ(list.picks[0].geo, wrapped);
    // The first step that crosses the aperture gives its point nearest the pick point: within
    // the aperture's reach of 5 pixels along an arc of 63, a step of 8 pixels.
    EXPECT_NEAR(list.picks[0].param, c.param, 0.13);
  }
  SetStepperServices(saved);
}

TEST_F(ScanTest, ASelfJoinPointIsFoundAmongOrdinaryPoints) {
  const GeoRef line = Line(-4, 0, 4, 0);
  const GeoRef plain = PointAtOrigin(), self = PointAtOrigin(), other = Point3(2, 0);
  auto join = [&](const GeoRef& p, const GeoRef& a, const GeoRef& b) {
    trPoint rec;
    ASSERT_TRUE(GetPointRecord(p.slot, false, rec));
    rec.joined = 1;
    rec.ref1 = a;
    rec.ref2 = b;
    ASSERT_TRUE(PutPointRecord(p.slot, false, rec));
  };
  join(plain, line, GeoRef{1, kGeoCircle});  // joins two entities
  join(self, line, line);                     // joins the line to itself
  GeoRef got;
  EXPECT_TRUE(PickSelfJoinPointAt(&got, kOrigin));
  EXPECT_EQ(got, self);
  EXPECT_FALSE(PickSelfJoinPointAt(&got, PixelOf(2, 0))) << other.slot << " joins nothing";
  EXPECT_EQ(got, (GeoRef{-1, 0}));
}

TEST_F(ScanTest, CoincidingCandidatesAreNotPickedAndBeep) {
  // Candidate table: two points on one spot, one elsewhere; a line nowhere near.
  SetScratchCounts(3, 0, 0);
  auto put = [](int32_t slot, double x, double y) {
    trPoint p{};
    p.x = x;
    p.y = y;
    p.cs = GetCurCS();
    ASSERT_TRUE(PutPointRecord(slot, true, p));
  };
  put(1, 0, 0);
  put(2, 1e-9, 0);
  put(3, 2, 0);
  const GeoRef real = PointAtOrigin();  // a workgroup point under the cursor is not a candidate
  SetPaletteState(34);
  const int32_t beeps = GetSysBeepCount();
  PickList same;
  EXPECT_FALSE(ScanGeometry(kOrigin, same, 0xFF));
  EXPECT_TRUE(same.Empty());
  EXPECT_EQ(GetSysBeepCount(), beeps + 1);
  PickList apart;
  EXPECT_TRUE(ScanGeometry(PixelOf(2, 0), apart, 0xFF));
  EXPECT_EQ(Show(Refs(apart)), Show({GeoRef{3, kGeoPoint}}));
  EXPECT_EQ(GetSysBeepCount(), beeps + 1);
  // Out of the candidate state the workgroup is scanned.
  SetPaletteState(state_);
  PickList plain;
  ScanGeometry(kOrigin, plain, 0xFF);
  EXPECT_EQ(Show(Refs(plain)), Show({real}));
}

}  // namespace
}  // namespace picktest
