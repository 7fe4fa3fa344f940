// Shapes and paths behind the plug-in interface: the fixed coincidence tolerance, geometry chains
// described for the shape traversal and walked both ways, toolpaths made into geometry, entities
// as analytic elements and tool section profiles closed to the spin axis. Expected points are
// worked out here from the geometry drawn.
#include "plugins/api/api_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/entity_access.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_base.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/regions/shape_traverse.h"
#include "pathdata/tests/shape_test_support.h"

namespace {

// The packed record's arc fields, read by value.
int32_t ArcDir(const CFeature& f) { return f.u.std_feat.feat_type.acircle.direction; }
double ArcRadius(const CFeature& f) { return f.u.std_feat.feat_type.acircle.radius; }

using shapetest::ExpectPt;

class ApiShapes : public shapetest::ShapeGeoTest {
 protected:
  void SetUp() override {
    ShapeGeoTest::SetUp();
    if (HasFatalFailure()) return;
    savedTol_ = xAccuracy;
    xAccuracy = 0.00005;
    ASSERT_TRUE(path_.open(2, -1));
  }
  void TearDown() override {
    path_.close();
    xAccuracy = savedTol_;
    SetPartUnits(true);
    ShapeGeoTest::TearDown();
  }
  // The open chain (0, 0) - (10, 0), the half circle about (10, 5) through (15, 5) counter-
  // clockwise, then (10, 10) - (0, 10).
  void Chain() {
    p_[0] = Point({0, 0, 0});
    p_[1] = Point({10, 0, 0});
    p_[2] = Point({10, 10, 0});
    p_[3] = Point({0, 10, 0});
    l1_ = Line(p_[0], p_[1]);
    arc_ = Arc(p_[1], p_[2], {10, 5, 0}, 1);
    l3_ = Line(p_[2], p_[3]);
  }
  static ApiShapeToPathOptions Options(const GeoRef& a, double ta, const GeoRef& b, double tb, bool reverse) {
    ApiShapeToPathOptions o{};
    o.version = 1;
    o.startId = PackGeoId(a);
    o.startParam = ta;
    o.endId = PackGeoId(b);
    o.endParam = tb;
    o.reverse = reverse ? 1 : 0;
    return o;
  }
  static void Add(CPath& p, std::initializer_list<TPt3d> pts) {
    const std::vector<TPt3d> v(pts);
    for (size_t i = 0; i + 1 < v.size(); ++i) p.append(MakeLineFeature(v[i], v[i + 1]));
  }

