/*
 * Extends the window fixture with the state the annotation tests share, and makes points, lines
 * and circles for them. SetUp loads the tables and records the current workgroup in wg_; the
 * helpers then create entities there, in the current CS, and return references from which a
 * dimension can be built.
 */
#pragma once
// A geometry window with a workgroup and a CS list for the annotation tests, the degree,
// diameter and radius texts of string list 143 and the axis letters of list 530.
#include "display/annotations/annot_list.h"
#include "display/annotations/dimension.h"
#include "display/tests/support/geo_window_fixture.h"
#include "geometry/annotation_list.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/joins.h"
#include "geometry/machine_def_seam.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"

namespace annotest {

class AnnotationTest : public geowin::GeoWindowTest {
 protected:
  // The strings are added while langRef_ is the current resource file, and partRef_ is made
  // current again before the tables are loaded. A failed ASSERT returns from this function only,
  // so a derived SetUp that called it carries on.
  void SetUp() override {
    GeoWindowTest::SetUp();
    UseResFile(langRef_);
    addresource(StrList({"", "", "", " deg", "Dia ", "R "}), FourCC("STR#"), 143, "");
    addresource(StrList({"A", "B", "C", "R", "X", "Y", "Z", "X'", "Y'", "Z'", " rad", " dia"}), FourCC("STR#"), 530,
                "");
    UseResFile(partRef_);
    SetPartUnits(true);
    ASSERT_TRUE(LoadWorkgroupTable());
    wg_ = GetCurWG();
    ASSERT_GE(wg_, 1);
    LoadCSList();
    ASSERT_GT(GetCurCS(), 0);
    ClearCSMatrixCache();
    ClearViewMatrixCache();
  }
  void TearDown() override {
    GetGeoSelectList().Clear(false);
    SetPartUnits(true);
    DeselectCurCS();
    ReleaseCSNames();
    GeoWindowTest::TearDown();
  }
  GeoRef Point3(double x, double y, double z = 0) {
    trPoint p{};
    p.x = x;
    p.y = y;
    p.z = z;
    p.cs = GetCurCS();
    p.ref1 = p.ref2 = kNoGeoRef;
    return GeoRef{CreatePoint(wg_, p, false, false), kGeoPoint};
  }
  GeoRef Line(double x0, double y0, double x1, double y1) {
    trLine l{};
    l.start[0] = x0;
    l.start[1] = y0;
    l.end[0] = x1;
    l.end[1] = y1;
    l.cs = GetCurCS();
    l.feed = 1;
    for (GeoRef& r : l.cref) r = kNoGeoRef;
    return GeoRef{CreateLine(wg_, l, false, false), kGeoLine};
  }
  // Start and end are the same point at the top of the circle: centre (4, 0) with radius 2 gives
  // (4, 2) for both.
  GeoRef Circle(double cx, double cy, double r) {
    trCircle c{};
    c.radius = r;
    c.centre[0] = cx;
    c.centre[1] = cy;
    c.start[0] = c.end[0] = cx;
    c.start[1] = c.end[1] = cy + r;
    c.dir = 1;
    c.cs = GetCurCS();
    return GeoRef{CreateCircle(wg_, c, false), kGeoCircle};
  }
  static std::string T(const CDimension& d, int i) { return d.Text(i); }
  // Stays -1 until SetUp has read the current workgroup, so the helpers must not be called
  // earlier.
  int16_t wg_ = -1;
};

}  // namespace annotest
