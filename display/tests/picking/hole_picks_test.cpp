// Picking hole features by their axes in the geometry window.
#include "display/picking/hole_picks.h"

#include <gtest/gtest.h>

#include <vector>

#include "display/geowindow/cs_markers.h"
#include "display/tests/picking/picking_fixture.h"
#include "solids/table/modeller_startup.h"
#include "toolpaths/holes/hole_tables.h"

namespace {

using picktest::PixelOf;

class HolePicks : public picktest::PickingTest {
 protected:
  void SetUp() override {
    PickingTest::SetUp();
    if (HasFatalFailure()) return;
    ResetHoleTables();
    SetHoleDisplayHooks(HoleDisplayHooks{[] { return true; }, [] { return IsDisplayBarItem23On(); }});
    SetDisplayBarItem(23, 1);
    InstallHoleFeaturePicks();
  }
  void TearDown() override {
    SetHoleDisplayHooks(HoleDisplayHooks{});
    ResetHoleTables();
    PickingTest::TearDown();
  }
  // A hole feature on a circle at (x, y) with its axis along `axis`, `depth` deep.
  int32_t Hole(double x, double y, const double axis[3], double depth) {
    const GeoRef circle = Circle(x, y, 0.25);
    const int32_t h = NewHoleFeature(false);
    HoleFeatureRec* r = GetHoleRec(h);
    r->status = 1;
    r->ownerKind = 1;
    r->geoKey = circle.slot * 20 + kGeoCircle;
    r->workgroup = wg_;
    for (int i = 0; i < 3; ++i) r->axis[i] = axis[i];
    r->topPoint[0] = x, r->topPoint[1] = y;
    r->bottomType = 2;
    r->segments.push_back(HoleSegment{1, 1, 0, 0.5, 0.5, 0, depth});
    UpdateHoleBottomPoint(*r);
    return h;
  }
  std::vector<int32_t> PickAt(Point at, int64_t total = 0) {
    PickList list;
    PickDispatch(list, at, total, 0, 0x1000);
    std::vector<int32_t> out;
    for (const PickRec& p : list.picks) {
      EXPECT_EQ(p.geo.type, kGeoHole);
      EXPECT_EQ(p.kind, kPickKindHole);
      out.push_back(p.geo.slot);
    }
    return out;
  }
};

constexpr double kAlongY[3] = {0, 1, 0};
constexpr double kAlongZ[3] = {0, 0, 1};

TEST_F(HolePicks, AHoleFeatureIsPickedAnywhereOnItsAxis) {
  const int32_t inPlane = Hole(1, 1, kAlongY, 2);     // axis from (1, 1) down to (1, -1)
  const int32_t endOn = Hole(-2, 1, kAlongZ, 3);      // seen end on: its axis is one point
  struct Case {
    double x, y;
    std::vector<int32_t> want;
  } cases[] = {
      {1, 1, {inPlane}},     {1, 0, {inPlane}},     {1, -1, {inPlane}},
      {1, -1.5, {}},         {1.5, 0, {}},          {1.2, 0, {inPlane}},  // 4 pixels off: within 5
      {-2, 1, {endOn}},      {-1.5, 1, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(PickAt(PixelOf(c.x, c.y)), c.want) << c.x << "," << c.y;
}

TEST_F(HolePicks, OnlyListedHoleFeaturesWhileTheyAreShown) {
  const int32_t a = Hole(1, 1, kAlongY, 2);
  const int32_t b = Hole(1, 0.5, kAlongY, 2);  // overlaps a from y = 0.5 to -1
  EXPECT_EQ(PickAt(PixelOf(1, 0)), (std::vector<int32_t>{a, b}));
  EXPECT_EQ(PickAt(PixelOf(1, 0), 1), std::vector<int32_t>{a});  // the lower number wins
  RemoveHoleFeature(a);
  EXPECT_EQ(PickAt(PixelOf(1, 0)), std::vector<int32_t>{b});
  SetDisplayBarItem(23, 0);
  EXPECT_TRUE(PickAt(PixelOf(1, 0)).empty());
}

TEST_F(HolePicks, ATiltedViewTestsTheAxisOnTheScreen) {
  Tilt();  // (x, y, 0) lies on (100 + 20 x, 75 - 10 y)
  const int32_t h = Hole(1, 2, kAlongY, 2);
  const Point mid{int16_t(75 - 10 * 1), int16_t(100 + 20 * 1)};
  EXPECT_EQ(PickAt(mid), std::vector<int32_t>{h});
  const Point beside{int16_t(75 - 10 * 1), int16_t(100 + 20 * 1 + 10)};
  EXPECT_TRUE(PickAt(beside).empty());
}

TEST_F(HolePicks, ThePickAtTheCursorSetsAnApertureOfAtLeastFivePixelsAndPicksThroughTheScans) {
  const int32_t h = Hole(1, 1, kAlongY, 2);  // its axis on column 120 (20 pixels a unit)
  const GraphicsPrefs saved = CurrentGraphicsPrefs();
  struct Case {
    int32_t pickDistance;
    double x;      // the click, on the axis's row y = 0
    int16_t half;  // the aperture the pick at the cursor sets
    bool hit;      // the hole scan itself tests with the pick distance
  };
  const Case cases[] = {
      {2, 1.05, 5, true},   // 1 pixel off
      {2, 1.2, 5, false},   // 4 pixels off: beyond the scan's 2
      {5, 1.2, 5, true},
      {7, 1.3, 7, true},    // 6 pixels off
      {7, 1.45, 7, false},  // 9 pixels off
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pickDistance) + " " + std::to_string(c.x));
    GraphicsPrefs prefs = saved;
    prefs.values[1] = c.pickDistance;
    StoreGraphicsPrefs(prefs);
    ASSERT_EQ(GetPickTolerance(), c.pickDistance);
    const Point at = PixelOf(c.x, 0);
    PickList none;
    EXPECT_FALSE(PickAtPoint(none, at, 0, 0));
    const Rect r = GetPickRect();
    EXPECT_EQ(r.left, at.h - c.half);
    EXPECT_EQ(r.top, at.v - c.half);
    EXPECT_EQ(r.right, at.h + c.half + 1);
    EXPECT_EQ(r.bottom, at.v + c.half + 1);
    PickList cursor;
    EXPECT_EQ(PickAtPoint(cursor, at, 1, 0x1000), c.hit);
    if (c.hit) {
      ASSERT_EQ(cursor.Count(), 1);
      EXPECT_EQ(cursor.picks[0].geo, (GeoRef{h, kGeoHole}));
    }
  }
  StoreGraphicsPrefs(saved);
}

}  // namespace
