#include "geometry/joins.h"
#include "geometry/curve_data.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/geo_events.h"
#include "geometry/undo_record.h"
#include "geometry/workgroups.h"
#include "geo_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using geotest::GeoTest;
using geotest::NewTestLine;
using geotest::NewTestPoint;

GeoRef Pt(int32_t s) { return MakeGeoRef(s, kGeoPoint); }
GeoRef Ln(int32_t s) { return MakeGeoRef(s, kGeoLine); }

class Joins : public GeoTest {
 protected:
  void SetUp() override {
    GeoTest::SetUp();
    ASSERT_TRUE(LoadWorkgroupTable());
    wg_ = GetCurWG();
  }
  void TearDown() override {
    SetUndoRecorder(nullptr);
    SetSheetLinkMode(false);
    SetAppStateQuery(nullptr);
    ClearAllGeomCallbacks();
    GeoTest::TearDown();
  }
  GeoRef Point(double x, double y) { return Pt(NewTestPoint(wg_, x, y)); }
  GeoRef Line(double x0, double y0, double x1, double y1) {
    return Ln(NewTestLine(wg_, x0, y0, x1, y1));
  }
  // Lines a-b and b-c joined at a point on b.
  void Corner(GeoRef& l1, GeoRef& l2, GeoRef& p) {
    l1 = Line(0, 0, 1, 0);
    l2 = Line(1, 0, 1, 1);
    p = Point(1, 0);
    ASSERT_TRUE(JoinEntitiesAtPoint(l1, l2, p, false));
  }
  // A closed square of four lines joined through four points.
  void Square(GeoRef lines[4], GeoRef points[4]) {
    const double c[5][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}};
    for (int i = 0; i < 4; ++i) lines[i] = Line(c[i][0], c[i][1], c[i + 1][0], c[i + 1][1]);
    for (int i = 0; i < 4; ++i) {
      points[i] = Point(c[i + 1][0], c[i + 1][1]);
      ASSERT_TRUE(JoinEntitiesAtPoint(lines[i], lines[(i + 1) % 4], points[i], false));
    }
  }
  int16_t wg_ = -1;
};

TEST_F(Joins, JoiningKeepsBothSidesConsistent) {
  GeoRef l1, l2, p;
  Corner(l1, l2, p);
  EXPECT_EQ(GetGeoConnect(p, 1), l1);
  EXPECT_EQ(GetGeoConnect(p, 2), l2);
  EXPECT_TRUE(GeoIsConnected(p));
  EXPECT_EQ(FindJoinEnd(l1, p), 1);
  EXPECT_FALSE(GeoIsConnected(l1));  // one end only
  // Joining again at the point they already share changes nothing.
  ASSERT_TRUE(JoinEntitiesAtPoint(l1, l2, p, false));
  EXPECT_EQ(GetGeoConnect(l1, 2), kNoGeoRef);
  // A point on neither entity cannot join them.
  const GeoRef far = Point(5, 5);
  EXPECT_FALSE(JoinEntitiesAtPoint(l1, l2, far, false));
  EXPECT_FALSE(GeoIsConnected(far));
  EXPECT_FALSE(JoinEntitiesAtPoint(l1, far, p, false));  // a point is no edge
}

TEST_F(Joins, AnArcJoinedAtBothEndsTakesItsDirection) {
  trCircle c{};
  c.radius = 1;
  c.dir = 1;
  const GeoRef arc = MakeGeoRef(CreateCircle(wg_, c, false), kGeoCircle);
  const GeoRef a = Point(1, 0), b = Point(0, -1);
  JoinEntityToPoint(a, arc, false);
  EXPECT_FALSE(GeoIsConnected(arc));
  JoinEntityToPoint(b, arc, false);
  EXPECT_TRUE(GeoIsConnected(arc));
  trCircle back;
  ASSERT_TRUE(GetCircleRecord(arc.slot, false, back));
  EXPECT_EQ(uint32_t{back.dir}, 0u);  // from (1, 0) to (0, -1): clockwise by the cross product
}

TEST_F(Joins, DeletingALineJoinedAtBothEndsFreesItsPoints) {
  GeoRef lines[4], points[4];
  Square(lines, points);
  std::vector<std::pair<int32_t, int32_t>> before;
  DeleteGeo(lines[1], false, true, true);
  EXPECT_EQ(GetGeoStatus(wg_, lines[1]), kGeoFree);
  // lines[1] ran from points[0] to points[1].
  for (const GeoRef& p : {points[0], points[1]}) {
    EXPECT_FALSE(GeoIsConnected(p));
    EXPECT_EQ(GetGeoConnect(p, 1).type == kGeoLine && GetGeoConnect(p, 1) == lines[1], false);
  }
  // The neighbours are unjoined at that end and keep their other join (the end a join takes is
  // the first free one, so lines[0] holds points[3] at its end).
  EXPECT_EQ(FindJoinEnd(lines[0], points[0]), 0);
  EXPECT_FALSE(GeoIsConnected(lines[0]));
  EXPECT_EQ(FindJoinEnd(lines[0], points[3]), 2);
  EXPECT_EQ(FindJoinEnd(lines[2], points[1]), 0);
  EXPECT_EQ(FindJoinEnd(lines[2], points[2]), 2);
  EXPECT_EQ(GetGeoConnect(points[3], 1), lines[3]);
  EXPECT_EQ(GetGeoConnect(points[3], 2), lines[0]);
}

