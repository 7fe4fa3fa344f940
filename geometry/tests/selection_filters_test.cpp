// The property filters of the selection over a test workgroup: depth ranges along the current
// CS's Z (checked in a CS turned a quarter about X against the test's own matrix arithmetic),
// circle radii with the unit tolerance, and the run over every workgroup in use.
#include "geometry/all_wg_mode.h"
#include "geometry/selection_filters.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/joins.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "geometry/tests/cs_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace {

using cstest::Rot;

// Orders by type, then slot, so two references are one set element when both match. Sets built
// with it compare what is selected and ignore the order in which it was added.
struct RefLess {
  bool operator()(const GeoRef& a, const GeoRef& b) const {
    return std::make_pair(int32_t(a.type), int32_t(a.slot)) < std::make_pair(int32_t(b.type), int32_t(b.slot));
  }
};
using RefSet = std::set<GeoRef, RefLess>;

int gRefreshes = 0;
// One entry for each call of the solids hook. A select call is stored as (lo, hi) and a deselect
// call as (-1000 - lo, hi), so deselecting 0 to 2 appears as (-1000, 2).
std::vector<std::pair<double, double>> gSolidCalls;

class SelectionFilters : public cstest::CSTest {
 protected:
  void SetUp() override {
    CSTest::SetUp();
    LoadCSList();
    // A turn of 0 degrees at the origin, so depth in this CS is simply the z given to the helpers.
    // It is made current before any entity is created, because the helpers stamp entities with the
    // current CS.
    base_ = NewCSFromMatrix(Rot({0, 0, 1}, 0, {0, 0, 0}), 1, "Base");
    ASSERT_GT(base_, 0);
    ASSERT_TRUE(SetCurCS(base_, false));
    ASSERT_TRUE(LoadWorkgroupTable());
    wg_ = GetCurWG();
    gRefreshes = 0;
    gSolidCalls.clear();
    SelectionFilterHooks h;
    h.refreshPaletteButtons = [] { ++gRefreshes; };
    h.solidsByDepth = [](double lo, double hi, bool select) {
      gSolidCalls.emplace_back(select ? lo : -1000 - lo, hi);
    };
    SetSelectionFilterHooks(h);
    SetPartUnits(true);
  }
  void TearDown() override {
    // Resets the global hooks, since a test may have installed one that reaches its own local
    // variable through a static pointer.
    SetSelectionFilterHooks(SelectionFilterHooks{});
    Sel().Clear(false);
    SetPartUnits(true);
    CSTest::TearDown();
  }
  static CSelectList& Sel() { return GetGeoSelectList(); }

  GeoRef Point(double x, double y, double z) {
    trPoint p{};
    p.x = x;
    p.y = y;
    p.z = z;
    p.cs = GetCurCS();
    p.ref1 = p.ref2 = kNoGeoRef;
    return MakeGeoRef(CreatePoint(wg_, p, false, false), kGeoPoint);
  }
  GeoRef Line(const double a[3], const double b[3]) {
    trLine l{};
    for (int i = 0; i < 3; ++i) {
      l.start[i] = a[i];
      l.end[i] = b[i];
    }
    l.cs = GetCurCS();
    for (GeoRef& r : l.cref) r = kNoGeoRef;
    return MakeGeoRef(CreateLine(wg_, l, false, false), kGeoLine);
  }
  // A full circle, or with joined an arc from angle a0 to a1 (degrees, counter-clockwise).
  GeoRef Circle(double x, double y, double z, double r, int16_t cs, bool joined = false,
                double a0 = 0, double a1 = 0) {
    trCircle c{};
    c.centre[0] = x;
    c.centre[1] = y;
    c.centre[2] = z;
    c.radius = r;
    c.dir = 1;
    c.cs = cs;
    c.joined = joined ? 1 : 0;
    // The ends follow from centre, radius and angles: radius 2 from 0 to 180 degrees at the origin
    // gives (2,0) and (-2,0). For a full circle both angles are 0, so the ends coincide.
    c.start[0] = x + r * std::cos(a0 * PI / 180);
    c.start[1] = y + r * std::sin(a0 * PI / 180);
    c.end[0] = x + r * std::cos(a1 * PI / 180);
    c.end[1] = y + r * std::sin(a1 * PI / 180);
    c.start[2] = c.end[2] = z;
    c.join1 = c.join2 = kNoGeoRef;
    for (GeoRef& g : c.cref) g = kNoGeoRef;
    const GeoRef ref = MakeGeoRef(CreateCircle(wg_, c, false), kGeoCircle);
    // The creation may give the record the current CS: the test's own CS holds.
    trCircle stored;
    // These checks are EXPECT because the helper returns a value, and the ASSERT forms work only
    // in void functions.
    EXPECT_TRUE(GetCircleRecord(ref.slot, false, stored));
    stored.cs = cs;
    stored.joined = joined ? 1 : 0;
    EXPECT_TRUE(PutCircleRecord(ref.slot, false, stored));
    return ref;
  }
  RefSet Selected() const {
    std::vector<GeoRef> all;
    Sel().CollectAll(all);
    return {all.begin(), all.end()};
  }
  int16_t wg_ = -1;
  int16_t base_ = 0;
};

