/*
 * Checks how new points, lines, circles, curves and polylines get their slots, default values,
 * joins and events. A creation call takes the lowest free slot of the workgroup's list, growing
 * the list when it is full, and returns the slot, which the tests read back through the record
 * getters. Sheet linking, stock fitting and the callbacks are settings outside the part, so the
 * fixture turns them off again after each test. The last test saves the part and opens it again to
 * see that slots and contents persist.
 */
#include "geometry/entity_creation.h"
#include "geometry/coord_systems.h"
#include "geometry/curve_data.h"
#include "geometry/entity_access.h"
#include "geometry/geo_events.h"
#include "geometry/joins.h"
#include "geometry/workgroups.h"
#include "geo_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using geotest::GeoTest;
using geotest::NewTestLine;
using geotest::NewTestPoint;

std::vector<std::pair<int32_t, int32_t>> gEvents;
// The callback argument points to two integers: the workgroup, given as 0 when it is the current
// one, and the entity packed as slot * 20 + kind.
void Record(void* arg) {
  const int32_t* a = static_cast<const int32_t*>(arg);
  gEvents.emplace_back(a[0], a[1]);
}

// Tests work in the workgroup that is current after loading. The clean-up resets callbacks, link
// mode and stock hooks before the base fixture closes the part, so that nothing set here reaches
// the next test.
class EntityCreation : public GeoTest {
 protected:
  void SetUp() override {
    GeoTest::SetUp();
    ASSERT_TRUE(LoadWorkgroupTable());
    wg_ = GetCurWG();
    ASSERT_GE(wg_, 1);
    gEvents.clear();
  }
  void TearDown() override {
    ClearAllGeomCallbacks();
    SetSheetLinkMode(false);
    SetStockFitHooks({});
    GeoTest::TearDown();
  }
  int32_t NewPoint(double x, double y, double z = 0) { return NewTestPoint(wg_, x, y, z); }
  int32_t NewLine(double x0, double y0, double x1, double y1) {
    return NewTestLine(wg_, x0, y0, x1, y1);
  }
  int16_t wg_ = -1;
};

TEST_F(EntityCreation, AFullListGrowsByExactlyFiftySlots) {
  int32_t count = -1;
  WGArrayData(wg_, kGeoPoint, &count);
  ASSERT_EQ(count, 0);
  for (int32_t i = 1; i <= 50; ++i) {
    ASSERT_EQ(NewPoint(i, 0), i);
    WGArrayData(wg_, kGeoPoint, &count);
    ASSERT_EQ(count, 50) << i;  // one growth serves the first fifty
  }
  EXPECT_EQ(GetWGRec(wg_)->hasFreePoint, 0);
  // With all fifty slots taken, the free slot points one past the end. The next creation therefore
  // grows the list first and then takes slot 51.
  EXPECT_EQ(int32_t{GetWGRec(wg_)->freePoint}, 51);
  EXPECT_EQ(NewPoint(51, 0), 51);
  WGArrayData(wg_, kGeoPoint, &count);
  EXPECT_EQ(count, 100);
  // The block holds one record more than the list has slots, 101 for 100, because slot numbers
  // start at 1.
  EXPECT_EQ(GetHandleSize(GetWGRec(wg_)->points), 101 * kPointRecSize);
  // Growth by n rounds up to a multiple of fifty.
  ASSERT_TRUE(GrowLineList(wg_, 51));
  WGArrayData(wg_, kGeoLine, &count);
  EXPECT_EQ(count, 100);
  ASSERT_TRUE(GrowLineList(wg_, 0));
  WGArrayData(wg_, kGeoLine, &count);
  EXPECT_EQ(count, 100);
}

