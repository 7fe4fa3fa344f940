// Neutral edges and face boundaries built here as toolpath elements. The oracles are the
// curves' own definitions: the point of a conic at parameter t is centre + R (cos t X +
// ratio sin t (N x X)), so the turning sense seen from the target's +Z, the start point and the
// lengths of arcs are worked out from the neutral data by hand, independently of the converters.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/curve_conics.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "solids/bi/neutral.h"
#include "solids/build/edge_splines.h"
#include "solids/selection/edge_features.h"
#include "solids/tests/table/table_fixture.h"

namespace {

using solidtest::SolidTableTest;

void ExpectPt(const TPt3d& got, const TPt3d& want, double eps) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.z, want.z, eps);
}

// A CS of the part: the rotation of the columns x, y, z and an origin, in part units.
int16_t MakeCS(TPt3d x, TPt3d y, TPt3d z, TPt3d o, const char* name) {
  trMatrix m;
  const TPt3d c[4] = {x, y, z, o};
  for (int i = 0; i < 4; ++i) m.m[0][i] = c[i].x, m.m[1][i] = c[i].y, m.m[2][i] = c[i].z;
  ClassifyMatrix(m);
  return NewCSFromMatrix(m, 1, name);
}

class EdgeFeatureTest : public SolidTableTest {
 protected:
  double u() const { return ModellerToFactor(); }  // metres per part unit
  // A point of part units as metres.
  CBiPoint M(double x, double y, double z) const { return {x * u(), y * u(), z * u()}; }
  std::unique_ptr<CUiEllipse> Conic(TPt3d c, TPt3d x, TPt3d n, double r, double ratio = 1) const {
    auto e = std::make_unique<CUiEllipse>();
    e->centre = M(c.x, c.y, c.z);
    e->x_axis = {x.x, x.y, x.z};
    e->normal = {n.x, n.y, n.z};
    e->major_radius = r * u();
    e->ratio = ratio;
    return e;
  }
  // The conic's point at t in part units of the solid's CS.
  static TPt3d ConicAt(const CUiEllipse& e, double t, double u) {
    const CBiVector y = e.normal * e.x_axis;
    const double r = e.major_radius;
    const CBiPoint p = e.centre + e.x_axis * (r * std::cos(t)) + y * (r * e.ratio * std::sin(t));
    return {p.x / u, p.y / u, p.z / u};
  }
  static std::unique_ptr<CUiVertex> Vertex(const CBiPoint& p) {
    auto v = std::make_unique<CUiVertex>(7);
    v->set_point(std::make_unique<CUiPoint>(p));
    return v;
  }
};