TEST_F(SelectionFilters, DepthRangeTakesWhatLiesWithinInEitherOrder) {
  const double o[3] = {0, 0, 0}, up2[3] = {1, 1, 2}, up6[3] = {2, 0, 6}, low[3] = {0, 0, -0.5};
  const GeoRef p0 = Point(0, 0, 0), p1 = Point(1, 1, 1), p5 = Point(0, 0, 5);
  const GeoRef l02 = Line(o, up2), l06 = Line(o, up6), lLow = Line(low, up2);
  const GeoRef c1 = Circle(3, 3, 1, 1, GetCurCS());
  // The bounds count as inside, as p0 at 0 and l02 from 0 to 2 show. An entity must lie within the
  // range completely: l06 passes the top and lLow starts at -0.5, so both are left out although
  // they overlap it.
  const RefSet inside = {p0, p1, l02, c1};
  struct Case {
    double d1, d2;
  };
  for (const Case& k : {Case{0, 2}, Case{2, 0}}) {
    Sel().Clear(false);
    SelectByDepth(k.d1, k.d2);
    EXPECT_EQ(Selected(), inside) << k.d1 << " to " << k.d2;
  }
  EXPECT_EQ(gRefreshes, 2);
  // The solids are asked with the ordered pair.
  ASSERT_EQ(gSolidCalls.size(), 2u);
  // The second call passed 2 and 0, yet the hook received 0 and 2.
  EXPECT_EQ(gSolidCalls[1], std::make_pair(0.0, 2.0));
  // Deselecting takes the same items out and leaves the rest.
  SelectAllCurrentWGGeometry();
  DeselectByDepth(2, 0);
  EXPECT_EQ(Selected(), (RefSet{p5, l06, lLow}));
  EXPECT_EQ(gSolidCalls.back(), std::make_pair(-1000.0, 2.0));
  // A deleted entity is never taken.
  DeleteGeo(p1, false, false, false);
  Sel().Clear(false);
  SelectByDepth(0, 2);
  EXPECT_EQ(Selected(), (RefSet{p0, l02, c1}));
}

TEST_F(SelectionFilters, DepthOfCirclesAndArcsInATurnedCS) {
  const int16_t world = GetCurCS();
  const trMatrix m = Rot({1, 0, 0}, 90, {0, 0, 0});
  const int16_t side = NewCSFromMatrix(m, 1, "Side");
  ASSERT_GT(side, 0);
  const GeoRef full = Circle(0, 0, 0, 2, world);
  const GeoRef upper = Circle(0, 0, 0, 2, world, true, 0, 180);  // the half with y >= 0
  ASSERT_TRUE(SetCurCS(side, false));
  // The oracle: the CS's own matrix inverted, applied to points along each circle.
  const cstest::M4 toSide = cstest::Inverse(cstest::ToM4(m));
  auto range = [&](double from, double to) {
    // The limits start reversed, so the first sample replaces both. The 3600 steps hit 90 degrees
    // exactly, at step 900 of the full circle and step 1800 of the half, so the extremes are not
    // merely approximated.
    double lo = 1e9, hi = -1e9;
    for (int i = 0; i <= 3600; ++i) {
      const double a = (from + (to - from) * i / 3600.0) * PI / 180;
      const auto q = cstest::Apply(toSide, {2 * std::cos(a), 2 * std::sin(a), 0});
      lo = std::min(lo, q[2]);
      hi = std::max(hi, q[2]);
    }
    return std::make_pair(lo, hi);
  };
  const auto fullRange = range(0, 360), upperRange = range(0, 180);
  // Checks the oracle before it is used: on edge, a circle of radius 2 spans its diameter, 4, and
  // the half arc spans its radius, 2.
  ASSERT_NEAR(fullRange.second - fullRange.first, 4, 1e-9) << "the turn brings the plane upright";
  ASSERT_NEAR(upperRange.second - upperRange.first, 2, 1e-9);
  double lo = 0, hi = 0;
  ASSERT_TRUE(GeoDepthExtent(kGeoCircle, full.slot, side, &lo, &hi));
  EXPECT_NEAR(lo, fullRange.first, 1e-9);
  EXPECT_NEAR(hi, fullRange.second, 1e-9);
  ASSERT_TRUE(GeoDepthExtent(kGeoCircle, upper.slot, side, &lo, &hi));
  EXPECT_NEAR(lo, upperRange.first, 1e-9);
  EXPECT_NEAR(hi, upperRange.second, 1e-9);
  // The arc's half range takes the arc but not the full circle.
  SelectByDepth(upperRange.second, upperRange.first);
  EXPECT_EQ(Selected(), (RefSet{upper}));
  ASSERT_TRUE(SetCurCS(world, false));
}