  CPath path_;
  GeoRef p_[4], l1_, arc_, l3_;
  double savedTol_ = 0;
};

// 1e-5 apart in one coordinate coincide, 2e-5 apart do not, in an inch and a metric part alike.
TEST_F(ApiShapes, CoincidenceHasOneToleranceForBothUnits) {
  EXPECT_NEAR(kApiCoincidenceTol, 0.000014896902673, 1e-15);
  for (bool inches : {true, false}) {
    SetPartUnits(inches);
    for (int axis = 0; axis < 3; ++axis) {
      for (double d : {1e-5, -1e-5, 2e-5, -2e-5}) {
        TPt3d b{1, 2, 3};
        (axis == 0 ? b.x : axis == 1 ? b.y : b.z) += d;
        EXPECT_EQ(PointsCoincide({1, 2, 3}, b), std::fabs(d) < 1.5e-5) << inches << " " << axis << " " << d;
      }
    }
  }
}

TEST_F(ApiShapes, OptionsOfAnotherVersionFallBackToTheDefaults) {
  ApiShapeToPathOptions given{};
  given.version = 1;
  given.startId = 21;
  given.startParam = 0.5;
  given.reverse = 1;
  ApiShapeToPathOptions copy{};
  EXPECT_EQ(ShapeToPathOptionsOrDefault(&given, copy).startId, 21);
  EXPECT_EQ(copy.reverse, 1);
  for (int32_t version : {0, 2}) {
    given.version = version;
    ShapeToPathOptionsOrDefault(&given, copy);
    EXPECT_EQ(copy.version, 1);
    EXPECT_EQ(copy.startId, -1);
    EXPECT_EQ(copy.endId, -1);
    EXPECT_EQ(copy.startParam, 0);
    EXPECT_EQ(copy.reverse, 0);
  }
  ShapeToPathOptionsOrDefault(nullptr, copy);
  EXPECT_EQ(copy.startId, -1);
}

TEST_F(ApiShapes, NormalizedParametersMapOntoACurvesRange) {
  const GeoRef a = Point({0, 0, 0}), b = Point({4, 0, 0});
  const GeoRef k = Curve(Quadratic({0, 0, 0}, {2, 2, 0}, {4, 0, 0}), &a, &b, 0.2, 0.6);
  EXPECT_NEAR(NormalizedToCurveParam(0.5, k), 0.4, 1e-15);
  EXPECT_NEAR(NormalizedToCurveParam(1, k), 0.6, 1e-15);
  const GeoRef l = Line(a, b);
  EXPECT_EQ(NormalizedToCurveParam(0.5, l), 0.5);
}

// The shape described on one entity and on the chain both ways, walked by the traversal.
TEST_F(ApiShapes, GeometryShapesWalkOneEntityOrTheChainEitherWay) {
  Chain();
  struct Elem {
    int32_t type;
    TPt3d start, end;
    int32_t dir;  // circles
  };
  const double c45 = 5 * std::sqrt(0.5);
  struct Case {
    const char* name;
    ApiShapeToPathOptions options;
    std::vector<Elem> want;
  };
  const Case cases[] = {
      {"inside the first line", Options(l1_, 0.25, l1_, 0.75, false), {{kFeatLine, {2.5, 0, 0}, {7.5, 0, 0}, 0}}},
      {"inside the first line, reversed",
       Options(l1_, 0.75, l1_, 0.25, true),
       {{kFeatLine, {7.5, 0, 0}, {2.5, 0, 0}, 0}}},
      {"inside the arc",
       Options(arc_, 0.25, arc_, 0.75, false),
       {{kFeatCircle, {10 + c45, 5 - c45, 0}, {10 + c45, 5 + c45, 0}, 1}}},
      {"the chain forwards",
       Options(l1_, 0.5, l3_, 0.5, false),
       {{kFeatLine, {5, 0, 0}, {10, 0, 0}, 0},
        {kFeatCircle, {10, 0, 0}, {10, 10, 0}, 1},
        {kFeatLine, {10, 10, 0}, {5, 10, 0}, 0}}},
      {"the chain backwards",
       Options(l3_, 0.5, l1_, 0.5, true),
       {{kFeatLine, {5, 10, 0}, {10, 10, 0}, 0},
        {kFeatCircle, {10, 10, 0}, {10, 0, 0}, 0},
        {kFeatLine, {10, 0, 0}, {5, 0, 0}, 0}}},
  };
  for (const Case& c : cases) {
    trShapeRec rec;
    ASSERT_TRUE(GeoShapeEndsToPathShape(c.options, cs_, rec)) << c.name;
    EXPECT_EQ(int32_t(rec.sideCode), 2);
    EXPECT_EQ(int32_t(rec.markCode), 2);
    EXPECT_EQ(int32_t(rec.forward), c.options.reverse ? 0 : 1);
    path_.clear();
    ShapeToPath(path_, rec, cs_);
    const std::vector<CFeature> got = Elements(path_);
    ASSERT_EQ(got.size(), c.want.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(int32_t(got[i].type), c.want[i].type) << c.name << " " << i;
      ExpectPt(got[i].start(), c.want[i].start, 1e-9);
      ExpectPt(got[i].end(), c.want[i].end, 1e-9);
      if (c.want[i].type != kFeatCircle) continue;
      EXPECT_EQ(ArcDir(got[i]), c.want[i].dir) << c.name;
      TPt3d mid;
      ASSERT_TRUE(got[i].eval(0.5, &mid, nullptr));
      // The half circle's middle is (15, 5) both ways; the piece inside it has it too.
      ExpectPt(mid, {15, 5, 0}, 1e-9);
    }
  }
  trShapeRec rec = EmptyShapeRec();
  EXPECT_FALSE(GeoShapeEndsToPathShape(Options(l1_, 0, GeoRef{77, kGeoLine}, 1, false), cs_, rec));
  ApiShapeToPathOptions none{};
  ShapeToPathOptionsOrDefault(nullptr, none);
  EXPECT_FALSE(GeoShapeEndsToPathShape(none, cs_, rec));
}

// One line: an id of type 1 at the line slot that was free before; an arc and a line: the arc. A
// closed rectangle ends its last line on its first point; a path without motion makes nothing.
TEST_F(ApiShapes, PathToGeometryNamesTheFirstNewEntity) {
  const int32_t freeLine = GetFirstFreeLineSlot();
  Add(path_, {{0, 0, 0}, {5, 0, 0}});
  const int32_t id = PathToGeometry(path_, xAccuracy, false);
  EXPECT_EQ(id % 20, kGeoLine);
  EXPECT_EQ(id / 20, freeLine);
  trLine l;
  ASSERT_TRUE(GetLineRecord(id / 20, false, l));
  EXPECT_EQ(l.end[0], 5);

  path_.clear();
  const int32_t freeArc = GetFirstFreeCircleSlot();
  path_.append(MakeArcFeature({0, 0, 0}, {2, 2, 0}, {0, 2, 0}, 2, 1));
  Add(path_, {{2, 2, 0}, {2, 4, 0}});
  EXPECT_EQ(PathToGeometry(path_, xAccuracy, true), freeArc * 20 + kGeoCircle);

  path_.clear();
  Add(path_, {{20, 0, 0}, {30, 0, 0}, {30, 5, 0}, {20, 5, 0}, {20, 0, 0}});
  const int32_t first = PathToGeometry(path_, 0.0001, false);
  ASSERT_EQ(first % 20, kGeoLine);
  const GeoRef firstLine = UnpackGeoId(first);
  const GeoRef lastLine{firstLine.slot + 3, kGeoLine};
  EXPECT_EQ(GetGeoConnect(lastLine, 2), GetGeoConnect(firstLine, 1));

  path_.clear();
  CFeature marker;
  marker.set_type(kFeatNothing);
  path_.append(marker);
  EXPECT_EQ(PathToGeometry(path_, xAccuracy, false), 0);
  path_.clear();
  const int32_t freePoint = GetFirstFreePointSlot();
  CFeature pt;
  pt.set_type(kFeatPoint);
  pt.set_start({7, 7, 0});
  pt.set_end({7, 7, 0});
  path_.append(pt);
  EXPECT_EQ(PathToGeometry(path_, xAccuracy, false), freePoint * 20 + kGeoPoint);
}

// Lines and arcs of a joined chain as elements: ends on the joined points (a line whose record
// lags behind its moved point follows the point), arc lengths from the radius, the curve as its
// spline; nothing for a point, a missing entity or a solid.
TEST_F(ApiShapes, GeometryEntitiesBecomeAnalyticElements) {
  Chain();
  const auto line = GeoToGeomElement(l1_);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->type(), Geom::GeomBase::kLine);
  ExpectPt(line->sp(), {0, 0, 0});
  ExpectPt(line->ep(), {10, 0, 0});
  EXPECT_NEAR(line->length(), 10, 1e-12);
  const auto arc = GeoToGeomElement(arc_);
  ASSERT_TRUE(arc);
  EXPECT_EQ(arc->type(), Geom::GeomBase::kArc2D);
  EXPECT_NEAR(arc->length(), 5 * M_PI, 1e-9);
  ExpectPt(arc->eval(0.5), {15, 5, 0}, 1e-9);
  const auto full = GeoToGeomElement(Circle({3, 3, 0}, 1, 1));
  ASSERT_TRUE(full);
  EXPECT_NEAR(full->length(), 2 * M_PI, 1e-9);