TEST_F(EntityCreation, DeletedSlotIsReusedOnlyThroughTheLowestFreeSlot) {
  for (int i = 1; i <= 10; ++i) NewLine(0, i, 1, i);
  DeleteGeo(MakeGeoRef(3, kGeoLine), false, false, true);
  EXPECT_EQ(int32_t{GetWGRec(wg_)->freeLine}, 3);
  EXPECT_EQ(NewLine(5, 5, 6, 6), 3);
  // Searching on from 4 finds the free slots after the ten.
  EXPECT_EQ(int32_t{GetWGRec(wg_)->freeLine}, 11);
  EXPECT_EQ(NewLine(5, 5, 6, 7), 11);
  // Reservation counts free slots and grows only by the shortfall.
  int32_t count = 0;
  WGArrayData(wg_, kGeoLine, &count);
  // Reserving 39 fits exactly and changes nothing. Reserving 40 is one short, and growth comes in
  // steps of fifty, so the list goes to 100.
  ReserveLineSlots(wg_, 39);
  WGArrayData(wg_, kGeoLine, &count);
  EXPECT_EQ(count, 50);
  ReserveLineSlots(wg_, 40);
  WGArrayData(wg_, kGeoLine, &count);
  EXPECT_EQ(count, 100);
}

TEST_F(EntityCreation, CreateFillsTheDefaults) {
  trPoint p{};
  // The fields are filled with unwanted values on purpose. Creation must reset status, selection,
  // attributes and colour, and keep only what belongs to the caller, such as the kind.
  p.status = 9;
  p.selected = 1;
  p.attr = 0;
  p.colour = 4;
  p.kind = 3;
  p.ref1 = p.ref2 = kNoGeoRef;
  const int32_t ps = CreatePoint(wg_, p, false, false);
  trPoint bp;
  ASSERT_TRUE(GetPointRecord(ps, false, bp));
  EXPECT_EQ(int32_t{bp.status}, 0);
  EXPECT_EQ(bp.selected, 0);
  EXPECT_EQ(bp.attr, kAttrCut);
  EXPECT_EQ(bp.colour, 0);
  EXPECT_EQ(int32_t{bp.attrSet}, -1);
  EXPECT_EQ(int32_t{bp.kind}, 3);  // the caller's
  EXPECT_EQ(int16_t{bp.reserved28}, -1);
  EXPECT_EQ(int16_t{bp.reserved52}, -1);
  EXPECT_EQ(bp.sheet, 0);

  // The mode is switched on after the point was made, which is why the point has sheet 0 while the
  // line gets 2 and the circle 6.
  SetSheetLinkMode(true);
  trLine l{};
  l.joined = 1;
  l.join1 = MakeGeoRef(1, kGeoPoint);
  l.kind = 16;
  const int32_t ls = CreateLine(wg_, l, false, false);
  trLine bl;
  ASSERT_TRUE(GetLineRecord(ls, false, bl));
  EXPECT_EQ(bl.joined, 0);
  EXPECT_EQ(GeoRef{bl.join1}, kNoGeoRef);
  EXPECT_EQ(int32_t{bl.sheet}, 2);
  EXPECT_EQ(int32_t{bl.kind}, 16);
  trCircle c{};
  c.joined = 1;
  c.radius = 2;
  const int32_t cs = CreateCircle(wg_, c, false);
  trCircle bc;
  ASSERT_TRUE(GetCircleRecord(cs, false, bc));
  EXPECT_EQ(bc.joined, 0);  // a new circle is whole
  EXPECT_EQ(int32_t{bc.sheetKind}, 6);

  StoredSpline s;
  s.degree = 1;
  // The knots run from 5 to 9, yet the stored curve runs from 0 to 1. Its middle, 0.5, is then
  // halfway between (0,0) and (3,4), at (1.5,2).
  s.knots = {{5, 1}, {9, 1}};
  s.ctrl = {{0, 0, 0, 1}, {3, 4, 0, 1}};
  const int32_t k = CreateCurve(wg_, s);
  trCurve bk;
  ASSERT_TRUE(GetCurveRecord(k, bk));
  EXPECT_EQ(double{bk.t0}, 0.0);
  EXPECT_EQ(double{bk.t1}, 1.0);
  EXPECT_EQ(int32_t{bk.knotCount}, 2);
  EXPECT_EQ(int32_t{bk.attrSet}, -1);
  double mid[3];
  ASSERT_TRUE(CurvePointAt(wg_, k, 0.5, 0, mid));
  EXPECT_DOUBLE_EQ(mid[0], 1.5);
  EXPECT_DOUBLE_EQ(mid[1], 2);
}