TEST_F(SelectionFilters, CirclesByRadiusWithTheUnitTolerance) {
  const int16_t cs = GetCurCS();
  // The radii bracket the upper limit of 1.0: 1.00004 passes the tolerance for non-metric units,
  // 1.0001 does not, and 1.001 passes only with the metric one. The arc and the deleted circle
  // have radii in range, so they test the other conditions.
  const GeoRef r25 = Circle(0, 0, 0, 0.25, cs), r50 = Circle(0, 0, 0, 0.5, cs),
               r75 = Circle(0, 0, 0, 0.75, cs), r100 = Circle(0, 0, 0, 1.0, cs),
               rIn = Circle(0, 0, 0, 1.00004, cs), rOut = Circle(0, 0, 0, 1.0001, cs),
               rMetric = Circle(0, 0, 0, 1.001, cs), arc = Circle(0, 0, 0, 0.75, cs, true, 0, 90),
               gone = Circle(0, 0, 0, 0.6, cs);
  DeleteGeo(gone, false, false, false);
  SelectCirclesByRadius(0.5, 1.0);
  EXPECT_EQ(Selected(), (RefSet{r50, r75, r100, rIn}));
  EXPECT_EQ(gRefreshes, 1);
  // Metric parts allow 0.00127.
  SetPartUnits(false);
  Sel().Clear(false);
  SelectCirclesByRadius(0.5, 1.0);
  EXPECT_EQ(Selected(), (RefSet{r50, r75, r100, rIn, rOut, rMetric}));
  SetPartUnits(true);
  // Deselecting takes out the selected circles within range only, never the arc.
  Sel().Clear(false);
  for (const GeoRef& g : {r25, r50, r75, rOut, arc}) Sel().Add(g, false);
  // Of the five selected, r50 and r75 fall in the range and go. The arc has radius 0.75 as well
  // but stays, because it is not a full circle.
  DeselectCirclesByRadius(0.5, 0.8);
  EXPECT_EQ(Selected(), (RefSet{r25, rOut, arc}));
  // One refresh for each of the three calls, selecting or deselecting.
  EXPECT_EQ(gRefreshes, 3);
}

TEST_F(SelectionFilters, AllWorkgroupsVisitsTheShownOnesAndComesBack) {
  int16_t index = 0;
  const int16_t shown = NewWorkgroup(&index), hidden = NewWorkgroup(&index);
  ASSERT_GT(hidden, shown);
  // The display state decides the visit: the workgroup with 2 is in the iterator's list below, the
  // one with 1 is not.
  GetWGRec(shown)->displayState = 2;
  GetWGRec(hidden)->displayState = 1;
  const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
  const GeoRef inFirst = Line(a, b);
  // The current workgroup and wg_ must change together, because the helpers create entities in wg_
  // whatever the current workgroup is.
  ASSERT_TRUE(SetCurWG(shown));
  wg_ = shown;
  const GeoRef p = Point(1, 2, 0), l = Line(a, b);
  ASSERT_TRUE(SetCurWG(1));
  wg_ = 1;
  int redraws = 0;
  static int* sRedraws = nullptr;
  sRedraws = &redraws;
  // Starts from the installed hooks, so the refresh and solids hooks of SetUp stay in place beside
  // the new one.
  SelectionFilterHooks h = GetSelectionFilterHooks();
  h.redrawGeoWindow = [] { ++*sRedraws; };
  SetSelectionFilterHooks(h);

  AllWGIterator it;
  EnterAllWGMode(it);
  EXPECT_EQ(it.workgroups, (std::vector<int16_t>{1, shown}));
  std::vector<std::pair<int16_t, RefSet>> seen;
  while (NextAllWGStep(it, true)) seen.emplace_back(GetCurWG(), Selected());
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], std::make_pair(int16_t(1), RefSet{inFirst}));
  // The second step holds only the geometry of its own workgroup; inFirst from the step before is
  // no longer selected.
  EXPECT_EQ(seen[1], std::make_pair(shown, RefSet{p, l}));
  LeaveAllWGMode(it);
  EXPECT_EQ(GetCurWG(), 1);
  // The whole run redraws once, not once per workgroup visited.
  EXPECT_EQ(redraws, 1);
}

}  // namespace