  // A line whose end point entity moved: the element runs to the point.
  const GeoRef a = Point({0, 20, 0}), b = Point({4, 20, 0});
  const GeoRef moved = Line(a, b);
  const double at[3] = {4, 23, 0};
  ASSERT_TRUE(SetGeoPosFromCS(b, cs_, at));
  const auto m = GeoToGeomElement(moved);
  ASSERT_TRUE(m);
  ExpectPt(m->ep(), {4, 23, 0});
  EXPECT_NEAR(m->length(), 5, 1e-12);

  const GeoRef ka = Point({0, 30, 0}), kb = Point({4, 30, 0});
  const GeoRef k = Curve(Quadratic({0, 30, 0}, {2, 32, 0}, {4, 30, 0}), &ka, &kb);
  const auto curve = GeoToGeomElement(k);
  ASSERT_TRUE(curve);
  EXPECT_EQ(curve->type(), Geom::GeomBase::kSpline);
  ExpectPt(curve->eval(0.5), {2, 31, 0}, 1e-9);

  EXPECT_FALSE(GeoToGeomElement(p_[0]));
  EXPECT_FALSE(GeoToGeomElement(GeoRef{99, kGeoLine}));
  EXPECT_FALSE(GeoToGeomElement(GeoRef{1, kGeoSolid}));
}