TEST_F(EntityCreation, AddedEventsNameTheWorkgroupUnlessCurrent) {
  ASSERT_TRUE(SetGeomCallback(0, Record));
  const int32_t a = NewPoint(1, 1);
  int16_t index = 0;
  // Making a workgroup does not make it current, so the event for the line added to it has to
  // carry its number instead of 0.
  const int16_t other = NewWorkgroup(&index);
  ASSERT_GE(other, 1);
  ASSERT_NE(other, wg_);
  trLine l{};
  l.end[0] = 1;
  const int32_t b = AddLineToWG(other, l);
  ASSERT_EQ(gEvents.size(), 2u);
  EXPECT_EQ(gEvents[0], std::make_pair(0, a * 20 + kGeoPoint));
  EXPECT_EQ(gEvents[1], std::make_pair(int32_t(other), b * 20 + kGeoLine));
}

TEST_F(EntityCreation, PointJoinFallsBackToNoReferences) {
  trPoint p{};
  p.x = 3;
  p.ref1 = kNoGeoRef;
  p.ref2 = kNoGeoRef;
  // Joining is requested but there is nothing to join to. The point must still be created,
  // unjoined, instead of the call failing.
  const int32_t slot = CreatePoint(wg_, p, true, false);
  ASSERT_NE(slot, 0);
  trPoint back;
  ASSERT_TRUE(GetPointRecord(slot, false, back));
  EXPECT_EQ(GeoRef{back.ref1}, kNoGeoRef);
  EXPECT_EQ(GeoRef{back.ref2}, kNoGeoRef);
  EXPECT_EQ(int32_t{back.joined}, 0);

  // Two lines crossing at (1, 1): the new point there becomes their join.
  const int32_t l1 = NewLine(0, 0, 2, 2), l2 = NewLine(0, 2, 2, 0);
  trPoint q{};
  q.x = q.y = 1;
  q.ref1 = MakeGeoRef(l1, kGeoLine);
  q.ref2 = MakeGeoRef(l2, kGeoLine);
  const int32_t joint = CreatePoint(wg_, q, true, false);
  ASSERT_TRUE(GetPointRecord(joint, false, back));
  EXPECT_EQ(int32_t{back.joined}, 1);
  EXPECT_EQ(FindJoinEnd(MakeGeoRef(l1, kGeoLine), MakeGeoRef(joint, kGeoPoint)), 1);
  EXPECT_EQ(FindJoinEnd(MakeGeoRef(l2, kGeoLine), MakeGeoRef(joint, kGeoPoint)), 1);
}

TEST_F(EntityCreation, ClosedPolylineSharesItsFirstPoint) {
  const double square[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0.00001};
  ASSERT_TRUE(AddPolylineToWG(square, 5, 0, 0));
  EXPECT_EQ(CountLiveLines(wg_), 4);
  EXPECT_EQ(CountLivePoints(wg_), 4);
  trLine last;
  ASSERT_TRUE(GetLineRecord(4, false, last));
  EXPECT_EQ(GeoRef{last.join2}, MakeGeoRef(1, kGeoPoint));
  std::vector<GeoRef> chain;
  CollectChain(MakeGeoRef(2, kGeoLine), chain);
  EXPECT_EQ(chain.size(), 8u);

  // Open: n points and n - 1 lines, unless the end is an existing point.
  const double open[] = {5, 0, 0, 6, 0, 0, 7, 0, 0};
  ASSERT_TRUE(AddPolylineToWG(open, 3, 0, 0));
  EXPECT_EQ(CountLiveLines(wg_), 6);
  EXPECT_EQ(CountLivePoints(wg_), 7);
  // The last argument names point 1 as the existing end, so three positions add only two new
  // points, from 7 to 9.
  ASSERT_TRUE(AddPolylineToWG(open, 3, 0, 1));
  EXPECT_EQ(CountLivePoints(wg_), 9);
}

