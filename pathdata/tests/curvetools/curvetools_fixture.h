#pragma once
// A part document for the curve tool commands: the undo hook counts geometry-edit states, and
// helpers make curve entities, select them and check that every new entity is joined through
// point entities that sit at its ends.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/geo_services.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/loops/loop_interrupt.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/tests/wg_test_support.h"

namespace curvetooltest {

inline int gEditUndoPushes = 0;

class CurveToolTest : public wgtest::CurveDocTest {
 protected:
  void SetUp() override {
    wgtest::CurveDocTest::SetUp();
    if (HasFatalFailure()) return;
    SetPartUnits(true);
    gEditUndoPushes = 0;
    GeoServiceHooks hooks;
    hooks.pushUndoState = [](int32_t kind) {
      if (kind == 10) ++gEditUndoPushes;
    };
    SetGeoServiceHooks(hooks);
    GetGeoSelectList().Clear(false);
    // No one is there to press stop: the loop code need not poll for it.
    gPollAbort = 0;
  }
  void TearDown() override {
    gPollAbort = 1;
    GetGeoSelectList().Clear(false);
    SetGeoServiceHooks({});
    SetPartUnits(true);
    wgtest::CurveDocTest::TearDown();
  }

  GeoRef Curve(const Geom::Spline& s) { return MakeGeoRef(CreateCurve(wg_, s), kGeoCurve); }
  GeoRef JoinedPoint(const TPt3d& p, const GeoRef& a, const GeoRef& b) {
    trPoint rec{};
    rec.x = p.x;
    rec.y = p.y;
    rec.z = p.z;
    rec.ref1 = a;
    rec.ref2 = b;
    const GeoRef r = MakeGeoRef(CreatePoint(wg_, rec, false, false), kGeoPoint);
    trPoint stored;
    GetPointRecord(r.slot, false, stored);
    stored.joined = 1;
    stored.ref1 = a;
    stored.ref2 = b;
    PutPointRecord(r.slot, false, stored);
    return r;
  }
  static void Select(const GeoRef& r) { GetGeoSelectList().Add(r, false); }
  static std::vector<GeoRef> Selected(int32_t kind) {
    std::vector<GeoRef> out;
    GetGeoSelectList().CollectOfKind(kind, out);
    return out;
  }
  static TPt3d PointPos(const GeoRef& p) {
    trPoint r{};
    GetPointRecord(p.slot, false, r);
    return {r.x, r.y, r.z};
  }
  static bool Near(const TPt3d& a, const TPt3d& b, double eps = 1e-6) {
    return (a - b).length() <= eps;
  }
  static TPt3d Start(const GeoRef& e) {
    double p[3] = {};
    if (e.type == kGeoLine) {
      trLine l{};
      GetLineRecord(e.slot, false, l);
      return {l.start[0], l.start[1], l.start[2]};
    }
    if (e.type == kGeoCircle) {
      trCircle c{};
      GetCircleRecord(e.slot, false, c);
      return {c.start[0], c.start[1], c.start[2]};
    }
    GetGeoStartInCS(e, 0, p);
    return {p[0], p[1], p[2]};
  }
  static TPt3d End(const GeoRef& e) {
    double p[3] = {};
    if (e.type == kGeoLine) {
      trLine l{};
      GetLineRecord(e.slot, false, l);
      return {l.end[0], l.end[1], l.end[2]};
    }
    if (e.type == kGeoCircle) {
      trCircle c{};
      GetCircleRecord(e.slot, false, c);
      return {c.end[0], c.end[1], c.end[2]};
    }
    GetGeoEndInCS(e, 0, p);
    return {p[0], p[1], p[2]};
  }

  // Every entity of the list is live and joined; its link 1 is a point at its start and its link
  // 2 a point at its end, and each of those points names the entity among its two references.
  static void ExpectJoinedThroughPoints(const std::vector<GeoRef>& entities) {
    for (const GeoRef& e : entities) {
      SCOPED_TRACE(::testing::Message() << "entity " << e.type << ":" << e.slot);
      ASSERT_TRUE(IsValidGeo(e));
      EXPECT_TRUE(GeoIsConnected(e));
      const GeoRef a = GetGeoConnect(e, 1), b = GetGeoConnect(e, 2);
      ASSERT_EQ(a.type, kGeoPoint);
      ASSERT_EQ(b.type, kGeoPoint);
      ASSERT_TRUE(IsValidGeo(a));
      ASSERT_TRUE(IsValidGeo(b));
      EXPECT_TRUE(Near(PointPos(a), Start(e), 1e-5));
      EXPECT_TRUE(Near(PointPos(b), End(e), 1e-5));
      EXPECT_TRUE(GetGeoConnect(a, 1) == e || GetGeoConnect(a, 2) == e);
      EXPECT_TRUE(GetGeoConnect(b, 1) == e || GetGeoConnect(b, 2) == e);
    }
  }
};

}  // namespace curvetooltest