// A section profile runs from the axis at its top to the axis at its bottom, one element after
// the other: ends near the axis are snapped onto it, ends off it get a line to it, ends beyond it
// are cut back, and a profile given bottom first is turned round.
TEST_F(ApiShapes, ToolSectionProfilesCloseToTheAxis) {
  struct Case {
    const char* name;
    std::vector<TPt3d> profile;
    std::vector<TPt3d> want;  // the chain's points from top to bottom
    int addedLines;           // LINEs without a source entity
  };
  const Case cases[] = {
      {"touching the axis", {{0.00001, 5, 0}, {2, 5, 0}, {2, 0, 0}, {0.00002, 0, 0}},
       {{0, 5, 0}, {2, 5, 0}, {2, 0, 0}, {0, 0, 0}}, 0},
      {"starting off the axis", {{2, 5, 0}, {2, 0, 0}, {0, 0, 0}}, {{0, 5, 0}, {2, 5, 0}, {2, 0, 0}, {0, 0, 0}}, 1},
      {"starting beyond the axis", {{-0.5, 5, 0}, {2, 5, 0}, {2, 0, 0}, {0, 0, 0}},
       {{0, 5, 0}, {2, 5, 0}, {2, 0, 0}, {0, 0, 0}}, 0},
      {"ending off the axis", {{0, 5, 0}, {2, 5, 0}, {2, 0, 0}}, {{0, 5, 0}, {2, 5, 0}, {2, 0, 0}, {0, 0, 0}}, 1},
      {"ending beyond the axis", {{0, 5, 0}, {2, 5, 0}, {2, 0, 0}, {-1, 0, 0}},
       {{0, 5, 0}, {2, 5, 0}, {2, 0, 0}, {0, 0, 0}}, 0},
      {"given bottom first, off the axis at both ends", {{1, 0, 0}, {2, 1, 0}, {2, 4, 0}, {1.5, 5, 0}},
       {{0, 5, 0}, {1.5, 5, 0}, {2, 4, 0}, {2, 1, 0}, {1, 0, 0}, {0, 0, 0}}, 2},
  };
  for (const Case& c : cases) {
    CPath profile, out;
    ASSERT_TRUE(profile.open(2, -1));
    ASSERT_TRUE(out.open(2, -1));
    for (size_t i = 0; i + 1 < c.profile.size(); ++i) {
      CFeature f = MakeLineFeature(c.profile[i], c.profile[i + 1]);
      f.u.std_feat.ref = GeoRef{1, kGeoLine};
      profile.append(f);
    }
    ASSERT_TRUE(MakeToolSectionPath(profile, out)) << c.name;
    const std::vector<CFeature> got = Elements(out);
    ASSERT_EQ(got.size() + 1, c.want.size()) << c.name;
    int added = 0;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(int32_t(got[i].type), kFeatLine) << c.name;
      EXPECT_EQ(got[i].start().x, c.want[i].x) << c.name << " " << i;
      EXPECT_EQ(got[i].start().y, c.want[i].y) << c.name << " " << i;
      EXPECT_EQ(got[i].end().x, c.want[i + 1].x) << c.name << " " << i;
      EXPECT_EQ(got[i].end().y, c.want[i + 1].y) << c.name << " " << i;
      if (int32_t(got[i].u.std_feat.ref.type) == kGeoNone) ++added;
    }
    EXPECT_EQ(added, c.addedLines) << c.name;
    profile.close();
    out.close();
  }
  CPath empty, out;
  ASSERT_TRUE(empty.open(2, -1));
  ASSERT_TRUE(out.open(2, -1));
  EXPECT_FALSE(MakeToolSectionPath(empty, out));
  EXPECT_EQ(out.count(), 0);
}