TEST_F(Joins, ChainOfAClosedLoopHoldsEachEntityOnce) {
  GeoRef lines[4], points[4];
  Square(lines, points);
  for (const GeoRef& start : {lines[2], points[3]}) {
    std::vector<GeoRef> chain;
    CollectChain(start, chain);
    ASSERT_EQ(chain.size(), 8u);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(std::count(chain.begin(), chain.end(), lines[i]), 1);
      EXPECT_EQ(std::count(chain.begin(), chain.end(), points[i]), 1);
    }
  }
  // An open chain: the walk runs both ways from the middle. Deleting lines[0] frees both of its
  // points, so three lines and the two points between them remain.
  DeleteGeo(lines[0], false, true, true);
  std::vector<GeoRef> chain;
  CollectChain(lines[2], chain);
  EXPECT_EQ(chain.size(), 5u);
  EXPECT_EQ(std::count(chain.begin(), chain.end(), points[0]), 0);
}

TEST_F(Joins, UndoKeepsTheRecordAndTrimmingCutsFreeTails) {
  for (int i = 0; i < 3; ++i) Line(0, i, 1, i);
  int32_t count = 0;
  WGArrayData(wg_, kGeoLine, &count);
  ASSERT_EQ(count, 50);
  int dummy = 0;
  SetUndoRecorder(&dummy);
  DeleteGeo(Ln(3), false, false, false);
  EXPECT_EQ(GetGeoStatus(wg_, Ln(3)), kGeoDeletedForUndo);
  EXPECT_EQ(int32_t{GetWGRec(wg_)->freeLine}, 4);  // a status-2 slot is not free
  // The free tail goes; the slot kept for undo stays.
  TrimGeoLists(wg_);
  WGArrayData(wg_, kGeoLine, &count);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(GetHandleSize(GetWGRec(wg_)->lines), 4 * kLineRecSize);
  SetUndoRecorder(nullptr);
  DeleteGeo(Ln(2), false, false, false);
  EXPECT_EQ(int32_t{GetWGRec(wg_)->freeLine}, 2);
  EXPECT_EQ(GetWGRec(wg_)->hasFreeLine, 1);
  TrimGeoLists(wg_);
  WGArrayData(wg_, kGeoLine, &count);
  EXPECT_EQ(count, 3);  // slot 2 is free but not at the end
  // The last live slots deleted: the array shrinks at the save.
  trLine l;
  GetLineRecord(3, false, l);
  l.status = kGeoFree;
  PutLineRecord(3, false, l);
  DeleteGeo(Ln(1), false, false, false);
  ASSERT_TRUE(SaveWorkgroups());
  WGArrayData(wg_, kGeoLine, &count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(int32_t{GetWGRec(wg_)->freeLine}, 1);
  EXPECT_EQ(GetWGRec(wg_)->hasFreeLine, 0);
  EXPECT_EQ(Line(0, 0, 1, 1), Ln(1));
}

TEST_F(Joins, DeletingACurveRemovesItsDataAtOnce) {
  StoredSpline s;
  s.degree = 1;
  s.knots = {{0, 1}, {1, 1}};
  s.ctrl = {{0, 0, 0, 1}, {1, 0, 0, 1}};
  const int32_t a = CreateCurve(wg_, s);
  s.ctrl[1].y = 3;
  const int32_t b = CreateCurve(wg_, s);
  const uint32_t offB = GetCurveDataOffset(wg_, b);
  int dummy = 0;
  SetUndoRecorder(&dummy);  // curves go whatever the undo state
  DeleteGeo(MakeGeoRef(a, kGeoCurve), false, false, true);
  EXPECT_EQ(GetGeoStatus(wg_, MakeGeoRef(a, kGeoCurve)), kGeoFree);
  EXPECT_EQ(GetCurveDataOffset(wg_, b), offB - 6 * 16);
  double end[3];
  ASSERT_TRUE(CurvePointAt(wg_, b, 1, 0, end));
  EXPECT_EQ(end[1], 3);
}

TEST_F(Joins, ReferencesToADeletedEntityAreCleared) {
  const GeoRef target = Line(0, 0, 1, 0);
  trLine built{};
  for (GeoRef& r : built.cref) r = target;
  built.end[1] = 1;
  const GeoRef user = Ln(CreateLine(wg_, built, false, false));
  SetSheetLinkMode(true);
  ClearRefsTo(target);
  trLine l;
  GetLineRecord(user.slot, false, l);
  EXPECT_EQ(GeoRef{l.cref[0]}, target);  // nothing while the spreadsheet links geometry
  SetSheetLinkMode(false);
  ClearRefsTo(target);
  GetLineRecord(user.slot, false, l);
  EXPECT_EQ(GeoRef{l.cref[0]}, kNoGeoRef);
  EXPECT_EQ(GeoRef{l.cref[2]}, kNoGeoRef);
  EXPECT_EQ(GeoRef{l.cref[3]}, target);  // reference 4 is not a construction input here
  GeoRefSet set;
  set.Add(MakeGeoRef(9, kGeoCircle));
  set.Add(target);
  set.Add(MakeGeoRef(1, kGeoPoint));
  EXPECT_TRUE(set.Contains(target));
  EXPECT_FALSE(set.Contains(MakeGeoRef(2, kGeoPoint)));
}

TEST_F(Joins, DeletionIsRefusedInState34AndRaisesItsEvent) {
  static int events = 0;
  events = 0;
  SetGeomCallback(1, [](void*) { ++events; });
  const GeoRef l = Line(0, 0, 1, 0);
  SetAppStateQuery([] { return int32_t(34); });
  DeleteGeo(l, false, true, true);
  EXPECT_EQ(GetGeoStatus(wg_, l), kGeoLive);
  EXPECT_EQ(events, 0);
  SetAppStateQuery(nullptr);
  DeleteGeo(l, false, true, true);
  EXPECT_EQ(GetGeoStatus(wg_, l), kGeoFree);
  EXPECT_EQ(events, 1);
}

TEST_F(Joins, MergingMovesTheJoinToTheKeptPoint) {
  const GeoRef l = Line(0, 0, 1, 0);
  GeoRef drop = Point(1, 0);
  JoinEntityToPoint(drop, l, false);
  SetPointRefs(drop, l);
  GeoRef keep = Point(1, 0.00001);
  ASSERT_TRUE(PointsCoincide(keep, drop));
  MergePoints(keep, drop, false);
  EXPECT_EQ(drop, kNoGeoRef);
  EXPECT_EQ(GetGeoConnect(l, 1), keep);
  EXPECT_EQ(GetGeoConnect(keep, 1), l);
  EXPECT_EQ(GetGeoStatus(wg_, Pt(1)), kGeoFree);
}

TEST_F(Joins, DeleteWithEndsTakesTheJoinedPoints) {
  GeoRef lines[4], points[4];
  Square(lines, points);
  DeleteGeoWithEnds(lines[1], false);
  EXPECT_EQ(CountLiveLines(wg_), 3);
  EXPECT_EQ(CountLivePoints(wg_), 2);
  EXPECT_FALSE(GeoIsConnected(lines[0]));
  EXPECT_FALSE(GeoIsConnected(lines[2]));
}

// A closed curve: the unit square traced by a degree-1 spline from (0,0) counter-clockwise.
StoredSpline SquareSpline() {
  StoredSpline s;
  s.degree = 1;
  s.flags = kCurveClosed;
  for (int i = 0; i <= 4; ++i) s.knots.push_back({double(i), 1});
  s.ctrl = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}, {0, 0, 0, 1}};
  return s;
}

