#pragma once
// A part with coordinate systems and joined geometry for the shape tests: points, lines, arcs,
// circles and curves of the current workgroup, joined end to end through points.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/coord_systems.h"
#include "geometry/curve_data.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/tests/cs_fixture.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/regions/selected_shapes.h"
#include "pathdata/store/stored_path.h"

namespace shapetest {

inline void ExpectPt(const TPt3d& got, const TPt3d& want, double eps = 1e-9) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.z, want.z, eps);
}

inline TPt3d Pt3(const double* v) { return {v[0], v[1], v[2]}; }
inline void Put3(double* v, const TPt3d& p) {
  v[0] = p.x;
  v[1] = p.y;
  v[2] = p.z;
}

class ShapeGeoTest : public cstest::CSTest {
 protected:
  void SetUp() override {
    cstest::CSTest::SetUp();
    ASSERT_TRUE(LoadWorkgroupTable());
    ResetPathTables();
    ASSERT_EQ(LoadPathTables(), noErr);
    LoadCSList();
    InstallCurveStoreHooks();
    wg_ = GetCurWG();
    ASSERT_GE(wg_, 1);
    // A CS of its own that is the part's frame, current for the geometry and the operation.
    trMatrix identity;
    cs_ = NewCSFromMatrix(identity, 1, "Top");
    ASSERT_GT(cs_, 0);
    ASSERT_TRUE(SetCurCS(cs_, false));
    SetCurOpCS(uint16_t(cs_));
  }
  void TearDown() override {
    SetCurveSplineHooks({});
    ResetPathTables();
    cstest::CSTest::TearDown();
  }

  GeoRef Point(const TPt3d& p) {
    trPoint r{};
    r.x = p.x;
    r.y = p.y;
    r.z = p.z;
    r.ref1 = r.ref2 = kNoGeoRef;
    return MakeGeoRef(CreatePoint(wg_, r, false, false), kGeoPoint);
  }
  TPt3d PosOf(const GeoRef& point) {
    trPoint r;
    EXPECT_TRUE(GetPointRecord(point.slot, false, r));
    return {r.x, r.y, r.z};
  }
  // The point now also joins the entity (its first free reference).
  void AddRef(const GeoRef& point, const GeoRef& entity) {
    const int end = GetGeoConnect(point, 1).type == kGeoNone ? 1 : 2;
    SetGeoConnect(point, entity, end);
    SetGeoConnected(point, true);
  }
  void JoinEnds(const GeoRef& e, const GeoRef& a, const GeoRef& b) {
    SetGeoConnect(e, a, 1);
    SetGeoConnect(e, b, 2);
    SetGeoConnected(e, true);
    AddRef(a, e);
    AddRef(b, e);
  }

  GeoRef Line(const GeoRef& a, const GeoRef& b, bool feed = true) {
    trLine r{};
    Put3(r.start, PosOf(a));
    Put3(r.end, PosOf(b));
    r.feed = feed ? 1 : 0;
    const GeoRef l = MakeGeoRef(CreateLine(wg_, r, false, false), kGeoLine);
    JoinEnds(l, a, b);
    return l;
  }
  // An arc from a to b about centre; dir 1 counter-clockwise.
  GeoRef Arc(const GeoRef& a, const GeoRef& b, const TPt3d& centre, uint32_t dir) {
    trCircle r{};
    const TPt3d s = PosOf(a);
    Put3(r.start, s);
    Put3(r.end, PosOf(b));
    Put3(r.centre, centre);
    r.radius = std::hypot(s.x - centre.x, s.y - centre.y);
    r.dir = dir;
    const GeoRef c = MakeGeoRef(CreateCircle(wg_, r, false), kGeoCircle);
    JoinEnds(c, a, b);
    return c;
  }
  GeoRef Circle(const TPt3d& centre, double radius, uint32_t dir) {
    trCircle r{};
    Put3(r.centre, centre);
    r.radius = radius;
    r.dir = dir;
    return MakeGeoRef(CreateCircle(wg_, r, false), kGeoCircle);
  }
  // A curve; when a and b are given it is joined to them over [t0, t1].
  GeoRef Curve(const StoredSpline& s, const GeoRef* a = nullptr, const GeoRef* b = nullptr,
               double t0 = 0, double t1 = 1) {
    const GeoRef k = MakeGeoRef(CreateCurve(wg_, s), kGeoCurve);
    EXPECT_GT(k.slot, 0);
    if (a && b) {
      JoinEnds(k, *a, *b);
      trCurve r;
      EXPECT_TRUE(GetCurveRecord(k.slot, r));
      r.t0 = t0;
      r.t1 = t1;
      EXPECT_TRUE(PutCurveRecord(k.slot, r));
    }
    return k;
  }

  // A quadratic from a over (mid) to b.
  static StoredSpline Quadratic(const TPt3d& a, const TPt3d& mid, const TPt3d& b) {
    StoredSpline s;
    s.degree = 2;
    s.knots = {{0, 2}, {1, 2}};
    s.ctrl = {{a.x, a.y, a.z, 1}, {mid.x, mid.y, mid.z, 1}, {b.x, b.y, b.z, 1}};
    return s;
  }
  // The circle of radius r about the origin as a closed rational quadratic from (r, 0),
  // counter-clockwise: quarter i spans parameters [i/4, (i+1)/4].
  static StoredSpline ClosedCircleCurve(double r) {
    StoredSpline s;
    s.degree = 2;
    s.flags = kCurveRational | kCurveClosed;
    for (int i = 0; i <= 4; ++i) s.knots.push_back({double(i), 2});
    const double w = std::sqrt(0.5);
    s.ctrl = {{r, 0, 0, 1}, {r, r, 0, w}, {0, r, 0, 1}, {-r, r, 0, w}, {-r, 0, 0, 1},
              {-r, -r, 0, w}, {0, -r, 0, 1}, {r, -r, 0, w}, {r, 0, 0, 1}};
    return s;
  }

  static trShapeRec Shape(const GeoRef& first, const GeoRef& last, const GeoRef& next,
                          const TPt3d& start, double startParam, const TPt3d& end, double endParam,
                          int32_t direction, bool endsOnFirst) {
    trShapeRec r = EmptyShapeRec();
    r.firstGeo = first;
    r.lastGeo = last;
    r.nextGeo = next;
    Put3(r.startPt, start);
    Put3(r.endPt, end);
    r.startParam = r.markStartParam = startParam;
    r.endParam = r.markEndParam = endParam;
    r.direction = direction;
    r.endsOnFirst = endsOnFirst ? 1 : 0;
    std::fill(std::begin(r.paramsValid), std::end(r.paramsValid), uint8_t{1});
    r.markCode = 2;
    return r;
  }

  // The elements of a temporary path.
  static std::vector<CFeature> Elements(CPath& p) {
    std::vector<CFeature> out;
    for (int32_t i = 0; i < p.count(); ++i) {
      CFeature f;
      p.get(i, f);
      out.push_back(f);
    }
    return out;
  }

  int16_t wg_ = -1;
  int16_t cs_ = 0;
};

}  // namespace shapetest