TEST_F(ApiShapes, CircleAndHoleSetters) {
  CFeature f;
  f.set_type(kFeatCircle);
  SetCircleFeature(f, {1, 0, 0}, nullptr, {0, 0, 0}, 1, true);
  ExpectPt(f.end(), {1, 0, 0});
  EXPECT_EQ(ArcDir(f), 1);
  const TPt3d end{0, 1, 0};
  SetCircleFeature(f, {1, 0, 0}, &end, {0, 0, 0}, 1, false);
  ExpectPt(f.end(), end);
  EXPECT_EQ(ArcDir(f), 0);
  EXPECT_EQ(ArcRadius(f), 1);
  EXPECT_EQ(SetHoleFeatureRef(nullptr, 21), -1);
  EXPECT_EQ(SetHoleFeatureRef(&f, 3 * 20 + kGeoPoint), 0);
  EXPECT_EQ(int32_t(f.type), 6);
  EXPECT_TRUE(GeoRef(f.u.std_feat.ref) == (GeoRef{3, kGeoPoint}));
}

// Two straight cubic spans of lengths 1 and 3 along x, with knots 0, 1, 2: by span length the
// inner knot moves to a quarter of the range, for the path and its tool tip alike; a LINE stays.
TEST_F(ApiShapes, SplineElementsTakeSpanLengthKnots) {
  Geom::Spline path;
  path.set_degree(3);
  path.resize_knots(3);
  path.knot(0) = {0, 3};
  path.knot(1) = {1, 3};
  path.knot(2) = {2, 3};
  path.resize_ctrl(7);
  const double xs[7] = {0, 1.0 / 3, 2.0 / 3, 1, 2, 3, 4};
  for (int i = 0; i < 7; ++i) path.ctrl(i) = {xs[i], 0, 0, 1};
  CFeature f;
  f.set_geom(path);
  ASSERT_EQ(int32_t(f.type), kFeatSpline);
  ArcLengthParamSplineFeature(f);
  Geom::Spline got;
  ASSERT_TRUE(f.get_spline(got));
  ASSERT_EQ(got.k_count(), 3);
  EXPECT_NEAR((got.knot(1).value - got.knot(0).value) / (got.knot(2).value - got.knot(0).value), 0.25, 1e-9);

  CFeature ijk;
  ijk.set_geom(Geom::SplineIJK(path));
  ASSERT_EQ(int32_t(ijk.type), kFeatSplineIJK);
  ArcLengthParamSplineFeature(ijk);
  Geom::SplineIJK both;
  ASSERT_TRUE(ijk.get_spline_ijk(both));
  EXPECT_NEAR((both.knot(1).value - both.knot(0).value) / (both.knot(2).value - both.knot(0).value), 0.25, 1e-9);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(both.tip().knot(i).value, both.knot(i).value);

  CFeature line = MakeLineFeature({0, 0, 0}, {1, 0, 0});
  ArcLengthParamSplineFeature(line);
  EXPECT_EQ(int32_t(line.type), kFeatLine);
  ExpectPt(line.end(), {1, 0, 0});
}

}  // namespace