TEST_F(Joins, JoinedCurveRangesFollowTheirPoints) {
  StoredSpline open;
  open.degree = 1;
  open.knots = {{0, 1}, {1, 1}};
  open.ctrl = {{0, 0, 0, 1}, {4, 0, 0, 1}};
  const GeoRef k = MakeGeoRef(CreateCurve(wg_, open), kGeoCurve);
  // Joined at x = 3 first and x = 1 second: the spline is reversed rather than run backwards.
  JoinEntityToPoint(Point(3, 0), k, false);
  JoinEntityToPoint(Point(1, 0), k, false);
  double t0, t1;
  ASSERT_TRUE(GetCurveParamRange(wg_, k.slot, &t0, &t1));
  EXPECT_NEAR(t0, 0.25, 1e-9);
  EXPECT_NEAR(t1, 0.75, 1e-9);
  double p[3];
  ASSERT_TRUE(CurvePointAt(wg_, k.slot, t0, 0, p));
  EXPECT_NEAR(p[0], 3, 1e-9);

  // A closed curve whose start point lies just before the seam: [c, 1] rather than a reversal.
  const GeoRef sq = MakeGeoRef(CreateCurve(wg_, SquareSpline()), kGeoCurve);
  trCurve rec;
  GetCurveRecord(sq.slot, rec);
  rec.join1 = Point(0, 0.5);   // parameter 0.875
  rec.join2 = Point(0, 0);     // the seam: 0 or 1
  rec.joined = 1;
  PutCurveRecord(sq.slot, rec);
  UpdateCurveParamRange(wg_, sq.slot);
  ASSERT_TRUE(GetCurveParamRange(wg_, sq.slot, &t0, &t1));
  EXPECT_NEAR(t0, 0.875, 1e-9);
  EXPECT_NEAR(t1, 1, 1e-9);
  StoredSpline back;
  LoadCurveData(wg_, sq.slot, back);
  EXPECT_EQ(back.ctrl[1].x, 1);  // not reversed
}

}  // namespace