// Circles parallel to the target's X-Y plane become CIRCLE elements whose direction flag is
// the turning sense seen from the target's +Z: worked out here from two points of the conic.
TEST_F(EdgeFeatureTest, CirclesParallelToTheTargetPlaneTurnAsTheirCurveSeenFromPlusZ) {
  const int16_t flipped = MakeCS({1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {3, 4, 5}, "flipped");
  const int16_t turned = MakeCS({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {-2, 0, 1}, "turned");
  struct Row {
    const char* name;
    TPt3d normal;
    int16_t target;
    int32_t flag;
  } rows[] = {
      {"normal down", {0, 0, -1}, 1, 0},
      {"normal down, target Z reversed", {0, 0, -1}, flipped, 1},
      {"normal up", {0, 0, 1}, 1, 1},
      {"normal up, target Z reversed", {0, 0, 1}, flipped, 0},
      {"normal up, target turned", {0, 0, 1}, turned, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto e = Conic({1, 2, 0.5}, {1, 0, 0}, row.normal, 2);
    CFeature f;
    ASSERT_TRUE(UiCurveAsFeature(e.get(), 1, row.target, f));
    ASSERT_EQ(int32_t(f.type), kFeatCircle);
    EXPECT_EQ(int32_t(f.u.std_feat.feat_type.acircle.direction), row.flag);
    EXPECT_NEAR(f.u.std_feat.feat_type.acircle.radius, 2, 1e-12);
    // The oracle: the conic's points at 0 and a little later, carried into the target.
    TPt3d c{1, 2, 0.5}, p0 = ConicAt(*e, 0, u()), p1 = ConicAt(*e, 0.1, u());
    TransformPosCS(&c.x, 1, row.target);
    TransformPosCS(&p0.x, 1, row.target);
    TransformPosCS(&p1.x, 1, row.target);
    const double turn = Cross(p0 - c, p1 - c).z;
    EXPECT_EQ(row.flag, turn > 0 ? 1 : 0);
    const FeatCircle& fc = f.u.std_feat.feat_type.acircle;
    ExpectPt({fc.centre[0], fc.centre[1], fc.centre[2]}, c, 1e-9);
    ExpectPt(f.start(), p0, 1e-9);
    ExpectPt(f.end(), p0, 1e-9);
  }
}

// Round within the geometric tolerance and flat: a CIRCLE. Out of round by more, or tilted by
// more than 2.6e-7 in the X-Y length of its normal: a closed spline on the conic.
TEST_F(EdgeFeatureTest, ConicsOutOfRoundOrTiltedBecomeSplinesOnTheConic) {
  const double r = 2, g = xAccuracy;
  const double tilt = 1e-6;
  struct Row {
    const char* name;
    double ratio;
    TPt3d normal;
    int32_t type;
  } rows[] = {
      {"just round", 1 - 0.5 * g / r, {0, 0, 1}, kFeatCircle},
      {"just out of round", 1 - 2 * g / r, {0, 0, 1}, kFeatSpline},
      {"round, leaning 1e-7", 1, {1e-7, 0, 1}, kFeatCircle},
      {"round, leaning 1e-6", 1, {tilt, 0, 1}, kFeatSpline},
      {"ellipse", 0.5, {0, 0, 1}, kFeatSpline},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TPt3d n = row.normal;
    n.normalize();
    TPt3d x = Cross({0, 1, 0}, n);
    x.normalize();
    auto e = Conic({1, 1, 1}, x, n, r, row.ratio);
    CFeature f;
    ASSERT_TRUE(UiCurveAsFeature(e.get(), 1, 1, f));
    EXPECT_EQ(int32_t(f.type), row.type);
    if (f.type != kFeatSpline) continue;
    EXPECT_TRUE(f.is_closed());
    ExpectPt(f.start(), ConicAt(*e, 0, u()), 1e-9);
    // Every point on the conic: in its plane, and on the ellipse in its frame.
    const CBiVector y = e->normal * e->x_axis;
    for (double t = 0; t <= 1.0; t += 0.125) {
      const TPt3d p = f.point_at(t);
      const CBiVector d = CBiPoint(p.x * u(), p.y * u(), p.z * u()) - e->centre;
      const double a = (d % e->x_axis) / e->major_radius, b = (d % y) / (e->major_radius * e->ratio);
      EXPECT_NEAR((d % e->normal) / u(), 0, 1e-9);
      EXPECT_NEAR(a * a + b * b, 1, 1e-9) << t;
    }
  }
}

// An edge that runs against its curve comes out reversed before it is fitted to its vertices:
// a counter-clockwise circle run backwards from 0 to 90 degrees is the clockwise arc of 270.
TEST_F(EdgeFeatureTest, AnEdgeAgainstItsCurveIsReversedBeforeItsEndsAreFitted) {
  const double r = 2;
  for (int sense : {0, 1}) {
    SCOPED_TRACE(sense);
    CUiEdge edge(3);
    edge.sense = sense;
    edge.set_curve(Conic({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, r));
    edge.add_vertex(Vertex(M(r, 0, 0)));
    edge.add_vertex(Vertex(M(0, r, 0)));
    CFeature f;
    ASSERT_TRUE(UiEdgeAsFeature(&edge, 1, 1, f));
    ASSERT_EQ(int32_t(f.type), kFeatCircle);
    ExpectPt(f.start(), {r, 0, 0}, 1e-9);
    ExpectPt(f.end(), {0, r, 0}, 1e-9);
    EXPECT_EQ(int32_t(f.u.std_feat.feat_type.acircle.direction), sense);
    EXPECT_NEAR(f.length(), (sense ? 0.25 : 0.75) * 2 * PI * r, 1e-6);
  }
}

// A full circle whose edge starts and ends at one vertex gets its seam there and stays whole.
TEST_F(EdgeFeatureTest, AFullCircleWithAVertexGetsItsSeamAtTheVertex) {
  const double r = 1.5;
  CUiEdge edge(4);
  edge.set_curve(Conic({1, 0, 0}, {1, 0, 0}, {0, 0, 1}, r));
  auto v = Vertex(M(1, r, 0));
  edge.set_vertices(v.get(), v.get());
  CFeature f;
  ASSERT_TRUE(UiEdgeAsFeature(&edge, 1, 1, f));
  ASSERT_EQ(int32_t(f.type), kFeatCircle);
  ExpectPt(f.start(), {1, r, 0}, 1e-9);
  ExpectPt(f.end(), {1, r, 0}, 1e-9);
  EXPECT_NEAR(f.length(), 2 * PI * r, 1e-6);
}

// Lines run from the origin to origin + vector, in part units of the target CS; an open
// element takes its vertices as its ends; an edge without curve converts nothing.
TEST_F(EdgeFeatureTest, LinesAreCarriedIntoTheTargetCSAndTakeTheirVertices) {
  const int16_t moved = MakeCS({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {10, 0, 0}, "moved");
  auto line = std::make_unique<CUiLine>(M(1, 2, 3), CBiVector(4 * u(), 0, 0));
  CFeature f;
  ASSERT_TRUE(UiCurveAsFeature(line.get(), 1, moved, f));
  ASSERT_EQ(int32_t(f.type), kFeatLine);
  // Part (1, 2, 3) in a CS whose X is part Y and whose origin is part (10, 0, 0): (2, 9, 3).
  ExpectPt(f.start(), {2, 9, 3}, 1e-9);
  ExpectPt(f.end(), {2, 5, 3}, 1e-9);

  CUiEdge edge(5);
  edge.sense = 0;
  edge.set_curve(std::make_unique<CUiLine>(M(0, 0, 0), CBiVector(4 * u(), 0, 0)));
  edge.add_vertex(Vertex(M(4.001, 0, 0)));
  edge.add_vertex(Vertex(M(-0.001, 0, 0)));
  ASSERT_TRUE(UiEdgeAsFeature(&edge, 1, 1, f));
  ExpectPt(f.start(), {4.001, 0, 0}, 1e-9);
  ExpectPt(f.end(), {-0.001, 0, 0}, 1e-9);

  CUiEdge bare(6);
  EXPECT_FALSE(UiEdgeAsFeature(&bare, 1, 1, f));
  EXPECT_EQ(int32_t(f.type), kFeatNothing);
  EXPECT_FALSE(UiEdgeAsFeature(nullptr, 1, 1, f));
}

// The modeller's spline record: a rational quadratic quarter circle (weights 1, sqrt 2 / 2, 1)
// and a cubic with an inner knot; every point of the first lies on the circle, the ends of
// both are their end control points carried into the target CS.
TEST_F(EdgeFeatureTest, SplineRecordsBecomeSplinesOfTheSameCurve) {
  const double r = 3;
  SBiSplineCurve q;
  q.degree = 2;
  q.rational = 1;
  q.alloc_controls(3);
  const double w = std::sqrt(0.5);
  const double pts[3][4] = {{r, 0, 0, 1}, {r, r, 0, w}, {0, r, 0, 1}};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 4; ++k) q.controls[4 * i + k] = k < 3 ? pts[i][k] * u() : pts[i][k];
  q.alloc_knots(6);
  const double kq[6] = {0, 0, 0, 1, 1, 1};
  std::copy(kq, kq + 6, q.knots);
  Geom::Spline s;
  ASSERT_TRUE(SplineFromSplineCurve(q, 1, 1, s));
  for (double t = 0; t <= 1.0; t += 0.1) {
    const TPt3d p = s.eval(t);
    EXPECT_NEAR(std::hypot(p.x, p.y), r, 1e-9) << t;
  }
  ExpectPt(s.sp(), {r, 0, 0}, 1e-12);
  ExpectPt(s.ep(), {0, r, 0}, 1e-12);

  SBiSplineCurve c;
  c.degree = 3;
  c.alloc_controls(5);
  for (int i = 0; i < 5; ++i) {
    c.controls[4 * i] = i * u(), c.controls[4 * i + 1] = (i % 2) * u(), c.controls[4 * i + 3] = 1;
  }
  c.alloc_knots(9);
  const double kc[9] = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
  std::copy(kc, kc + 9, c.knots);
  const int16_t moved = MakeCS({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -2}, "lifted");
  ASSERT_TRUE(SplineFromSplineCurve(c, 1, moved, s));
  EXPECT_TRUE(s.is_bezier());
  EXPECT_EQ(s.k_count(), 3);  // two spans
  ExpectPt(s.sp(), {0, 0, 2}, 1e-12);
  ExpectPt(s.ep(), {4, 0, 2}, 1e-12);

  SBiSplineCurve none;
  EXPECT_FALSE(SplineFromSplineCurve(none, 1, 1, s));
  EXPECT_EQ(s.c_count(), 0);
}

// Edges of the modeller: a block edge through its neutral copy and through its spline form.
TEST_F(EdgeFeatureTest, ModellerEdgesConvertThroughTheirNeutralCopyOrSplineForm) {
  const CBiId body = BiPrimitiveBlock({0, 0, 0}, {u(), 2 * u(), 3 * u()});
  const CBiEdge edge = CBiBody(body).edge_n(0);
  ASSERT_TRUE(edge.is());
  std::unique_ptr<CUiEdge> ne = edge.extract();
  ASSERT_TRUE(ne && ne->start && ne->end);
  const TPt3d a{ne->start->point->x / u(), ne->start->point->y / u(), ne->start->point->z / u()};
  const TPt3d b{ne->end->point->x / u(), ne->end->point->y / u(), ne->end->point->z / u()};
  CFeature f;
  ASSERT_TRUE(EdgeAsFeature(edge, 1, 1, 0, f));
  EXPECT_EQ(int32_t(f.type), kFeatLine);
  ExpectPt(f.start(), a, 1e-12);
  ExpectPt(f.end(), b, 1e-12);
  ASSERT_TRUE(SplineEdgeAsFeature(edge, 1, 1, f));
  EXPECT_EQ(int32_t(f.type), kFeatSpline);
  ExpectPt(f.start(), a, 1e-12);
  ExpectPt(f.end(), b, 1e-12);
  EXPECT_FALSE(EdgeAsFeature(CBiEdge(), 1, 1, 0, f));
  EXPECT_EQ(int32_t(f.type), kFeatNothing);
}

// A face's parameter boundary: a line node of vector (1, 0) at the origin is the LINE from
// (-50, 0) to (50, 0); a round conic a full CIRCLE about the origin; an elliptic one a spline;
// each loop one shape, every element tagged (node tag, 4).
TEST_F(EdgeFeatureTest, AFacesParameterBoundaryBecomesOneShapePerLoop) {
  CUiFace face;
  auto outer = std::make_unique<CUiLoop>(kUiLoopOuter);
  auto node = std::make_unique<CUiParamNode>();
  node->tag = 41;
  node->curve = std::make_unique<CUiLine>(CBiPoint(0, 0, 0), CBiVector(1, 0, 0));
  outer->param_nodes.push_back(std::move(node));
  auto inner = std::make_unique<CUiLoop>(kUiLoopInner);
  node = std::make_unique<CUiParamNode>();
  node->tag = 42;
  auto circle = std::make_unique<CUiEllipse>();
  circle->centre = {5, 5, 0};
  circle->major_radius = 0.5;
  node->curve = std::move(circle);
  inner->param_nodes.push_back(std::move(node));
  node = std::make_unique<CUiParamNode>();
  node->tag = 43;
  auto ellipse = std::make_unique<CUiEllipse>();
  ellipse->major_radius = 2;
  ellipse->ratio = 0.5;
  node->curve = std::move(ellipse);
  inner->param_nodes.push_back(std::move(node));
  face.add_loop(std::move(outer));
  face.add_loop(std::move(inner));

  CPathRgn region;
  FaceParamRegion(face, region);
  EXPECT_EQ(region.direction(), 1);
  EXPECT_EQ(region.z(), 0);
  ASSERT_EQ(region.shape_count(), 2);
  CPath* path = region.path();
  CFeature f;
  ASSERT_TRUE(path->get(region.shapes()[0].first, f));
  EXPECT_EQ(int32_t(f.type), kFeatLine);
  ExpectPt(f.start(), {-50, 0, 0}, 1e-12);
  ExpectPt(f.end(), {50, 0, 0}, 1e-12);
  EXPECT_EQ(int32_t(f.ref()->slot), 41);
  EXPECT_EQ(int32_t(f.ref()->type), 4);
  const CPathShape& s1 = region.shapes()[1];
  ASSERT_EQ(s1.last - s1.first, 1);
  ASSERT_TRUE(path->get(s1.first, f));
  EXPECT_EQ(int32_t(f.type), kFeatCircle);
  EXPECT_NEAR(f.u.std_feat.feat_type.acircle.radius, 0.5, 1e-12);
  ExpectPt(f.start(), {0.5, 0, 0}, 1e-12);
  EXPECT_EQ(int32_t(f.ref()->slot), 42);
  ASSERT_TRUE(path->get(s1.last, f));
  EXPECT_EQ(int32_t(f.type), kFeatSpline);
  EXPECT_EQ(int32_t(f.ref()->slot), 43);
  EXPECT_EQ(int32_t(f.ref()->type), 4);
}

// A spline appended to a path continues from the path's last point: reversed when its end is
// the nearer one in X-Y, kept otherwise, and the first spline of an empty path is kept.
TEST_F(EdgeFeatureTest, AppendedSplinesContinueFromThePathsLastPoint) {
  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  Geom::Spline s;
  LineSpline({0, 0, 0}, {5, 0, 1}, s);
  AppendSplineFeature(s, 9, path);
  LineSpline({5, 3, 0}, {5, 0.1, 7}, s);  // its end lies nearer (5, 0)
  AppendSplineFeature(s, 10, path);
  LineSpline({5, 3, 0}, {8, 8, 0}, s);  // its start lies nearer (5, 0.1)
  AppendSplineFeature(s, 11, path);
  ASSERT_EQ(path.count(), 3);
  CFeature f;
  const TPt3d starts[3] = {{0, 0, 0}, {5, 0.1, 7}, {5, 3, 0}};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(path.get(i, f));
    EXPECT_EQ(int32_t(f.type), kFeatSpline);
    EXPECT_EQ(int32_t(f.ref()->slot), 9 + i);
    EXPECT_EQ(int32_t(f.ref()->type), 4);
    ExpectPt(f.start(), starts[i], 1e-12);
  }
  path.close();
}

}  // namespace