TEST_F(EntityCreation, FitToStockClipsOnlyWithTheOptionOn) {
  static bool on = false;
  StockFitHooks hooks;
  hooks.linesToStockOn = [] { return on; };
  hooks.stockBoxOfCS = [](int16_t, CBox3d* box) {
    box->min = {0, 0, -1};
    box->max = {10, 10, 1};
    return true;
  };
  SetStockFitHooks(hooks);
  // The line spans x from 2 to 3 inside a box from 0 to 10. Fitting also lengthens, so with the
  // option on it runs from 0 to 10 at the same y.
  trLine l{};
  l.start[0] = 2;
  l.start[1] = 5;
  l.end[0] = 3;
  l.end[1] = 5;
  trLine copy = l;
  const int32_t unchanged = CreateLine(wg_, copy, true, false);
  trLine back;
  ASSERT_TRUE(GetLineRecord(unchanged, false, back));
  EXPECT_EQ(back.start[0], 2);
  on = true;
  // Each call gets a fresh copy, so a change the first creation makes to its argument cannot
  // affect the second.
  copy = l;
  const int32_t fitted = CreateLine(wg_, copy, true, false);
  ASSERT_TRUE(GetLineRecord(fitted, false, back));
  EXPECT_NEAR(back.start[0], 0, 1e-9);
  EXPECT_NEAR(back.end[0], 10, 1e-9);
  EXPECT_NEAR(back.end[1], 5, 1e-9);
  on = false;
}

TEST_F(EntityCreation, EveryKindSurvivesSaveAndReopen) {
  const int32_t p = NewPoint(1, 2, 3);
  const int32_t l = NewLine(0, 0, 4, 0);
  trCircle c{};
  c.radius = 2;
  c.centre[0] = 5;
  c.dir = 1;
  const int32_t ci = CreateCircle(wg_, c, false);
  StoredSpline s;
  s.degree = 2;
  s.knots = {{0, 2}, {1, 2}};
  s.ctrl = {{0, 0, 0, 1}, {1, 2, 0, 1}, {2, 0, 0, 1}};
  const int32_t k1 = CreateCurve(wg_, s);
  const int32_t k2 = CreateCurve(wg_, s);
  // Leaves a freed slot in front of the second curve. After reopening, that curve must still be
  // found under its old slot, with one live curve in the list.
  DeleteGeo(MakeGeoRef(k1, kGeoCurve), false, false, true);
  ASSERT_TRUE(SaveWorkgroups());
  Reopen();
  ASSERT_TRUE(LoadWorkgroupTable());
  trPoint bp;
  ASSERT_TRUE(GetPointRecord(p, false, bp));
  EXPECT_EQ(bp.z, 3);
  trLine bl;
  ASSERT_TRUE(GetLineRecord(l, false, bl));
  EXPECT_EQ(bl.end[0], 4);
  trCircle bc;
  ASSERT_TRUE(GetCircleRecord(ci, false, bc));
  EXPECT_EQ(bc.radius, 2);
  EXPECT_EQ(CountLiveCurves(wg_), 1);
  double mid[3];
  ASSERT_TRUE(CurvePointAt(wg_, k2, 0.5, 0, mid));
  // The middle of this quadratic curve is 0.25 * (0,0) + 0.5 * (1,2) + 0.25 * (2,0) = (1,1).
  EXPECT_DOUBLE_EQ(mid[0], 1);
  EXPECT_DOUBLE_EQ(mid[1], 1);
}

}  // namespace
